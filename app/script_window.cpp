/*
 * Opens an SDL window with a GL context for a scripted run and hooks it into a runner at two
 * points. The screenshot service gets a function that renders the world's draw list to an image,
 * and a visible window also gets an after-frame callback that handles events, draws and sleeps.
 * Both callbacks keep a plain pointer to the ScriptWindow, so it has to outlive their use, and
 * each new runner needs its own attach().
 */
#include "app/script_window.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <cstdlib>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_device_services.h"
#include "platform/draw/draw_model.h"
#include "platform/services/screenshots.h"

std::unique_ptr<ScriptWindow> ScriptWindow::open(bool visible, std::string* error, bool* no_display,
                                                 bool first_frame_report) {
    // Screenshots alone need no display: draw offscreen when there is none.
    if (!visible && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    lk::SdlWindowOptions options;
    options.title = "Latchkey";
    options.hidden = !visible;
    options.resizable = false;
    options.vsync = false;
    auto w = std::unique_ptr<ScriptWindow>(new ScriptWindow());
    w->window_ = lk::SdlWindow::open(options, error, no_display);
    if (!w->window_) return nullptr;
    w->window_->make_current();
    // init() needs the context made current just above. If it fails, the destructor still runs
    // release(), because window_ is already set.
    if (!w->renderer_.init(error)) return nullptr;
    w->visible_ = visible;
    w->report_first_frame_ = first_frame_report;
    return w;
}

ScriptWindow::~ScriptWindow() {
    // GL objects must go while their context exists, and window_ is destroyed only after this
    // body. It is null when open() got no window.
    if (window_) {
        window_->make_current();
        renderer_.release();
    }
}

void ScriptWindow::attach(lk::HeadlessRunner& runner) {
    if (auto& shots = runner.device_services().screenshots) {
        lk::World* world = &runner.world();
        shots->set_renderer([this, world](int width, int height) {
            lk::DrawModel* dm = lk::draw_model(*world);
            if (!dm) return lk::Image{};
            window_->make_current();
            return renderer_.render_to_image(dm->draw_list(), width, height);
        });
    }
    if (visible_) {
        // Pacing restarts at each attach, so time spent before it is not caught up.
        next_frame_ticks_ = SDL_GetTicks64();
        runner.set_after_frame([this, &runner] { after_frame(runner); });
    }
}

void ScriptWindow::after_frame(lk::HeadlessRunner& runner) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) runner.world().request_quit();
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            redraw_ = true;
    }
    lk::DrawModel* dm = lk::draw_model(runner.world());
    // Like a played run: a frame that changed nothing is not drawn again.
    if (dm && (dm->frame_changed() || redraw_)) {
        redraw_ = false;
        window_->make_current();
        // Targets the window itself, whatever framebuffer was bound before.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const lk::Vec2 size = window_->drawable_size();
        renderer_.draw(dm->draw_list(), static_cast<int>(size.x), static_cast<int>(size.y));
        window_->swap();
        if (report_first_frame_) {
            lk::log_first_frame(dm->draw_list());
            report_first_frame_ = false;
        }
    }
    // One virtual frame step per 1/60 s of real time.
    next_frame_ticks_ += 1000 / 60;
    // The integer division above makes a step 16 ms. With a frame due at 1016, a clock at 1010
    // sleeps 6 ms; a clock at 1050 moves the due time to 1050, so a slow frame is not followed by
    // a rush of fast ones.
    const std::uint64_t now = SDL_GetTicks64();
    if (next_frame_ticks_ > now) SDL_Delay(static_cast<std::uint32_t>(next_frame_ticks_ - now));
    else next_frame_ticks_ = now;
}
