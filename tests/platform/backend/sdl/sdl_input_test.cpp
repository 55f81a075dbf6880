// SDL mouse, touch and key events pushed through SDL's own event queue into
// the engine's pointer: collider press, drag and release, the back key, and
// the events the translator must not count twice.
#include <SDL2/SDL.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/backend/sdl/sdl_runner.h"
#include "platform/draw/camera.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "tests/platform/render/gl_test_window.h"

namespace {

// Drives a real SdlRunner window with synthetic SDL events and checks what reaches a collider's
// pointer handlers. The fixture loads a one-box scene and attaches this recorder to the box, which
// appends a word for each callback in the order it arrives. A test queues events with the
// fixture's helpers, calls frame() to have them pumped and stepped, then compares the recorded
// words as one string. The record is not cleared between frames, so later expectations in a test
// include the earlier words.
struct TapRecorder : lk::Component, lk::PointerHandler {
    LK_COMPONENT(TapRecorder)
public:
    std::vector<std::string> calls;
    void on_pointer_down() override { calls.push_back("down"); }
    void on_pointer_up() override { calls.push_back("up"); }
    void on_pointer_up_as_button() override { calls.push_back("button"); }
    void on_pointer_enter() override { calls.push_back("enter"); }
    void on_pointer_exit() override { calls.push_back("exit"); }
};

// Puts a space before each entry but the first, so {"enter", "down"} gives "enter down" and no
// calls give an empty string.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
}

// A 2 x 2 unit box at the world's centre. The window is 640 x 360 pixels
// over the default view (half-height 3.6), so the box covers pixels
// 270..370 x 130..230.
const char* kScene = R"({"nodes": {"name": "Root", "children": [
  {"name": "door", "components": [{"type": "BoxCollider2D", "size": [2, 2]}]}
]}})";

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        lk_test::use_offscreen_sdl();
        lk::SdlRunOptions o;
        o.window.hidden = true;
        o.window.vsync = false;
        o.window.width = 640;
        o.window.height = 360;
        o.services.audio = false;
        o.services.http = false;
        data_ = std::filesystem::temp_directory_path() / ("lk_sdl_input_" + std::to_string(::getpid()));
        o.services.data_dir = data_.string();
        std::string why;
        runner_ = lk::SdlRunner::create(o, lk::PlatformKind::desktop, 1, &why);
        // A skip in SetUp bypasses the test body but TearDown still runs, so TearDown has to cope
        // with a null runner_.
        if (!runner_) GTEST_SKIP() << "no window with a GL ES 2 context here: " << why;
        runner_->load_text(kScene);
        // The node owns the recorder; recorder_ only borrows it and is valid as long as the
        // runner's world.
        recorder_ = &runner_->world().root().find("door")->add<TapRecorder>();
        frame();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own start-up events
    }
    void TearDown() override {
        // The runner goes first because its data_dir is the folder removed next. From here
        // recorder_ dangles.
        runner_.reset();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }
    // Pumps before stepping, so events queued beforehand are taken in by the step that follows.
    void frame() {
        runner_->pump_events();
        runner_->step(1.0f / 60);
    }
    // SDL copies the event into its queue and returns 1 when it was added, 0 when filtered out. A
    // failed ASSERT leaves only this helper; the calling test runs on.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Coordinates are window pixels. Passing SDL_TOUCH_MOUSEID as which marks the event as SDL's
    // mouse copy of a touch.
    void mouse_button(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void mouse_move(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    // Finger positions are fractions of the window, not pixels: 0.5, 0.5 is pixel 320, 180 at 640
    // x 360.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 1;
        push(e);
    }
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = k;
        push(e);
    }
    std::string calls() const { return joined(recorder_->calls); }

    std::unique_ptr<lk::SdlRunner> runner_;
    TapRecorder* recorder_ = nullptr;
    std::filesystem::path data_;
};

TEST_F(SdlInputTest, MouseClickPressesAndReleasesTheCollider) {
    mouse_move(320, 180);
    mouse_button(SDL_MOUSEBUTTONDOWN, 320, 180);
    frame();
    EXPECT_EQ(calls(), "enter down");
    EXPECT_TRUE(lk::input_service(runner_->world())->pointer_went_down_this_frame());
    // Still inside the box, which is why "button" follows "up".
    mouse_button(SDL_MOUSEBUTTONUP, 330, 190);
    frame();
    EXPECT_EQ(calls(), "enter down up button");
}

