// Scripted pointer for the headless backend: taps, presses, moves, releases
// and drags by screen position or by node, stepping frames as a player's
// hand would. A node's point is the centre of its first collider (its world
// position when it has none), taken through the main camera.
//
//   lk::ScriptedPointer pointer(runner);
//   pointer.tap("Canvas/Bg1/door");             // press, one frame, release, one frame
//   pointer.drag("inventory/slot/3", "Canvas/Bg1/lock");
#pragma once

#include <optional>
#include <string>

#include "platform/base/math.h"

namespace lk {

class HeadlessRunner;
class Input;
class Node;

class ScriptedPointer {
public:
    static constexpr int kDragSteps = 4;

    explicit ScriptedPointer(HeadlessRunner& runner);

    // Each call queues its event and runs one frame, so the event has been
    // dispatched when it returns.
    void press(Vec2 screen);
    void move(Vec2 screen);
    void release(Vec2 screen);
    void release();  // where the pointer is
    // Press this frame, release at the same place the next.
    void tap(Vec2 screen);
    // Press at `from`, `steps` frames of moves ending at `to`, release at `to`.
    void drag(Vec2 from, Vec2 to, int steps = kDragSteps);
    void back_key();

    // By node (or path from the scene root). False, with an error line, when
    // the node is missing or inactive.
    bool press(const Node& node);
    bool move(const Node& node);
    bool release(const Node& node);
    bool tap(const Node& node);
    bool drag(const Node& from, const Node& to, int steps = kDragSteps);
    bool tap(const std::string& path);
    bool drag(const std::string& from_path, const std::string& to_path, int steps = kDragSteps);

    // Where a tap on the node lands, in screen pixels.
    std::optional<Vec2> screen_point_of(const Node& node) const;
    Vec2 position() const { return position_; }

private:
    Input& input() const;
    Node* node_at(const std::string& path) const;

    HeadlessRunner& runner_;
    Vec2 position_{0, 0};
};

}  // namespace lk
