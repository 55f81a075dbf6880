/*
 * Makes the SDL window and its GL context, shows the cursor, and logs which pictures the first and
 * last frames drew. Opening goes in stages (video subsystem, driver check, attributes, window,
 * context), and a failure at any stage returns null with the reason in the error string. The
 * window object owns everything made so far, so its destructor also cleans up after a
 * half-finished opening. The cursor is rebuilt only when the draw list's cursor revision changes.
 */
#include "platform/backend/sdl/sdl_window.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>

#include "platform/base/log.h"

namespace lk {

namespace {

// Seconds and nanoseconds are joined into fractional milliseconds: 2 s and 500000000 ns give
// 2500.0.
double monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Set while the program's statics are made, as close to its start as code can see.
const double kProgramStartMs = monotonic_ms();

// Keeps each name once, in the order first drawn: items showing a, b, a give a, b. Items without a
// picture are passed over.
std::vector<std::string> picture_names(const DrawList& list) {
    std::vector<std::string> names;
    for (const DrawItem& item : list.items)
        if (item.picture && std::find(names.begin(), names.end(), item.picture->name) == names.end())
            names.push_back(item.picture->name);
    return names;
}

std::string with_names(std::string line, const std::vector<std::string>& names) {
    for (const std::string& n : names) line += " " + n;
    return line;
}

}  // namespace

void log_first_frame(const DrawList& list) {
    const double now = monotonic_ms();
    const std::vector<std::string> names = picture_names(list);
    char head[160];
    // Only the fixed-length figures go through the buffer; the names are appended to a string
    // afterwards, so a long list is not cut at 160 characters.
    std::snprintf(head, sizeof head, "first frame: %.1f ms after start (monotonic %.1f ms), %zu pictures",
                  now - kProgramStartMs, now, names.size());
    log_info(with_names(head, names));
}

void log_last_frame(const DrawList& list) {
    const std::vector<std::string> names = picture_names(list);
    log_info(with_names("last frame: " + std::to_string(names.size()) + " pictures", names));
}

std::unique_ptr<SdlWindow> SdlWindow::open(const SdlWindowOptions& options, std::string* error, bool* no_display) {
    if (no_display) *no_display = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (no_display) *no_display = true;
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // From here on the object exists, so each early return runs the destructor, which gives back
    // the video subsystem started above. The failed start before it returns without an object,
    // having nothing to give back.
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    // SDL falls back to its invisible drivers when no display answers; a
    // window nobody can see only counts when asked for by name.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const char* got = SDL_GetCurrentVideoDriver();
    const std::string driver = got ? got : "";
    // With SDL_VIDEODRIVER unset, a "dummy" driver is refused and counts as no display; with it
    // set to "dummy", the same driver is accepted.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        if (no_display) *no_display = true;
        if (error) *error = "only the invisible '" + driver + "' video driver answered";
        return nullptr;
    }
    w->headless_driver_ = driver == "offscreen" || driver == "dummy";
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // masks cut through the stencil
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // A depth buffer lets the renderer shade each pixel under opaque pictures
    // once; a display that offers none still gets a window, drawn in list order.
    for (const int depth_bits : {16, 0}) {
        // SDL reads the GL attributes when it creates the window, so the depth size has to be set
        // again before each try.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_bits);
        w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.width, options.height, flags);
        if (w->window_) break;
    }
    if (!w->window_) {
        if (error) *error = std::string("the window could not be made: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        if (error) *error = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    if (options.vsync) SDL_GL_SetSwapInterval(1);
    if (const GLubyte* r = glGetString(GL_RENDERER)) w->gl_renderer_ = reinterpret_cast<const char*>(r);
    // Something will draw: prefetched pictures decode beside the game's thread.
    const unsigned cores = std::thread::hardware_concurrency();
    // One core is left for the game's thread: 8 cores give 7, capped to 4, and 3 give 2. An
    // unknown count is reported as 0, which becomes -1 and is raised to 1.
    set_picture_decode_threads(std::clamp(static_cast<int>(cores) - 1, 1, 4));
    return w;
}

SdlWindow::~SdlWindow() {
    // The cursor and the context go before the window, and the video subsystem last, since the
    // others depend on it. The null checks cover an opening that stopped early.
    free_cursor();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::make_current() const { SDL_GL_MakeCurrent(window_, context_); }

Vec2 SdlWindow::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 SdlWindow::window_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlWindow::swap() const { SDL_GL_SwapWindow(window_); }

void SdlWindow::free_cursor() {
    if (!cursor_) return;
    // The default cursor is put back first, so the one being freed is no longer in use.
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(cursor_);
    cursor_ = nullptr;
}

bool SdlWindow::apply_cursor(const DrawCursor& cursor) {
    // An unchanged revision returns the remembered answer without touching SDL. The stored
    // revision starts with all bits set, so a list's first cursor, numbered from zero up, is not
    // mistaken for one already applied.
    if (cursor.revision == cursor_revision_) return cursor_by_system_;
    cursor_revision_ = cursor.revision;
    free_cursor();
    const bool has_picture = cursor.picture && cursor.picture->drawable();
    // Software mode without a drawable picture falls through to the system arrow, so the player is
    // not left with no cursor.
    if (cursor.mode == CursorMode::force_software && has_picture) {
        SDL_ShowCursor(SDL_DISABLE);
        return cursor_by_system_ = false;
    }
    SDL_ShowCursor(SDL_ENABLE);
    if (!has_picture) return cursor_by_system_ = true;  // the default arrow
    // The surface below borrows these pixels instead of copying them, so this pointer must stay
    // alive until the surface is freed. The row length is width * 4 bytes: 128 for a picture 32
    // pixels wide.
    const std::shared_ptr<const Image> pixels = cursor.picture->pixels();
    const Image* image = pixels.get();
    if (!image) return cursor_by_system_ = true;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image->rgba.data()), image->width, image->height,
                                           32, image->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
        cursor_ =
            SDL_CreateColorCursor(surface, static_cast<int>(cursor.hot_spot.x), static_cast<int>(cursor.hot_spot.y));
        SDL_FreeSurface(surface);
    }
    if (!cursor_) {
        // Drawn by the renderer instead, over a hidden system arrow.
        SDL_ShowCursor(SDL_DISABLE);
        return cursor_by_system_ = false;
    }
    SDL_SetCursor(cursor_);
    return cursor_by_system_ = true;
}

}  // namespace lk
