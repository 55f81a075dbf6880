// The rotate colour disc as a state space, on Rotate_Colour's own press
// rules.
#include <algorithm>

#include "platform/scene/node.h"
#include "puzzles/pieces.h"
#include "puzzles/rotate_colour.h"
#include "puzzles/solve/puzzle_space.h"
#include "puzzles/solve/space_parts.h"
#include "room/property.h"

namespace solve {

namespace {

// ---- the rotate colour disc: a state is the disc's position and which of
// the six indicators are lit.
class RotateColourSpace : public PuzzleSpace {
public:
    explicit RotateColourSpace(const Rotate_Colour& puzzle) : puzzle_(puzzle) {
        for (int k = 1; k <= Rotate_Colour::kIndicators; ++k)
            indicators_[static_cast<std::size_t>(k)] = pieces::numbered(puzzle.node(), "ans", k);
        // The press test takes a node with a bag whose id is "button"; the
        // press handler then wants "btn" in its name.
        each_node(view_node(puzzle.node()), [&](const lk::Node& n) {
            const Property* p = n.get<Property>();
            if (p && p->id == "button" && n.name().find("btn") != std::string::npos) buttons_.push_back({&n, p->val});
        });
    }

    std::string start() const override {
        std::string s(1, static_cast<char>(puzzle_.rot_val));
        for (int k = 1; k <= Rotate_Colour::kIndicators; ++k) {
            const lk::Node* ans = indicators_[static_cast<std::size_t>(k)];
            s += ans && ans->active_self() ? '1' : '0';
        }
        return s;
    }

    bool solved(const std::string& state) const override {
        return std::count(state.begin() + 1, state.end(), '1') == Rotate_Colour::kIndicators;
    }

    int move_count() const override { return static_cast<int>(buttons_.size()); }

    // One press, checked before the next: the walkthrough waits for each check.
    std::optional<std::string> apply(const std::string& state, int m) const override {
        const std::optional<int> index = puzzle_.index_after(state[0], buttons_[static_cast<std::size_t>(m)].step);
        if (!index) return std::nullopt;
        const int rot_val = Rotate_Colour::position_of(*index);
        std::string next = state;
        next[0] = static_cast<char>(rot_val);
        for (int k = 1; k <= Rotate_Colour::kIndicators; ++k) {
            if (!indicators_[static_cast<std::size_t>(k)]) continue;
            const bool before =
                k > 1 && indicators_[static_cast<std::size_t>(k - 1)] && next[static_cast<std::size_t>(k - 1)] == '1';
            if (puzzle_.lights(k, rot_val, before)) next[static_cast<std::size_t>(k)] = '1';
        }
        if (next == state) return std::nullopt;
        return next;
    }

    Move move(int m) const override {
        const lk::Node& b = *buttons_[static_cast<std::size_t>(m)].node;
        // Each press is checked 0.5 s later, at the position the disc has then.
        return {"press " + b.name(), {scene_path(b)}, 0.1, 0.7};
    }

    std::string unsolvable_reason() const override {
        if (!puzzle_.rot_mc) return "the puzzle has no disc (rot_mc)";
        for (int k = 1; k <= Rotate_Colour::kIndicators; ++k)
            if (!indicators_[static_cast<std::size_t>(k)]) return "the puzzle has no indicator ans" + std::to_string(k);
        if (buttons_.empty()) return "the view has no button (a node named btn... with a bag whose id is \"button\")";
        return {};
    }

    std::string exhausted_reason() const override {
        return "the buttons' steps never bring the disc to the positions 2, 5, 6, 0, 8 and 10 in turn";
    }

private:
    struct Button {
        const lk::Node* node;
        int step;
    };
    const Rotate_Colour& puzzle_;
    std::array<const lk::Node*, Rotate_Colour::kIndicators + 1> indicators_{};
    std::vector<Button> buttons_;
};

std::unique_ptr<PuzzleSpace> rotate_colour_space(const Rotate_Colour& puzzle, std::string& /*error*/) {
    return std::make_unique<RotateColourSpace>(puzzle);
}

const SpaceOf<Rotate_Colour> registered(rotate_colour_space);

}  // namespace

}  // namespace solve
