// Pictures for a scripted run: a window that shows the run at real speed,
// or a hidden one whose GL context only draws the screenshots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend/sdl/sdl_window.h"
#include "platform/render/gles2_renderer.h"

namespace lk {
class HeadlessRunner;
}

class ScriptWindow {
public:
    // Null with `error` (and `no_display`) when no GL context can be had.
    static std::unique_ptr<ScriptWindow> open(bool visible, std::string* error, bool* no_display,
                                              bool first_frame_report = false);
    ~ScriptWindow();

    // Draws the runner's screenshots with GL; when visible, also shows each
    // frame and keeps the run at real speed (closing the window quits).
    void attach(lk::HeadlessRunner& runner);

private:
    ScriptWindow() = default;
    void after_frame(lk::HeadlessRunner& runner);

    std::unique_ptr<lk::SdlWindow> window_;
    lk::Gles2Renderer renderer_;
    bool visible_ = false;
    bool report_first_frame_ = false;
    bool redraw_ = true;
    std::uint64_t next_frame_ticks_ = 0;
};
