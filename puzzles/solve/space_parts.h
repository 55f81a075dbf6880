// Pieces more than one kind's space uses: walking a view's nodes and the
// 3x3 grids of the count kinds.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace lk {
class Node;
}

namespace solve {

// `fn` on `n` and every node below it, in tree order.
void each_node(const lk::Node& n, const std::function<void(const lk::Node&)>& fn);

// The close-up view a puzzle sits in (its nearest "zoom" + n ancestor), or
// the scene root: where the controls of the puzzle are looked for.
const lk::Node& view_node(const lk::Node& n);

// ---- the count kinds' grid of tiles b1 ... b9
constexpr int kTiles = 9;

// The state of tiles 1 ... 9 each in its own place, one byte each.
std::string identity();

// Swapping tiles a and b: each takes the other's place.
std::string swapped(const std::string& state, int a, int b);

// The moves of both grids: tap tile a, then tile b (a != b).
struct Pair {
    int a, b;
};
std::vector<Pair> ordered_pairs(bool both_ways);

// The tiles the grid lacks ("b2, b7"), or empty.
std::string missing_tiles(const std::array<const lk::Node*, kTiles + 1>& tiles);

}  // namespace solve
