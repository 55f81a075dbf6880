// Time order inside a frame: tween ends (with their callbacks), delayed
// calls, routine resumptions and sequences' steps happen in the order of
// their due times, so one long frame plays out as the short ones it stands
// for; and a frame's step is capped without losing what falls due.
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "platform/scene/scene_loader.h"
#include "platform/tween/tween.h"

namespace {

// Notes what it sees, with the time since the case began.
struct Watcher : lk::Component {
    LK_COMPONENT(Watcher)
public:
    std::vector<std::string> seen;
    double began = 0;
    lk::Node* mover = nullptr;

    static void describe(lk::Fields<Watcher>& f) {
        f.method("check_fun", &Watcher::check_fun);
        f.method("move_fun", &Watcher::move_fun);
    }
    void note(const std::string& what) {
        std::ostringstream s;
        s.precision(3);
        s << std::fixed << what << " x=" << mover->local_position().x << " at " << world()->time() - began;
        seen.push_back(s.str());
    }
    void check_fun() { note("call"); }
    // Puts the mover somewhere else, as a player's tap might.
    void move_fun() {
        mover->set_local_position({5, 0, 0});
        note("moved");
    }
    lk::Routine wait_then_note(double s) {
        co_await lk::wait_seconds(s);
        note("routine");
        co_await lk::wait_seconds(s);
        note("routine again");
    }
};

class FrameTimeOrder : public ::testing::Test {
protected:
    FrameTimeOrder() {
        lk::component_registry().add<Watcher>();
        load();
    }
    // A fresh scene: a watcher and the node it watches.
    void load() {
        runner_.load_text(R"({"nodes": {"name": "Root", "children": [
            {"name": "W", "components": [{"type": "Watcher"}]}, {"name": "M"}]}})");
        watcher().mover = runner_.find("M");
        watcher().began = runner_.time();
    }
    Watcher& watcher() { return *runner_.find("W")->get<Watcher>(); }
    lk::Node& mover() { return *runner_.find("M"); }
    lk::HeadlessRunner runner_;
};

struct OrderCase {
    const char* name;
    std::function<void(Watcher&, lk::Node&)> begin;
    std::vector<std::string> expected;  // what the watcher saw by 0.35 s
};

std::vector<OrderCase> order_cases() {
    return {
        {"a delayed call due after a move's end sees it finished",
         [](Watcher& w, lk::Node& m) {
             lk::tween_local_x(m, 1, 0.2f).ease(lk::Ease::linear);
             w.invoke("check_fun", 0.3);
         },
         {"call x=1.000 at 0.300"}},
        {"a routine woken after a move's end sees it finished, and waits again inside the frame",
         [](Watcher& w, lk::Node& m) {
             lk::tween_local_x(m, 1, 0.2f).ease(lk::Ease::linear);
             w.start_routine(w.wait_then_note(0.15));
         },
         {"routine x=0.750 at 0.150", "routine again x=1.000 at 0.300"}},
        {"a tween's end, a routine and a call come in the order of their due times",
         [](Watcher& w, lk::Node& m) {
             w.invoke("check_fun", 0.25);
             lk::tween_local_x(m, 1, 0.1f).ease(lk::Ease::linear).on_complete([&w] { w.note("tween end"); });
             w.start_routine(w.wait_then_note(0.2));
         },
         {"tween end x=1.000 at 0.100", "routine x=1.000 at 0.200", "call x=1.000 at 0.250"}},
        {"a tween made by a delayed call plays from the call's time, within the frame",
         [](Watcher& w, lk::Node& m) {
             w.after(0.1, [&w, &m] {
                 lk::tween_local_x(m, 2, 0.1f).ease(lk::Ease::linear).on_complete([&w] { w.note("tween end"); });
             });
             w.invoke("check_fun", 0.15);
         },
         {"call x=1.000 at 0.150", "tween end x=2.000 at 0.200"}},
        {"a sequence's tween starts at its place, before a call due after it moves the node",
         [](Watcher& w, lk::Node& m) {
             lk::Sequence s = lk::make_sequence(w);
             s.append_interval(0.2f).append(lk::tween_local_x(m, 1, 0.1f).relative().ease(lk::Ease::linear));
             s.append_callback([&w] { w.note("sequence end"); });
             w.invoke("move_fun", 0.25);
         },
         // Started from 0 at 0.2, moved to 5 at 0.25, then back on its own path to 1.
         {"moved x=5.000 at 0.250", "sequence end x=1.000 at 0.300"}},
        {"a repeating call runs once for each interval",
         [](Watcher& w, lk::Node&) { w.invoke_repeating("check_fun", 0.1, 0.1); },
         {"call x=0.000 at 0.100", "call x=0.000 at 0.200", "call x=0.000 at 0.300"}},
    };
}

TEST_F(FrameTimeOrder, OneLongFrameMatchesShortFrames) {
    // Each case at 60 frames a second, in one frame of 0.35 s and in frames
    // of a third of that.
    const std::vector<std::pair<const char*, std::function<void(lk::HeadlessRunner&)>>> pacings = {
        {"60 fps", [](lk::HeadlessRunner& r) { r.advance(0.35); }},
        {"one 0.35 s frame", [](lk::HeadlessRunner& r) { r.world().step(0.35f); }},
        {"three 0.117 s frames",
         [](lk::HeadlessRunner& r) {
             for (int i = 0; i < 3; ++i) r.world().step(0.35f / 3);
         }},
    };
    for (const OrderCase& c : order_cases()) {
        for (const auto& [pace, play] : pacings) {
            SCOPED_TRACE(std::string(c.name) + ", " + pace);
            load();
            c.begin(watcher(), mover());
            play(runner_);
            EXPECT_EQ(watcher().seen, c.expected);
        }
    }
}

TEST_F(FrameTimeOrder, AStepLongerThanTheCapCountsAsTheCapAndLosesNothingDue) {
    watcher().invoke("check_fun", 0.3);
    watcher().after(2.0, [this] { watcher().note("late"); });
    const double before = runner_.time();
    runner_.world().step(600.0f);  // a machine that slept for ten minutes
    EXPECT_NEAR(runner_.time() - before, lk::World::kMaxStep, 1e-6);
    EXPECT_EQ(watcher().seen, (std::vector<std::string>{"call x=0.000 at 0.300"}));
    runner_.advance(1.5);
    ASSERT_EQ(watcher().seen.size(), 2u);
    EXPECT_EQ(watcher().seen[1].rfind("late", 0), 0u) << "the call due after the cap runs later, not never";

    // A clock read wrong passes no time (and the frame still ends).
    const double now = runner_.time();
    const std::uint64_t frames = runner_.world().frame();
    for (const float bad : {std::nanf(""), -1.0f}) runner_.world().step(bad);
    EXPECT_EQ(runner_.time(), now);
    EXPECT_EQ(runner_.world().frame(), frames + 2);
}

}  // namespace
