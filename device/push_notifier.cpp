/*
 * Sets up push notifications through the world's PushService when the component starts. A check in
 * start() that fails ends it before any call to the service, so an unusable platform, service or
 * identifier leaves the game running without push. The one state shared between instances is the
 * static flag that keeps the browser message to a single line.
 */
#include "device/push_notifier.h"

#include "core/class_state.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"
#include "platform/services/push.h"

namespace {
const ProgramStartReset push_reset(&PushNotifier::reset_class_state);
}

void PushNotifier::start() {
    lk::World& w = *world();
    if (w.platform() == lk::PlatformKind::browser) {
        if (!browser_logged) lk::log_info("PushNotifier: the browser build has no push service; no set-up");
        browser_logged = true;
        return;
    }
    auto* push = w.service<lk::PushService>();
    if (!push) {
        lk::log_warning("PushNotifier: no push-notification service; no set-up");
        return;
    }
    const std::string id = w.settings().text("push_app_id");
    if (!lk::is_push_app_id(id)) {
        lk::log_error("PushNotifier: the setting push_app_id " +
                      std::string(id.empty() ? "is missing" : "is not 36 characters of hexadecimal groups 8-4-4-4-12") +
                      "; push set-up skipped");
        return;
    }
    push->begin_setup(id);
    push->set_opened_handler([](const lk::PushNotification&) {});
    lk::PushSetupOptions options;
    // With the automatic prompt off, the question comes from the explicit request_permission()
    // below, whose answer is ignored.
    options.auto_permission_prompt = false;
    options.open_links_in_game = false;
    push->set_options(options);
    push->finish_setup();
    push->set_foreground_display(lk::PushForegroundDisplay::system_notification);
    push->request_permission([](bool) {});
}
