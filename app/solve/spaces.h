// Builders of puzzle spaces, one per puzzle kind the solver knows.
#pragma once

#include <memory>
#include <string>

#include "app/solve/puzzle_space.h"

namespace lk {
class Component;
}

namespace solve {

// Each returns null with `error` set when the puzzle's nodes cannot make a board.
std::unique_ptr<PuzzleSpace> numberlock_space(const lk::Component& component, std::string& error);

}  // namespace solve
