/*
 * Decides which of two nodes is drawn on top. drawn_above compares sorting orders, then z, and
 * hands ties to tree_order_before, which compares the root-to-node chains and looks for the point
 * where they part.
 */
#include "platform/draw/drawn_order.h"

#include <algorithm>
#include <vector>

#include "platform/draw/draw_list.h"
#include "platform/draw/render_order.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"

namespace lk {

namespace {

void chain_of(const Node& n, std::vector<const Node*>& out) {
    out.clear();
    for (const Node* p = &n; p; p = p->parent()) out.push_back(p);
    std::reverse(out.begin(), out.end());
}

}  // namespace

bool tree_order_before(const Node& a, const Node& b) {
    if (&a == &b) return false;
    // One thread and no callbacks in here, so the scratch chains can be shared.
    static std::vector<const Node*> ca, cb;
    chain_of(a, ca);
    chain_of(b, cb);
    if (ca.front() != cb.front()) return ca.front() < cb.front();  // separate trees: any fixed order
    // The roots match here, so i stops at the first difference: for root-A-B and root-A-C that is
    // 2, and the shared parent A is ca[1].
    std::size_t i = 1;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
    if (i == ca.size()) return true;   // a is an ancestor of b
    if (i == cb.size()) return false;  // b is an ancestor of a
    for (const auto& child : ca[i - 1]->children()) {
        if (child.get() == ca[i]) return true;
        if (child.get() == cb[i]) return false;
    }
    return false;
}

// Two passes let a SortingOrderSource win even when a Drawable comes earlier on the node.
int sorting_order_of(const Node& node) {
    for (const auto& c : node.components())
        if (const auto* s = dynamic_cast<const SortingOrderSource*>(c.get()); s && !c->destroyed())
            return s->sorting_order();
    for (const auto& c : node.components())
        if (const auto* d = dynamic_cast<const Drawable*>(c.get()); d && !c->destroyed()) return d->sorting_order();
    return 0;
}

bool drawn_above(const Node& a, const Node& b) {
    if (&a == &b) return false;
    const int sa = sorting_order_of(a), sb = sorting_order_of(b);
    if (sa != sb) return sa > sb;
    const float za = a.position().z, zb = b.position().z;
    if (za != zb) return za < zb;
    // The arguments are swapped because the later node in the tree is drawn on top.
    return tree_order_before(b, a);
}

}  // namespace lk
