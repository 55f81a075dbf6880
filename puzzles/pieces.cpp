/*
 * Stateless helpers that work on whatever a node already carries: a Property bag, a picture
 * renderer, a collider. The restoring functions copy the bag's recorded values back onto the node,
 * so those values must be filled in before the first restore. restart_numbered ties them together
 * by looking up each piece, putting it back and resetting its slot. A node lacking the bag or
 * renderer that a helper needs is passed over silently.
 */
#include "puzzles/pieces.h"

#include "platform/base/log.h"
#include "platform/draw/sprite.h"
#include "platform/input/collider.h"
#include "room/property.h"

namespace pieces {

Property* bag(const lk::Node* n) { return n ? n->get<Property>() : nullptr; }

Property& ensure_bag(lk::Node& n) {
    if (Property* p = n.get<Property>()) return *p;
    // The new bag holds Property's defaults; the node's present place and scale are not recorded
    // here.
    return n.add<Property>();
}

void ensure_collider(lk::Node& n) {
    if (n.get<lk::BoxCollider2D>()) return;
    auto& box = n.add<lk::BoxCollider2D>();
    if (const auto* s = n.get<lk::PictureRenderer>()) {
        const lk::LocalRect r = s->local_rect();
        // A picture with an empty rectangle leaves the new collider at its own default size.
        if (r.x1 > r.x0 && r.y1 > r.y0) {
            box.size = {r.x1 - r.x0, r.y1 - r.y0};
            // The centre of the rectangle: x from -1 to 3 gives width 4 and offset 1.
            box.offset = {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
        }
    }
}

lk::Node* numbered(const lk::Node& parent, const std::string& prefix, int i) {
    return parent.find_child(prefix + std::to_string(i));
}

lk::Node* required(const lk::Node& parent, const std::string& prefix, int i, const char* kind) {
    lk::Node* n = numbered(parent, prefix, i);
    if (!n) lk::log_warning(std::string(kind) + " " + parent.name() + ": no " + prefix + std::to_string(i));
    return n;
}

int sort_of(const lk::Node& n) {
    const auto* s = n.get<lk::PictureRenderer>();
    return s ? s->sorting_order() : 0;
}

void set_sort(lk::Node& n, int order) {
    if (auto* s = n.get<lk::PictureRenderer>()) s->set_sorting_order(order);
}

void restore_sort(lk::Node& n) {
    if (const Property* p = bag(&n)) set_sort(n, p->sort_order);
}

void restore_scale(lk::Node& n) {
    if (const Property* p = bag(&n)) n.set_local_scale(p->scale);
}

void put_back(lk::Node& n) {
    if (const Property* p = bag(&n)) {
        n.set_local_position(p->position);
        n.set_local_scale(p->scale);
    }
}

void restart_numbered(const lk::Node& parent, const std::string& prefix, int count, bool sorting) {
    for (int i = 1; i <= count; ++i) {
        lk::Node* n = numbered(parent, prefix, i);
        // bag accepts null, so a missing piece and one without a bag both end at the skip below.
        Property* p = bag(n);
        if (!p) continue;
        put_back(*n);
        p->val = i;
        if (sorting) set_sort(*n, p->sort_order);
    }
}

lk::Sequence pulse(lk::Component& owner, lk::Node& n, lk::Vec3 base) {
    lk::Sequence s = lk::make_sequence(owner);
    // A base of (2, 2, 1) swells to (2.3, 2.3, 1); z stays as it is.
    s.append(lk::tween_local_scale(n, {1.15f * base.x, 1.15f * base.y, base.z}, 0.5f))
        .append(lk::tween_local_scale(n, base, 0.5f))
        .loops(-1, lk::LoopType::yoyo)
        .keep_when_finished();
    return s;
}

void hint_turn(lk::Component& owner, lk::Node& n, float turn, float back) {
    const Property* p = bag(&n);
    if (!p) return;
    const lk::Vec3 rest = p->rotation;
    lk::make_sequence(owner)
        .append(lk::tween_local_rotation(n, {rest.x, rest.y, rest.z + 180}, turn))
        .append(lk::tween_local_rotation(n, rest, back));
}

void exchange_places(lk::Node& a, lk::Node& b, float duration, lk::Tween& a_move, lk::Tween& b_move) {
    // Both places are read before either move is created, so each piece heads for where the other
    // stood.
    const lk::Vec3 pa = a.local_position(), pb = b.local_position();
    a_move = lk::tween_local_position(a, {pb.x, pb.y, 0}, duration);
    b_move = lk::tween_local_position(b, {pa.x, pa.y, 0}, duration);
}

}  // namespace pieces
