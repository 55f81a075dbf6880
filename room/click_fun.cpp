/*
 * Turns presses on named button nodes into actions. An accepted press stores the node's scale and
 * takes clk_enable, a gate held by the class and so common to its buttons; the release of that
 * same press restores the scale, runs the action chosen by node name and saves the game. While the
 * action settles, mouse_enabled and clk_enable both stay shut, and two calls delayed by 0.2
 * seconds are set to open them. Paths that end a press without an action must give the gate back
 * themselves, or the other buttons stay blocked.
 */
#include "room/click_fun.h"

#include <string>

#include "core/class_state.h"
#include "core/device_interfaces.h"
#include "core/global.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/scene/world.h"
#include "platform/services/audio.h"
#include "platform/services/device.h"
#include "platform/services/host_page.h"
#include "platform/tween/tween.h"
#include "room/room_nodes.h"

namespace {
const ProgramStartReset click_fun_reset(&Click_fun::reset_class_state);

// Only x and y shrink, so a scale of (2, 1, 1) becomes (1.8, 0.9, 1).
lk::Vec3 shrunk(lk::Vec3 s) { return {0.9f * s.x, 0.9f * s.y, s.z}; }
}  // namespace

// Both members are static and outlive the components, so a gate left at 1 or an old Global pointer
// would carry over without this reset.
void Click_fun::reset_class_state() {
    clk_enable = 0;
    Global = nullptr;
}

void Click_fun::describe(lk::Fields<Click_fun>& f) {
    f.method("clk_enab_fun", &Click_fun::clk_enab_fun, "opens the buttons' press gate again");
}

void Click_fun::start() { Global = find_global(node()); }

::Global* Click_fun::global() {
    // A lookup that found nothing in start is tried again on demand. The result can still be null,
    // so callers test it before use.
    if (!Global) Global = find_global(node());
    if (!Global) lk::log_error("Click_fun: the scene root has no Global");
    return Global;
}

// Looks at the direct parent alone; a ClickTarget further up is not found, and a node without a
// parent gives null.
ClickTarget* Click_fun::parent_lock() const {
    lk::Node* parent = node().parent();
    return parent ? parent->get<ClickTarget>() : nullptr;
}

void Click_fun::show_glow(bool on) {
    if (lk::Node* glow = node().find_child("glow")) glow->set_active(on);
}

void Click_fun::clk_enab_fun() { clk_enable = 0; }

void Click_fun::on_pointer_down() {
    // The glow comes before the checks, so even a refused press lights up; on_pointer_up likewise
    // clears it before its own checks.
    show_glow(true);
    if (!global()) return;
    if (::Global::menu_open || clk_enable != 0 || !::Global::mouse_enabled) return;
    // After a completed click the scale is back in 0.1 seconds while the gate opens after 0.2, so
    // the next press stores the full size and not one caught halfway.
    temp_scale = node().local_scale();
    clk_enable = 1;
    press_held_ = true;
    if (!parent_lock()) lk::tween_local_scale(node(), shrunk(temp_scale), 0.1f);
}

void Click_fun::release_held_gate(const char* why) {
    if (!press_held_) return;
    press_held_ = false;
    // A class reset between press and release has already set the gate to 0; there is then nothing
    // to give back.
    if (clk_enable != 1) return;
    clk_enable = 0;
    if (!parent_lock()) lk::tween_local_scale(node(), temp_scale, 0.1f);
    lk::log_info(std::string("Click_fun: ") + node().name() + " " + why + "; press gate released");
}

void Click_fun::on_disable() {
    // A button hidden while pressed never hears its release.
    if (press_held_) {
        show_glow(false);
        release_held_gate("hidden while pressed");
    }
}

void Click_fun::on_pointer_up() {
    show_glow(false);
    // Only the release of this button's own accepted press acts: a release
    // after a refused press would act unasked and restore a scale it never
    // stored.
    if (!press_held_) return;
    // mouse_enabled is tested again because it may have gone false since the press was accepted.
    if (clk_enable != 1 || !::Global::mouse_enabled) {
        // The accepted press would otherwise keep every clickable button shut.
        release_held_gate("release refused");
        return;
    }
    // Cleared before dispatch because an action can hide this very button, as zoom_close does with
    // the node of that name. on_disable would otherwise take it for an interrupted press and open
    // the gate early.
    press_held_ = false;
    ::Global* g = global();
    if (!g) {
        // This return skips the delayed call below, so the gate is opened here.
        clk_enable = 0;
        return;
    }
    ::Global::mouse_enabled = false;
    // Starts before dispatch, so the fixed scale that scroll_button sets comes later than this
    // restore.
    if (!parent_lock()) lk::tween_local_scale(node(), temp_scale, 0.1f);
    dispatch(*g);
    g->invoke("mouse_enab_fun", 0.2);
    invoke("clk_enab_fun", 0.2);
    // Saving follows dispatch so that state changed directly by the action is already in place.
    g->SaveGame();
}

void Click_fun::scroll_button(::Global& g, void (::Global::*press)()) {
    lk::tween_local_scale(node(), {1, 1, 1}, 0);
    g.Play_Sound("Clk_snd");
    (g.*press)();
}

