// Which of two nodes is drawn on top, for deciding which collider a pointer
// event belongs to. Follows RenderKey: the sorting order of the node's
// drawing component, then the smaller world z, then later in tree order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/math.h"

namespace lk {

class Node;

// Depth-first scene order, parents before their children.
bool tree_order_before(const Node& a, const Node& b);

// The sorting order of the node's first SortingOrderSource (or Drawable)
// component, enabled or not; 0 when it has none.
int sorting_order_of(const Node& node);

// True when `a` is drawn above `b`. A node is never above itself.
bool drawn_above(const Node& a, const Node& b);

}  // namespace lk
