/*
 * Turns pointer movement into a list position and moves the content node to match. update()
 * remembers where a press began and what the value was then; past the drag threshold it feeds
 * set_value(), which clamps the value and calls place_content(). Placement works in the content's
 * local units, while dragging divides by the distance between the end items in world units.
 */
#include "platform/input/scroll_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/input/input.h"
#include "platform/scene/world.h"

namespace lk {

void ScrollView::describe(Fields<ScrollView>& f) {
    f.field("content", &ScrollView::content, "the node whose children are the list's items");
    f.field("viewport", &ScrollView::viewport, "the visible window of the list");
    f.field("value", &ScrollView::initial_value, "starting position: 0 the first item centred, 1 the last");
    f.field("drag_threshold", &ScrollView::drag_threshold,
            "screen pixels a press must move before it drags the list (and is no click)");
    f.field("draggable", &ScrollView::draggable, "the pointer can drag the list");
}

void ScrollView::start() { set_value(initial_value); }

void ScrollView::set_value(float v) {
    if (!std::isfinite(v)) return;
    value_ = std::clamp(v, 0.0f, 1.0f);
    place_content();
}

// With end items at local x 0 and 300, value 0.5 and scale 2, the content moves to -150 * 2 =
// -300, which puts the middle of the row at its parent's origin. Fewer than two items are left
// where they are.
void ScrollView::place_content() {
    Node* c = content.get();
    if (!c || c->child_count() < 2) return;
    const float first = c->child(0)->local_position().x;
    const float last = c->child(c->child_count() - 1)->local_position().x;
    const Vec3 p = c->local_position();
    c->set_local_position({-(first + value_ * (last - first)) * c->local_scale().x, p.y, p.z});
}

float ScrollView::span() const {
    Node* c = content.get();
    if (!c || c->child_count() < 2) return 0;
    return c->child(c->child_count() - 1)->position().x - c->child(0)->position().x;
}

BoxCollider2D* ScrollView::viewport_collider() const {
    Node* v = viewport.get() ? viewport.get() : &node();
    return v->get<BoxCollider2D>();
}

void ScrollView::update(float) {
    Input* input = world() ? input_service(*world()) : nullptr;
    if (!input || !draggable) {
        pressed_ = dragging_ = false;
        return;
    }
    if (input->pointer_went_down_this_frame()) {
        pressed_ = false;
        BoxCollider2D* box = viewport_collider();
        const Vec2 at = input->pointer_world_position();
        if (box && box->is_active_and_enabled() && box->contains_world_point(at)) {
            pressed_ = true;
            press_x_ = at.x;
            press_screen_x_ = input->pointer_screen_position().x;
            press_value_ = value_;
        }
    }
    if (!pressed_) return;
    if (!input->pointer_held()) {
        pressed_ = dragging_ = false;
        return;
    }
    if (!dragging_ && std::fabs(input->pointer_screen_position().x - press_screen_x_) > drag_threshold) {
        dragging_ = true;
        input->cancel_button_release();
    }
    const float s = span();
    // Measured from the press, not from the last frame, so no error builds up: with a span of 4
    // and a start at 0.5, moving 1 unit right gives 0.25.
    if (dragging_ && s != 0) set_value(press_value_ - (input->pointer_world_position().x - press_x_) / s);
}

}  // namespace lk
