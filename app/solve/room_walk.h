// The walk behind `latchkey solve --script`: plays the scene headless, from
// the title, and writes down every step it takes. On each pass it visits
// every wall and tries what the room offers there: collecting the objects
// shown, opening doors, dragging each held item onto each drop target,
// opening each hotspot's view (marking its clues) and, inside a view,
// playing the puzzle's proved solution once its clue is seen, collecting
// and dropping as on a wall; it also opens each held item's inner view.
// A try is kept in the script as it was played; the walk stops when a final
// goal is done (and waits for the completion screen) or a pass changes
// nothing. The final goal comes last.
// What it played it played on the real nodes, so the script plays again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "puzzles/solve/puzzle_space.h"

namespace solve {

struct WalkPuzzle {
    int view = 0;
    std::string node_path;  // from the scene root, as scripts name it
    std::string kind;
    bool needs_clue = true;
    std::vector<Move> moves;  // a shortest solution
};

// A goal of the room (an item collected, a door opened, a target slot
// filled, a puzzle solved, a clue seen, the completion) and the goals the
// walk needed first to reach it: those that made its node available to
// play, and what the play took (the dropped item, the puzzle's clue).
struct WalkGoal {
    std::string id;  // "item 7", "door 2", "target 3", "puzzle 5", "clue 3", "completion"
    std::string node_path;
    std::string label;               // "obj7", "view 5: number lock", "door 2", ...
    std::vector<std::string> needs;  // goal ids; none for what the title opens
    std::string unreached;           // why the walk never reached it; empty when it did
};

struct WalkResult {
    std::string script;
    bool won = false;  // the completion screen came up
    std::vector<int> solved_views;
    // Puzzles the walk never solved, and why (one line each).
    std::vector<std::string> notes;
    // The goal graph: the goals in the order reached, then those never reached.
    std::vector<WalkGoal> goals;
};

// A puzzle kind's type name in words: "NumberLock" -> "number lock".
std::string kind_words(const std::string& kind);

// `seed`: the random source of the played run; the script plays alike with
// `latchkey play --seed` of the same value.
WalkResult walk_room(const std::string& scene_dir, const std::vector<WalkPuzzle>& puzzles, std::uint64_t seed);

}  // namespace solve
