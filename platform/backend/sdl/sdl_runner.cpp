/*
 * Runs the engine in an SDL window. Each turn of run() waits for events or for the frame's time,
 * passes input to the world, steps it, and draws only if the draw model changed or `redraw_` is
 * set. Loading, resizing, exposure and a moving drawn cursor set that flag, and draw() clears it.
 * When nothing is live the loop closes silent audio and sleeps until the next due routine or an
 * event. Setup goes through create(), since the renderer needs the window's context first.
 */
#include "platform/backend/sdl/sdl_runner.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/base/log.h"
#include "platform/base/stop_signal.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/image_write.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/services.h"
#include "platform/tween/tween.h"

namespace lk {

namespace {

// `ticks` must be an earlier counter reading: the subtraction is unsigned, so a later one would
// give a huge time.
double seconds_since(std::uint64_t ticks) {
    return static_cast<double>(SDL_GetPerformanceCounter() - ticks) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// A window's event wait is not cut short by a signal: a thread turns a stop
// signal into a quit event, once per process.
void wake_event_wait_on_stop_signal() {
    static std::once_flag started;
    std::call_once(started, [] {
        std::thread([] {
            // A false result ends the thread without a quit. SDL_PushEvent may be called from any
            // thread, so no lock is needed.
            if (!wait_for_stop_signal()) return;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }).detach();
    });
}

}  // namespace

SdlRunner::SdlRunner(const SdlRunOptions& options, PlatformKind platform, std::uint64_t seed)
    : options_(options), started_ticks_(SDL_GetPerformanceCounter()) {
    world_.set_platform(platform);
    world_.random().seed(seed);
    install_engine(world_);
    // A window takes any shape (a short laptop screen, an ultra-wide one, a
    // resize): every control of the reference rectangle stays on screen, and
    // what the scene parks beside it stays under the bands.
    if (DrawModel* dm = draw_model(world_)) dm->set_keep_reference_on_screen(true);
}

std::unique_ptr<SdlRunner> SdlRunner::create(const SdlRunOptions& options, PlatformKind platform, std::uint64_t seed,
                                             std::string* error, bool* no_display) {
    std::unique_ptr<SdlRunner> r(new SdlRunner(options, platform, seed));
    // The window comes first because renderer_.init() needs its GL context. On either failure the
    // half-built runner is destroyed on return, which is why the destructor checks what exists.
    r->window_ = SdlWindow::open(options.window, error, no_display);
    if (!r->window_) return nullptr;
    wake_event_wait_on_stop_signal();
    std::string why;
    if (!r->renderer_.init(&why)) {
        if (error) *error = "the GL ES 2 renderer cannot run here: " + why;
        return nullptr;
    }
    // The screenshot callback keeps this raw pointer. It stays valid when the unique_ptr is
    // returned, as only ownership moves, not the object.
    SdlRunner* self = r.get();
    r->services_ =
        install_sdl_services(r->world_, options.services, [self](int w, int h) { return self->capture(w, h); });
    // Gives the translator and the draw model their first sizes and sets `redraw_`, so the first
    // step draws even if the scene reports no change.
    r->window_resized();
    return r;
}

SdlRunner::~SdlRunner() {
    // GL objects go while their context still exists; sounds stop before the scene goes.
    if (window_) {
        window_->make_current();
        renderer_.release();
    }
    if (services_.audio) services_.audio->stop_all();
}

void SdlRunner::finish() {
    if (services_.writer) services_.writer->drain();
    if (services_.audio) services_.audio->stop_all();
}

void SdlRunner::load_folder(const std::string& folder) {
    load_scene_folder(world_, folder, component_registry());
    redraw_ = true;
}

void SdlRunner::load_text(const std::string& json_text, const std::string& asset_folder) {
    load_scene_text(world_, json_text, component_registry(), asset_folder);
    redraw_ = true;
}

void SdlRunner::window_resized() {
    const Vec2 pixels = window_->drawable_size();
    translator_.set_sizes(window_->window_size(), pixels);
    // A framebuffer with no area is not passed on; the draw model keeps its last usable size.
    if (pixels.x > 0 && pixels.y > 0)
        if (DrawModel* dm = draw_model(world_)) dm->set_screen_size(pixels);
    redraw_ = true;
}

void SdlRunner::handle_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: world_.request_quit(); return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                window_resized();
                return;
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) redraw_ = true;
            break;
        case SDL_KEYDOWN:
            // The key is swallowed only when there is a screenshot service; otherwise it goes on
            // to the translator. The frame number names the shot, so two presses within one frame
            // ask for the same name.
            if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat && services_.screenshots) {
                services_.screenshots->save_screen("shot_" + std::to_string(world_.frame()), nullptr);
                return;
            }
            break;
        default: break;
    }
    if (Input* in = input_service(world_)) translator_.handle(e, *in);
}

