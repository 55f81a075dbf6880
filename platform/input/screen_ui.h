// The engine's small immediate-mode controls, drawn in screen pixels over
// the scene (origin top-left, y down), whatever the camera and the canvas
// scaling. A component calls a control every frame (from its update); the
// control draws itself and returns its value. Controls are told apart by
// the order of the calls within a frame.
//
// A press inside a control drawn in the previous frame belongs to that
// control until the release: no collider and no per-frame press test sees
// it (Input::set_press_claimer).
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/draw/draw_list.h"

namespace lk {

class Input;
class World;

// A rectangle in screen pixels: top-left corner and size.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

class ScreenUi {
public:
    ScreenUi(World& world, Input& input);

    // A horizontal slider over [low, high]. While it holds the pointer the
    // value follows the pointer's x across the rectangle, clamped to the ends.
    float horizontal_slider(ScreenRect rect, float value, float low, float high);

    // The input phase asks: does a control drawn last frame take this press?
    bool claim_press(Vec2 screen);
    // End of frame: this frame's controls become the ones presses are tested
    // against, and their quads go to the screen overlay.
    void end_of_frame();

private:
    World& world_;
    Input& input_;
    std::vector<ScreenRect> shown_;    // controls of the previous frame
    std::vector<ScreenRect> current_;  // controls called this frame
    std::vector<DrawItem> quads_;
    int active_ = -1;  // index of the control holding the pointer
};

// The world's controls, or null when the engine is not installed.
ScreenUi* screen_ui(World& world);
void install_screen_ui(World& world);

}  // namespace lk
