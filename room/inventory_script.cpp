/*
 * Turns a press on an item picture into an inner view or a drag, and a release into a return to
 * the slot or an accepted drop. Trigger contacts during the drag record the target, the release
 * hands it to HitScript::drop_resolution, and the flags that call leaves on the item decide what
 * finish_accepted_drop does. The private flags drag_accepted_ and covered_ tie drag events to the
 * press they belong to. The target reference, the final scale and game_end are static, so the
 * items share them. A drop that completes the final target starts a delayed chain from
 * game_complete_fun to congrts_page.
 */
#include "room/inventory_script.h"

#include <cstdlib>
#include <string>

#include "core/class_state.h"
#include "core/custom_script.h"
#include "core/global.h"
#include "core/room_cover.h"
#include "platform/base/log.h"
#include "platform/draw/particles.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"

namespace {
const ProgramStartReset inventory_script_reset(&Inventory_Script::reset_class_state);

// The leading decimal number of a text ("12" -> 12); `fallback` when none.
int leading_int(const std::string& s, int fallback) {
    // strtol leaves end at the start of the text when it reads no digits, which tells a missing
    // number from a real 0. Text after the digits is ignored, so "12b" gives 12.
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    return end == s.c_str() ? fallback : static_cast<int>(v);
}

void set_active(lk::Node* n, bool on) {
    if (n) n->set_active(on);
}

lk::Node* canvas_of(::Global& g) { return g.Canvas.get() ? g.Canvas.get() : &g.node(); }
}  // namespace

void Inventory_Script::reset_class_state() {
    // These statics outlive the item nodes. A game_end left true would make finish_accepted_drop
    // park the picture after each accepted drop instead of calling iobj_remove_fun.
    Global = nullptr;
    HitScript.set(nullptr);
    char_scale = 0;
    game_end = false;
}

void Inventory_Script::describe(lk::Fields<Inventory_Script>& f) {
    f.method("repeat_inv_fun", &Inventory_Script::repeat_inv_fun, "puts a dragged item back into its slot");
    // This name and the next are the strings passed to invoke below, so a renamed method needs
    // both places changed.
    f.method("game_complete_fun", &Inventory_Script::game_complete_fun, "the completion sequence after the final drop");
    f.method("congrts_page", &Inventory_Script::congrts_page, "shows the build's completion screen");
}

void Inventory_Script::start() { Global = find_global(node()); }

lk::Vec3 Inventory_Script::pointer_world() const {
    auto* input = world()->service<lk::Input>();
    const lk::Vec2 p = input ? input->pointer_world_position() : lk::Vec2{};
    return {p.x, p.y, 0};
}

bool Inventory_Script::update_collider() {
    auto* collider = node().get<lk::BoxCollider2D>();
    if (!collider) return false;
    bool on = node().name() != "0";
    // A drag in progress keeps its collider while the box slides out of the
    // window: disabling it would drop the press, the release would never
    // come and the picture would stay where the pointer left it.
    auto* input = world()->service<lk::Input>();
    const bool held = drag_accepted_ && input && input->pointer_held() && input->pressed_collider() == collider;
    if (on && Global && !held) {
        lk::Node* canvas = canvas_of(*Global);
        lk::Node* down = canvas->find("inventory/i_btn/ipanel_down");
        lk::Node* up = canvas->find("inventory/i_btn/ipanel_up");
        lk::Node* slot = node().parent();
        if (down && up && slot) {
            const lk::Vec3 s = slot->position();
            const lk::Vec3 d = down->position();
            // The lower edge is included and the upper one is not: with the down button at y -3
            // and the up button at y 3, a slot at -3 takes the pointer and one at 3 does not.
            // Slots 2 or more to the right of the down button skip this test, and if a button or
            // the slot is missing the collider stays on.
            if (s.x < d.x + 2) on = d.y <= s.y && s.y < up->position().y;
        }
    }
    collider->set_enabled(on);
    return on;
}

void Inventory_Script::update(float) { update_collider(); }

