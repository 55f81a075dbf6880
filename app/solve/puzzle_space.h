// A puzzle as a state space: its start, its moves and its solved test, built
// from the puzzle's scene nodes and fields with the rules the running
// component uses. `solve` searches it breadth-first for a shortest solution.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lk {
class Node;
}

namespace solve {

// One move as a player makes it: the words for people ("press w1") and the
// taps that make it, as node paths from the scene root; a walkthrough waits
// `gap` seconds between its taps and `settle` after the last one, until the
// puzzle has checked the move and takes presses again.
struct Move {
    std::string text;
    std::vector<std::string> taps;
    double gap = 0.1;
    double settle = 0.3;
};

class PuzzleSpace {
public:
    virtual ~PuzzleSpace() = default;
    // States are canonical byte strings: equal states, equal strings.
    virtual std::string start() const = 0;
    virtual bool solved(const std::string& state) const = 0;
    virtual int move_count() const = 0;
    // The state after move `m`, or nothing when the move does not change it.
    virtual std::optional<std::string> apply(const std::string& state, int m) const = 0;
    virtual Move move(int m) const = 0;
    // A solution's moves as a player makes them, from the start. A space
    // whose states leave out which node is where (only what the check
    // reads) works the nodes out along the way.
    virtual std::vector<Move> walkthrough(const std::vector<int>& moves) const {
        std::vector<Move> out;
        for (int m : moves) out.push_back(move(m));
        return out;
    }
    // Why no sequence of moves can solve the puzzle, when that is known from
    // its tables alone; empty otherwise.
    virtual std::string unsolvable_reason() const { return {}; }
    // Why the search found no solution (after exhausting every state).
    virtual std::string exhausted_reason() const { return "no sequence of moves reaches the answer"; }
    // Whether the start itself counts when it is solved. Most puzzles test
    // only after a move, so a board that starts solved still needs one.
    virtual bool start_counts() const { return false; }
    // A lower bound on the moves left from `state` that never falls by more
    // than one a move; with one the search goes best-first on moves made
    // plus the bound, which still finds a shortest solution.
    virtual bool has_lower_bound() const { return false; }
    virtual int lower_bound(const std::string& /*state*/) const { return 0; }
};

enum class Verdict { solvable, unsolvable, undecided };

struct Result {
    Verdict verdict = Verdict::undecided;
    std::vector<int> moves;  // a shortest solution
    std::size_t states = 0;  // states explored
    double seconds = 0;
    std::string reason;  // unsolvable or undecided: why
};

// Breadth-first over canonical states, at most `state_cap` of them.
Result solve(const PuzzleSpace& space, std::size_t state_cap);

// A puzzle found in a scene: which component on which node, in which view.
struct FoundPuzzle {
    std::string kind;  // the component type
    std::string node_path;
    int view = 0;  // the close-up view it sits in ("zoom" + n), 0 when none
    std::unique_ptr<PuzzleSpace> space;
    std::string setup_error;  // set when no space could be built
    bool needs_clue = true;   // completes only once the view's clue is seen
};

// Every puzzle component under `root`, in tree order. The spaces read the
// components' configuration into their run-time tables, as their set-up does.
std::vector<FoundPuzzle> find_puzzles(lk::Node& root);

}  // namespace solve
