// Title: the title screen — play, resume, the alert and instruction pages.
#pragma once

#include "platform/scene/component.h"

class Global;

class Title : public lk::Component {
    LK_COMPONENT(Title)
public:
    // The leading :: is needed because the member has the same name as the class and hides it
    // inside Title. Being static, the pointer outlives each instance and keeps its value until
    // reassigned.
    static inline ::Global* Global = nullptr;
    static inline bool alert_display = false;
    static void reset_class_state();

    void play_fun();
    void resume_fun();
    void inst_fun();
    void alert_cancel_fun();
    void MouseDown();

    static void describe(lk::Fields<Title>& f);

protected:
    void start() override;

private:
    void begin_play(bool new_game);
    lk::Node* canvas();
    void set_active(const char* path, bool active);
};
