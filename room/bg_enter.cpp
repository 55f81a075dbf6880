/*
 * Makes a wall current when its node is enabled: it copies the wall's neighbour numbers into
 * Global's statics, turns or hides the two shared arrows, and saves. Bgmove reads those statics
 * when an arrow is tapped, so they must describe the wall on show. start() does the marking of
 * seen clues, and update() asks for a screen capture each frame. The arrow references, the Global
 * pointer and the log flag are static, shared by all walls.
 */
#include "room/bg_enter.h"

#include "core/class_state.h"
#include "core/device_interfaces.h"
#include "core/global.h"
#include "core/list_rules.h"
#include "platform/base/log.h"
#include "room/room_nodes.h"

namespace {
const ProgramStartReset bg_enter_reset(&Bg_Enter::reset_class_state);
}

// Statics outlive the scene's nodes, so the references are dropped here. Clearing the flag lets
// the missing-capture notice appear once more.
void Bg_Enter::reset_class_state() {
    left_arw = lk::NodeRef();
    right_arw = lk::NodeRef();
    Global = nullptr;
    capture_missing_logged_ = false;
}

void Bg_Enter::describe(lk::Fields<Bg_Enter>& f) {
    f.field("left_bg_num", &Bg_Enter::left_bg_num, "wall the left arrow leads to (0: no left arrow)");
    f.field("right_bg_num", &Bg_Enter::right_bg_num, "wall the right arrow leads to (0: no right arrow)");
    f.field("left_bg_rot", &Bg_Enter::left_bg_rot, "rotation of the left arrow in degrees while this wall shows");
    f.field("right_bg_rot", &Bg_Enter::right_bg_rot, "rotation of the right arrow in degrees while this wall shows");
    f.field(
        "seen_true", &Bg_Enter::seen_true,
        {"clue numbers marked as seen when the wall first shows: \"1,4\"", lk::Need::optional, number_list_problem});
}

void Bg_Enter::check_scene(lk::SceneFindings& findings) const {
    lk::Component::check_scene(findings);
    const ::Global* g = find_global(node());
    if (!g) return;
    const lk::Node& canvas = room::canvas_of(*g);
    const std::pair<const char*, int> arrows[] = {{"left_bg_num", left_bg_num}, {"right_bg_num", right_bg_num}};
    for (const auto& [field, n] : arrows) {
        // 0 stands for a hidden arrow and needs no wall; 3 requires a canvas child "Bg3".
        if (n == 0) continue;
        const std::string wall = "Bg" + std::to_string(n);
        if (!canvas.find_child(wall))
            findings.warning(field, "the arrow leads to '" + wall + "', which is not a child of the canvas");
    }
}

// Both branches set the active state because the arrows serve every wall: one with target 0 hides
// the arrow, and the next with target 4 must show it again.
void Bg_Enter::point_arrow(lk::Node* arrow, int target, int rotation) {
    if (!arrow) return;
    if (target != 0) {
        arrow->set_active(true);
        arrow->set_local_rotation({0, 0, static_cast<float>(rotation)});
    } else {
        arrow->set_active(false);
    }
}

void Bg_Enter::on_enable() {
    Global = find_global(node());
    if (!Global) {
        lk::log_error("Bg_Enter: the scene root has no Global");
        return;
    }
    Global->test_fun(seen_true, false, "0", 0);
    lk::Node& canvas = room::canvas_of(*Global);
    lk::Node* left = canvas.find("inventory/left_arw");
    lk::Node* right = canvas.find("inventory/right_arw");
    if (!left || !right) lk::log_warning("Bg_Enter: no arrows under inventory/left_arw and inventory/right_arw");
    left_arw = left;
    right_arw = right;
    // Bgmove shrinks a pressed arrow to 0.9 of its scale, so both return to full size here. Full
    // size is taken as 1, whatever scale the arrow was authored with.
    for (lk::Node* arrow : {left, right})
        if (arrow) arrow->set_local_scale({1, 1, 1});
    ::Global::left_bg_num = left_bg_num;
    ::Global::right_bg_num = right_bg_num;
    point_arrow(left, left_bg_num, left_bg_rot);
    point_arrow(right, right_bg_num, right_bg_rot);
    ::Global::resume = true;
    // Saving follows the writes above, so the neighbour numbers and resume already belong to this
    // wall.
    Global->SaveGame();
}

void Bg_Enter::start() {
    Global = find_global(node());
    if (!Global) return;
    ::Global::resume = true;
    room::mark_seen(*Global, seen_true, "Bg_Enter");
    ::Global::Bg_Entered = true;
}

void Bg_Enter::update(float) {
    // Asked every frame; the capture facility skips frames that look the same.
    if (!Global) return;
    if (ScreenCapture* shot = Global->MyScreenShot.get()) {
        shot->Capture();
    } else if (!capture_missing_logged_) {
        // Without this flag the notice would be written every frame; being static, it covers all
        // walls at once.
        capture_missing_logged_ = true;
        lk::log_info("Capture: the scene has no MyScreenShot; skipped");
    }
}
