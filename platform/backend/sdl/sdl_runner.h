// Desktop backend: an SDL2 window with an OpenGL ES 2 context drawn by the
// shared GLES2 renderer, running the world at real time.
// Implements: window (resizable; the canvas scaling follows its size and
// keeps the whole reference rectangle on screen, bands covering the rest),
// mouse and touch as the engine's pointer, Escape as the back key, the
// system or a software cursor, SDL_mixer audio, libcurl HTTP, the per-user
// data folder, the system's link opener, quit, engine-drawn dialogs, PNG
// screenshots read back from GL, and an idle loop that sleeps in
// SDL_WaitEventTimeout while nothing changes.
// Lacks: advertising, push notifications and a hosting page (headless
// stand-ins answer), vibration, multi-touch beyond the first finger.
//
// Time: variable steps of the real time elapsed, at most max_step each (a
// stall or a breakpoint does not fast-forward the game). While frames keep
// changing, the loop paces itself to frame_rate; when a frame changed
// nothing visible and no tween, routine, service answer or HTTP transfer is
// under way, it draws nothing, closes the audio device if nothing plays,
// and sleeps until input or a window event arrives or the next delayed call
// is due (components' updates do not run while it sleeps; without a
// display it looks for pushed events every idle_step).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/sdl/sdl_input.h"
#include "platform/backend/sdl/sdl_services.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/base/platform_kind.h"
#include "platform/render/gles2_renderer.h"
#include "platform/scene/world.h"

union SDL_Event;

namespace lk {

struct SdlRunOptions {
    SdlWindowOptions window;
    SdlServiceOptions services;
    // Stop after this many frames of frame_rate; -1: until quit. An idle
    // sleep counts as the frames it stood in for, so N frames last about
    // N / frame_rate seconds whether or not the scene is still.
    long frames = -1;
    double frame_rate = 60;
    double max_step = 0.25;
    double idle_step = 0.25;
    std::string shots_dir;  // with frames: the last frame is written here as a PNG
    // Logs when the first frame was on screen (from the program's start and
    // on the monotonic clock, for outside timing) and which pictures it drew.
    bool first_frame_report = false;
};

struct SdlRunStats {
    std::uint64_t frames = 0;        // world steps
    std::uint64_t frame_slots = 0;   // frames of frame_rate that have passed (the --frames count)
    std::uint64_t frames_drawn = 0;  // swaps
    double first_draw_seconds = -1;  // from create() to the first swap
    double busy_seconds = 0;         // stepping and drawing, not sleeping
};

class SdlRunner {
public:
    // Null with `error` filled when no window or GL context can be had
    // (`no_display` set when there is no display at all).
    static std::unique_ptr<SdlRunner> create(const SdlRunOptions& options, PlatformKind platform, std::uint64_t seed,
                                             std::string* error, bool* no_display = nullptr);
    ~SdlRunner();
    SdlRunner(const SdlRunner&) = delete;
    SdlRunner& operator=(const SdlRunner&) = delete;

    World& world() { return world_; }
    // Throw SceneError on a bad scene.
    void load_folder(const std::string& folder);
    void load_text(const std::string& json_text, const std::string& asset_folder = ".");

    // Runs until quit (window closed, the game quits) or options.frames.
    void run();
    // Before the program ends: every save asked for is on disk, no sound plays.
    void finish();

    // The loop's parts, for tests: takes every pending event (waiting up to
    // `wait_seconds` for the first; below 0, until one comes), then one frame
    // of `dt`, drawn if it changed anything visible.
    void pump_events(double wait_seconds = 0);
    void handle_event(const SDL_Event& event);
    void step(float dt);
    // Draws the current list now, whether or not it changed.
    void draw();
    // The window's pixels, or the list drawn offscreen at another size.
    Image capture(int width, int height);

    SdlWindow& window() { return *window_; }
    Gles2Renderer& renderer() { return renderer_; }
    SdlServices& services() { return services_; }
    const SdlInputTranslator& pointer() const { return translator_; }
    const SdlRunStats& stats() const { return stats_; }

private:
    SdlRunner(const SdlRunOptions& options, PlatformKind platform, std::uint64_t seed);
    void window_resized();
    bool idle();
    double idle_wait();

    SdlRunOptions options_;
    World world_;
    std::unique_ptr<SdlWindow> window_;
    Gles2Renderer renderer_;
    SdlInputTranslator translator_;
    SdlServices services_;
    bool redraw_ = true;
    bool last_changed_ = true;
    bool cursor_drawn_ = false;
    Vec2 drawn_pointer_{-1, -1};
    std::uint64_t started_ticks_ = 0;
    SdlRunStats stats_;
};

}  // namespace lk
