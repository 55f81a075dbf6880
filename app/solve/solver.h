// The generic search over puzzle spaces and the puzzles a scene holds, for
// latchkey solve.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "puzzles/solve/puzzle_space.h"

namespace solve {

enum class Verdict { solvable, unsolvable, undecided };

struct Result {
    Verdict verdict = Verdict::undecided;
    std::vector<int> moves;  // a shortest solution
    std::size_t states = 0;  // states explored
    double seconds = 0;
    std::string reason;  // unsolvable or undecided: why
};

constexpr std::size_t kDefaultMemoryCap = std::size_t{1} << 30;

// Breadth-first over canonical states, at most `state_cap` of them holding
// at most about `memory_cap` bytes; past either the verdict is undecided.
Result solve(const PuzzleSpace& space, std::size_t state_cap, std::size_t memory_cap = kDefaultMemoryCap);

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
