// Named lookups of the game's components that log what is missing instead
// of failing (a missing optional node is simply skipped).
#pragma once

#include <string_view>

namespace lk {
class Node;
}

// Sets the node at `path` under `from` active or inactive; a missing node is
// logged as a warning naming `who` and skipped.
void set_active_at(lk::Node* from, std::string_view path, bool active, const char* who);
// The same for an optional node: missing is normal and not logged.
void set_optional_active(lk::Node* from, std::string_view path, bool active);
