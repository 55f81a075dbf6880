// A puzzle as a state space: its start, its moves and its solved test, built
// from the puzzle's scene nodes and fields with the rules the running
// component uses. Each puzzle kind's space sits in this folder beside the
// kind and registers its builder there (SpaceOf); only the desktop tools
// (latchkey solve, its tests and benchmarks) link them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace lk {
class Component;
class Node;
}  // namespace lk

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

using SpaceBuilder = std::function<std::unique_ptr<PuzzleSpace>(lk::Component&, std::string&)>;

// Registers the builder of the spaces of components whose type is exactly
// `kind`; a kind registers once.
void register_space(std::type_index kind, SpaceBuilder build);

// The space of a puzzle component, or null with `error` set when its kind
// has no space or its nodes cannot make one. A builder may read the
// component's configuration into its run-time tables, as its set-up would.
std::unique_ptr<PuzzleSpace> build_space(lk::Component& component, std::string& error);

// A kind's registration, beside its space:
//   const solve::SpaceOf<NumberLock> registered(numberlock_space);
// The builder takes the kind or a base of it (one builder may serve a family).
template <class Kind>
struct SpaceOf {
    template <class Base>
    requires std::is_base_of_v<std::remove_const_t<Base>, Kind>
    explicit SpaceOf(std::unique_ptr<PuzzleSpace> (*build)(Base&, std::string&)) {
        register_space(typeid(Kind),
                       [build](lk::Component& c, std::string& error) { return build(static_cast<Base&>(c), error); });
    }
};

// The path of a node from the scene root, as scripts name it.
std::string scene_path(const lk::Node& n);

}  // namespace solve
