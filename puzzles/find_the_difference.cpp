/*
 * Marks differences by filling circles and keeps no list of those found: the fill amounts are the
 * whole record. start() tags the spots with the id that takes_press() looks for, and a tap passes
 * through press() to click_fun(), which fills the circles on both sides and schedules check_fun().
 * That counts the full ones, so it must run after the drawing ends.
 */
#include "puzzles/find_the_difference.h"

#include "core/global.h"
#include "platform/base/log.h"
#include "platform/draw/draw_tweens.h"
#include "platform/draw/sprite.h"
#include "puzzles/pieces.h"
#include "room/property.h"

void Find_The_Difference::describe(lk::Fields<Find_The_Difference>& f) {
    f.field("total_differences", &Find_The_Difference::total_differences, "number of differences to find");
    f.field("Skip", &PuzzleFrame::Skip, "offer a skip button after a delay");
    describe_frame_methods(f);
}

lk::FillImage* Find_The_Difference::circle(const std::string& prefix, const std::string& number) const {
    lk::Node* c = node().find(prefix + number + "/circle");
    return c ? c->get<lk::FillImage>() : nullptr;
}

void Find_The_Difference::start() {
    for (int i = 1; i <= total_differences; ++i) {
        for (const char* side : {"a", "b"}) {
            lk::Node* spot = pieces::required(node(), side, i, "Find_The_Difference");
            if (!spot) continue;
            pieces::ensure_collider(*spot);
            pieces::ensure_bag(*spot).id = "difference";
        }
    }
    set_up_ = true;
}

bool Find_The_Difference::press_gate_open() { return move && ::Global::mouse_enabled; }

void Find_The_Difference::update(float) {
    if (set_up_) run_press_test();
}

bool Find_The_Difference::takes_press(const lk::Node& hit) const {
    const Property* p = pieces::bag(&hit);
    return is_skip(&hit) || (p && p->id == "difference");
}

void Find_The_Difference::press() {
    if (lk::Node* t = current_target.get()) click_fun(*t);
}

void Find_The_Difference::click_fun(lk::Node& clip) {
    if (is_skip(&clip)) {
        skip_press();
        return;
    }
    // The whole name after its first character is kept, so "b12" gives "12" and the loop fills
    // b12/circle and a12/circle.
    const std::string s = difference_of(clip.name());
    lk::log_info("click..." + s);
    move = false;
    for (const char* side : {"b", "a"}) {
        lk::FillImage* c = circle(side, s);
        if (c) lk::tween_fill(*c, 1, kDrawTime);
        else lk::log_warning("Find_The_Difference " + node().name() + ": no " + side + s + "/circle to fill");
    }
    // The check comes 0.1 s after the 0.5 s drawing, when the amount has reached 1; any sooner and
    // the new circle would not count.
    invoke("check_fun", kCheckDelay);
}

void Find_The_Difference::check_fun() {
    int count = 0;
    if (!skip_val) {
        // An "a" circle counts once however often its difference is tapped, and a missing one is
        // never counted. With 8 differences, 7 full circles give false.
        for (int i = 1; i <= total_differences; ++i) {
            const lk::FillImage* c = counted_circle(i);
            if (c && c->fill_amount() >= 1) ++count;
        }
        lk::log_info("cnt..." + std::to_string(count));
    }
    conclude(count >= total_differences);
}

void Find_The_Difference::reset_puzzle() {
    for (int i = 1; i <= total_differences; ++i) {
        for (const char* side : {"a", "b"}) {
            lk::FillImage* c = circle(side, std::to_string(i));
            if (!c) continue;
            // A circle still drawing itself in would go on after the reset.
            lk::kill_tweens(c->node());
            // Emptying the circle also takes its difference out of the next count.
            c->set_fill_amount(0);
        }
    }
}
