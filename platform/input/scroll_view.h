// ScrollView: a horizontal list that the pointer drags. Its content node's
// children are the items, laid out by the scene along the content's x; the
// view's value runs from 0 (first item centred in the view) to 1 (last item
// centred) and places the content. A press inside the view's collider, on
// the view itself or on an item over it, drags the list; once the pointer
// has moved further than `drag_threshold` screen pixels the press no longer
// counts as a click on the item. No inertia: the list stops where the
// pointer leaves it.
//
//   {"type": "ScrollView", "content": "Viewport/Content", "value": 0.5}
#pragma once

#include "platform/input/collider.h"
#include "platform/scene/component.h"

namespace lk {

class ScrollView : public Component {
    LK_COMPONENT(ScrollView)
public:
    NodeRef content;
    // The node whose collider takes the presses; this node when unset.
    NodeRef viewport;
    float drag_threshold = 10;
    bool draggable = true;
    float initial_value = 0;  // "value" in the scene

    float value() const { return value_; }
    // Clamped to [0, 1]; places the content at once.
    void set_value(float v);
    bool dragging() const { return dragging_; }

    static void describe(Fields<ScrollView>& f);

protected:
    void start() override;
    void update(float dt) override;

private:
    void place_content();
    // World x distance from the first item to the last (0 when fewer than two).
    float span() const;
    BoxCollider2D* viewport_collider() const;

    float value_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
    float press_x_ = 0;  // world x of the press
    float press_screen_x_ = 0;
    float press_value_ = 0;
};

}  // namespace lk
