// Named delayed calls, repeating calls and routines.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"

namespace {

// Checks delayed calls, repeating calls and coroutine routines by letting a headless runner move
// the clock. Timer notes each call with its world time, and the fixture places one Timer on a node
// below the world root. Calls are queued by method name, which works through the names given in
// describe(), or as a lambda. Queued work runs only when a test calls frames() or advance(), so a
// test can look at the state before and after it falls due.
struct Timer : lk::Component {
    LK_COMPONENT(Timer)
public:
    std::vector<std::string> calls;
    std::vector<double> times;
    void mouse_enab_fun() { note("mouse_enab_fun"); }
    void clk_enab_fun() { note("clk_enab_fun"); }
    void note(const std::string& s) {
        calls.push_back(s);
        times.push_back(world()->time());
    }
    static void describe(lk::Fields<Timer>& f) {
        // invoke() takes these strings, not C++ names, so a method that is to be called by name
        // needs an entry here.
        f.method("mouse_enab_fun", &Timer::mouse_enab_fun);
        f.method("clk_enab_fun", &Timer::clk_enab_fun);
    }

    lk::Routine wait_then_note(double s) {
        note("begin");
        co_await lk::wait_seconds(s);
        note("after wait");
        co_await lk::next_frame();
        note("next frame");
    }
    // The value is taken by copy, so the suspended routine does not depend on the caller's
    // variable. Copies share one result: resolving the test's own object wakes the routine.
    lk::Routine await_value(lk::Async<int> value) {
        const int v = co_await value;
        note("got " + std::to_string(v));
    }
};

class SchedulerTest : public ::testing::Test {
protected:
    // Relies on the member order below: runner is declared first, so its world exists when node
    // and timer are initialised.
    SchedulerTest() : node(lk::Node::create("timer", &runner.world().root())), timer(node.add<Timer>()) {}
    lk::HeadlessRunner runner;
    lk::Node& node;
    Timer& timer;
};

TEST_F(SchedulerTest, DelayZeroRunsOnTheNextFrameNotNow) {
    timer.invoke("mouse_enab_fun", 0);
    EXPECT_TRUE(timer.calls.empty());
    EXPECT_TRUE(timer.is_invoking("mouse_enab_fun"));
    runner.frames(1);
    ASSERT_EQ(timer.calls.size(), 1u);
    EXPECT_FALSE(timer.is_invoking("mouse_enab_fun"));
}

TEST_F(SchedulerTest, CallsRunInDueOrderThenCreationOrder) {
    timer.invoke("clk_enab_fun", 0.2);
    timer.invoke("mouse_enab_fun", 0.1);
    // Due at the same 0.2 seconds as clk_enab_fun but created later, so it must run second.
    timer.after(0.2, [this] { timer.note("lambda"); });
    runner.advance(0.1);
    EXPECT_EQ(timer.calls, (std::vector<std::string>{"mouse_enab_fun"}));
    runner.advance(0.1);
    EXPECT_EQ(timer.calls, (std::vector<std::string>{"mouse_enab_fun", "clk_enab_fun", "lambda"}));
}

TEST_F(SchedulerTest, CallsSurviveDeactivationAndDieWithTheComponent) {
    timer.invoke("mouse_enab_fun", 0.1);
    node.set_active(false);
    runner.advance(0.2);
    EXPECT_EQ(timer.calls.size(), 1u);

    lk::Node& other = lk::Node::create("other", &runner.world().root());
    Timer& doomed = other.add<Timer>();
    doomed.invoke("mouse_enab_fun", 0.1);
    doomed.invoke_repeating("clk_enab_fun", 0, 0.1);
    // Both calls are still queued at this point. Neither the single nor the repeating one may
    // remain once the component is gone.
    other.destroy();
    runner.advance(0.5);
    EXPECT_EQ(runner.world().scheduler().pending_count(), 0u);
}

TEST_F(SchedulerTest, RepeatingCallsKeepTheirIntervalUntilCancelled) {
    timer.invoke_repeating("clk_enab_fun", 0.5, 0.25);
    runner.advance(1.0);
    EXPECT_EQ(timer.calls.size(), 3u);  // at 0.5, 0.75, 1.0
    timer.cancel_invoke("clk_enab_fun");
    runner.advance(1.0);
    EXPECT_EQ(timer.calls.size(), 3u);
}

TEST_F(SchedulerTest, UnknownMethodIsAnErrorLineNotACrash) {
    // Empties the log first, so that a line left by earlier activity cannot satisfy the check.
    lk::log().clear();
    timer.invoke("no_such_fun", 0.1);
    runner.advance(0.2);
    EXPECT_TRUE(lk::log().mentions("has no method 'no_such_fun'"));
}

TEST_F(SchedulerTest, RoutineWaitsForDelayAndNextFrame) {
    timer.start_routine(timer.wait_then_note(0.5));
    // The routine runs at once up to its first co_await, before any frame passes.
    EXPECT_EQ(timer.calls, (std::vector<std::string>{"begin"}));
    runner.advance(0.4);
    EXPECT_EQ(timer.calls.size(), 1u);
    runner.advance(0.1);
    // After 0.4 + 0.1 = 0.5 seconds the wait is over, but the next_frame() that follows holds the
    // routine until a further frame.
    EXPECT_EQ(timer.calls.size(), 2u);
    runner.frames(1);
    EXPECT_EQ(timer.calls.size(), 3u);
    EXPECT_EQ(runner.world().scheduler().routine_count(), 0u);
}

TEST_F(SchedulerTest, RoutineAwaitsAnAsyncResult) {
    lk::Async<int> value;
    timer.start_routine(timer.await_value(value));
    runner.frames(3);
    EXPECT_EQ(timer.calls.size(), 0u);
    value.resolve(42);
    EXPECT_EQ(timer.calls.size(), 0u);  // resumed from the frame loop, not inside resolve
    runner.frames(1);
    EXPECT_EQ(timer.calls, (std::vector<std::string>{"got 42"}));
}

TEST_F(SchedulerTest, RoutineEndsWithItsComponent) {
    // Never resolved, so destroying the node is the only thing that can end the routine.
    lk::Async<int> never;
    timer.start_routine(timer.await_value(never));
    EXPECT_EQ(runner.world().scheduler().routine_count(), 1u);
    node.destroy();
    runner.frames(2);
    EXPECT_EQ(runner.world().scheduler().routine_count(), 0u);
}

}  // namespace
