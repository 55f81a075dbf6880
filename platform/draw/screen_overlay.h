// Quads in screen pixels (origin top-left, y down) drawn over the scene,
// whatever the camera and the canvas scaling: the engine's immediate-mode
// controls draw here. The draw list carries them as DrawList::overlay.
#pragma once

#include <vector>

#include "platform/draw/draw_list.h"

namespace lk {

class World;

class ScreenOverlay {
public:
    explicit ScreenOverlay(World* world = nullptr) : world_(world) {}

    // Replaces the quads; the frame counts as changed only when they differ.
    void set_items(std::vector<DrawItem>& items);
    const std::vector<DrawItem>& items() const { return items_; }

private:
    World* world_;
    std::vector<DrawItem> items_;
};

// The world's overlay, or null when the engine is not installed.
ScreenOverlay* screen_overlay(World& world);

}  // namespace lk
