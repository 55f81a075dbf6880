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
// taps that make it, as node paths from the scene root.
struct Move {
    std::string text;
    std::vector<std::string> taps;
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
    // Why no sequence of moves can solve the puzzle, when that is known from
    // its tables alone; empty otherwise.
    virtual std::string unsolvable_reason() const { return {}; }
    // Why the search found no solution (after exhausting every state).
    virtual std::string exhausted_reason() const { return "no sequence of moves reaches the answer"; }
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
};

// Every puzzle component under `root`, in tree order.
std::vector<FoundPuzzle> find_puzzles(const lk::Node& root);

}  // namespace solve
