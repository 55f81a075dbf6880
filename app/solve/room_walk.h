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

struct WalkResult {
    std::string script;
    bool won = false;  // the completion screen came up
    std::vector<int> solved_views;
    // Puzzles the walk never solved, and why (one line each).
    std::vector<std::string> notes;
};

// `seed`: the random source of the played run; the script plays alike with
// `latchkey play --seed` of the same value.
WalkResult walk_room(const std::string& scene_dir, const std::vector<WalkPuzzle>& puzzles, std::uint64_t seed);

}  // namespace solve
