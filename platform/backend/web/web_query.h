// Page-side query hooks of the browser build: read-only questions a
// test page asks the running game, so it can tap where a node is drawn and
// check what a tap did. They change nothing in the game (no frame is run, no
// event is pushed, nothing is written) and may be called between any two
// frames.
//
// Exported C functions (Module.ccall with a "string" result):
//   lk_web_node_info(path)  JSON text about the node at a slash path from the
//       scene root. Where siblings share a name (the inventory's slot boxes
//       are copies of one template) the first one under which the rest of
//       the path is shown wins, as for a player's hand. Fields:
//         found                false when there is no such node (the other
//                              fields are then left out)
//         path                 the node's own path
//         active_in_hierarchy  whether it is shown
//         has_collider, collider_enabled
//         pictures_arriving    shown sprites at or under it whose picture
//                              file has not arrived yet (web_stream.h)
//         picture              its sprite's picture (the path inside the
//                              scene folder), when it has one
//         screen_x, screen_y   the centre of its box collider (the node's
//                              position when it has none), in canvas pixels
//         collider_rect        [x0, y0, x1, y1] around its box collider in
//                              canvas pixels, when it has one
//         css_x, css_y         the same in CSS pixels from the canvas's
//                              top-left corner (where a page event goes)
//         hit                  the path of the node whose collider a press
//                              at that point reaches, or "" (none)
//         text                 for a text label: {text, color [r, g, b],
//                              drawn (whether any glyph draws), screen_rect
//                              [x0, y0, x1, y1] around its glyphs in canvas
//                              pixels, when drawn}
//   lk_web_flag(table, n)   1 or 0 for entry n of one of the game's flag
//       tables, -1 when the table or index is unknown or no game runs.
// The engine knows no flag tables: the program hands a reader to
// set_web_flag_reader().
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace lk {

class World;

// The world the hooks read; the runner sets it and clears it when it goes.
void set_queried_world(World* world);
World* queried_world();

// Answers a flag read, or nullopt for an unknown table or index.
using WebFlagReader = std::function<std::optional<bool>(const std::string& table, int index)>;
void set_web_flag_reader(WebFlagReader reader);

// The JSON text lk_web_node_info answers for `path` in `world`.
std::string web_node_info(World& world, const std::string& path, double pixel_ratio);

}  // namespace lk