void SdlRunner::pump_events(double wait_seconds) {
    SDL_Event e;
    // Below 0 waits without limit, under a millisecond does not wait, and anything else is a timed
    // wait. Whichever branch runs, the loop at the end drains what else is queued, so one step
    // sees all input so far.
    if (wait_seconds < 0 && !window_->headless_driver()) {
        if (SDL_WaitEvent(&e)) handle_event(e);
    } else if (wait_seconds < 0 || wait_seconds >= 0.001) {
        // Without a display only pushed events arrive; an endless wait still looks every idle_step.
        const double seconds = wait_seconds < 0 ? options_.idle_step : wait_seconds;
        // Rounded up so the wait does not end early: 16.2 ms becomes 17.
        const int ms = static_cast<int>(std::ceil(seconds * 1000.0));
        if (!window_->headless_driver()) {
            if (SDL_WaitEventTimeout(&e, ms)) handle_event(e);
        } else {
            // SDL would poll every millisecond here; every 10 is plenty
            // without a display (only pushed events arrive).
            const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(ms);
            bool got = false;
            while (!(got = SDL_PollEvent(&e) != 0)) {
                const Uint64 now = SDL_GetTicks64();
                if (now >= until) break;
                SDL_Delay(static_cast<Uint32>(std::min<Uint64>(10, until - now)));
            }
            if (got) handle_event(e);
        }
    }
    while (SDL_PollEvent(&e)) handle_event(e);
}

void SdlRunner::step(float dt) {
    world_.step(dt);
    ++stats_.frames;
    DrawModel* dm = draw_model(world_);
    // Kept for idle(), which needs a step that changed nothing before the loop may sleep.
    last_changed_ = dm && dm->frame_changed();
    if (!dm) return;
    const DrawCursor& cursor = dm->draw_list().cursor;
    const bool by_system = window_->apply_cursor(cursor);
    renderer_.set_system_cursor_available(by_system);
    // A cursor the renderer draws moves with the pointer even in a still scene.
    cursor_drawn_ = !by_system && cursor.picture;
    if (cursor_drawn_ && translator_.pointer_inside() && !(translator_.pointer() == drawn_pointer_)) redraw_ = true;
    if (last_changed_ || redraw_) draw();
}

void SdlRunner::draw() {
    DrawModel* dm = draw_model(world_);
    if (!dm) return;
    window_->make_current();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const Vec2 size = window_->drawable_size();
    std::optional<Vec2> pointer;
    if (translator_.pointer_inside()) pointer = translator_.pointer();
    // (-1, -1) lies outside the framebuffer, so a pointer that comes back over the window compares
    // as moved and step() draws it again.
    drawn_pointer_ = pointer ? *pointer : Vec2{-1, -1};
    renderer_.draw(dm->draw_list(), static_cast<int>(size.x), static_cast<int>(size.y), pointer);
    window_->swap();
    ++stats_.frames_drawn;
    // Starts negative until the first draw, so the time since construction is taken once.
    if (stats_.first_draw_seconds < 0) {
        stats_.first_draw_seconds = seconds_since(started_ticks_);
        if (options_.first_frame_report) log_first_frame(dm->draw_list());
    }
    redraw_ = false;
}

