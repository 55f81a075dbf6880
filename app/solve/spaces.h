// Builders of puzzle spaces, one per puzzle kind the solver knows.
#pragma once

#include <memory>
#include <string>

#include "app/solve/puzzle_space.h"

namespace lk {
class Component;
}

namespace solve {

// Each returns null with `error` set when the puzzle's nodes cannot make a
// board. They may read the component's configuration into its run-time
// tables, as its set-up would.
std::unique_ptr<PuzzleSpace> numberlock_space(lk::Component& component, std::string& error);
// The swap and ring boards (SwapBoard and its kinds).
std::unique_ptr<PuzzleSpace> board_space(lk::Component& component, std::string& error);
std::unique_ptr<PuzzleSpace> btn_move_space(lk::Component& component, std::string& error);
std::unique_ptr<PuzzleSpace> rotate_colour_space(lk::Component& component, std::string& error);
std::unique_ptr<PuzzleSpace> rot_puzzle_space(lk::Component& component, std::string& error);
std::unique_ptr<PuzzleSpace> count_space(lk::Component& component, std::string& error);
std::unique_ptr<PuzzleSpace> count_equal_swap_space(lk::Component& component, std::string& error);
std::unique_ptr<PuzzleSpace> find_same_space(lk::Component& component, std::string& error);
std::unique_ptr<PuzzleSpace> find_the_difference_space(lk::Component& component, std::string& error);

// The path of a node from the scene root, as scripts name it.
std::string scene_path(const lk::Node& n);

}  // namespace solve