TEST_F(SdlInputTest, ReleaseOutsideTheColliderIsNotAButtonPress) {
    // No move comes first: the press alone must bring "enter" before "down".
    mouse_button(SDL_MOUSEBUTTONDOWN, 300, 150);
    frame();
    mouse_move(600, 20);
    mouse_button(SDL_MOUSEBUTTONUP, 600, 20);
    frame();
    EXPECT_EQ(calls(), "enter down exit up");
}

TEST_F(SdlInputTest, OtherButtonsAndMiss) {
    mouse_button(SDL_MOUSEBUTTONDOWN, 320, 180, 0, SDL_BUTTON_RIGHT);
    mouse_button(SDL_MOUSEBUTTONUP, 320, 180, 0, SDL_BUTTON_RIGHT);
    frame();
    EXPECT_EQ(calls(), "");
    // Left of and above the box, so no handler is called, yet the press still counts for the input
    // service.
    mouse_button(SDL_MOUSEBUTTONDOWN, 100, 100);
    frame();
    EXPECT_EQ(calls(), "");
    EXPECT_TRUE(lk::input_service(runner_->world())->pointer_went_down_this_frame());
}

TEST_F(SdlInputTest, TouchTapsTheColliderAndLiftingEndsTheHover) {
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    // SDL's own mouse copy of the touch is ignored.
    mouse_button(SDL_MOUSEBUTTONDOWN, 320, 180, SDL_TOUCH_MOUSEID);
    frame();
    EXPECT_EQ(calls(), "enter down");
    finger(SDL_FINGERMOTION, 7, 0.52f, 0.5f);
    // 0.52 of 640 is about pixel 333, still on the box, so the lift counts as a button press. The
    // closing "exit" is what a mouse release in place does not give.
    finger(SDL_FINGERUP, 7, 0.52f, 0.5f);
    mouse_button(SDL_MOUSEBUTTONUP, 333, 180, SDL_TOUCH_MOUSEID);
    frame();
    EXPECT_EQ(calls(), "enter down up button exit");
}

TEST_F(SdlInputTest, OnlyTheFirstFingerIsThePointer) {
    // This finger lands at pixel 32, 18 and holds the pointer until it lifts.
    finger(SDL_FINGERDOWN, 1, 0.05f, 0.05f);  // outside the box
    finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f);    // a second finger on the box: ignored
    finger(SDL_FINGERUP, 2, 0.5f, 0.5f);
    frame();
    EXPECT_EQ(calls(), "");
    finger(SDL_FINGERUP, 1, 0.05f, 0.05f);
    frame();
    finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f);  // once the first lifted, a new finger counts
    frame();
    EXPECT_EQ(calls(), "enter down");
}

TEST_F(SdlInputTest, EscapeIsTheBackKeyAndQuitEndsTheLoop) {
    // An ordinary key first, to show that not every key press counts as back.
    key(SDLK_a);
    frame();
    EXPECT_FALSE(lk::input_service(runner_->world())->back_key_went_down_this_frame());
    key(SDLK_ESCAPE);
    frame();
    EXPECT_TRUE(lk::input_service(runner_->world())->back_key_went_down_this_frame());
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    runner_->run();  // returns at once: the quit is taken before any frame
    EXPECT_TRUE(runner_->world().quit_requested());
}

TEST_F(SdlInputTest, ResizingTheWindowResizesTheEngineScreen) {
    SDL_SetWindowSize(runner_->window().handle(), 800, 300);
    // Pushed by hand, so the runner is told of the new size even if the video driver reports none.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 800;
    e.window.data2 = 300;
    push(e);
    frame();
    const lk::Vec2 size = lk::input_service(runner_->world())->cameras().screen_size();
    EXPECT_EQ(size.x, 800);
    EXPECT_EQ(size.y, 300);
    // The box's centre follows: the middle of the new window.
    mouse_button(SDL_MOUSEBUTTONDOWN, 400, 150);
    // Pixel 400, 150 lay outside the box at the old size (x 270..370), so a hit here shows that
    // the pointer mapping uses the new one.
    frame();
    EXPECT_EQ(calls(), "enter down");
}

}  // namespace
