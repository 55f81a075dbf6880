// The equal-sums grid as a state space, on Count_Equal_Swap's own sums and
// swap rule: entry i of a state is tile i's slot, one byte each.
#include "platform/scene/node.h"
#include "puzzles/count_equal_swap.h"
#include "puzzles/pieces.h"
#include "puzzles/solve/puzzle_space.h"
#include "puzzles/solve/space_parts.h"

namespace solve {

namespace {

// ---- Count_Equal_Swap: neighbours swap; every row and column sums to 15.
// Here entry i of a state is tile i's slot; tile i bears the number i.
class CountEqualSwapSpace : public PuzzleSpace {
public:
    explicit CountEqualSwapSpace(const Count_Equal_Swap& puzzle) : puzzle_(puzzle), moves_(ordered_pairs(true)) {
        for (int i = 1; i <= kTiles; ++i) tiles_[static_cast<std::size_t>(i)] = pieces::numbered(puzzle.node(), "b", i);
    }

    std::string start() const override { return identity(); }

    bool solved(const std::string& state) const override {
        std::array<int, 10> by_slot{};
        by_slot[0] = 20;
        for (int i = 1; i <= kTiles; ++i) by_slot[static_cast<std::size_t>(state[static_cast<std::size_t>(i - 1)])] = i;
        return Count_Equal_Swap::lines_equal(by_slot);
    }

    int move_count() const override { return static_cast<int>(moves_.size()); }

    std::optional<std::string> apply(const std::string& state, int m) const override {
        const Pair& p = moves_[static_cast<std::size_t>(m)];
        if (!puzzle_.may_swap(state[static_cast<std::size_t>(p.a - 1)], state[static_cast<std::size_t>(p.b - 1)]))
            return std::nullopt;
        return swapped(state, p.a, p.b);
    }

    Move move(int m) const override {
        const lk::Node& a = *tiles_[static_cast<std::size_t>(moves_[static_cast<std::size_t>(m)].a)];
        const lk::Node& b = *tiles_[static_cast<std::size_t>(moves_[static_cast<std::size_t>(m)].b)];
        return {"swap " + a.name() + " " + b.name(), {scene_path(a), scene_path(b)}, 0.1, 0.5};
    }

    std::string unsolvable_reason() const override {
        if (const std::string missing = missing_tiles(tiles_); !missing.empty())
            return "the grid has no tile " + missing;
        return {};
    }

    std::string exhausted_reason() const override {
        return "no arrangement the swaps reach makes every row and column add up to " +
               std::to_string(Count_Equal_Swap::kLineSum);
    }

private:
    const Count_Equal_Swap& puzzle_;
    std::vector<Pair> moves_;
    std::array<const lk::Node*, kTiles + 1> tiles_{};
};

std::unique_ptr<PuzzleSpace> count_equal_swap_space(const Count_Equal_Swap& puzzle, std::string& /*error*/) {
    return std::make_unique<CountEqualSwapSpace>(puzzle);
}

const SpaceOf<Count_Equal_Swap> registered(count_equal_swap_space);

}  // namespace

}  // namespace solve
