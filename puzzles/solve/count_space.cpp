// The count grid as a state space, on count_puzzle's own sums: a state is
// the number on each place, one byte each.
#include "platform/scene/node.h"
#include "puzzles/count_puzzle.h"
#include "puzzles/pieces.h"
#include "puzzles/solve/puzzle_space.h"
#include "puzzles/solve/space_parts.h"
#include "room/property.h"

namespace solve {

namespace {

// ---- count_puzzle: any two tiles swap places; the middle row and column
// sum. A state is the number on each place (tiles of one number, like places
// at one position, are alike to the check); a move swaps two places.
class CountSpace : public PuzzleSpace {
public:
    explicit CountSpace(const count_puzzle& puzzle) : moves_(ordered_pairs(false)) {
        for (int i = 1; i <= kTiles; ++i) {
            const lk::Node* t = pieces::numbered(puzzle.node(), "b", i);
            tiles_[static_cast<std::size_t>(i)] = t;
            if (!t) continue;
            places_[static_cast<std::size_t>(i)] = t->local_position();
            if (const Property* p = t->get<Property>()) numbers_[static_cast<std::size_t>(i)] = p->pro;
        }
    }

    std::string start() const override {
        std::vector<int> numbers(numbers_.begin() + 1, numbers_.end());
        return encode(numbers);
    }

    bool solved(const std::string& state) const override {
        const std::vector<int> numbers = decode(state);
        int row = 0, column = 0;
        for (int place = 1; place <= kTiles; ++place) {
            const lk::Vec3& at = places_[static_cast<std::size_t>(place)];
            if (count_puzzle::in_middle_row(at)) row += numbers[static_cast<std::size_t>(place - 1)];
            if (count_puzzle::in_middle_column(at)) column += numbers[static_cast<std::size_t>(place - 1)];
        }
        return count_puzzle::sums_solve(row, column);
    }

    int move_count() const override { return static_cast<int>(moves_.size()); }

    // A swap that changes nothing the check reads is still a swap: it is
    // checked, which a grid that starts solved needs.
    std::optional<std::string> apply(const std::string& state, int m) const override {
        std::vector<int> numbers = decode(state);
        std::swap(numbers[static_cast<std::size_t>(moves_[static_cast<std::size_t>(m)].a - 1)],
                  numbers[static_cast<std::size_t>(moves_[static_cast<std::size_t>(m)].b - 1)]);
        return encode(numbers);
    }

    // Without the tiles: the places swapped.
    Move move(int m) const override {
        const Pair& p = moves_[static_cast<std::size_t>(m)];
        return {"swap places " + std::to_string(p.a) + " " + std::to_string(p.b), {}, 0.1, 0.5};
    }

    std::vector<Move> walkthrough(const std::vector<int>& moves) const override {
        std::array<int, kTiles + 1> tile_at{};  // place -> the tile there
        for (int i = 1; i <= kTiles; ++i) tile_at[static_cast<std::size_t>(i)] = i;
        std::vector<Move> out;
        for (int m : moves) {
            const Pair& p = moves_[static_cast<std::size_t>(m)];
            const lk::Node& a = *tiles_[static_cast<std::size_t>(tile_at[static_cast<std::size_t>(p.a)])];
            const lk::Node& b = *tiles_[static_cast<std::size_t>(tile_at[static_cast<std::size_t>(p.b)])];
            out.push_back({"swap " + a.name() + " " + b.name(), {scene_path(a), scene_path(b)}, 0.1, 0.5});
            std::swap(tile_at[static_cast<std::size_t>(p.a)], tile_at[static_cast<std::size_t>(p.b)]);
        }
        return out;
    }

    std::string unsolvable_reason() const override {
        if (const std::string missing = missing_tiles(tiles_); !missing.empty())
            return "the grid has no tile " + missing;
        bool row = false, column = false;
        for (int i = 1; i <= kTiles; ++i) {
            row = row || count_puzzle::in_middle_row(places_[static_cast<std::size_t>(i)]);
            column = column || count_puzzle::in_middle_column(places_[static_cast<std::size_t>(i)]);
        }
        if (!row) return "no tile stands on the middle row (local y 0)";
        if (!column) return "no tile stands on the middle column (local x 0)";
        return {};
    }

    std::string exhausted_reason() const override {
        return "no arrangement of the tiles makes the middle row and the middle column both add up to " +
               std::to_string(count_puzzle::kTarget);
    }

private:
    static std::string encode(const std::vector<int>& numbers) {
        std::string s;
        for (int n : numbers) s += std::to_string(n) + ",";
        return s;
    }
    static std::vector<int> decode(const std::string& s) {
        std::vector<int> out;
        std::size_t at = 0;
        for (std::size_t comma; (comma = s.find(',', at)) != std::string::npos; at = comma + 1)
            out.push_back(std::stoi(s.substr(at, comma - at)));
        return out;
    }

    std::vector<Pair> moves_;
    std::array<const lk::Node*, kTiles + 1> tiles_{};
    std::array<lk::Vec3, kTiles + 1> places_{};
    std::array<int, kTiles + 1> numbers_{};
};

std::unique_ptr<PuzzleSpace> count_space(const count_puzzle& puzzle, std::string& /*error*/) {
    return std::make_unique<CountSpace>(puzzle);
}

const SpaceOf<count_puzzle> registered(count_space);

}  // namespace

}  // namespace solve