Image SdlRunner::capture(int width, int height) {
    DrawModel* dm = draw_model(world_);
    if (!dm) return {};
    window_->make_current();
    std::optional<Vec2> pointer;
    if (translator_.pointer_inside()) {
        // The pointer in the capture's pixels.
        const Vec2 screen = window_->drawable_size();
        // A pointer at x = 320 on a 1280 wide screen lands at 160 in a 640 wide capture. The max()
        // avoids dividing by zero for a window with no area.
        pointer = Vec2{translator_.pointer().x * width / std::max(1.0f, screen.x),
                       translator_.pointer().y * height / std::max(1.0f, screen.y)};
    }
    return renderer_.render_to_image(dm->draw_list(), width, height, pointer);
}

bool SdlRunner::idle() {
    // Every kind of pending work must be ruled out here: anything missed would stand still until
    // an unrelated event ended the sleep.
    if (last_changed_ || redraw_) return false;
    if (service_queue(world_).pending() > 0) return false;
    if (const TweenSystem* t = TweenSystem::of(world_); t && t->live_count() > 0) return false;
    if (world_.scheduler().routine_count() > 0) return false;
    if (services_.http && services_.http->pending() > 0) return false;
    return true;
}

double SdlRunner::idle_wait() {
    double wait = world_.scheduler().next_due() - world_.time();
    if (options_.frames >= 0 && options_.frame_rate > 0) {
        // A run of N frames still ends on time.
        const double left = static_cast<double>(options_.frames) - static_cast<double>(stats_.frame_slots);
        // With 300 frames asked, 240 slots used and a rate of 60, the wait is at most 1 second.
        wait = std::min(wait, std::max(0.0, left) / options_.frame_rate);
    }
    // With no routine due and no frame limit the wait is infinite, which becomes -1, the endless
    // wait of pump_events(). An overdue routine gives 0.
    return std::isfinite(wait) ? std::max(0.0, wait) : -1.0;
}

void SdlRunner::run() {
    const double interval = options_.frame_rate > 0 ? 1.0 / options_.frame_rate : 0.0;
    std::uint64_t last = SDL_GetPerformanceCounter();
    std::uint64_t frame_start = last;
    bool first = true;
    while (!world_.quit_requested() &&
           (options_.frames < 0 || stats_.frame_slots < static_cast<std::uint64_t>(options_.frames))) {
        // At 60 frames a second with 5 ms already spent, about 11.7 ms remain. A rate of 0 leaves
        // no wait.
        double wait = std::max(0.0, interval - seconds_since(frame_start));
        if (!first && idle()) {
            if (services_.audio) services_.audio->suspend_if_silent();
            wait = idle_wait();  // below 0: until something comes
        }
        pump_events(first ? 0 : wait);
        // Checked again because the events just handled may have asked to quit; the world is then
        // not stepped once more.
        if (world_.quit_requested()) break;
        // Sounds whose decode came in meanwhile start now (their event ended the wait).
        if (services_.audio) services_.audio->poll();
        const std::uint64_t now = SDL_GetPerformanceCounter();
        frame_start = now;
        // The first step has no earlier one to measure from, so it takes one nominal interval.
        const double elapsed =
            first ? interval : static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
        last = now;
        first = false;
        // After a long sleep or stall the world advances by `max_step` at most, so game time can
        // fall behind real time.
        step(static_cast<float>(std::min(elapsed, options_.max_step)));
        // Slots count real time, not steps, and use the uncapped elapsed time: a sleep of 0.5 s at
        // 60 frames a second uses 30 slots. At least one is added per step, so a run with a frame
        // limit ends.
        stats_.frame_slots += interval > 0 ? std::max<std::uint64_t>(1, std::llround(elapsed / interval)) : 1;
        // `now` was read after the event wait, so sleeping is not counted as busy.
        stats_.busy_seconds += seconds_since(now);
    }
    // Only a run with a frame limit leaves this picture. capture() renders the scene anew, so it
    // does not matter whether the last step drew to the window.
    if (!options_.shots_dir.empty() && options_.frames >= 0) {
        std::error_code ec;
        std::filesystem::create_directories(options_.shots_dir, ec);
        const Vec2 size = window_->drawable_size();
        const std::string file = options_.shots_dir + "/frame_" + std::to_string(world_.frame()) + ".png";
        std::string why;
        if (write_png(file, capture(static_cast<int>(size.x), static_cast<int>(size.y)), &why))
            log_info("wrote " + file);
        else log_error("screenshot not written: " + why);
    }
}

}  // namespace lk
