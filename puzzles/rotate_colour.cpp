/*
 * Adds a button's step to the disc's position and lights six indicators in a fixed order. on_clk
 * looks up the new angle, starts the turn, folds the index back into a position and schedules
 * check_fun for the moment the turn ends; check_fun lights what the position earns and hands the
 * result to conclude. rot_val is thus already the new position while the disc is still turning.
 */
#include "puzzles/rotate_colour.h"

#include "core/global.h"
#include "platform/base/log.h"
#include "platform/tween/tween.h"
#include "puzzles/pieces.h"
#include "room/property.h"

Rotate_Colour::Rotate_Colour() {
    for (std::size_t i = 0; i < rot_arr.size(); ++i) rot_arr[i] = 30 * static_cast<int>(i);
    seen_val = 10;
    iobj_remove = "13";
}

void Rotate_Colour::describe(lk::Fields<Rotate_Colour>& f) {
    f.field("rot_mc", &Rotate_Colour::rot_mc, "the disc that turns");
    f.field("Skip", &PuzzleFrame::Skip, "offer a skip button after a delay");
    f.method("on_clk", &Rotate_Colour::on_clk, "a press on the disc");
    describe_frame_methods(f);
}

lk::Node* Rotate_Colour::indicator(int k) const { return pieces::numbered(node(), "ans", k); }

void Rotate_Colour::update(float) { run_press_test(); }

bool Rotate_Colour::takes_press(const lk::Node& hit) const {
    const Property* p = pieces::bag(&hit);
    return is_skip(&hit) || (p && p->id == "button");
}

void Rotate_Colour::on_clk() {
    lk::Node* t = current_target.get();
    if (!t) return;
    if (is_skip(t)) {
        skip_press();
        return;
    }
    if (t->name().find("btn") == std::string::npos) return;
    const Property* p = pieces::bag(t);
    lk::Node* disc = rot_mc.get();
    if (!p || !disc) {
        if (!disc) lk::log_warning("Rotate_Colour " + node().name() + ": no disc (rot_mc)");
        return;
    }
    const std::optional<int> index = index_after(rot_val, p->val);
    if (!index) {
        lk::log_warning("Rotate_Colour " + node().name() + ": step " + std::to_string(p->val) +
                        " leaves the disc's table; press ignored");
        return;
    }
    rot_val = *index;
    const int a = rot_arr[static_cast<std::size_t>(rot_val)];
    // From position 9 a step of 5 gives index 14 and angle 420: the disc goes to 360, then to 420,
    // and position_of makes rot_val 2. Both branches take 0.5 seconds, the same as the delay of
    // the check below.
    if (a < 361) {
        lk::tween_local_rotation(*disc, static_cast<float>(a), 0.5f);
    } else {
        // Through the full circle first, so the disc keeps turning forward.
        lk::make_sequence(*this)
            .append(lk::tween_local_rotation(*disc, 360.0f, 0.25f))
            .append(lk::tween_local_rotation(*disc, static_cast<float>(a), 0.25f));
    }
    rot_val = position_of(rot_val);
    lk::log_info("rot...val.." + std::to_string(rot_val));
    invoke("check_fun", 0.5);
}

std::optional<int> Rotate_Colour::index_after(int rot_val, int step) const {
    const int index = rot_val + step;
    if (index < 0 || index >= static_cast<int>(rot_arr.size())) return std::nullopt;
    return index;
}

bool Rotate_Colour::lights(int k, int rot_val, bool previous_lit) const {
    return k >= 1 && k <= kIndicators && rot_val == frame_arr[static_cast<std::size_t>(k)] && (k == 1 || previous_lit);
}

void Rotate_Colour::check_fun() {
    int count = 0;
    if (!skip_val) {
        // The six positions in frame_arr differ, so one check lights at most one indicator. A lit
        // indicator stays lit when the disc stops elsewhere. A missing one is not counted, so the
        // count then stays below six, and the indicator after it never sees a lit predecessor.
        for (int k = 1; k <= kIndicators; ++k) {
            lk::Node* ans = indicator(k);
            if (!ans) continue;
            const lk::Node* before = k == 1 ? nullptr : indicator(k - 1);
            if (lights(k, rot_val, before && before->active_self())) ans->set_active(true);
            if (ans->active_self()) ++count;
        }
        lk::log_info(std::to_string(count) + "...cnt..." + std::to_string(0));
    }
    conclude(count == kIndicators);
}

void Rotate_Colour::reset_puzzle() {
    for (int k = 1; k <= kIndicators; ++k)
        if (lk::Node* ans = indicator(k)) ans->set_active(false);
    // rot_val goes back together with the disc: the next press adds its step to rot_val and does
    // not read the angle.
    rot_val = 0;
    if (lk::Node* disc = rot_mc.get()) {
        // A turn still under way would carry the disc off position 0.
        lk::kill_tweens(*disc);
        disc->set_local_rotation({0, 0, 0});
    }
    mclip1 = lk::NodeRef();
}
