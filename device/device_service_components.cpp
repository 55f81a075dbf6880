/*
 * Makes the device services' component types known to the given registry; a new type needs its own
 * line.
 */
#include "device/device_service_components.h"

#include "device/my_screenshot.h"
#include "device/popup_view.h"
#include "device/push_notifier.h"
#include "platform/scene/scene_loader.h"

void register_device_service_components(lk::ComponentRegistry& registry) {
    registry.add<PushNotifier>();
    registry.add<PopupView>();
    registry.add<MyScreenShot>();
}
