#include "platform/backend/web/web_runner.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/backend/headless/headless_device_services.h"
#include "platform/backend/web/web_audio.h"
#include "platform/backend/web/web_host_page.h"
#include "platform/backend/web/web_http.h"
#include "platform/backend/web/web_query.h"
#include "platform/backend/web/web_stream.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/draw/draw_model.h"
#include "platform/engine/engine.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/device.h"
#include "platform/services/dialog_panel.h"
#include "platform/services/screenshots.h"

namespace lk {

namespace {

// clang-format off
EM_JS(void, lk_tell_page, (const char* event_c, double ms), {
    window.dispatchEvent(new CustomEvent(UTF8ToString(event_c), {detail : {ms : ms}}));
});
// clang-format on

// clang-format off
EM_JS(void, lk_tell_page_failure, (const char* kind_c, const char* message_c), {
    window.dispatchEvent(new CustomEvent("latchkey:error",
                                         {detail : {kind : UTF8ToString(kind_c), message : UTF8ToString(message_c)}}));
});
// clang-format on

// clang-format off
EM_JS(void, lk_console_line, (int level, const char* text_c), {
    var text = UTF8ToString(text_c);
    if (level == 2) console.error(text);
    else if (level == 1) console.warn(text);
    else console.log(text);
});
// clang-format on

// clang-format off
EM_JS(void, lk_tell_page_waiting, (int on), {
    window.dispatchEvent(new CustomEvent("latchkey:waiting", {detail : {on : !!on}}));
});
// clang-format on

// clang-format off
EM_JS(void, lk_stream_hurry, (const char* file_c), {
    if (Module.lkStream && Module.lkStream.hurry) Module.lkStream.hurry(UTF8ToString(file_c));
});
// clang-format on

// The canvas's top-left corner in client coordinates, for events that are
// not the canvas's own.
// clang-format off
EM_JS(void, lk_canvas_origin, (const char* selector_c, double* out), {
    var c = document.querySelector(UTF8ToString(selector_c));
    var r = c ? c.getBoundingClientRect() : {left : 0, top : 0};
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
});
// clang-format on

// One cursor: the system's is hidden over the canvas while the renderer
// draws the game's own.
// clang-format off
EM_JS(void, lk_canvas_cursor_hidden, (const char* selector_c, int hidden), {
    var c = document.querySelector(UTF8ToString(selector_c));
    if (c) c.style.cursor = hidden ? "none" : "";
});
// clang-format on

// Links open through the page: a new tab (the page's pop-up rules apply).
class WebDevice : public Device {
public:
    WebDevice(World& world, WebHostPage& page) : world_(&world), page_(&page) {}
    void open_url(const std::string& url) override { page_->open_in_new_tab(url); }
    void quit() override { world_->request_quit(); }
    void vibrate() override {}
    std::string application_id() const override { return world_->settings().text("application_id"); }
    PlatformKind platform() const override { return world_->platform(); }

private:
    World* world_;
    WebHostPage* page_;
};

WebRunner* self(void* user) { return static_cast<WebRunner*>(user); }

// Serves three registrations: presses from the canvas, moves and releases from the document.
// Returning EM_TRUE makes Emscripten suppress the browser's default action, which is done for a
// press; moves and releases stay usable by the rest of the page.
EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebRunner& r = *self(user);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        // The canvas's own event: positions are relative to it.
        r.set_mouse_held(true);
        r.pointer_down({static_cast<float>(e->targetX), static_cast<float>(e->targetY)});
        return EM_TRUE;
    }
    // Moves and releases are watched on the whole document, so a drag that
    // leaves the canvas still ends.
    double origin[2] = {0, 0};
    lk_canvas_origin(r.canvas().c_str(), origin);
    // Client coordinates minus the canvas corner: a move at clientX 250 over a canvas starting at
    // 100 gives x = 150, in the same CSS units as a press.
    const Vec2 p{static_cast<float>(e->clientX - origin[0]), static_cast<float>(e->clientY - origin[1])};
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        r.pointer_move(p);
        return EM_FALSE;
    }
    // A release counts only when its press began on the canvas, so clicks elsewhere on the page
    // send no pointer-up.
    if (type == EMSCRIPTEN_EVENT_MOUSEUP && r.mouse_held()) {
        r.set_mouse_held(false);
        r.pointer_up(p);
    }
    return EM_FALSE;
}

EM_BOOL on_mouse_leave(int, const EmscriptenMouseEvent*, void* user) {
    // During a drag the pointer stays live outside the canvas, since the document's moves and
    // release still follow it.
    if (!self(user)->mouse_held()) self(user)->pointer_leave();
    return EM_FALSE;
}

