/*
 * Runs the four menu buttons, which share this one class and are told apart by node name. A press
 * takes a gate shared by all the buttons, and its release acts: the settings button slides the
 * panel in or out, the others open the walkthrough or switch music or effects. An accepted release
 * with the menu open also closes the game's input gate, saves, and schedules both gates to open
 * 0.3 s later. A press that cannot finish must be handed back.
 */
#include "core/menu_script.h"

#include <string>

#include "core/class_state.h"
#include "core/global.h"
#include "core/room_cover.h"
#include "core/scene_calls.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"
#include "platform/services/host_page.h"
#include "platform/tween/tween.h"

namespace {
const ProgramStartReset menu_reset(&Menu_Script::reset_class_state);
}

// These fields are class-wide and outlive any single button, so destroying the buttons does not
// clear them.
void Menu_Script::reset_class_state() {
    Global = nullptr;
    temp_scale = {};
    clk_enab = 0;
}

void Menu_Script::describe(lk::Fields<Menu_Script>& f) {
    f.method("clk_enab_fun", &Menu_Script::clk_enab_fun, "opens the menu buttons' press gate again");
    f.method("menu_closed", &Menu_Script::menu_closed, "the end of the menu's closing slide");
}

void Menu_Script::start() { Global = find_global(node()); }

// The node name selects the behaviour, so renaming a button in the scene changes what it does.
bool Menu_Script::is(const char* name) const { return node().name() == name; }

lk::Node* Menu_Script::sibling(const char* name) const {
    lk::Node* parent = node().parent();
    return parent ? parent->find_child(name) : nullptr;
}

void Menu_Script::set_child_active(lk::Node& of, const char* child, bool active) {
    if (lk::Node* c = of.find_child(child)) c->set_active(active);
    else lk::log_warning("Menu_Script: " + of.name() + " has no child '" + child + "'");
}

void Menu_Script::set_panel_buttons(bool active) {
    // The settings button is left out, so hiding the panel buttons never hides the one that opens
    // the menu.
    for (const char* name : {"Walkthrough", "sfx_sound", "bg_sound"}) {
        if (lk::Node* n = sibling(name)) n->set_active(active);
        else lk::log_warning(std::string("Menu_Script: no menu button '") + name + "'");
    }
}

void Menu_Script::move_panel(float x) {
    lk::Node* canvas = Global ? Global->Canvas.get() : nullptr;
    lk::Node* menu = canvas ? canvas->find_child("Menu") : nullptr;
    if (!menu) {
        lk::log_warning("Menu_Script: no canvas node 'Menu'");
        return;
    }
    // The 0.3 s here matches the delays of menu_closed and of the two gate openers; change them
    // together.
    lk::tween_local_x(*menu, x, 0.3f);
}

void Menu_Script::on_pointer_down() {
    if (!Global) Global = find_global(node());
    if (!Global) return;
    lk::log_info(std::string("click_fun") + lk::bool_text(Global->mouse_enabled));
    if (clk_enab != 0 || !Global->mouse_enabled) return;
    // Read before the shrink starts, so the release can restore it: a width scale of 1.2 shrinks
    // to 1.08 and returns to 1.2.
    temp_scale = node().local_scale();
    clk_enab = 1;
    holds_press_ = true;
    if (is("Walkthrough"))
        lk::tween_local_scale(node(), {0.9f * temp_scale.x, 0.9f * temp_scale.y, temp_scale.z}, 0.1f);
}

void Menu_Script::give_back_press() {
    // Left closed, the gate would leave all four buttons dead for the rest
    // of the run: nothing else re-opens it.
    holds_press_ = false;
    // If the gate was reset meanwhile, temp_scale may be cleared too and must not be used as a
    // target.
    if (clk_enab != 1) return;
    clk_enab = 0;
    if (is("Walkthrough")) lk::tween_local_scale(node(), temp_scale, 0.1f);
}

void Menu_Script::on_pointer_up() {
    if (!Global) Global = find_global(node());
    if (!Global) return;
    // The input gate may have closed between press and release; the release then does nothing but
    // return the press.
    if (clk_enab != 1 || !Global->mouse_enabled) {
        if (holds_press_) give_back_press();
        return;
    }
    if (is("setting_btn")) {
        Global->Play_Sound("Clk_snd");
        lk::Node* close = node().find_child("close");
        if (close && close->active_self()) {
            close->set_active(false);
            set_child_active(node(), "on", true);
            move_panel(kClosedX);
            // Until this runs, menu_open stays true, which lets the closing release pass the check
            // below and reach the save and the gate openers.
            invoke("menu_closed", 0.3);
        } else {
            Global->menu_open = true;
            cover_room(*world());
            move_panel(kOpenX);
            set_child_active(node(), "on", false);
            set_child_active(node(), "close", true);
            set_panel_buttons(true);
        }
    }
    if (!Global->menu_open) {
        // A panel button shown while the menu is closed: nothing to do, but
        // the press must not keep the gate.
        give_back_press();
        return;
    }
    holds_press_ = false;
    Global->mouse_enabled = false;
    lk::World& w = *world();
    if (is("Walkthrough")) {
        if (w.platform() == lk::PlatformKind::browser) {
            if (auto* page = w.service<lk::HostPage>()) page->open_in_new_tab(Global->walkthrough);
            else lk::log_warning("Walkthrough: no hosting page");
        } else {
            call_scene_method(node().root(), "EMP_Script", "ShowRewardedAds");
        }
        lk::tween_local_scale(node(), temp_scale, 0.1f);
    } else if (is("bg_sound")) {
        lk::Node* off = node().find_child("off");
        // The active child icon is the switch's state; without an "off" child, the music counts as
        // playing and gets stopped.
        if (off && off->active_self()) {
            off->set_active(false);
            set_child_active(node(), "on", true);
            Global->Play_Sound("Bg_snd");
        } else {
            set_child_active(node(), "on", false);
            set_child_active(node(), "off", true);
            Global->Stop_Sound("Bg_snd");
        }
    } else if (is("sfx_sound")) {
        // The flag is written as ::Global because the member named Global hides the class name
        // here.
        lk::Node* off = node().find_child("off");
        if (off && off->active_self()) {
            ::Global::vfx_sound = true;
            off->set_active(false);
            set_child_active(node(), "on", true);
        } else {
            ::Global::vfx_sound = false;
            set_child_active(node(), "on", false);
            set_child_active(node(), "off", true);
        }
    }
    Global->invoke("mouse_enab_fun", 0.3);
    // This outlasts the 0.1 s scale tween, so after a completed release the next press reads the
    // full size.
    invoke("clk_enab_fun", 0.3);
    Global->SaveGame();
}

void Menu_Script::on_disable() {
    // A button hidden while pressed never gets its release.
    if (holds_press_) give_back_press();
}

void Menu_Script::clk_enab_fun() { clk_enab = 0; }

void Menu_Script::menu_closed() {
    if (Global) Global->menu_open = false;
    set_panel_buttons(false);
}