void Inventory_Script::on_pointer_down() {
    if (!Global) Global = find_global(node());
    if (!Global || ::Global::menu_open) return;
    // The window is applied every frame after input; a press in the frame a
    // slot is made or scrolled out is refused by the same rule.
    drag_accepted_ = false;
    // An item hidden in mid-drag may never get the release that clears this flag, so a new press
    // has to clear it or its own drag would be ignored.
    covered_ = false;
    if (!update_collider()) return;
    dragging = true;
    drag_accepted_ = true;
    drag_val = leading_int(node().name(), 0);
    lk::log_info("iobj" + std::to_string(drag_val));
    if (!::Global::inner_open && open_inner_view()) return;
    // Keeps the grab point under the pointer: a picture at x 5 pressed at x 4 gives offset 1, and
    // moving the pointer to x 6 puts the picture at 7. The picture's depth survives too, since
    // pointer_world has z 0.
    offset = node().position() - pointer_world();
    lk::log_info("init_drag_val" + std::to_string(drag_val));
}

// Looks for the first of lists 1 to 10 headed by the pressed item's number; the rest of that list
// are clue numbers to mark as seen. With {"7", "31", "32"}, pressing item 7 sets seen_arr 31 and
// 32 and opens that list's view. Returns false when no list matches, and the press goes on as a
// drag.
bool Inventory_Script::open_inner_view() {
    for (int i = 1; i <= 10; ++i) {
        const std::vector<std::string>* list = ::Global::inner_arr(i);
        if (!list || list->empty()) continue;
        lk::log_info("current...inner..." + (*list)[0] + "...drag_val..." + std::to_string(drag_val));
        // The fallback of -1 keeps a list headed by text without a number from matching item 0.
        if (leading_int((*list)[0], -1) != drag_val) continue;
        for (std::size_t j = 1; j < list->size(); ++j) {
            const int clue = leading_int((*list)[j], -1);
            // Checked before the write below, because the number comes from list text and is used
            // directly as an index into seen_arr.
            if (!valid_flag_index(clue)) {
                lk::log_warning("inner view list " + std::to_string(i) + ": '" + (*list)[j] + "' is not a clue number");
                continue;
            }
            ::Global::seen_arr[clue] = true;
            lk::log_info("inner...true......" + std::to_string(clue));
        }
        dragging = false;
        ::Global::current_inner_num = i;
        // Hiding the picture ends this press through on_disable and room_covered, which is
        // possible because drag_accepted_ was set before this call. current_inner_box remembers
        // the picture while it is hidden.
        node().set_active(false);
        ::Global::inner_open = true;
        ::Global::current_inner_box = lk::NodeRef(&node());
        lk::Node* canvas = canvas_of(*Global);
        lk::Node* container = Global->zoom_container.get();
        set_active(canvas->find("Menu"), false);
        if (container && ::Global::current_zoom != 0)
            set_active(container->find_child("zoom" + std::to_string(::Global::current_zoom)), false);
        set_active(canvas->find("Bg" + std::to_string(::Global::current_bg)), false);
        set_active(canvas->find("inventory/left_arw"), false);
        set_active(canvas->find("inventory/right_arw"), false);
        if (container) {
            set_active(container->find_child("zoom_close"), true);
            set_active(container->find_child("ibg"), true);
            set_active(container->find_child("inner" + std::to_string(i)), true);
        } else {
            lk::log_warning("Inventory_Script: Global has no zoom_container");
        }
        return true;
    }
    return false;
}

void Inventory_Script::on_pointer_drag() {
    if (covered_) return;
    if (::Global::menu_open || (!dragging && !::Global::mouse_enabled)) return;
    node().set_position(pointer_world() + offset);
}

void Inventory_Script::on_trigger_enter(lk::BoxCollider2D& other) {
    if (!dragging || !other.node().compare_tag("Finish")) return;
    hitted = true;
    hit_node = lk::NodeRef(&other.node());
    lk::log_info("hit_node..." + other.node().name());
}

void Inventory_Script::on_trigger_exit(lk::BoxCollider2D& other) {
    if (!dragging || !other.node().compare_tag("Finish")) return;
    // Going from target A into an overlapping B enters B before leaving A; the late exit from A
    // must not cancel B.
    if (hit_node.get() == &other.node()) hitted = false;
}