// Follows one finger by its identifier. If finger 5 is down and finger 7 lands, 7 is skipped; when
// 5 lifts, 7 still counts for nothing until it touches down anew, because only a touchstart sets
// t.down.
EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebRunner& r = *self(user);
    WebRunner::Touch& t = r.touch();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& p = e->touches[i];
        if (!p.isChanged) continue;
        const Vec2 at{static_cast<float>(p.targetX), static_cast<float>(p.targetY)};
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (t.down) continue;  // one finger does everything
            t.down = true;
            t.id = p.identifier;
            r.pointer_down(at);
        } else if (t.down && p.identifier == t.id) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                r.pointer_move(at);
            } else {
                // Both touchend and touchcancel land here, so a touch the browser takes away also
                // ends in a pointer-up and does not leave t.down stuck.
                t.down = false;
                r.pointer_up(at);
                r.pointer_leave();  // nothing stays under a lifted finger
            }
        }
    }
    // Taken: no scrolling, zooming or mouse events made up from the touch.
    return EM_TRUE;
}

EM_BOOL on_key(int, const EmscriptenKeyboardEvent* e, void* user) {
    if (e->repeat) return EM_FALSE;
    if (std::string(e->key) == "Escape" || std::string(e->key) == "GoBack" || std::string(e->key) == "BrowserBack") {
        self(user)->back_key();
        return EM_TRUE;
    }
    return EM_FALSE;
}

void frame_callback(void* user) { self(user)->animation_frame(emscripten_get_now() / 1000.0); }

}  // namespace

void log_to_console() {
    log().set_echo(false);
    log().set_listener([](const LogEntry& e) {
        const int level = e.level == LogLevel::error ? 2 : e.level == LogLevel::warning ? 1 : 0;
        lk_console_line(level, e.text.c_str());
    });
}

void tell_page_failure(const std::string& kind, const std::string& message) {
    log_error(message);
    lk_tell_page_failure(kind.c_str(), message.c_str());
}

WebRunner::WebRunner(const WebRunOptions& options) : options_(options) {
    world_.set_platform(options.platform);
    world_.random().seed(options.seed);
    install_engine(world_);
    // A browser window takes any shape (a wide laptop, a phone on its side):
    // every control of the reference rectangle stays on screen.
    if (DrawModel* dm = draw_model(world_)) dm->set_keep_reference_on_screen(true);
}

// The runner is built before the context exists, and a failure at either check destroys it on
// return. The destructor copes with both cases: context_ is still 0 when no context came, and
// already set when the renderer failed to start.
std::unique_ptr<WebRunner> WebRunner::create(const WebRunOptions& options, std::string* error) {
    std::unique_ptr<WebRunner> r(new WebRunner(options));
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_TRUE;  // masks cut through the stencil
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(options.canvas.c_str(), &attrs);
    if (ctx <= 0) {
        if (error) *error = "no WebGL context on " + options.canvas + " (error " + std::to_string(ctx) + ")";
        return nullptr;
    }
    r->context_ = static_cast<int>(ctx);
    // GL calls go to the current context, so this has to come before the renderer's init.
    emscripten_webgl_make_context_current(ctx);
    std::string why;
    if (!r->renderer_.init(&why)) {
        if (error) *error = "the GLES2 renderer cannot run on this WebGL: " + why;
        return nullptr;
    }
    // There is no system cursor to dress up; the renderer draws cursors.
    r->renderer_.set_system_cursor_available(false);
    r->install_services();
    r->install_input();
    r->follow_canvas_size();
    set_queried_world(&r->world_);
    return r;
}

// Listeners hold this runner's address, so they go before the GL teardown. The call removes all
// listeners registered through html5.h, not just this runner's. The queried world is cleared only
// if it is still this one.
WebRunner::~WebRunner() {
    if (queried_world() == &world_) set_queried_world(nullptr);
    emscripten_html5_remove_all_event_listeners();
    if (audio_) audio_->stop_all();
    if (context_ > 0) {
        // GL objects are deleted in whichever context is current, so this one is made current
        // before the renderer lets go of its own.
        emscripten_webgl_make_context_current(context_);
        renderer_.release();
        emscripten_webgl_destroy_context(context_);
    }
}

