/*
 * Switches nodes on or off by path; a null start node is treated like a missing one, so callers
 * can pass a lookup's result unchecked.
 */
#include "core/scene_nodes.h"

#include <string>

#include "platform/base/log.h"
#include "platform/scene/node.h"

void set_active_at(lk::Node* from, std::string_view path, bool active, const char* who) {
    lk::Node* n = from ? from->find(path) : nullptr;
    if (n) n->set_active(active);
    else lk::log_warning(std::string(who) + ": no node '" + std::string(path) + "'");
}

void set_optional_active(lk::Node* from, std::string_view path, bool active) {
    if (lk::Node* n = from ? from->find(path) : nullptr) n->set_active(active);
}