void Click_fun::dispatch(::Global& g) {
    // Order matters: the three scroll names win over a parent lock, and a button under a lock is
    // not compared with the names after it. An unknown name does nothing here, yet its click still
    // runs through the gates and the save.
    const std::string& name = node().name();
    if (name == "ipanel_down") {
        scroll_button(g, &::Global::down_arw_fun);
    } else if (name == "ipanel_up") {
        scroll_button(g, &::Global::up_arw_fun);
    } else if (name == "pop_up_btn") {
        scroll_button(g, &::Global::popup_open);
    } else if (ClickTarget* lock = parent_lock()) {
        lock->click_fun(node());
    } else if (name == "zoom_close") {
        zoom_close(g);
    } else if (name == "share") {
        g.Play_Sound("Clk_snd");
    } else if (name == "Web_logo") {
        open_link(world()->settings().text("home_portal_url"), "the home portal address (setting home_portal_url)");
    } else if (name == "Android_link") {
        open_link(g.android, "the store address (Global.android)");
    } else if (name == "Walkthrough") {
        walkthrough(g);
    } else if (name == "sound") {
        sound_button();
    }
}

void Click_fun::zoom_close(::Global& g) {
    lk::log_info(std::string("zoom_close") + lk::bool_text(::Global::zoom));
    g.Play_Sound("Clk_snd");
    lk::Node& canvas = room::canvas_of(g);
    lk::Node* zc = room::zoom_container_of(g, "zoom_close");
    const std::string bg = "Bg" + std::to_string(::Global::current_bg);
    const std::string zoom = "zoom" + std::to_string(::Global::current_zoom);
    // Views can be nested. An inner view opened over a close-up (zoom still true) falls back to
    // that close-up, say "zoom2" for current_zoom 2, keeping its backdrop and close button. Opened
    // from the room, it brings back Menu and, for current_bg 3, "Bg3". With no inner view open,
    // the close-up itself is closed.
    if (::Global::inner_open) {
        if (::Global::zoom) {
            room::set_active_at(zc, zoom, true, "zoom_close");
        } else {
            room::set_active_at(&canvas, "Menu", true, "zoom_close");
            room::set_active_at(&canvas, bg, true, "zoom_close");
            room::set_active_at(zc, "bg", false, "zoom_close");
            room::set_active_at(zc, "zoom_close", false, "zoom_close");
        }
        if (lk::Node* box = ::Global::current_inner_box.get()) box->set_active(true);
        room::set_active_at(zc, "ibg", false, "zoom_close");
        room::set_active_at(zc, "inner" + std::to_string(::Global::current_inner_num), false, "zoom_close");
        ::Global::inner_open = false;
    } else {
        ::Global::zoom = false;
        room::set_active_at(&canvas, "Menu", true, "zoom_close");
        room::set_active_at(&canvas, bg, true, "zoom_close");
        room::set_active_at(zc, "bg", false, "zoom_close");
        room::set_active_at(zc, "zoom_close", false, "zoom_close");
        room::set_active_at(zc, zoom, false, "zoom_close");
    }
    room::set_active_at(zc, "ibg", false, "zoom_close");
}

void Click_fun::sound_button() {
    lk::Audio* audio = world()->service<lk::Audio>();
    lk::Node* off = node().find_child("off");
    // The "off" picture decides when it exists, so picture and sound change from one reading and
    // the picture still toggles without an audio service. Without the picture, the audio state
    // decides.
    const bool paused = off ? off->active_self() : (audio && audio->paused());
    if (!audio) lk::log_warning("sound: no audio output");
    if (paused) {
        if (audio) audio->resume_all();
        if (off) off->set_active(false);
    } else {
        if (audio) audio->pause_all();
        if (off) off->set_active(true);
    }
}

// The hosting page gets the link as an escaped script string (never spliced
// into script text as is), so an address cannot break out of the call.
void Click_fun::open_link(const std::string& url, const char* what) {
    if (url.empty()) {
        lk::log_warning(std::string(node().name()) + ": no link: " + what + " is empty");
        return;
    }
    lk::World& w = *world();
    if (w.platform() == lk::PlatformKind::browser) {
        if (auto* page = w.service<lk::HostPage>()) page->open_in_new_tab(url);
        else lk::log_warning(node().name() + ": no hosting page to open " + url);
    } else if (auto* device = w.service<lk::Device>()) {
        device->open_url(url);
    } else {
        lk::log_warning(node().name() + ": no device service to open " + url);
    }
}

void Click_fun::walkthrough(::Global& g) {
    lk::World& w = *world();
    if (w.platform() == lk::PlatformKind::browser) {
        const lk::Settings& s = w.settings();
        const std::string& site = ::Global::website_name;
        // An empty site name must not count as home, since it would equal an unset domain setting.
        // The result affects just the log; the ad call and the link follow either way.
        const bool home =
            !site.empty() && (site == s.text("home_portal_domain1") || site == s.text("home_portal_domain2"));
        if (!home) lk::log_info("w_ad_calling");
        g.play_web_ad();
        if (home) lk::log_info("tvl_www");
        open_link(g.walkthrough, "the walkthrough address (Global.walkthrough)");
    } else if (w.platform() == lk::PlatformKind::phone) {
        // On a phone the button asks for a rewarded ad and opens no link here.
        if (AdManager* ads = g.EMP_Script.get()) ads->ShowRewardedAds();
        else lk::log_info("ShowRewardedAds: the scene has no EMP_Script; skipped");
    }
}
