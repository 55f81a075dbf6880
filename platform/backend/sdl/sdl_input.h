// SDL events into the engine's one pointer and back key.
//
// Mouse (left button) and touch drive the same pointer. Only the first
// finger down counts until it lifts; a lifted finger also ends the hover,
// as nothing stays under a touch screen's pointer. Mouse events that SDL
// makes up from touches are ignored, so a tap is not seen twice. Escape and
// the system's back key are the back key. Positions go to the engine in
// framebuffer pixels.
#pragma once

#include <cstdint>

#include "platform/base/math.h"

union SDL_Event;

namespace lk {

class Input;

class SdlInputTranslator {
public:
    // Window (event units) and framebuffer sizes, for the pixel scale.
    void set_sizes(Vec2 window_size, Vec2 drawable_size);

    // True when the event was pointer or key input it passed on.
    bool handle(const SDL_Event& event, Input& input);

    // Where the pointer is in framebuffer pixels, while it is over the window.
    bool pointer_inside() const { return inside_; }
    Vec2 pointer() const { return pointer_; }

private:
    Vec2 to_pixels(float window_x, float window_y) const;

    Vec2 window_size_{1280, 720};
    Vec2 drawable_size_{1280, 720};
    Vec2 pointer_{0, 0};
    bool inside_ = false;
    bool finger_down_ = false;
    std::int64_t finger_ = 0;
};

}  // namespace lk
