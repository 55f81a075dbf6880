// The button move board as a state space, on Btn_Move's own network and
// targets: a state is the hole of each token, one byte each.
#include "platform/scene/node.h"
#include "puzzles/btn_move.h"
#include "puzzles/pieces.h"
#include "puzzles/solve/puzzle_space.h"

namespace solve {

namespace {

constexpr int kTokens = Btn_Move::total_objects;
constexpr int kDirections = Btn_Move::total_buttons;

// Searches work on strings of hole numbers and never touch the scene: apply derives a new state
// from an old one, while the nodes serve to tell which pieces exist and to name them in the
// walkthrough. The node pointers are not owned, so the puzzle's nodes must outlive this object.
class BtnMoveSpace : public PuzzleSpace {
public:
    explicit BtnMoveSpace(const Btn_Move& puzzle) {
        const lk::Node& node = puzzle.node();
        // A piece that is not found stays null in its table; apply and unsolvable_reason test for
        // that later.
        for (int i = 1; i <= Btn_Move::total_hits; ++i)
            holes_[static_cast<std::size_t>(i)] = pieces::numbered(node, "h", i);
        for (int i = 1; i <= kTokens; ++i) tokens_[static_cast<std::size_t>(i)] = pieces::numbered(node, "b", i);
        for (int i = 1; i <= kDirections; ++i) buttons_[static_cast<std::size_t>(i)] = pieces::numbered(node, "btn", i);
    }

    // Token i starts in hole i.
    std::string start() const override {
        std::string s;
        // The byte is the hole number itself, not a digit character, so hole 1 is stored as the
        // value 1.
        for (int i = 1; i <= kTokens; ++i) s += static_cast<char>(i);
        return s;
    }

    bool solved(const std::string& state) const override {
        int count = 0;
        for (int i = 1; i <= kTokens; ++i)
            if (Btn_Move::at_target(i, state[static_cast<std::size_t>(i - 1)])) ++count;
        // Every token must be on target, since each adds at most one to the count.
        return count >= kTokens;
    }

    int move_count() const override { return kTokens * kDirections; }

    std::optional<std::string> apply(const std::string& state, int m) const override {
        // Moves are numbered token by token. With four directions, for example, move 5 would be
        // token 2 (5 / 4 + 1) and button 2 (5 % 4 + 1).
        const int token = m / kDirections + 1;
        const int button = m % kDirections + 1;
        if (!buttons_[static_cast<std::size_t>(button)]) return std::nullopt;
        // Button i stands for direction i - 1.
        const int d = Btn_Move::destination(state[static_cast<std::size_t>(token - 1)], button - 1);
        // A destination outside the hole numbers, or a hole the scene lacks, makes the move
        // impossible.
        if (d < 1 || d > Btn_Move::total_hits || !holes_[static_cast<std::size_t>(d)]) return std::nullopt;
        // The search covers the moving token's own byte too, so a step that ends where it began is
        // refused as well.
        if (state.find(static_cast<char>(d)) != std::string::npos) return std::nullopt;  // occupied
        std::string next = state;
        next[static_cast<std::size_t>(token - 1)] = static_cast<char>(d);
        return next;
    }

    Move move(int m) const override {
        // Both nodes are dereferenced unchecked: call this only for a move that apply accepted, on
        // a board for which unsolvable_reason found all tokens.
        const lk::Node& token = *tokens_[static_cast<std::size_t>(m / kDirections + 1)];
        const lk::Node& button = *buttons_[static_cast<std::size_t>(m % kDirections + 1)];
        // The step takes Btn_Move::kStepTime and is checked then.
        return {"select " + token.name() + ", press " + button.name(),
                {scene_path(token), scene_path(button)},
                0.1,
                Btn_Move::kStepTime + 0.2};
    }

    // A token stays selected after its step: the next step of the same
    // token is a press of a button alone.
    std::vector<Move> walkthrough(const std::vector<int>& moves) const override {
        std::vector<Move> out;
        // Tokens count from 1, so 0 matches none and the first move keeps its selecting tap.
        int selected = 0;
        for (int m : moves) {
            Move move = this->move(m);
            const int token = m / kDirections + 1;
            if (token == selected) {
                move.taps.erase(move.taps.begin());
                // Cuts the text after the first comma and space: "select b1, press btn2" becomes
                // "press btn2", in step with the tap removed above.
                move.text = move.text.substr(move.text.find(", ") + 2);
            }
            selected = token;
            out.push_back(std::move(move));
        }
        return out;
    }

    std::string unsolvable_reason() const override {
        for (int i = 1; i <= kTokens; ++i) {
            if (!tokens_[static_cast<std::size_t>(i)]) return "the board has no token b" + std::to_string(i);
            const int target = Btn_Move::ans_arr[static_cast<std::size_t>(i)];
            if (target < 1 || target > Btn_Move::total_hits || !holes_[static_cast<std::size_t>(target)])
                return "token b" + std::to_string(i) + "'s target hole h" + std::to_string(target) +
                       " is not on the board";
            // start() puts token i in hole i without looking, so that hole has to exist too.
            if (!holes_[static_cast<std::size_t>(i)])
                return "the board has no hole h" + std::to_string(i) + " for token b" + std::to_string(i) +
                       " to start in";
        }
        return {};
    }

    std::string exhausted_reason() const override {
        return "no sequence of steps brings every token to its target hole";
    }

private:
    // Each table has one entry more than there are pieces, so the number in a node's name is its
    // index and entry 0 stays unused.
    std::array<const lk::Node*, Btn_Move::total_hits + 1> holes_{};
    std::array<const lk::Node*, kTokens + 1> tokens_{};
    std::array<const lk::Node*, kDirections + 1> buttons_{};
};

// Building the space reports no error, even on an incomplete board; unsolvable_reason names the
// missing piece instead.
std::unique_ptr<PuzzleSpace> btn_move_space(const Btn_Move& puzzle, std::string& /*error*/) {
    return std::make_unique<BtnMoveSpace>(puzzle);
}

const SpaceOf<Btn_Move> registered(btn_move_space);

}  // namespace

}  // namespace solve
