// Which of two nodes is drawn on top, for deciding which collider a pointer
// event belongs to. Follows RenderKey: the sorting order of the node's
// drawing component, then the smaller world z, then later in tree order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace lk {

class Node;

// World matrices for one pass over many colliders. Parents' matrices are
// memoised (siblings share them), which is only right while nothing moves:
// call begin_pass() before each pass, and run no callbacks inside one.
class WorldMatrices {
public:
    WorldMatrices();
    void begin_pass();
    Affine2 world_of(const Node& n);
    // With the node's own local matrix already known.
    Affine2 world_of(const Node& n, const Affine2& local);

private:
    struct Slot {
        const Node* node = nullptr;
        std::uint32_t pass = 0;
        Affine2 m;
    };
    const Affine2& parent_world(const Node& n);
    std::vector<Slot> slots_;
    std::uint32_t pass_ = 0;
};

// Depth-first scene order, parents before their children.
bool tree_order_before(const Node& a, const Node& b);

// The sorting order of the node's first SortingOrderSource (or Drawable)
// component, enabled or not; 0 when it has none.
int sorting_order_of(const Node& node);

// True when `a` is drawn above `b`. A node is never above itself.
bool drawn_above(const Node& a, const Node& b);

}  // namespace lk
