/*
 * Opens a door node on a tap and records it in Global::door_arr under door_val. start puts a door
 * already recorded as open straight into its final look, without sound or slide, and gives a
 * closed one a collider and its closed picture. A tap records and saves the opening first, then
 * starts the effects and schedules hide_show_fun, the step that both paths share. read_number has
 * to run before is_open, because the flag is found through the number.
 */
#include "room/door_script.h"

#include <cstdlib>
#include <string>

#include "core/class_state.h"
#include "core/global.h"
#include "platform/base/log.h"
#include "platform/draw/animation.h"
#include "platform/input/collider.h"
#include "platform/tween/tween.h"

namespace {
const ProgramStartReset door_script_reset(&Door_script::reset_class_state);

void set_active(lk::Node* n, bool on) {
    if (n) n->set_active(on);
}
}  // namespace

void Door_script::reset_class_state() { Global = nullptr; }

void Door_script::describe(lk::Fields<Door_script>& f) {
    f.field("door_val", &Door_script::door_val, "door number; 0 takes it from the node's name (\"door\" + n)");
    f.field("move_clip", &Door_script::move_clip,
            "the part that slides when the door opens; none: the door node itself");
    f.field("moveX", &Door_script::moveX, "local x the moving part slides to (both 0: no slide)");
    f.field("moveY", &Door_script::moveY, "local y the moving part slides to (both 0: no slide)");
    f.field("Animation_Time", &Door_script::Animation_Time, "seconds between the tap and the reveal");
    f.field("zooming", &Door_script::zooming, "the door answers only while a close-up view is open");
    f.field("saw_another_hint", &Door_script::saw_another_hint,
            "clue number marked as seen when the door opens (0: none)");
    f.field("iobj_remove", &Door_script::iobj_remove, "item that leaves the bar when the door opens (0: none)");
    f.field("open_eff", &Door_script::open_eff, "plays the open effect at the door");
    f.field("hide_arr", &Door_script::hide_arr, "nodes hidden when the door opens");
    f.field("show_arr", &Door_script::show_arr, "nodes shown when the door opens");
    f.method("hide_show_fun", &Door_script::hide_show_fun, "the reveal: hide_arr hidden, show_arr shown");
}

// "door12" gives 12: the first four characters are skipped without being compared, and parsing
// stops at the first non-digit after the number. A door_val other than 0 is kept as it is.
void Door_script::read_number() {
    if (door_val != 0) return;
    const std::string& name = node().name();
    const char* begin = name.size() > 4 ? name.c_str() + 4 : "";
    char* end = nullptr;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin || !valid_flag_index(v)) {
        lk::log_warning("Door_script: '" + name + "' is not \"door\" + a number from 0 to 104 and sets no door_val");
        // The -1 is no longer 0, so later calls return at once and the warning is not repeated.
        door_val = -1;
        return;
    }
    door_val = static_cast<int>(v);
}

// The range test comes first because it guards the array read; a door marked -1 therefore counts
// as not open.
bool Door_script::is_open() const { return valid_flag_index(door_val) && ::Global::door_arr[door_val]; }

lk::Node& Door_script::moving_part() {
    lk::Node* part = move_clip.get();
    return part ? *part : node();
}

void Door_script::start() {
    // Open doors read the reference too: it is class-wide, and a scene whose
    // doors all start open would otherwise leave it unset.
    Global = find_global(node());
    read_number();
    if (is_open()) {
        if (auto* c = node().get<lk::BoxCollider2D>()) c->set_enabled(false);
        hide_show_fun();
        // The target is an absolute local position, not an offset. With moveX 2 and moveY 0, a
        // part at (1, 3) ends at (2, 0).
        if (moveX != 0 || moveY != 0) {
            lk::Node& part = moving_part();
            part.set_active(true);
            part.set_local_position({moveX, moveY, 0});
        }
        return;
    }
    if (!node().get<lk::BoxCollider2D>()) node().add<lk::BoxCollider2D>();
    set_active(node().find_child("panel"), true);
    set_active(node().find_child("object"), false);
}

void Door_script::on_pointer_down() {
    if (!Global) Global = find_global(node());
    if (!Global) return;
    if (zooming && !::Global::zoom) return;
    if (saw_another_hint != 0 && valid_flag_index(saw_another_hint)) ::Global::seen_arr[saw_another_hint] = true;
    if (iobj_remove != 0) Global->iobj_remove_fun(iobj_remove);
    read_number();
    // Stops a second tap on an open door, so sound, slide and reveal do not start again.
    if (!valid_flag_index(door_val) || is_open()) return;
    lk::log_info("comee000");
    if (!move_clip) move_clip = lk::NodeRef(&node());
    lk::Node& part = moving_part();
    part.set_active(true);
    ::Global::door_arr[door_val] = true;
    // Off at once rather than at the reveal, so the collider takes no further taps while the door
    // is still moving.
    if (auto* c = node().get<lk::BoxCollider2D>()) c->set_enabled(false);
    // The flag is already set here, so the save holds the opening even if the scene ends before
    // the reveal; start then rebuilds the open look from it.
    Global->SaveGame();
    Global->Play_Sound("Dooropen_snd");
    if (lk::Node* panel = node().find_child("panel"))
        if (auto* anim = panel->get<lk::Animation>()) anim->play();
    if (moveX != 0 || moveY != 0) {
        lk::log_info("comee1111");
        // The slide has its own length of 0.4 seconds. With an Animation_Time of 0.2, the reveal
        // comes halfway through it.
        lk::tween_local_x(part, moveX, 0.4f);
        lk::tween_local_y(part, moveY, 0.4f);
    }
    if (open_eff) Global->open_eff_fun(node());
    invoke("hide_show_fun", Animation_Time);
}

void Door_script::hide_show_fun() {
    set_active(node().find_child("panel"), false);
    set_active(node().find_child("object"), true);
    for (const auto& n : hide_arr) set_active(n.get(), false);
    // Showing follows hiding, so a node in both lists ends up visible.
    for (const auto& n : show_arr) set_active(n.get(), true);
    // Comes last so the moving part stays visible even when it is the "panel" hidden above or is
    // listed in hide_arr.
    moving_part().set_active(true);
}
