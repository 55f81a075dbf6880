// A move a run makes by calling a component's method directly rather than
// through input (the monkey starts play from its title so). Made through
// here, it goes into the run's record and a replay makes it again.
#pragma once

#include <functional>
#include <string>

namespace lk {
class World;
}

// The world's listener for such calls, set while the run is recorded: it
// hears "TYPE METHOD PATH" before each call is made.
struct OutsideCalls {
    std::function<void(const std::string& call)> heard;
};

// Calls the method `method` (one without an argument) of the first `type`
// component of the node at `path` from the scene root. False when there is
// no such node, component or method.
bool call_from_outside(lk::World& world, const std::string& path, const std::string& type, const std::string& method);
