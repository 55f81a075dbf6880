// 2D box colliders: the shapes pointer events and trigger contacts use.
//
// The box is `size` wide and high around `offset`, in the node's local units,
// and follows the node's world transform (translation, rotation, scale of
// the whole chain), so in the world it is an oriented box (a parallelogram
// under non-uniform scale of a rotated parent). Tests are exact for that
// shape. A box of zero area takes no hits and touches nothing.
//
// The component's own enabled flag is the collider's; it takes part only
// while enabled on a node active in the hierarchy.
#pragma once

#include <cstddef>

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace lk {

class BoxCollider2D;

// Components on a collider's node that want trigger contacts implement this.
// Contact is between two colliders of different nodes, at least one of them a
// trigger, whose boxes overlap (touching counts).
class TriggerHandler {
public:
    virtual ~TriggerHandler() = default;
    virtual void on_trigger_enter(BoxCollider2D& /*other*/) {}
    virtual void on_trigger_exit(BoxCollider2D& /*other*/) {}
};

// A collider's box in world space: centre plus two half-edge vectors.
struct WorldBox {
    Vec2 center;
    Vec2 half_x;    // from the centre to the middle of the right edge
    Vec2 half_y;    // from the centre to the middle of the top edge
    Vec2 min, max;  // bounding rectangle
    bool degenerate = true;

    static WorldBox from(const Affine2& unit_square_to_world);
    bool contains(Vec2 p) const;
    bool overlaps(const WorldBox& other) const;
};

// Whether the world point lies in the box that `m` makes of the square
// [-0.5, 0.5]^2; a box of zero area contains nothing.
inline bool box_contains(const Affine2& m, Vec2 p) {
    const float det = m.determinant();
    if (det == 0 || !(det == det)) return false;
    const float dx = p.x - m.tx, dy = p.y - m.ty;
    // The point's box coordinates scaled by det, compared without dividing.
    const float s = m.d * dx - m.c * dy, t = m.a * dy - m.b * dx;
    const float half = 0.5f * (det < 0 ? -det : det);
    return s >= -half && s <= half && t >= -half && t <= half;
}

class BoxCollider2D : public Component {
    LK_COMPONENT(BoxCollider2D)
public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    bool is_trigger = false;

    static void describe(Fields<BoxCollider2D>& f) {
        f.field("size", &BoxCollider2D::size, "width and height of the box in the node's local units");
        f.field("offset", &BoxCollider2D::offset, "centre of the box from the node's origin, local units");
        f.field("is_trigger", &BoxCollider2D::is_trigger,
                "takes part in trigger contacts (drops on targets) as well as taps");
    }

    // Maps the square [-0.5, 0.5]^2 onto the box in world space.
    Affine2 world_transform() const { return box_in(node().world_matrix()); }
    // The same, given the node's world matrix.
    Affine2 box_in(const Affine2& node_world) const {
        return node_world * Affine2{size.x, 0, 0, size.y, offset.x, offset.y};
    }
    WorldBox world_box() const { return WorldBox::from(world_transform()); }
    Vec2 world_center() const;
    bool contains_world_point(Vec2 p) const { return world_box().contains(p); }

    // True when a component of this node implements TriggerHandler. Cached
    // against the node's component list, which changes only by adding at
    // the back or removing.
    bool has_trigger_handler() const;

protected:
    void on_enable() override;
    void on_disable() override;

private:
    friend class Input;
    std::size_t registry_slot_ = static_cast<std::size_t>(-1);
    mutable std::size_t cached_count_ = static_cast<std::size_t>(-1);
    mutable const Component* cached_last_ = nullptr;
    mutable const void* cached_last_class_ = nullptr;
    mutable bool cached_listens_ = false;
};

}  // namespace lk
