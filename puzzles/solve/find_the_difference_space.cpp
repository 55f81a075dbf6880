// Find the difference as a state space: a state marks the differences
// marked, one byte each. It is solvable once its spots exist and match;
// the search only confirms it.
#include "platform/draw/sprite.h"
#include "platform/scene/node.h"
#include "puzzles/find_the_difference.h"
#include "puzzles/pieces.h"
#include "puzzles/solve/puzzle_space.h"

namespace solve {

namespace {

// ---- Find_The_Difference: a tap on spot a + i marks difference i.
class FindTheDifferenceSpace : public PuzzleSpace {
public:
    explicit FindTheDifferenceSpace(const Find_The_Difference& puzzle) : puzzle_(puzzle) {
        for (int i = 1; i <= puzzle.total_differences; ++i) spots_.push_back(pieces::numbered(puzzle.node(), "a", i));
    }

    std::string start() const override {
        std::string s;
        for (int i = 1; i <= puzzle_.total_differences; ++i) {
            const lk::FillImage* c = puzzle_.counted_circle(i);
            s += c && c->fill_amount() >= 1 ? '1' : '0';
        }
        return s;
    }

    bool solved(const std::string& state) const override { return state.find('0') == std::string::npos; }

    int move_count() const override { return static_cast<int>(spots_.size()); }

    std::optional<std::string> apply(const std::string& state, int m) const override {
        // Marks found in any order end alike: the search takes them in turn.
        // Once all are marked a tap still brings the check.
        const std::size_t first = state.find('0');
        if (first == std::string::npos) return m == 0 ? std::optional<std::string>(state) : std::nullopt;
        if (first != static_cast<std::size_t>(m)) return std::nullopt;
        std::string next = state;
        next[static_cast<std::size_t>(m)] = '1';
        return next;
    }

    Move move(int m) const override {
        const lk::Node& spot = *spots_[static_cast<std::size_t>(m)];
        // The circles draw in over 0.5 s and are counted 0.6 s after the tap.
        return {"tap " + spot.name(), {scene_path(spot)}, 0.1, Find_The_Difference::kCheckDelay + 0.2};
    }

    std::string unsolvable_reason() const override {
        if (puzzle_.total_differences < 1)
            return "total_differences is " + std::to_string(puzzle_.total_differences) + ": there is no spot to find";
        for (int i = 1; i <= puzzle_.total_differences; ++i) {
            const lk::Node* spot = spots_[static_cast<std::size_t>(i - 1)];
            if (!spot) return "difference " + std::to_string(i) + " has no spot a" + std::to_string(i);
            // The tap marks the difference its name numbers; the check counts the "a" circle.
            if (Find_The_Difference::difference_of(spot->name()) != std::to_string(i))
                return "spot " + spot->name() + " does not mark difference " + std::to_string(i);
            if (!puzzle_.counted_circle(i))
                return "difference " + std::to_string(i) + " has no circle a" + std::to_string(i) +
                       "/circle (a fill image) for the check to count";
        }
        return {};
    }

private:
    const Find_The_Difference& puzzle_;
    std::vector<const lk::Node*> spots_;
};

std::unique_ptr<PuzzleSpace> find_the_difference_space(const Find_The_Difference& puzzle, std::string& error) {
    if (puzzle.total_differences > 64) {
        error = "more differences than the solver follows (64)";
        return nullptr;
    }
    return std::make_unique<FindTheDifferenceSpace>(puzzle);
}

const SpaceOf<Find_The_Difference> registered(find_the_difference_space);

}  // namespace

}  // namespace solve