void WebRunner::install_services() {
    files_ = std::make_shared<DataFolder>(options_.data_dir);
    if (FileStatus st = files_->prepare(); !st.ok()) log_error(st.error);
    world_.set_service<DataFolder>(files_);

    http_ = std::make_shared<WebHttpClient>();
    install_http_client(world_, http_);
    audio_ = std::make_shared<WebAudio>();
    world_.set_service<Audio>(audio_);

    // Advertising SDKs and push have no browser form: their stand-ins answer.
    HeadlessDeviceServices& stand_ins = install_headless_device_services(world_);
    page_ = std::make_shared<WebHostPage>(world_);
    world_.set_service<HostPage>(page_);
    dialogs_ = std::make_shared<DialogPanel>(world_);
    world_.set_service<Dialogs>(dialogs_);
    screenshots_ = stand_ins.screenshots;
    screenshots_->set_renderer([this](int w, int h) { return capture(w, h); });
    screenshots_->set_folder(options_.data_dir + "/screenshots");
    world_.set_service<Device>(std::make_shared<WebDevice>(world_, *page_));
}

// Presses are heard on the canvas, moves and releases on the document, so a drag can end outside
// it. Touch events keep going to the element where the finger landed, so the canvas is enough for
// all four.
void WebRunner::install_input() {
    const char* canvas = options_.canvas.c_str();
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, on_mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, on_mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, on_mouse);
    emscripten_set_mouseleave_callback(canvas, this, EM_TRUE, on_mouse_leave);
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, on_touch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, on_touch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, on_touch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, on_touch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, on_key);
}

// Works in device pixels: a canvas of 800 x 600 CSS pixels at ratio 1.5 gets a 1200 x 900 drawing
// buffer. step() polls it, so window resizes and zooming need no listeners.
void WebRunner::follow_canvas_size() {
    double css_w = 0, css_h = 0;
    emscripten_get_element_css_size(options_.canvas.c_str(), &css_w, &css_h);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(css_w * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(css_h * ratio)));
    // Setting a canvas's size clears it even when the numbers are the same, so an unchanged canvas
    // is left alone.
    if (w == width_ && h == height_ && ratio == pixel_ratio_) return;
    width_ = w;
    height_ = h;
    pixel_ratio_ = ratio > 0 ? ratio : 1;
    emscripten_set_canvas_element_size(options_.canvas.c_str(), w, h);
    if (DrawModel* dm = draw_model(world_)) dm->set_screen_size({static_cast<float>(w), static_cast<float>(h)});
    // The resize wiped the picture, and a still scene might not report a changed frame.
    redraw_ = true;
}

void WebRunner::use_shipped_font() {
    Settings& settings = world_.settings();
    if (settings.text("default_font").empty() && std::filesystem::is_regular_file(options_.default_font))
        settings.set("default_font", options_.default_font);
}

void WebRunner::load_folder(const std::string& folder) {
    use_shipped_font();
    scene_folder_ = folder;
    if (std::string why; !expect_streamed_files(options_.stream_list, folder, &why)) log_error(why);
    load_scene_folder(world_, folder, component_registry());
    redraw_ = true;
}

void WebRunner::load_text(const std::string& json_text, const std::string& asset_folder) {
    use_shipped_font();
    load_scene_text(world_, json_text, component_registry(), asset_folder);
    redraw_ = true;
}

// A rate of 0 ties the callback to requestAnimationFrame. EM_FALSE lets this call return to its
// caller, so the runner must not be a local that ends with the calling function.
void WebRunner::run() { emscripten_set_main_loop_arg(frame_callback, this, 0, EM_FALSE); }

void WebRunner::animation_frame(double now) {
    // last_time_ starts at -1, so the first frame has no predecessor and is taken as 1/60 s. After
    // that, frames at 10.000 and 10.020 give a step of 0.020.
    const double dt = last_time_ < 0 ? 1.0 / 60.0 : now - last_time_;
    last_time_ = now;
    step(static_cast<float>(dt));
}

void WebRunner::step(float dt) {
    if (stopped_) return;
    follow_canvas_size();
    // A file that came in since the last frame: its pictures draw now.
    if (const int waiting = arriving_files().files_waiting(); waiting != files_waiting_) {
        files_waiting_ = waiting;
        redraw_ = true;
    }
    world_.step(std::min(dt, static_cast<float>(options_.max_step)));
    DrawModel* dm = draw_model(world_);
    // A cursor the renderer draws moves with the pointer even in a still scene.
    if (dm && dm->draw_list().cursor.picture && pointer_inside_ && !(pointer_ == drawn_pointer_)) redraw_ = true;
    if (dm && (dm->frame_changed() || redraw_)) {
        // No screen is shown in part: the last whole frame stays up until the
        // pictures are in (the very first frame, with nothing before it, draws,
        // and so does an engine dialog, which covers what is behind it and
        // must take its answer).
        const bool dialog = dialogs_ && dialogs_->open_count() > 0;
        const bool hold = first_frame_told_ && !dialog && shows_arriving(dm->draw_list());
        set_waiting(hold);
        if (hold) redraw_ = true;
        else draw();
    }
    if (world_.quit_requested()) {
        stopped_ = true;
        emscripten_cancel_main_loop();
        if (audio_) audio_->stop_all();
        lk_tell_page("latchkey:quit", emscripten_performance_now());
    }
}

