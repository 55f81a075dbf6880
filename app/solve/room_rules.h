// The room's rules an author can break without an error at load: a drop
// target the drop rule never reaches, slot numbers that are not consecutive,
// a clue or condition nothing can set, an item that only shows after the
// target that needs it is complete. Each finding names the node and says why
// in the scene's own terms; `latchkey check` warns with them and `latchkey
// solve` gives them as the reasons a room cannot be won.
#pragma once

#include <string>
#include <vector>

namespace lk {
class Node;
}

namespace solve {

struct RoomFinding {
    const lk::Node* at = nullptr;  // null: the scene as a whole
    std::string component;         // the component type the rule reads
    std::string node;              // path from the scene root, as scripts name it
    std::string text;
};

std::vector<RoomFinding> room_findings(const lk::Node& root);

}  // namespace solve