void Inventory_Script::room_covered() {
    // Without an accepted press there is nothing to undo. on_pointer_up clears the flag before it
    // resolves the drop, so a picture parked by that drop is not pulled back when the room is
    // covered or the item hidden later.
    if (!drag_accepted_) return;
    drag_accepted_ = false;
    covered_ = true;
    hitted = false;
    node().set_local_position({0, 0, 0});
}

// Hidden, the item never hears the release of its press.
void Inventory_Script::on_disable() { room_covered(); }

void Inventory_Script::on_pointer_up() {
    if (covered_) {
        covered_ = false;
        return;
    }
    drag_accepted_ = false;
    if (::Global::menu_open || (!dragging && !::Global::mouse_enabled)) return;
    // drop_resolution reports through these two flags, so results of an earlier drop must be gone
    // before it runs.
    hit = false;
    hit_complete = false;
    if (hitted)
        if (lk::Node* h = hit_node.get()) ::HitScript::drop_resolution(*this, *h, drag_val);
    lk::log_info(std::string("hit...") + lk::bool_text(hit));
    if (!hit) {
        node().set_local_position({0, 0, 0});
        return;
    }
    finish_accepted_drop();
}

void Inventory_Script::finish_accepted_drop() {
    ::HitScript* target = HitScript.get();
    if (hit_complete && target) {
        if (target->panel_animated()) target->hide_show_fun(target->Animation_Time);
        else target->hide_show();
    }
    // A non-zero char_scale marks the final target. Input closes at once, the sequence starts
    // after a delay of 2 and the completion screen after 3 more, 5 in all from the drop.
    if (target && target->char_scale != 0 && hit_complete) {
        char_scale = target->char_scale;
        game_end = true;
        ::Global::mouse_enabled = false;
        if (Global) Global->Stop_Sound("Bg_snd");
        invoke("game_complete_fun", 2);
    }
    if (lk::Node* h = hit_node.get()) {
        ::Custom_Script* art = Global ? Global->Custom_Script.get() : nullptr;
        if (lk::ParticleEmitter* eff = art ? art->hit_eff.get() : nullptr) lk::play_effect_at(*eff, h->position());
        else lk::log_warning("Inventory_Script: no hit_eff in the art set");
    }
    // Parking moves the picture far out of view without calling iobj_remove_fun. The column check
    // accepts kParked as a resting place, so another position here would be reported as a fault.
    if (game_end || repeat_hit) {
        node().set_local_position(kParked);
    } else if (Global) {
        Global->iobj_remove_fun(drag_val);
        // A duplicate loses its lower box; when that was another box, this
        // copy goes back into its own.
        lk::Node* slot = node().parent();
        if (slot && slot->parent() && slot->parent() == Global->Boxes.get()) node().set_local_position({0, 0, 0});
    }
    // Saved last, so that the removal above is part of the saved state.
    if (Global) Global->SaveGame();
}

void Inventory_Script::repeat_inv_fun() { node().set_local_position({0, 0, 0}); }

void Inventory_Script::game_complete_fun() {
    if (!Global) return;
    cover_room(*world());
    Global->Play_Sound("Gameover_snd");
    lk::Node& root = node().root();
    lk::Node* complete = root.find_child("complete");
    if (complete) {
        complete->set_active(true);
        // Shrunk to nothing before the tween below, so the page grows from zero to its full scale
        // of 100.
        complete->set_local_scale({0, 0, 0});
    } else {
        lk::log_warning("game_complete_fun: no node 'complete'");
    }
    if (lk::Node* b = board.get()) {
        if (lk::Node* ch = b->find_child("char")) {
            ch->set_active(true);
            lk::tween_local_scale(*ch, char_scale, 0.5f);
        } else {
            lk::log_warning("game_complete_fun: the final target has no 'char'");
        }
    }
    if (complete) lk::tween_local_scale(*complete, 100.0f, 1.0f);
    invoke("congrts_page", 3);
}

void Inventory_Script::congrts_page() {
    if (Global) Global->show_completion_screen();
}
