/*
 * Decides whether an inventory item dropped on a target fits, and shows the outcome. start
 * rebuilds the look from Global::hit_arr, leaving unfilled targets ready for drops and putting
 * complete ones in their final state. drop_resolution handles three shapes: a board that takes one
 * item, a board with numbered slots under "panel", and two key locks. It sets the flag in
 * Global::hit_arr, reports through the item's hit, hit_complete and repeat_hit, and starts the
 * timed reveal. A set flag is what refuses a later drop on a board, so it is tested before
 * anything changes.
 */
#include "room/hit_script.h"

#include <algorithm>
#include <string>

#include "core/class_state.h"
#include "core/global.h"
#include "platform/base/log.h"
#include "platform/draw/animation.h"
#include "platform/draw/sprite.h"
#include "platform/input/collider.h"
#include "platform/scene/world.h"
#include "room/inventory_script.h"

namespace {
const ProgramStartReset hit_script_reset(&HitScript::reset_class_state);

const char* move_type_name(MyEnum t) {
    switch (t) {
        case MyEnum::Top: return "Top";
        case MyEnum::Bottom: return "Bottom";
        case MyEnum::Left: return "Left";
        case MyEnum::Right: return "Right";
        default: return "None";
    }
}

void set_collider(lk::Node* n, bool on) {
    if (!n) return;
    if (auto* c = n->get<lk::BoxCollider2D>()) c->set_enabled(on);
}

void set_active(lk::Node* n, bool on) {
    if (n) n->set_active(on);
}

// The whole name has to be a number in range: "12" gives 12, while "12a", an empty name and "105"
// give -1.
int name_number(const lk::Node& n) {
    const std::string& s = n.name();
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    return (end == s.c_str() || *end != '\0' || !valid_flag_index(v)) ? -1 : static_cast<int>(v);
}

bool contains(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// Size of the sprite's quad in world units (its axis-aligned bounds).
lk::Vec2 world_bounds_size(const lk::Node& n) {
    // Without a picture the size is zero, so a slide based on it starts where it ends.
    const auto* r = n.get<lk::PictureRenderer>();
    if (!r) return {0, 0};
    const lk::LocalRect q = r->local_rect();
    const lk::Affine2 m = n.world_matrix();
    // All four corners are transformed because rotation can make any of them the outermost. A 2 by
    // 1 picture turned by 90 degrees measures 1 by 2.
    const lk::Vec2 c[4] = {m.apply({q.x0, q.y0}), m.apply({q.x1, q.y0}), m.apply({q.x0, q.y1}), m.apply({q.x1, q.y1})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x1 - x0, y1 - y0};
}
}  // namespace

void HitScript::reset_class_state() { Global = nullptr; }

void HitScript::describe(lk::Fields<HitScript>& f) {
    f.field("hit_arr", &HitScript::hit_arr,
            "the target's slot numbers, one per item it takes: entry i is the hit_arr entry slot i sets");
    f.field("hide_arr", &HitScript::hide_arr, "nodes hidden when the target is complete");
    f.field("show_arr", &HitScript::show_arr, "nodes shown when the target is complete");
    f.field("Panel_Active", &HitScript::Panel_Active,
            "the \"panel\" stays (shown again) after completion instead of being removed");
    f.field("Hit_Type", &HitScript::Hit_Type,
            "multi-slot targets: 1 the item fills the slot it was dropped on, 2 the slot numbered like the item");
    f.field("Animation_Time", &HitScript::Animation_Time,
            "seconds of the \"panel\" animation; the reveal waits this long");
    f.field("Saw_Another_Hint", &HitScript::Saw_Another_Hint,
            "clue number marked as seen when the target is complete (0: none)");
    f.field("char_scale", &HitScript::char_scale,
            "not 0: this target is the final goal; its child \"char\" grows to this scale");
    f.enum_field("Hit_move_type", &HitScript::Hit_move_type,
                 {{"None", MyEnum::None},
                  {"Top", MyEnum::Top},
                  {"Bottom", MyEnum::Bottom},
                  {"Left", MyEnum::Left},
                  {"Right", MyEnum::Right}},
                 "how a filled slot slides into place: None, Top, Bottom, Left, Right");
    f.method("hide_show", &HitScript::hide_show, "the completion reveal");
    f.method("call_fun", &HitScript::call_fun, "shows the child \"object\"");
}

// A true result also promises that "panel" and its Animation exist; drop_resolution relies on that
// when it chains the two lookups without null tests.
bool HitScript::panel_animated() const {
    lk::Node* panel = node().find_child("panel");
    return panel && panel->get<lk::Animation>();
}

bool HitScript::finished() const {
    // Without this test an empty list would pass the loop and count as finished.
    if (hit_arr.empty()) return false;
    for (int n : hit_arr)
        if (!valid_flag_index(n) || !::Global::hit_arr[static_cast<std::size_t>(n)]) return false;
    return true;
}

bool HitScript::final_goal_done() const { return char_scale != 0 && finished(); }

void HitScript::restore_reveal() {
    if (finished()) complete_state();
}

// Switches the renderer and not the node, so an empty slot stays active and its collider can still
// receive a drop.
void HitScript::set_slot_picture(int n, bool on) {
    if (lk::Node* pic = node().find("panel/" + std::to_string(n)))
        if (auto* r = pic->get<lk::PictureRenderer>()) r->set_enabled(on);
}

void HitScript::note_clue() {
    if (Saw_Another_Hint != 0 && valid_flag_index(Saw_Another_Hint)) ::Global::seen_arr[Saw_Another_Hint] = true;
}

void HitScript::start() {
    Global = find_global(node());
    // Checked in full before anything is changed, because the code below indexes Global::hit_arr
    // without a test of its own. One bad number leaves the whole target unprepared.
    for (int n : hit_arr) {
        if (!valid_flag_index(n)) {
            lk::log_warning("HitScript " + node().path() + ": hit number " + std::to_string(n) + " is outside 0..104");
            return;
        }
    }
    if (hit_arr.empty()) {
        lk::log_warning("HitScript " + node().path() + ": no hit numbers");
        return;
    }
    lk::Node* panel = node().find_child("panel");
    lk::Node* object = node().find_child("object");
    // With one number the node itself is the drop target and carries the collider and tag; with
    // several, each slot found under "panel" carries its own.
    if (hit_arr.size() == 1) {
        const int n = hit_arr[0];
        // Off even when the flag is set: complete_state ends in hide_show, which turns the picture
        // on again if Panel_Active keeps the panel.
        if (lk::Node* pic = node().find("panel/" + std::to_string(n)))
            if (auto* r = pic->get<lk::PictureRenderer>()) r->set_enabled(false);
        if (!::Global::hit_arr[n]) {
            set_active(panel, true);
            set_active(object, false);
            if (auto* c = node().get<lk::BoxCollider2D>()) c->is_trigger = true;
            else lk::log_warning("HitScript " + node().path() + ": the target has no box collider");
            node().set_tag("Finish");
            return;
        }
        complete_state();
        return;
    }
    std::size_t used = 0;
    for (int n : hit_arr) {
        lk::Node* slot = node().find("panel/" + std::to_string(n));
        if (!slot) {
            lk::log_warning("HitScript " + node().path() + ": no slot panel/" + std::to_string(n));
            continue;
        }
        auto* r = slot->get<lk::PictureRenderer>();
        if (::Global::hit_arr[n]) {
            if (r) r->set_enabled(true);
            ++used;
            set_collider(slot, false);
        } else {
            if (r) r->set_enabled(false);
            // A collider placed in the scene keeps its size; the small one is made just for a slot
            // that has none.
            if (!slot->get<lk::BoxCollider2D>()) {
                auto& c = slot->add<lk::BoxCollider2D>();
                c.size = {0.05f, 0.05f};
                c.is_trigger = true;
            }
            slot->set_tag("Finish");
        }
    }
    // With hit_arr {3, 4, 5} and flags 3 and 4 set, used is 2 and the board stays open for the
    // last item.
    if (used < hit_arr.size()) {
        set_active(panel, true);
        set_active(object, false);
        return;
    }
    complete_state();
}

void HitScript::complete_state() {
    set_active(node().find_child("panel"), false);
    set_active(node().find_child("object"), true);
    set_collider(&node(), false);
    // Must come last: with Panel_Active set it shows the panel again that was hidden above, and
    // its lists may override the state of "object".
    hide_show();
}

// Both steps get the same delay, so "object" appears as the panel goes. The panel is destroyed,
// not hidden, so later lookups of "panel" find nothing.
void HitScript::reveal_after(float t, bool destroy_panel) {
    object_mc_visible_fun(t);
    if (destroy_panel)
        if (lk::Node* panel = node().find_child("panel")) panel->destroy(t);
}

// d is the number of the dragged item. A refused drop returns without touching the item's result
// flags, so the caller must have cleared them beforehand.
void HitScript::drop_resolution(Inventory_Script& item, lk::Node& h, int d) {
    ::Global* g = Global ? Global : find_global(h);
    // A slot sits at board/panel/slot, which makes the board its grandparent.
    lk::Node* grand = h.parent() ? h.parent()->parent() : nullptr;
    const std::string d_text = std::to_string(d);
    const bool d_ok = valid_flag_index(d);

    if (contains(h.name(), "board")) {
        lk::log_info("singlehit...drag_val.." + d_text + "hit_val.." + "0" + "board_name......" +
                     (grand ? grand->name() : std::string()));
        ::HitScript* hs = h.get<::HitScript>();
        item.board = lk::NodeRef(&h);
        Inventory_Script::HitScript.set(hs);
        if (!hs || hs->hit_arr.empty()) {
            lk::log_warning("drop: target " + h.path() + " has no HitScript with a hit number");
            return;
        }
        // d_ok comes first because it guards the array read. With hit_arr {12}, item 12 is
        // accepted once; a second drop finds its flag set and is refused, as is any other number.
        if (!d_ok || ::Global::hit_arr[d] || hs->hit_arr[0] != d) return;
        // One item fills this kind of target, so hit and complete arrive together.
        item.hit = item.hit_complete = true;
        ::Global::hit_arr[d] = true;
        hs->note_clue();
        lk::Node* pic = h.find("panel/" + d_text);
        if (pic)
            if (auto* r = pic->get<lk::PictureRenderer>()) r->set_enabled(true);
        // An animated panel plays first and, unless Panel_Active keeps it, gives way after
        // Animation_Time. Without an animation, a kept panel shows "object" at once.
        if (hs->panel_animated()) {
            h.find_child("panel")->get<lk::Animation>()->play();
            if (!hs->Panel_Active) hs->reveal_after(hs->Animation_Time, true);
        } else if (hs->Panel_Active) {
            set_active(h.find_child("object"), true);
        } else {
            // The longer wait leaves the placed picture on view for a moment before the panel
            // goes.
            hs->reveal_after(pic ? 0.3f : 0.1f, true);
        }
        if (g) g->Play_Sound("Dooropen_snd");
        set_collider(&h, false);
        return;
    }

    if (grand && contains(grand->name(), "board")) {
        ::HitScript* hs = grand->get<::HitScript>();
        item.board = lk::NodeRef(grand);
        Inventory_Script::HitScript.set(hs);
        if (!hs || hs->hit_arr.empty()) {
            lk::log_warning("drop: board " + grand->path() + " has no HitScript with hit numbers");
            return;
        }
        const int first = hs->hit_arr.front(), last = hs->hit_arr.back();
        const int m = name_number(h);
        // With hit_arr {20, 21, 22}, item 22 dropped on slot 20 fills slot 20 under Hit_Type 1 and
        // slot 22 otherwise.
        const int p = hs->Hit_Type == 1 ? m : d;
        lk::log_info(d_text + "multihit...drag_val_start.." + std::to_string(first) + "drag_val_end.." +
                     std::to_string(last) + "board_name......" + grand->name());
        // The item is tested against the first and last entries, so the list has to be in
        // ascending order. For {20, 21, 22}, item 25 is refused whatever slot it lands on.
        if (!valid_flag_index(p) || d < first || d > last || ::Global::hit_arr[p]) return;
        item.hit = true;
        if (g) g->Play_Sound("Objhit_snd");
        ::Global::hit_arr[p] = true;
        lk::Node* slot = grand->find("panel/" + std::to_string(p));
        hs->set_slot_picture(p, true);
        // Closes this slot alone; the board's other slots still take items.
        set_collider(slot, false);
        if (slot && hs->Hit_move_type != MyEnum::None) hs->hit_obj_anim(*slot, hs->Hit_move_type);
        // The call receives just the first number and the count, so {20, 22} would look the same
        // as {20, 21}: a board's numbers must follow each other without gaps.
        if (g && g->condition_check(first, static_cast<int>(hs->hit_arr.size()))) {
            item.hit_complete = true;
            hs->note_clue();
            if (hs->panel_animated()) {
                grand->find_child("panel")->get<lk::Animation>()->play();
                if (!hs->Panel_Active) hs->reveal_after(hs->Animation_Time, true);
            } else {
                // Half a second is the length of the slot animation, 0.3 + 0.1 + 0.1, so the
                // reveal waits until the item has settled. A kept panel stays, but "object" is
                // still shown.
                hs->reveal_after(0.5f, !hs->Panel_Active);
            }
            g->Play_Sound("Dooropen_snd");
            set_collider(grand, false);
        }
        return;
    }

    if (contains(h.name(), "key_hit")) {
        lk::log_info("hit...ffgfgfdg");
        item.board = lk::NodeRef(&h);
        struct Key {
            const char* name;
            int hit_number;
            double wait;
        };
        // Item 6 fits both locks, and each lock sets a flag of its own, 6 or 50. The names differ,
        // so at most one entry matches a drop.
        for (const Key& k : {Key{"key_hit1", 6, 2.2}, Key{"key_hit2", 50, 2.5}}) {
            if (h.name() != k.name || d != 6) continue;
            item.hit = item.repeat_hit = true;
            ::Global::hit_arr[k.hit_number] = true;
            ::HitScript* hs = h.get<::HitScript>();
            Inventory_Script::HitScript.set(hs);
            if (hs) hs->note_clue();
            if (lk::Node* panel = h.find_child("panel")) {
                if (auto* anim = panel->get<lk::Animation>()) anim->play();
                // The panel's removal, repeat_inv_fun and the reveal of "object" share one delay,
                // which lets the animation play and makes them fall together.
                panel->destroy(k.wait);
            }
            item.invoke("repeat_inv_fun", k.wait);
            if (g) g->Play_Sound("Dooropen_snd");
            if (hs) hs->invoke("call_fun", k.wait);
        }
        // The key is marked for further use while one lock is still closed. If key_hit2 opens
        // first, 50 is set and 6 is not, so repeat_hit stays true; opening key_hit1 then sets 6
        // and clears it.
        if (::Global::hit_arr[50] && ::Global::hit_arr[6]) item.repeat_hit = false;
        // A key that does not fit leaves hit as it was, so the lock keeps its collider and can be
        // tried again.
        if (item.hit) set_collider(&h, false);
    }
}

void HitScript::hide_show() {
    for (const auto& n : hide_arr) set_active(n.get(), false);
    // Runs after the hiding loop, so a node in both lists stays visible.
    for (const auto& n : show_arr) set_active(n.get(), true);
    if (!Panel_Active) return;
    // Follows both lists, so a kept panel is visible even if hide_arr names it. The filled
    // pictures are then switched on again, since start may have turned one off.
    set_active(node().find_child("panel"), true);
    for (int n : hit_arr)
        if (valid_flag_index(n) && ::Global::hit_arr[n]) set_slot_picture(n, true);
}

void HitScript::hide_show_fun(float anim_time) { invoke("hide_show", anim_time); }

void HitScript::object_mc_visible_fun(float time_cnt) { invoke("call_fun", time_cnt); }

void HitScript::call_fun() { set_active(node().find_child("object"), true); }

void HitScript::hit_obj_anim(lk::Node& hit_obj, MyEnum move_type) {
    lk::log_info(std::string("hittt....type...") + move_type_name(move_type));
    // Place and scale are read before any tween starts, because the sequence has to end exactly on
    // them.
    const lk::Vec3 p = hit_obj.local_position();
    const lk::Vec3 s = hit_obj.local_scale();
    const lk::Vec2 b = world_bounds_size(hit_obj);
    lk::Vec3 from = p;
    // The start lies one picture height or width away. For a slot at y 2 with height 0.5, Top
    // starts at 2.5 and slides down to 2.
    switch (move_type) {
        case MyEnum::Top: from.y += b.y; break;
        case MyEnum::Bottom: from.y -= b.y; break;
        case MyEnum::Left: from.x -= b.x; break;
        case MyEnum::Right: from.x += b.x; break;
        default: return;
    }
    scale_Sequence = lk::make_sequence(*world());
    // The step of zero length puts the slot at its start before the slide; the last two swell it
    // by 15 percent and bring it back.
    scale_Sequence.append(lk::tween_local_position(hit_obj, from, 0))
        .append(lk::tween_local_position(hit_obj, p, 0.3f))
        .append(lk::tween_local_scale(hit_obj, {1.15f * s.x, 1.15f * s.y, s.z}, 0.1f))
        .append(lk::tween_local_scale(hit_obj, s, 0.1f));
}
