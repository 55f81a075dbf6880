/*
 * Holds the screen-space quads and marks the world as changed only when a new set differs from the
 * last.
 */
#include "platform/draw/screen_overlay.h"

#include <algorithm>

#include "platform/scene/world.h"

namespace lk {

namespace {
bool same_item(const DrawItem& a, const DrawItem& b) {
    return a.picture == b.picture && std::equal(a.corners, a.corners + 4, b.corners) && a.u0 == b.u0 && a.v0 == b.v0 &&
           a.u1 == b.u1 && a.v1 == b.v1 && a.color == b.color && a.clip == b.clip;
}
}  // namespace

void ScreenOverlay::set_items(std::vector<DrawItem>& items) {
    const bool same =
        items.size() == items_.size() && std::equal(items.begin(), items.end(), items_.begin(), same_item);
    // The caller gets the previous quads back in `items`, so the comparison has to come first.
    items_.swap(items);
    if (!same && world_) world_->mark_visible_change();
}

ScreenOverlay* screen_overlay(World& world) { return world.service<ScreenOverlay>(); }

}  // namespace lk
