// Calls into components that a scene may or may not carry (the ad manager,
// later parts of the game), by class name and method name, so the caller
// needs no compile-time tie to them.
#pragma once

#include <string_view>

namespace lk {
class Component;
class Node;
}  // namespace lk

// First live-or-inactive component of class `type` in the tree under `root`
// (root included), or null.
lk::Component* find_component_by_type(lk::Node& root, std::string_view type);

// Calls `method` on that component now. Without one, logs one info line
// naming what is missing and returns false.
bool call_scene_method(lk::Node& root, std::string_view type, std::string_view method);
