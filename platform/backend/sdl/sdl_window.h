// The desktop window: an SDL2 window with an OpenGL ES 2 context, and the
// system cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/math.h"
#include "platform/draw/draw_list.h"

struct SDL_Window;
struct SDL_Cursor;

namespace lk {

struct SdlWindowOptions {
    std::string title = "Latchkey";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool hidden = false;  // tests and captures: no window on screen
    bool vsync = true;
};

// Logs that the first frame is on screen: milliseconds from the program's
// start, the monotonic clock (for timing from outside) and its pictures.
void log_first_frame(const DrawList& list);
// Logs the pictures on screen as the run ends, for a floor program to load
// the same ones.
void log_last_frame(const DrawList& list);

class SdlWindow {
public:
    // Null with `error` filled when there is no display or no GL ES 2
    // context can be made; `no_display` tells the first case apart.
    static std::unique_ptr<SdlWindow> open(const SdlWindowOptions& options, std::string* error,
                                           bool* no_display = nullptr);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* handle() const { return window_; }
    void make_current() const;
    // Framebuffer size in pixels, and the window size in the units of
    // mouse events (they differ on high-density screens).
    Vec2 drawable_size() const;
    Vec2 window_size() const;
    void swap() const;
    const std::string& gl_renderer() const { return gl_renderer_; }
    // True on video drivers without a display (offscreen, dummy), whose event
    // wait SDL emulates by polling every millisecond.
    bool headless_driver() const { return headless_driver_; }

    // Shows the list's cursor through the system where it can. False when
    // the renderer has to draw it (software mode, or the system refused).
    bool apply_cursor(const DrawCursor& cursor);

private:
    SdlWindow() = default;
    void free_cursor();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    SDL_Cursor* cursor_ = nullptr;
    std::uint64_t cursor_revision_ = ~std::uint64_t{0};
    bool cursor_by_system_ = true;
    bool headless_driver_ = false;
    std::string gl_renderer_;
};

}  // namespace lk
