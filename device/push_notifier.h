// PushNotifier: registers the game with the phone's push-notification
// service when it first starts. The game sends nothing and reacts to
// nothing; the service's application identifier is the setting push_app_id.
#pragma once

#include "platform/scene/component.h"

class PushNotifier : public lk::Component {
    LK_COMPONENT(PushNotifier)
public:
    static inline bool browser_logged = false;
    static void reset_class_state() { browser_logged = false; }
    static void describe(lk::Fields<PushNotifier>&) {}

protected:
    void start() override;
};
