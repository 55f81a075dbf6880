// The device services' component types (PushNotifier, PopupView, MyScreenShot).
#pragma once

namespace lk {
class ComponentRegistry;
}

void register_device_service_components(lk::ComponentRegistry& registry);
