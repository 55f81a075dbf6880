// Small scene helpers shared by the room's components: named lookups that
// log what is missing instead of failing, numbers read from node names and
// comma lists, and calls into operations of other parts of the game that
// this build may not have yet.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scene_nodes.h"
#include "platform/scene/node.h"

class Global;

namespace lk {
class Component;
}

namespace room {

// Global's canvas (the scene root when the reference is unset).
lk::Node& canvas_of(const Global& g);
// The zoom container, or null (logged) when the scene sets none.
lk::Node* zoom_container_of(const Global& g, const char* who);

using ::set_active_at;
using ::set_optional_active;

// The decimal number after the first `cut` characters of `name`.
std::optional<int> number_after(std::string_view name, std::size_t cut);
// A whole text read as a decimal integer (surrounding blanks allowed).
std::optional<int> parse_int(std::string_view text);

// `text` split at every ',' (an empty text gives no pieces).
std::vector<std::string> split_commas(const std::string& text);

// Sets the seen_arr entries of a comma list of numbers, one after another,
// saving after each; bad pieces are logged and skipped.
void mark_seen(Global& g, const std::string& list, const char* who);

// Switches the node's own box collider off, when it has one.
void disable_collider(lk::Node& node);

// Number text for log lines: "100", "0.5", "-1.25".
std::string num_text(float v);

}  // namespace room
