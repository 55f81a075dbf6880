// The pointer's picture. The game sets it; the draw list carries it so a
// renderer can hand it to the system (automatic) or draw it last
// (force_software). The headless backend only records it.
#pragma once

#include "platform/draw/draw_list.h"

namespace lk {

class World;

class CursorService {
public:
    explicit CursorService(World* world = nullptr) : world_(world) {}

    // A null picture brings back the system's arrow. The hot spot is in
    // picture pixels from the top-left corner.
    void set_cursor(Picture picture, Vec2 hot_spot, CursorMode mode);
    void reset() { set_cursor(nullptr, {0, 0}, CursorMode::automatic); }
    const DrawCursor& state() const { return state_; }

private:
    World* world_;
    DrawCursor state_;
};

// The world's cursor service, or null when the engine is not installed.
CursorService* cursor_service(World& world);

}  // namespace lk
