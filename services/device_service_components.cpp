/*
 * Adds the three device-service component types to the registry it is given, which must happen
 * before scenes can use them.
 */
#include "services/device_service_components.h"

#include "platform/scene/scene_loader.h"
#include "services/my_screenshot.h"
#include "services/popup_view.h"
#include "services/push_notifier.h"

void register_device_service_components(lk::ComponentRegistry& registry) {
    registry.add<PushNotifier>();
    registry.add<PopupView>();
    registry.add<MyScreenShot>();
}