void WebRunner::draw() {
    DrawModel* dm = draw_model(world_);
    if (!dm) return;
    emscripten_webgl_make_context_current(context_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::optional<Vec2> pointer;
    if (pointer_inside_) pointer = pointer_;
    drawn_pointer_ = pointer_;
    renderer_.draw(dm->draw_list(), width_, height_, pointer);
    redraw_ = false;
    const bool own_cursor = dm->draw_list().cursor.picture != nullptr;
    if (own_cursor != system_cursor_hidden_) {
        system_cursor_hidden_ = own_cursor;
        lk_canvas_cursor_hidden(options_.canvas.c_str(), own_cursor ? 1 : 0);
    }
    if (!first_frame_told_) {
        first_frame_told_ = true;
        lk_tell_page("latchkey:first-frame", emscripten_performance_now());
    }
}

// Renders the current draw list at the asked size without stepping the world. The pointer is
// scaled along: at x = 600 on a 1200-wide canvas it lands at 300 in a 600-wide image. Without a
// draw model the image is empty.
Image WebRunner::capture(int width, int height) {
    DrawModel* dm = draw_model(world_);
    if (!dm) return {};
    emscripten_webgl_make_context_current(context_);
    std::optional<Vec2> pointer;
    if (pointer_inside_ && width_ > 0 && height_ > 0)
        pointer = Vec2{pointer_.x * width / width_, pointer_.y * height / height_};
    return renderer_.render_to_image(dm->draw_list(), width, height, pointer);
}

bool WebRunner::shows_arriving(const DrawList& list) {
    if (arriving_files().pictures_waiting() == 0) return false;
    bool arriving = false;
    for (const auto* items : {&list.items, &list.mask_shapes, &list.overlay}) {
        for (const DrawItem& item : *items) {
            const Picture& p = item.picture;
            if (!p || p->image || !p->file || !p->file->arriving()) continue;
            arriving = true;
            lk_stream_hurry((scene_folder_ + "/" + p->name).c_str());
        }
    }
    return arriving;
}

void WebRunner::set_waiting(bool on) {
    if (on == waiting_) return;
    waiting_ = on;
    lk_tell_page_waiting(on ? 1 : 0);
}

void WebRunner::pointer_down(Vec2 css) {
    pointer_ = to_pixels(css);
    pointer_inside_ = true;
    dropping_press_ = waiting_;
    if (dropping_press_) {
        log_info("a press while the screen waits for its pictures is not taken");
        return;
    }
    if (Input* in = input_service(world_)) in->push_pointer_down(pointer_);
}

void WebRunner::pointer_move(Vec2 css) {
    const Vec2 p = to_pixels(css);
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_;
    // Moves away from the canvas matter only to a drag under way.
    if (!inside && !mouse_held_) return;
    pointer_ = p;
    pointer_inside_ = inside;
    if (dropping_press_) return;
    if (Input* in = input_service(world_)) in->push_pointer_move(p);
}

void WebRunner::pointer_up(Vec2 css) {
    pointer_ = to_pixels(css);
    if (std::exchange(dropping_press_, false)) return;
    if (Input* in = input_service(world_)) in->push_pointer_up(pointer_);
}

void WebRunner::pointer_leave() {
    pointer_inside_ = false;
    if (Input* in = input_service(world_)) in->push_pointer_leave();
}

// A page cannot be left from inside: Escape closes what is open on top, as
// its close control would, by a press and release on the control named
// "close" (or "..._close"), or showing a child of that name (a menu button
// that turns into its close button), that is on screen and that a press at
// its centre reaches. With nothing open it does nothing.
void WebRunner::back_key() {
    Input* in = input_service(world_);
    if (waiting_ || !in) return;
    std::optional<Vec2> at;
    for (const BoxCollider2D* c : in->colliders()) {
        const std::string& name = c->node().name();
        const Node* face = c->node().find_child("close");
        const bool close = name == "close" || name == "Close" ||
                           (name.size() > 6 && name.compare(name.size() - 6, 6, "_close") == 0) ||
                           (face && face->active_self());
        if (!close) continue;
        const Vec2 p = in->world_to_screen(c->world_center());
        if (p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_ && in->hit_test_screen(p) == c) at = p;
    }
    if (!at) return;
    in->push_pointer_down(*at);
    in->push_pointer_up(*at);
    if (pointer_inside_) in->push_pointer_move(pointer_);
    else in->push_pointer_leave();
}

}  // namespace lk
