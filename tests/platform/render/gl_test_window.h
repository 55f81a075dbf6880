// A hidden window with a GL ES 2 context for tests: SDL's offscreen video
// driver (GL through EGL, software rasterised by llvmpipe where there is no
// GPU), so the tests need no display.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend/sdl/sdl_window.h"

namespace lk_test {

inline void use_offscreen_sdl() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Null with `why` filled when this machine cannot make a GL ES 2 context.
inline std::unique_ptr<lk::SdlWindow> open_gl_window(std::string* why, int width = 640, int height = 360) {
    use_offscreen_sdl();
    lk::SdlWindowOptions o;
    o.hidden = true;
    o.vsync = false;
    o.width = width;
    o.height = height;
    return lk::SdlWindow::open(o, why);
}

}  // namespace lk_test
