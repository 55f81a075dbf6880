/*
 * Answers a page's questions about the running game from the world and flag reader registered
 * here. A node query resolves its path in two passes, first among shown nodes and then among the
 * rest, and builds a JSON object step by step: the node's state, its point on screen, what a press
 * there would hit, and its label's text and box. The exported functions check that a world is
 * registered before they read anything, and turn null strings into empty ones.
 */
#include "platform/backend/web/web_query.h"

#include <algorithm>
#include <cmath>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace lk {

namespace {

World* g_world = nullptr;
WebFlagReader g_flags;

// Among same-named siblings, the first under which the rest of the path is
// shown; null when nothing along the path is shown.
Node* find_shown(Node& from, const std::string& path) {
    const auto slash = path.find('/');
    const std::string part = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    // Empty and "." parts stay on the same node, so "a//b" and "a/./b" resolve like "a/b".
    if (part.empty() || part == ".") return rest.empty() ? &from : find_shown(from, rest);
    for (const auto& c : from.children()) {
        if (c->destroyed() || c->name() != part || !c->active_in_hierarchy()) continue;
        Node* n = rest.empty() ? c.get() : find_shown(*c, rest);
        // A sibling whose subtree lacks the rest of the path does not end the search; the loop
        // goes on to the next one of that name.
        if (n && n->active_in_hierarchy()) return n;
    }
    return nullptr;
}

// Shown sprites at or under `n` whose picture file has not arrived yet.
int pictures_arriving(const Node& n) {
    // A hidden node ends the count for its whole subtree.
    if (!n.active_in_hierarchy()) return 0;
    int count = 0;
    if (const Sprite* s = n.get<Sprite>(); s && s->picture() && s->picture()->file && s->picture()->file->arriving())
        ++count;
    for (const auto& c : n.children())
        if (!c->destroyed()) count += pictures_arriving(*c);
    return count;
}

Node* reachable(World& world, std::string path) {
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (path.empty()) return &world.root();
    if (Node* n = find_shown(world.root(), path)) return n;
    // Nothing shown matched, so a plain lookup follows; this lets a hidden node be reported too,
    // with active_in_hierarchy telling the difference.
    Node* n = world.root().find(path);
    return n && !n->destroyed() ? n : nullptr;
}

}  // namespace

void set_queried_world(World* world) { g_world = world; }
World* queried_world() { return g_world; }
void set_web_flag_reader(WebFlagReader reader) { g_flags = std::move(reader); }

std::string web_node_info(World& world, const std::string& path, double pixel_ratio) {
    nlohmann::ordered_json out;
    Node* n = reachable(world, path);
    out["found"] = n != nullptr;
    if (!n) return out.dump();
    out["path"] = n->path();
    out["active_in_hierarchy"] = n->active_in_hierarchy();
    const BoxCollider2D* c = n->get<BoxCollider2D>();
    out["has_collider"] = c != nullptr;
    out["collider_enabled"] = c && c->enabled();
    out["pictures_arriving"] = pictures_arriving(*n);
    if (const Sprite* s = n->get<Sprite>(); s && s->picture()) out["picture"] = s->picture()->name;
    // Without an input service nothing can be mapped to the screen, so the answer ends before the
    // coordinates, hit and text.
    const Input* in = input_service(world);
    if (!in) return out.dump();
    const Vec2 at = in->world_to_screen(c ? c->world_center() : n->position().xy());
    // A ratio of zero or less would spoil the division below, so 1 stands in. With a ratio of 2,
    // screen_x 300 gives css_x 150.
    const double ratio = pixel_ratio > 0 ? pixel_ratio : 1;
    out["screen_x"] = at.x;
    out["screen_y"] = at.y;
    out["css_x"] = at.x / ratio;
    out["css_y"] = at.y / ratio;
    if (c) {
        // The collider's box on screen (y grows downwards): what a player can reach.
        const WorldBox b = c->world_box();
        // The vertical axis flips between world and screen, so the corners are sorted again: (10,
        // 90) and (50, 40) become [10, 40, 50, 90].
        const Vec2 p0 = in->world_to_screen(b.min), p1 = in->world_to_screen(b.max);
        out["collider_rect"] = {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
    }
    // This may name another node than the one asked about, when a different collider takes the
    // press at that point.
    const BoxCollider2D* hit = in->hit_test_screen(at);
    out["hit"] = hit ? hit->node().path() : "";
    if (const TextLabel* label = n->get<TextLabel>()) {
        nlohmann::ordered_json text{{"text", label->text()}, {"drawn", false}};
        const Color c = label->color();
        // Channels go from 0..1 to 0..255, rounded to nearest: 0.5 gives 128.
        text["color"] = {std::lround(c.r * 255), std::lround(c.g * 255), std::lround(c.b * 255)};
        if (const std::optional<LocalRect> r = label->drawn_rect()) {
            // The screen box around the label's four corners (y grows downwards on screen).
            const Affine2 m = n->world_matrix();
            // The box starts inside out, so the first corner replaces all four limits.
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            // All four corners are needed: under a rotated node, two opposite ones would not bound
            // the label.
            for (const Vec2 corner : {Vec2{r->x0, r->y0}, Vec2{r->x1, r->y0}, Vec2{r->x0, r->y1}, Vec2{r->x1, r->y1}}) {
                const Vec2 s = in->world_to_screen(m.apply(corner));
                x0 = std::min(x0, s.x);
                y0 = std::min(y0, s.y);
                x1 = std::max(x1, s.x);
                y1 = std::max(y1, s.y);
            }
            text["drawn"] = true;
            text["screen_rect"] = {x0, y0, x1, y1};
        }
        out["text"] = text;
    }
    // Text that is not valid UTF-8 gets replacement characters here; the default handler would
    // throw.
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace lk

extern "C" {

// The text stays valid until the next call; ccall copies it at once.
EMSCRIPTEN_KEEPALIVE const char* lk_web_node_info(const char* path) {
    static std::string text;
    lk::World* world = lk::queried_world();
    // A null path becomes an empty one, which resolves to the scene root.
    text = world ? lk::web_node_info(*world, path ? path : "", emscripten_get_device_pixel_ratio())
                 : std::string(R"({"found":false,"no_game":true})");
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int lk_web_flag(const char* table, int index) {
    // The world is checked although the reader is not given it, so a reader still set after the
    // game has gone is not called.
    if (!lk::queried_world() || !lk::g_flags) return -1;
    const std::optional<bool> v = lk::g_flags(table ? table : "", index);
    return v ? (*v ? 1 : 0) : -1;
}

}  // extern "C"
