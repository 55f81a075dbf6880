// Banner_Script: decides per build whether the banner that promotes the
// phone version of the game ("inventory/Android_banner") is shown.
#pragma once

#include "platform/scene/component.h"

class Global;

class Banner_Script : public lk::Component {
    LK_COMPONENT(Banner_Script)
public:
    static inline ::Global* Global = nullptr;
    static void reset_class_state() { Global = nullptr; }

    // Bound to the banner's close button in the scene.
    void close_title_banner();

    static void describe(lk::Fields<Banner_Script>& f) {
        f.method("close_title_banner", &Banner_Script::close_title_banner, "hides the title's promotion banner");
    }

protected:
    void start() override;
};
