// Click_fun: the clickable buttons of the game screen (inventory scroll
// buttons, more-games button, the close button of close-up and inner views,
// portal logo, store link, walkthrough, sound, share, number lock wheels).
// Every such button gets the same press feedback and the same gates, then
// acts by its node's name.
#pragma once

#include "platform/base/math.h"
#include "platform/input/input.h"
#include "platform/scene/component.h"

class Global;

// A component on a button's parent that takes the button's presses itself
// (the number lock): the dispatcher skips its press shrink for such buttons
// and hands the pressed button over on an accepted release.
class ClickTarget {
public:
    virtual ~ClickTarget() = default;
    virtual void click_fun(lk::Node& clk_node) = 0;
};

class Click_fun : public lk::Component, public lk::PointerHandler {
    LK_COMPONENT(Click_fun)
public:
    lk::Vec3 temp_scale{0, 0, 0};

    // The press gate shared by every clickable button: 0 free, 1 a press
    // was accepted and its release is awaited or its action is settling.
    static inline int clk_enable = 0;
    static inline ::Global* Global = nullptr;

    static void reset_class_state();

    void clk_enab_fun();

    void on_pointer_down() override;
    void on_pointer_up() override;

    static void describe(lk::Fields<Click_fun>& f);

protected:
    void start() override;
    void on_disable() override;

private:
    ::Global* global();
    ClickTarget* parent_lock() const;
    void show_glow(bool on);
    // Gives back the gate this button's accepted press holds when its
    // release can no longer do so.
    void release_held_gate(const char* why);
    void dispatch(::Global& g);
    void scroll_button(::Global& g, void (::Global::*press)());
    void zoom_close(::Global& g);
    void sound_button();
    void open_link(const std::string& url, const char* what);
    void walkthrough(::Global& g);

    // This button's press was accepted and its release has not come yet.
    bool press_held_ = false;
};
