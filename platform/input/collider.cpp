/*
 * Turns a collider's world matrix into an oriented box, tests points and other boxes against it,
 * and reports colliders to the input service as they are enabled and disabled. WorldBox::from does
 * the setup; contains and overlaps then reject cheaply on the bounding rectangle before their
 * exact tests.
 */
#include "platform/input/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/scene/world.h"

namespace lk {

namespace {

float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 perp(Vec2 v) { return {-v.y, v.x}; }

// Half the length of the box's shadow on axis n (n need not be unit length).
float radius_on(const WorldBox& b, Vec2 n) { return std::fabs(dot(b.half_x, n)) + std::fabs(dot(b.half_y, n)); }

// Both sides of the comparison grow with the length of n, so no normalising is needed. The strict
// > lets boxes that only touch count as overlapping.
bool separated_on(const WorldBox& a, const WorldBox& b, Vec2 n) {
    if (n.x == 0 && n.y == 0) return false;
    return std::fabs(dot(b.center - a.center, n)) > radius_on(a, n) + radius_on(b, n);
}

}  // namespace

// The matrix columns are the box's full edges, hence the halving. A 4 by 2 box turned 90 degrees
// gets half_x (0, 2) and half_y (-1, 0), so ex is 1 and ey is 2.
WorldBox WorldBox::from(const Affine2& m) {
    WorldBox b;
    b.center = {m.tx, m.ty};
    b.half_x = {m.a * 0.5f, m.b * 0.5f};
    b.half_y = {m.c * 0.5f, m.d * 0.5f};
    const float ex = std::fabs(b.half_x.x) + std::fabs(b.half_y.x);
    const float ey = std::fabs(b.half_x.y) + std::fabs(b.half_y.y);
    b.min = {b.center.x - ex, b.center.y - ey};
    b.max = {b.center.x + ex, b.center.y + ey};
    b.degenerate = m.determinant() == 0 || !std::isfinite(m.determinant());
    return b;
}

bool WorldBox::contains(Vec2 p) const {
    if (degenerate) return false;
    if (p.x < min.x || p.x > max.x || p.y < min.y || p.y > max.y) return false;
    // Coordinates of p in the box's own frame: solve d = s*hx + t*hy.
    const Vec2 d = p - center;
    // Cramer's rule. With half_x (2, 0), half_y (0, 1) and d (1, 0.5), det is 2 and s and t are
    // both 0.5: inside.
    const float det = half_x.x * half_y.y - half_y.x * half_x.y;
    const float s = (d.x * half_y.y - half_y.x * d.y) / det;
    const float t = (half_x.x * d.y - d.x * half_x.y) / det;
    return std::fabs(s) <= 1.0f && std::fabs(t) <= 1.0f;
}

bool WorldBox::overlaps(const WorldBox& o) const {
    if (degenerate || o.degenerate) return false;
    if (max.x < o.min.x || o.max.x < min.x || max.y < o.min.y || o.max.y < min.y) return false;
    // Separating axes of two parallelograms: the normals of their edges.
    return !separated_on(*this, o, perp(half_x)) && !separated_on(*this, o, perp(half_y)) &&
           !separated_on(*this, o, perp(o.half_x)) && !separated_on(*this, o, perp(o.half_y));
}

Vec2 BoxCollider2D::world_center() const { return node().world_matrix().apply(offset); }

bool BoxCollider2D::has_trigger_handler() const {
    const auto& comps = node().components();
    const Component* last = comps.empty() ? nullptr : comps.back().get();
    const void* last_class = last ? &last->component_class() : nullptr;
    // An add changes the count; a removal followed by an add can leave it equal but changes the
    // last component. The class is compared as well because a new component may reuse the freed
    // address.
    if (comps.size() != cached_count_ || last != cached_last_ || last_class != cached_last_class_) {
        cached_count_ = comps.size();
        cached_last_ = last;
        cached_last_class_ = last_class;
        cached_listens_ = std::any_of(comps.begin(), comps.end(), [](const std::shared_ptr<Component>& c) {
            return dynamic_cast<const TriggerHandler*>(c.get()) != nullptr;
        });
    }
    return cached_listens_;
}

void BoxCollider2D::on_enable() {
    if (World* w = world())
        if (Input* in = input_service(*w)) in->add_collider(*this);
}

void BoxCollider2D::on_disable() {
    if (World* w = world())
        if (Input* in = input_service(*w)) in->remove_collider(*this);
}

}  // namespace lk
