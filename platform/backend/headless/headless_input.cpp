/*
 * Plays pointer and back-key input into a headless game. Each press, move, release or back key
 * queues one event and then runs one frame before returning; taps and drags are built from these
 * steps. Node overloads resolve a node to a screen point first, and path overloads look up the
 * node before that, returning false when a target is missing or inactive.
 */
#include "platform/backend/headless/headless_input.h"

#include <stdexcept>

#include "platform/backend/headless/headless.h"
#include "platform/base/log.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "platform/scene/node.h"

namespace lk {

// Asking for the input here makes a world without it fail at construction, not at the first
// gesture.
ScriptedPointer::ScriptedPointer(HeadlessRunner& runner) : runner_(runner) { (void)input(); }

Input& ScriptedPointer::input() const {
    Input* in = input_service(runner_.world());
    // The runner installs the engine; missing input is a broken set-up, not a game error.
    if (!in) throw std::logic_error("ScriptedPointer: the world has no input service");
    return *in;
}

void ScriptedPointer::press(Vec2 screen) {
    position_ = screen;
    input().push_pointer_down(screen);
    runner_.frames(1);
}

void ScriptedPointer::move(Vec2 screen) {
    position_ = screen;
    input().push_pointer_move(screen);
    runner_.frames(1);
}

void ScriptedPointer::release(Vec2 screen) {
    position_ = screen;
    input().push_pointer_up(screen);
    runner_.frames(1);
}

// Lets go wherever the last press, move or release was.
void ScriptedPointer::release() { release(position_); }

void ScriptedPointer::tap(Vec2 screen) {
    press(screen);
    release(screen);
}

// Takes steps + 2 frames. From x = 0 to x = 100 in 4 steps, the moves land on 25, 50, 75 and 100,
// and the release repeats 100.
void ScriptedPointer::drag(Vec2 from, Vec2 to, int steps) {
    press(from);
    // With 0 steps the loop would be skipped and the release would come with no move before it.
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * t);
    }
    release(to);
}

void ScriptedPointer::back_key() {
    input().push_back_key();
    runner_.frames(1);
}

std::optional<Vec2> ScriptedPointer::screen_point_of(const Node& node) const {
    if (!node.active_in_hierarchy()) return std::nullopt;
    const BoxCollider2D* c = node.get<BoxCollider2D>();
    const Vec2 world = c ? c->world_center() : node.position().xy();
    return input().world_to_screen(world);
}

namespace {
std::optional<Vec2> checked(const std::optional<Vec2>& p, const Node& node) {
    if (!p) log_error("scripted pointer: node " + node.path() + " is not active");
    return p;
}
}  // namespace

bool ScriptedPointer::press(const Node& node) {
    const auto p = checked(screen_point_of(node), node);
    if (p) press(*p);
    return p.has_value();
}

bool ScriptedPointer::move(const Node& node) {
    const auto p = checked(screen_point_of(node), node);
    if (p) move(*p);
    return p.has_value();
}

bool ScriptedPointer::release(const Node& node) {
    const auto p = checked(screen_point_of(node), node);
    if (p) release(*p);
    return p.has_value();
}

bool ScriptedPointer::tap(const Node& node) {
    const auto p = checked(screen_point_of(node), node);
    if (p) tap(*p);
    return p.has_value();
}

bool ScriptedPointer::drag(const Node& from, const Node& to, int steps) {
    // Both ends are resolved before the press, so a bad target never leaves the pointer held down.
    // The end point stays fixed even if its node moves during the drag.
    const auto a = checked(screen_point_of(from), from);
    const auto b = checked(screen_point_of(to), to);
    if (!a || !b) return false;
    drag(*a, *b, steps);
    return true;
}

Node* ScriptedPointer::node_at(const std::string& path) const {
    Node* n = runner_.find(path);
    if (!n) log_error("scripted pointer: no node at '" + path + "'");
    return n;
}

bool ScriptedPointer::tap(const std::string& path) {
    Node* n = node_at(path);
    return n && tap(*n);
}

bool ScriptedPointer::drag(const std::string& from_path, const std::string& to_path, int steps) {
    // Both lookups run before the test, so two wrong paths are both logged.
    Node* a = node_at(from_path);
    Node* b = node_at(to_path);
    return a && b && drag(*a, *b, steps);
}

}  // namespace lk
