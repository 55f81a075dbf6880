/*
 * Folds the flag tables, the inventory and the scene tree into one running 64-bit value.
 * state_hash starts a fresh Hasher and passes it by reference through add_table and add_node, so
 * the order of the calls is part of the result: moving, adding or dropping a field changes the
 * hashes, and ones noted earlier no longer compare.
 */
#include "app/state_hash.h"

#include <cmath>
#include <cstdio>

#include "core/global.h"
#include "platform/base/math.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "room/property.h"

namespace {

// FNV-1a over the values in the order they are fed.
class Hasher {
public:
    void add(std::int64_t v) {
        // Low byte first by shifting, so the machine's byte order does not matter; the unsigned
        // cast keeps the shift well defined for negative values.
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
    }
    void add(const std::string& s) {
        // The length goes first, so that "ab" then "c" feeds different bytes from "a" then "bc".
        add(static_cast<std::int64_t>(s.size()));
        for (const char c : s) byte(static_cast<std::uint8_t>(c));
    }
    // Rounded to `per_unit`ths; minus zero and plus zero alike.
    void add_rounded(float v, double per_unit) {
        // NaN and infinity count as 0, since converting them to an integer is undefined. With
        // per_unit 100, 1.234 becomes 123.
        const double r = std::isfinite(v) ? std::round(static_cast<double>(v) * per_unit) : 0.0;
        add(static_cast<std::int64_t>(r == 0 ? 0 : r));
    }
    std::uint64_t value() const { return h_; }

private:
    void byte(std::uint8_t b) {
        h_ ^= b;
        h_ *= 0x100000001b3ull;
    }
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

void add_table(Hasher& h, const FlagTable& t) {
    for (const bool b : t) h.add(b ? 1 : 0);
}

void add_node(Hasher& h, const lk::Node& n) {
    h.add(n.name());
    h.add(n.active_self() ? 1 : 0);
    const lk::Vec3 p = n.local_position();
    h.add_rounded(p.x, 100);
    h.add_rounded(p.y, 100);
    h.add_rounded(p.z, 100);
    // Whole degrees in [0, 360): 359.7 and 0.2 are both a tile at rest.
    const float z = lk::normalize_degrees(n.local_rotation().z);
    // 359.7 rounds to 360, which the remainder brings back to 0.
    h.add(static_cast<std::int64_t>(std::lround(z)) % 360);
    if (const Property* b = n.get<Property>()) {
        for (const int v : {b->val, b->pro, b->pos, b->row, b->col, b->have_box}) h.add(v);
    }
    // The child count keeps a node's last child distinct from its next sibling.
    h.add(static_cast<std::int64_t>(n.children().size()));
    for (const auto& child : n.children()) add_node(h, *child);
}

}  // namespace

std::uint64_t state_hash(lk::World& world) {
    Hasher h;
    for (const FlagTable* t : {&Global::hit_arr, &Global::obj_eff_arr1, &Global::obj_arr, &Global::seen_arr,
                               &Global::code_arr, &Global::door_arr})
        add_table(h, *t);
    h.add(static_cast<std::int64_t>(Global::inv_arr.size()));
    for (const int item : Global::inv_arr) h.add(item);
    add_node(h, world.root());
    return h.value();
}

std::string state_hash_line(lk::World& world) {
    // Sixteen digits and the closing null.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(state_hash(world)));
    return std::string("state hash ") + digits;
}
