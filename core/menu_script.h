// Menu_Script: the in-game menu's four buttons (the settings button that
// slides the panel "Menu" in and out, the walkthrough, the music switch and
// the sound-effects switch). One class-wide press gate `clk_enab` serves
// all four; `Global.menu_open` tells the room's other handlers to ignore
// presses while the panel is out.
#pragma once

#include "platform/base/math.h"
#include "platform/input/input.h"
#include "platform/scene/component.h"

class Global;

class Menu_Script : public lk::Component, public lk::PointerHandler {
    LK_COMPONENT(Menu_Script)
public:
    // Open, the panel (400 wide, centred 205 right of "Menu") would end 21
    // past the right edge of the 1280-wide reference rectangle, where a band
    // cuts its frame on windows wider than the game: the open position is
    // pulled in by the frame's width, so the whole frame shows.
    static constexpr float kPanelFrameWidth = 22;
    static constexpr float kOpenX = 256 - kPanelFrameWidth;
    static constexpr float kClosedX = 639;

    static inline ::Global* Global = nullptr;
    static inline lk::Vec3 temp_scale{};
    // 0 = free, 1 = a press has been accepted.
    static inline int clk_enab = 0;

    static void reset_class_state();

    void clk_enab_fun();
    void menu_closed();

    void on_pointer_down() override;
    void on_pointer_up() override;

    static void describe(lk::Fields<Menu_Script>& f);

protected:
    void start() override;
    void on_disable() override;

private:
    bool is(const char* name) const;
    lk::Node* sibling(const char* name) const;
    void set_child_active(lk::Node& of, const char* child, bool active);
    void set_panel_buttons(bool active);
    void move_panel(float x);
    // A press this button took whose release will not settle the gate.
    void give_back_press();
    // This button took the press that closed `clk_enab` and its release has
    // not come yet.
    bool holds_press_ = false;
};
