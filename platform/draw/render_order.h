// Where a node stands in drawing order. Later-drawn things are on top: a
// higher sorting order, then (same order) a smaller world z, then later in
// tree order (depth-first, parents before children).
#pragma once

#include <cstdint>

namespace lk {

class Node;

// Implemented by components that draw (sprites, texts, fill images).
class SortingOrderSource {
public:
    virtual ~SortingOrderSource() = default;
    virtual int sorting_order() const = 0;
};

struct RenderKey {
    int sorting_order = 0;
    float z = 0;
    std::uint64_t tree_index = 0;  // depth-first position in the scene

    // True when `a` is drawn before (below) `b`.
    friend bool drawn_before(const RenderKey& a, const RenderKey& b) {
        if (a.sorting_order != b.sorting_order) return a.sorting_order < b.sorting_order;
        if (a.z != b.z) return a.z > b.z;
        return a.tree_index < b.tree_index;
    }
};

}  // namespace lk
