/*
 * Finds a component by class name with a depth-first search, a node before its children and
 * siblings in order, and calls a method on it by name. Among several of one class, the first met
 * is used.
 */
#include "core/scene_calls.h"

#include <string>

#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"

lk::Component* find_component_by_type(lk::Node& root, std::string_view type) {
    if (lk::Component* c = lk::component_named(root, type)) return c;
    for (const auto& child : root.children())
        if (lk::Component* c = find_component_by_type(*child, type)) return c;
    return nullptr;
}

bool call_scene_method(lk::Node& root, std::string_view type, std::string_view method) {
    lk::Component* c = find_component_by_type(root, type);
    if (!c) {
        lk::log_info(std::string(method) + ": the scene has no " + std::string(type) + "; skipped");
        return false;
    }
    return c->call_method(method);
}
