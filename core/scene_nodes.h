// Named lookups of the game's components that log what is missing instead
// of failing (a missing optional node is simply skipped).
#pragma once

#include <string_view>
#include <vector>

#include "platform/scene/fields.h"
#include "platform/scene/node.h"

// Sets the node at `path` under `from` active or inactive; a missing node is
// logged as a warning naming `who` and skipped.
void set_active_at(lk::Node* from, std::string_view path, bool active, const char* who);
// The same for an optional node: missing is normal and not logged.
void set_optional_active(lk::Node* from, std::string_view path, bool active);

// Every component under `root` (itself included, active or not) that is an
// I, gathered before any is used: using one may change the tree.
template <class I>
std::vector<lk::ComponentRef<I>> components_under(lk::Node& root) {
    std::vector<lk::Node*> todo{&root};
    std::vector<lk::ComponentRef<I>> found;
    while (!todo.empty()) {
        lk::Node* n = todo.back();
        todo.pop_back();
        for (const auto& c : n->components())
            if (auto* piece = dynamic_cast<I*>(c.get())) found.emplace_back(piece);
        for (const auto& child : n->children()) todo.push_back(child.get());
    }
    return found;
}
