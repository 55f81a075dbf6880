/*
 * Finds the nodes on which a puzzle's controls may sit, and builds grid states and their moves. A
 * grid state keeps tile i at byte i - 1, so callers of swapped() pass tile numbers counted from 1,
 * as ordered_pairs() gives them. The array of tiles leaves entry 0 unused for the same numbering.
 */
#include "puzzles/solve/space_parts.h"

#include <utility>

#include "platform/scene/node.h"

namespace solve {

void each_node(const lk::Node& n, const std::function<void(const lk::Node&)>& fn) {
    fn(n);
    for (const auto& c : n.children()) each_node(*c, fn);
}

const lk::Node& view_node(const lk::Node& n) {
    const lk::Node* top = &n;
    for (const lk::Node* p = &n; p; p = p->parent()) {
        top = p;
        // The climb starts at n itself: "zoom12" ends it, while "zoom" alone or "zoom1b" lets it
        // go on.
        if (p->name().rfind("zoom", 0) == 0 && p->name().size() > 4 &&
            p->name().find_first_not_of("0123456789", 4) == std::string::npos)
            return *p;
    }
    return *top;
}

std::string identity() {
    std::string s;
    for (int i = 1; i <= kTiles; ++i) s += static_cast<char>(i);
    return s;
}

std::string swapped(const std::string& state, int a, int b) {
    std::string next = state;
    std::swap(next[static_cast<std::size_t>(a - 1)], next[static_cast<std::size_t>(b - 1)]);
    return next;
}

std::vector<Pair> ordered_pairs(bool both_ways) {
    std::vector<Pair> out;
    for (int a = 1; a <= kTiles; ++a)
        for (int b = 1; b <= kTiles; ++b)
            if (a != b && (both_ways || a < b)) out.push_back({a, b});
    return out;
}

std::string missing_tiles(const std::array<const lk::Node*, kTiles + 1>& tiles) {
    std::string missing;
    for (int i = 1; i <= kTiles; ++i)
        if (!tiles[static_cast<std::size_t>(i)]) missing += (missing.empty() ? "b" : ", b") + std::to_string(i);
    return missing;
}

}  // namespace solve
