/*
 * Turns a press and release on an arrow or shortcut into a change of wall. The press moves the
 * shared gate from 0 to 1 and shrinks the node; the release moves it to 2, swaps the active
 * background, and schedules the calls that reopen the gate and the global mouse input. press_held_
 * records which node owns the accepted press, so only that node can complete it or give it up. A
 * press that cannot finish, because the node is hidden or input has closed, hands the gate back.
 */
#include "room/bgmove.h"

#include <string>

#include "core/class_state.h"
#include "core/global.h"
#include "platform/base/log.h"
#include "platform/draw/sprite.h"
#include "platform/tween/tween.h"
#include "room/click_fun.h"
#include "room/room_nodes.h"

namespace {
const ProgramStartReset bgmove_reset(&Bgmove::reset_class_state);
}

void Bgmove::reset_class_state() {
    bgmove_enable = 0;
    temp_bgscale = {0, 0, 0};
    Global = nullptr;
}

void Bgmove::describe(lk::Fields<Bgmove>& f) {
    // The name must match the string that on_pointer_up passes to invoke.
    f.method("clk_enab_fun", &Bgmove::clk_enab_fun, "opens the arrows' press gate again");
}

void Bgmove::clk_enab_fun() { bgmove_enable = 0; }

::Global* Bgmove::global() {
    // Searches only while the shared pointer is null. The result can still be null, so callers
    // must test it.
    if (!Global) Global = find_global(node());
    if (!Global) lk::log_error("Bgmove: the scene root has no Global");
    return Global;
}

// Decides the scaling only; the gate and the change of wall work the same under a ClickTarget.
bool Bgmove::parent_is_lock() const {
    lk::Node* parent = node().parent();
    return parent && parent->get<ClickTarget>();
}

void Bgmove::start() {
    Global = find_global(node());
    // The arrows sit above the backgrounds.
    if (node().name().find("arw") != std::string::npos)
        if (auto* sprite = node().get<lk::Sprite>()) sprite->set_sorting_order(10);
}

void Bgmove::check_scene(lk::SceneFindings& findings) const {
    lk::Component::check_scene(findings);
    const std::string& name = node().name();
    // The two arrows follow the shown wall (Bg_Enter checks those).
    if (name == "left_arw" || name == "right_arw") return;
    const std::optional<int> n = room::number_after(name, 3);
    if (!n || *n <= 0) {
        findings.warning("", "shortcut name '" + name +
                                 "' gives no wall number: the game cuts three characters and reads the rest as the "
                                 "number of the wall it leads to, as \"sc_4\" leads to \"Bg4\"");
        return;
    }
    const ::Global* g = find_global(node());
    const std::string wall = "Bg" + std::to_string(*n);
    if (g && !room::canvas_of(*g).find_child(wall))
        findings.warning("", "shortcut '" + name + "' leads to '" + wall + "', which is not a child of the canvas");
}

// Arrows read their number at the time of the tap: while a wall with right_bg_num 3 shows,
// right_arw leads to 3. The result is empty when a shortcut's name yields no number.
std::optional<int> Bgmove::target() const {
    const std::string& name = node().name();
    if (name == "left_arw") return ::Global::left_bg_num;
    if (name == "right_arw") return ::Global::right_bg_num;
    return room::number_after(name, 3);
}

void Bgmove::on_pointer_down() {
    if (::Global::menu_open) return;
    lk::log_info(std::string("click_fun") + lk::bool_text(::Global::mouse_enabled));
    if (bgmove_enable != 0 || !::Global::mouse_enabled) return;
    // One shared scale is enough because the gate admits one press at a time. It is read before
    // the shrink: a node at 1 goes to 0.9 and the release restores 1.
    temp_bgscale = node().local_scale();
    bgmove_enable = 1;
    press_held_ = true;
    if (!parent_is_lock())
        lk::tween_local_scale(node(), {0.9f * temp_bgscale.x, 0.9f * temp_bgscale.y, temp_bgscale.z}, 0.1f);
}

void Bgmove::release_held_gate(const char* why) {
    if (!press_held_) return;
    press_held_ = false;
    // Only state 1 is undone here; in state 2 the release was accepted and clk_enab_fun reopens
    // the gate later.
    if (bgmove_enable != 1) return;
    bgmove_enable = 0;
    if (!parent_is_lock()) lk::tween_local_scale(node(), temp_bgscale, 0.1f);
    lk::log_info("Bgmove: " + node().name() + " " + why + "; press gate released");
}

// A node hidden under the finger may get no release, which would leave the gate at 1 and block
// every Bgmove node.
void Bgmove::on_disable() { release_held_gate("hidden while pressed"); }

void Bgmove::on_pointer_up() {
    if (!press_held_) return;
    if (bgmove_enable != 1 || !::Global::mouse_enabled) {
        // The accepted press would otherwise keep every arrow shut.
        release_held_gate("release refused");
        return;
    }
    // Cleared before any background is hidden: if this node goes with it, on_disable finds no held
    // press and leaves the gate closed until the timer.
    press_held_ = false;
    ::Global* g = global();
    if (!g) {
        bgmove_enable = 0;
        return;
    }
    ::Global::mouse_enabled = false;
    bgmove_enable = 2;
    if (!parent_is_lock()) lk::tween_local_scale(node(), temp_bgscale, 0.1f);

    lk::Node& canvas = room::canvas_of(*g);
    const std::optional<int> to = target();
    // The target is looked up before anything is hidden, so a failed lookup leaves the current
    // wall showing.
    lk::Node* next = to ? canvas.find("Bg" + std::to_string(*to)) : nullptr;
    if (!next) {
        // Hiding the room for a background that does not exist would leave
        // the player nowhere; the tap is dropped instead.
        lk::log_error("Bgmove: " + node().name() + " leads to no background" +
                      (to ? " (no node Bg" + std::to_string(*to) + ")" : ""));
    } else {
        room::set_active_at(&canvas, "Bg" + std::to_string(::Global::current_bg), false, "Bgmove");
        ::Global::current_bg = *to;
        g->Play_Sound("Bgmove_snd");
        lk::log_info("current_bg" + std::to_string(::Global::current_bg));
        // current_bg already holds the new number here, since showing a wall makes its Bg_Enter
        // save the game.
        next->set_active(true);
    }
    // Both calls also run after a dropped tap, otherwise input would stay shut. The 0.2 s outlasts
    // the 0.1 s scale tween, so the next press reads a restored scale.
    g->invoke("mouse_enab_fun", 0.2);
    invoke("clk_enab_fun", 0.2);
}
