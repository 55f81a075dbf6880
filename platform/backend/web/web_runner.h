// Browser backend: the game in a page's <canvas>, drawn with WebGL 1 by the
// shared GLES2 renderer, one frame per animation frame of the browser.
// Implements: the frame loop (emscripten_set_main_loop on
// requestAnimationFrame, real-time steps of at most max_step), a canvas that
// follows its CSS size at the device's pixel ratio, mouse and touch as the
// engine's one pointer (the first finger only), Escape pressing the close
// control of what is open on top (no back key: a page is not left from inside),
// a screen that would show a picture still downloading (web_stream.h) kept
// back, the last whole frame staying up, until its pictures are in (the
// page fetches those first; presses made on the old frame meanwhile are
// dropped), WebAudio, HTTP through emscripten_fetch, the
// IndexedDB-backed data folder, the hosting page's functions and messages, links in a new tab, engine-drawn dialogs,
// screenshots rendered offscreen into the data folder. Lacks: advertising SDKs and push notifications (stand-ins
// answer; the page's own advertisement functions are reached through the host page), vibration, custom system cursors
// (cursors are drawn by the renderer, and the system's is hidden over the canvas meanwhile), quitting the page (quit
// stops the frame loop and tells the page).
//
// The page learns of the game through events on `window`:
//   "latchkey:first-frame"  the first frame is on screen (detail.ms: time
//                           since navigation)
//   "latchkey:quit"         the game asked to quit
//   "latchkey:error"        the game cannot start (tell_page_failure)
//   "latchkey:waiting"      detail.on: the next screen waits for its
//                           pictures (the last frame stays up), or no more
// and asks it read-only questions through the query hooks of
// web_query.h (where a node is drawn, a flag's value), which tests use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/math.h"
#include "platform/base/platform_kind.h"
#include "platform/draw/draw_list.h"
#include "platform/render/gles2_renderer.h"
#include "platform/scene/world.h"

namespace lk {

class WebAudio;
class WebHttpClient;
class WebHostPage;
class DataFolder;
class DialogPanel;
class RenderedScreenshots;

struct WebRunOptions {
    std::string canvas = "#canvas";  // CSS selector of the canvas
    std::string data_dir = "/data";  // the mounted persistent folder
    // The font the site ships (cmake/web.cmake), the default unless the
    // settings name another.
    std::string default_font = "/fonts/default.ttf";
    // The scene's files still to come (web_stream.h).
    std::string stream_list = "/stream.json";
    PlatformKind platform = PlatformKind::browser;
    std::uint64_t seed = 1;
    double max_step = 0.25;
};

class WebRunner {
public:
    // Null with `error` filled when no WebGL context can be had.
    static std::unique_ptr<WebRunner> create(const WebRunOptions& options, std::string* error);
    ~WebRunner();
    WebRunner(const WebRunner&) = delete;
    WebRunner& operator=(const WebRunner&) = delete;

    World& world() { return world_; }
    // Throws SceneError on a bad scene.
    void load_folder(const std::string& folder);
    void load_text(const std::string& json_text, const std::string& asset_folder = ".");

    // Hands the thread to the browser's frame loop; returns at once.
    void run();
    // One frame of `dt` seconds.
    void step(float dt);
    // One frame at browser time `now` (seconds), stepped by the time since the last.
    void animation_frame(double now);

    // Input, in CSS pixels relative to the canvas.
    void pointer_down(Vec2 css);
    void pointer_move(Vec2 css);
    void pointer_up(Vec2 css);
    void pointer_leave();
    void back_key();

    struct Touch {
        bool down = false;
        long id = 0;
    };
    Touch& touch() { return touch_; }
    bool mouse_held() const { return mouse_held_; }
    void set_mouse_held(bool held) { mouse_held_ = held; }
    const std::string& canvas() const { return options_.canvas; }

private:
    explicit WebRunner(const WebRunOptions& options);
    void install_services();
    void install_input();
    void follow_canvas_size();
    void use_shipped_font();
    void draw();
    Image capture(int width, int height);
    // Whether the frame shows a picture whose file is still on its way; the
    // page is asked (again on each frame that waits: it keeps no double) to
    // fetch those before the others.
    bool shows_arriving(const DrawList& list);
    void set_waiting(bool on);
    Vec2 to_pixels(Vec2 css) const {
        const auto r = static_cast<float>(pixel_ratio_);
        return {css.x * r, css.y * r};
    }

    WebRunOptions options_;
    World world_;
    int context_ = 0;
    Gles2Renderer renderer_;
    std::shared_ptr<DataFolder> files_;
    std::shared_ptr<WebHttpClient> http_;
    std::shared_ptr<WebAudio> audio_;
    std::shared_ptr<WebHostPage> page_;
    std::shared_ptr<DialogPanel> dialogs_;
    std::shared_ptr<RenderedScreenshots> screenshots_;
    int width_ = 0;
    int height_ = 0;
    double pixel_ratio_ = 1;
    double last_time_ = -1;
    bool redraw_ = true;
    bool first_frame_told_ = false;
    bool system_cursor_hidden_ = false;
    bool stopped_ = false;
    Vec2 pointer_{0, 0};
    Vec2 drawn_pointer_{-1, -1};
    bool pointer_inside_ = false;
    bool mouse_held_ = false;
    Touch touch_;
    int files_waiting_ = -1;
    std::string scene_folder_ = ".";
    // The screen waits for its pictures; a press made then is dropped with
    // its drags and release (it was made on a frame that is gone).
    bool waiting_ = false;
    bool dropping_press_ = false;
};

}  // namespace lk

namespace lk {

// Sends every log line to the browser console at its level (instead of
// stderr, which the browser shows as errors).
void log_to_console();

// Tells the page the game cannot start ("latchkey:error", detail.kind and
// detail.message). The page shows the player one sentence for the kind
// ("webgl": the browser cannot draw the game; "game": the game's own files
// are broken) and keeps the message for the console.
void tell_page_failure(const std::string& kind, const std::string& message);

}  // namespace lk
