#include <unordered_map>

#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "puzzles/solve/puzzle_space.h"

namespace solve {

namespace {

// Filled by the kinds' registrations while the program starts, so it is
// made on first use whatever order they run in.
std::unordered_map<std::type_index, SpaceBuilder>& builders() {
    static std::unordered_map<std::type_index, SpaceBuilder> table;
    return table;
}

}  // namespace

void register_space(std::type_index kind, SpaceBuilder build) {
    if (!builders().emplace(kind, std::move(build)).second)
        lk::log_error(std::string("solver: a second space registered for ") + kind.name());
}

std::unique_ptr<PuzzleSpace> build_space(lk::Component& component, std::string& error) {
    const auto it = builders().find(typeid(component));
    if (it == builders().end()) {
        error = "the solver does not know the puzzle kind " + component.type_name() + " yet";
        return nullptr;
    }
    return it->second(component, error);
}

std::string scene_path(const lk::Node& n) { return n.path().substr(1); }

}  // namespace solve
