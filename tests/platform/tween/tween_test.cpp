// Tweens and sequences: timing, loops, callbacks, kills, destroyed targets,
// zero durations, shakes and the pool.
#include "platform/tween/tween.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_loader.h"

namespace {

// Slack for values sampled mid-flight, which gather rounding from many small frame steps. End
// values are mostly compared exactly, because a finished tween is expected to land on its target
// and not merely near it.
constexpr float kTol = 1e-3f;

// Owns a slot animation the way game components do, and reports what its
// tweens did to it.
struct TweenOwner : lk::Component {
    LK_COMPONENT(TweenOwner)
public:
    lk::Sequence scale_Sequence;
    std::vector<float> applied;
    int completions = 0;
    // Starts at -1, a position no test gives node A, so a check_fun() that never ran cannot pass
    // for one that read x.
    float x_at_check = -1;
    // One-shot request: update() clears it before acting, so a single tween and a single delayed
    // call are made however many frames follow.
    bool make_in_update = false;

    // The string registered here has to match the one update() hands to invoke().
    static void describe(lk::Fields<TweenOwner>& f) { f.method("check_fun", &TweenOwner::check_fun); }
    void check_fun() { x_at_check = node().local_position().x; }

protected:
    // Starts a 0.3 s tween and a 0.3 s delayed call in the same frame, so both fall due together
    // and check_fun() shows which of them was served first.
    void update(float) override {
        if (!make_in_update) return;
        make_in_update = false;
        lk::tween_local_x(node(), 3, 0.3f).ease(lk::Ease::linear);
        invoke("check_fun", 0.3);
    }
    // Most tests leave scale_Sequence empty, so kill() has to accept a handle that was never
    // assigned.
    void on_destroy() override { scale_Sequence.kill(); }
};

// Gives each test a fresh headless world with the same small scene. Time moves only when a test
// calls advance() or frames(), at 60 frames a second, so 6 frames are 0.1 s and results repeat
// exactly.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before load_text(), since the scene text names this component type.
        lk::component_registry().add<TweenOwner>();
        runner_ = std::make_unique<lk::HeadlessRunner>();
        // Panel's scale of 100 is there for the world position test; B starts off the origin, so
        // tests that need round numbers move it first.
        runner_->load_text(R"({"nodes": {"name": "Root", "children": [
            {"name": "A", "components": [{"type": "TweenOwner"}]},
            {"name": "B", "position": [10, 0, 0]},
            {"name": "Panel", "scale": [100, 100, 1], "children": [{"name": "Slot"}]}
        ]}})");
    }
    lk::HeadlessRunner& run() { return *runner_; }
    // Paths leave out the root's name, as in "Panel/Slot". The result is dereferenced unchecked,
    // so the path has to exist.
    lk::Node& node(const char* path) { return *runner_->find(path); }
    TweenOwner& owner() { return *node("A").get<TweenOwner>(); }
    std::unique_ptr<lk::HeadlessRunner> runner_;
};

// Checks the direction of a turn by its halfway angle, since the end angle is the same whichever
// way the node went.
TEST_F(TweenTest, RotationTakesTheShortestWayAndReadsBackInRange) {
    struct Case {
        // Degrees about z: halfway is expected after 0.5 s and end after 1 s, both as read back,
        // within 0 to 360.
        float from, to, halfway, end;
    };
    // For 45 to -90 the target folds to 270. Going up would be 225 degrees, so the turn is -135
    // and its middle is 45 - 67.5 = -22.5, read back as 337.5.
    const std::vector<Case> cases = {
        {350, 10, 0, 10},                        // +20 across 0
        {10, 350, 0, 350},                       // -20 across 0
        {0, 180, 90, 180},                       // a half turn goes the positive way
        {270, 90, 0, 90},                        // ... from either side
        {90, 270, 180, 270},    {0, 360, 0, 0},  // a full turn is no turn
        {30, 405, 37.5f, 45},                    // targets beyond 360 are folded first
        {45, -90, 337.5f, 270}, {359, 1, 0, 1},
    };
    // All cases share node B, so each tween must be over before the next begins; the is_tweening()
    // check at the end of the body confirms it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        lk::Node& n = node("B");
        n.set_local_rotation({0, 0, c.from});
        lk::tween_local_rotation(n, c.to, 1.0f).ease(lk::Ease::linear);
        run().advance(0.5);
        const float mid = n.local_rotation().z;
        EXPECT_GE(mid, 0.0f);
        EXPECT_LT(mid, 360.0f);
        // Compares angles around the circle, so that 359.99 counts as close to 0: 359.99 - 0 + 540
        // = 899.99, modulo 360 is 179.99, less 180 is -0.01. A plain difference would be almost
        // 360.
        EXPECT_NEAR(std::fmod(mid - c.halfway + 540.0f, 360.0f) - 180.0f, 0.0f, 0.05f);
        run().advance(0.5);
        // No wrapping here on purpose: a full turn has to read back as 0, and neither 360 nor
        // 359.999 would pass.
        EXPECT_NEAR(n.local_rotation().z, c.end, kTol);
        EXPECT_FALSE(lk::is_tweening(n));
    }
}

TEST_F(TweenTest, RotationOfAllAxesTurnsEachTheShortestWay) {
    lk::Node& n = node("B");
    n.set_local_rotation({350, 10, 180});
    // x goes 350 to 380, middle 365 or 5; y goes 10 to -20, middle -5 or 355; z goes 180 to 170,
    // middle 175. Each axis picks its own direction.
    lk::tween_local_rotation(n, lk::Vec3{20, 340, 170}, 0.4f).ease(lk::Ease::linear);
    run().advance(0.2);
    EXPECT_NEAR(n.local_rotation().x, 5, 0.05f);
    EXPECT_NEAR(n.local_rotation().y, 355, 0.05f);
    EXPECT_NEAR(n.local_rotation().z, 175, 0.05f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    lk::Node& a = node("B");
    lk::Node& b = node("A");
    a.set_local_position({0, 0, 0});
    b.set_local_position({0, 0, 0});
    lk::tween_local_x(a, 1, 1.0f);
    lk::tween_local_x(b, 1, 1.0f).ease(lk::Ease::out_quad);
    run().advance(0.25);
    // Out-quad at a quarter of the time is 1 - (1 - 0.25)^2 = 0.4375; linear would give 0.25.
    EXPECT_NEAR(a.local_position().x, 0.4375f, kTol);
    EXPECT_FLOAT_EQ(a.local_position().x, b.local_position().x);
}

TEST_F(TweenTest, EasesStartAtZeroAndEndAtOne) {
    // Walks the enum by number, which relies on its values running without gaps from 0 to
    // out_bounce. An ease placed after out_bounce would not be covered.
    for (int e = 0; e <= static_cast<int>(lk::Ease::out_bounce); ++e) {
        SCOPED_TRACE(e);
        // Exact comparison, because an ease that ends at 0.9999 would leave a node short of its
        // target. The inputs -1 and 2 check that time outside 0 to 1 is clamped.
        EXPECT_EQ(lk::ease_value(static_cast<lk::Ease>(e), 0.0f), 0.0f);
        EXPECT_EQ(lk::ease_value(static_cast<lk::Ease>(e), 1.0f), 1.0f);
        EXPECT_EQ(lk::ease_value(static_cast<lk::Ease>(e), -1.0f), 0.0f);
        EXPECT_EQ(lk::ease_value(static_cast<lk::Ease>(e), 2.0f), 1.0f);
    }
}

TEST_F(TweenTest, YoyoLoopsGoForthAndBackThenComplete) {
    lk::Node& n = node("B");
    n.set_local_position({0, 0, 0});
    int done = 0;
    // loops(3) counts passes, not repeats: forth, back, forth, 1.5 s in all. An odd count ends at
    // the target, an even one would end at the start.
    lk::tween_local_x(n, 1, 0.5f).ease(lk::Ease::linear).loops(3, lk::LoopType::yoyo).on_complete([&] { ++done; });
    const std::vector<std::pair<double, float>> expect = {
        {0.25, 0.5f}, {0.5, 1.0f}, {0.75, 0.5f}, {1.0, 0.0f}, {1.25, 0.5f}};
    double at = 0;
    for (const auto& [t, x] : expect) {
        // The table holds absolute times while advance() takes a step, hence the difference.
        run().advance(t - at);
        at = t;
        SCOPED_TRACE(t);
        EXPECT_NEAR(n.local_position().x, x, kTol);
        EXPECT_EQ(done, 0);
    }
    run().advance(0.25);
    EXPECT_FLOAT_EQ(n.local_position().x, 1.0f);
    EXPECT_EQ(done, 1);
    // Another second after the end shows that the callback does not fire again and the value stays
    // put.
    run().advance(1);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(n.local_position().x, 1.0f);
}

TEST_F(TweenTest, RestartLoopsJumpBack) {
    lk::Node& n = node("B");
    n.set_local_position({0, 0, 0});
    lk::tween_local_x(n, 1, 0.2f).ease(lk::Ease::linear).loops(3);
    // Passes last 0.2 s, so 0.3 s is the middle of the second and 0.6 s the end of the third.
    run().advance(0.3);
    EXPECT_NEAR(n.local_position().x, 0.5f, kTol);
    run().advance(0.3);
    EXPECT_FLOAT_EQ(n.local_position().x, 1.0f);
}

TEST_F(TweenTest, EndlessKeptPulseRunsUntilKilled) {
    lk::Node& n = node("B");
    n.set_local_scale({1, 1, 1});
    lk::Sequence pulse = lk::make_sequence(run().world());
    pulse.append(lk::tween_local_scale(n, lk::Vec3{1.15f, 1.15f, 1}, 0.5f).ease(lk::Ease::linear))
        .loops(-1, lk::LoopType::yoyo)
        .keep_when_finished();
    run().advance(0.25);
    EXPECT_NEAR(n.local_scale().x, 1.075f, kTol);
    // The total is now 100.5 s, or 201 passes of 0.5 s; an odd number of passes ends at 1.15. The
    // tolerance is wider here because some 6000 frame steps have been added up.
    run().advance(100.25);  // 201 passes: at the top, turning back
    EXPECT_NEAR(n.local_scale().x, 1.15f, 0.01f);
    run().advance(0.25);
    EXPECT_NEAR(n.local_scale().x, 1.075f, 0.01f);
    EXPECT_TRUE(pulse.is_playing());
    // An endless sequence never finishes by itself, so its owner has to kill it. The scale stays
    // where the pulse was, with no jump to either end.
    pulse.kill();
    EXPECT_FALSE(pulse.valid());
    const lk::Vec3 stopped = n.local_scale();
    run().advance(0.3);
    EXPECT_EQ(n.local_scale(), stopped);
}

TEST_F(TweenTest, SequenceRunsItemsAndCallbacksInOrderAtTheirTimes) {
    lk::Node& b = node("B");
    b.set_local_scale({2, 4, 1});
    std::vector<std::string> log;
    auto mark = [&](const char* what) {
        // Notes the world's frame number with the name, so the log proves both the order and the
        // exact frame of each call.
        return [&log, &run = *runner_, what] {
            log.push_back(std::string(what) + "@" + std::to_string(run.world().frame()));
        };
    };
    // Copied before anything moves: both scale targets are derived from it, and reading the node
    // later would give the shrunken size.
    const lk::Vec3 s = b.local_scale();
    lk::Sequence seq = lk::make_sequence(run().world());
    // The items take 0.1 s each and callbacks take no time, so the total is 0.3 s.
    // insert_callback() uses an absolute time and leaves the end alone: added last, it still fires
    // first.
    seq.append(lk::tween_local_scale(b, lk::Vec3{0.8f * s.x, 0.8f * s.y, s.z}, 0.1f).on_complete(mark("down")))
        .append_callback(mark("mid"))
        .append(lk::tween_local_scale(b, s, 0.1f))
        .append_interval(0.1f)
        .append_callback(mark("end"))
        .insert_callback(0.05f, mark("early"))
        .on_complete(mark("done"));
    EXPECT_NEAR(seq.duration(), 0.3f, 1e-6f);
    run().frames(6);  // 0.1 s
    EXPECT_NEAR(b.local_scale().x, 1.6f, kTol);
    EXPECT_NEAR(b.local_scale().y, 3.2f, kTol);
    run().frames(3);
    // Frame 9 is partway back from 1.6 to 2. The default ease is not linear, so only the bounds
    // are checked.
    EXPECT_GT(b.local_scale().x, 1.6f);
    EXPECT_LT(b.local_scale().x, 2.0f);
    run().frames(3);  // 0.2 s: back, the interval runs
    EXPECT_EQ(b.local_scale(), s);
    run().frames(6);
    // 0.05 s is frame 3, 0.1 s frame 6 and 0.3 s frame 18. Calls due in one frame keep their
    // order: an item's own completion before the callback appended after it, and the sequence's
    // completion last.
    const std::vector<std::string> expected = {"early@3", "down@6", "mid@6", "end@18", "done@18"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(seq.valid());  // played once and freed
}

TEST_F(TweenTest, SequenceItemsStartFromWhereEarlierOnesLeftTheNode) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    lk::Sequence seq = lk::make_sequence(run().world());
    // Timeline: position 0 to 0.3 s, rotation 0.1 to 0.2 s, then y and scale together 0.3 to 0.5
    // s. join() shares the start of the item appended before it; insert() takes an absolute time.
    seq.append(lk::tween_local_position(b, {2, 0, 0}, 0.3f).ease(lk::Ease::linear))
        .append(lk::tween_local_y(b, 1, 0.2f).ease(lk::Ease::linear))
        .join(lk::tween_local_scale(b, 2.0f, 0.2f).ease(lk::Ease::linear))
        .insert(0.1f, lk::tween_local_rotation(b, 90.0f, 0.1f).ease(lk::Ease::linear));
    run().advance(0.15);
    EXPECT_NEAR(b.local_position().x, 1.0f, kTol);
    EXPECT_NEAR(b.local_rotation().z, 45.0f, 0.1f);
    run().advance(0.25);  // 0.4 s
    // x must still be 2 while y runs. Had the y tween recorded the position when it was built, at
    // the origin, it could pull x back.
    EXPECT_NEAR(b.local_position().x, 2.0f, kTol);
    EXPECT_NEAR(b.local_position().y, 0.5f, kTol);
    EXPECT_NEAR(b.local_scale().x, 1.5f, kTol);
    run().advance(0.1);
    EXPECT_EQ(b.local_position(), (lk::Vec3{2, 1, 0}));
    EXPECT_FLOAT_EQ(b.local_rotation().z, 90.0f);
}

TEST_F(TweenTest, SequenceLoopsReplayItsCallbacksAndYoyoRunsBackwards) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    int calls = 0, inner_done = 0, done = 0;
    lk::Sequence seq = lk::make_sequence(run().world());
    // One pass is 0.4 s: x, the callback, then y. The second pass plays the same timeline from its
    // end, so at 0.5 s y is half undone and at 0.7 s x is.
    seq.append(lk::tween_local_x(b, 1, 0.2f).ease(lk::Ease::linear).on_complete([&] { ++inner_done; }))
        .append_callback([&] { ++calls; })
        .append(lk::tween_local_y(b, 1, 0.2f).ease(lk::Ease::linear))
        .loops(2, lk::LoopType::yoyo)
        .on_complete([&] { ++done; });
    run().advance(0.4);
    EXPECT_NEAR(b.local_position().x, 1.0f, kTol);
    EXPECT_NEAR(b.local_position().y, 1.0f, kTol);
    run().advance(0.1);  // backwards: y first
    EXPECT_NEAR(b.local_position().y, 0.5f, kTol);
    EXPECT_FLOAT_EQ(b.local_position().x, 1.0f);
    run().advance(0.2);
    EXPECT_NEAR(b.local_position().x, 0.5f, kTol);
    EXPECT_FLOAT_EQ(b.local_position().y, 0.0f);
    run().advance(0.1);
    EXPECT_EQ(b.local_position(), (lk::Vec3{0, 0, 0}));
    EXPECT_EQ(calls, 1);  // callbacks fire on forward passes only
    EXPECT_EQ(inner_done, 1);
    EXPECT_EQ(done, 1);

    // Restart loops of a sequence play everything again from the start.
    calls = 0;
    lk::Sequence again = lk::make_sequence(run().world());
    // The callback sits at the very end of a 0.1 s pass and must still fire in each of the three,
    // not get lost where one pass turns into the next.
    again.append(lk::tween_local_x(b, 2, 0.1f)).append_callback([&] { ++calls; }).loops(3);
    run().advance(0.35);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(b.local_position().x, 2.0f);
}

TEST_F(TweenTest, ItemWithOwnLoopsInsideASequence) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    int item_done = 0;
    bool after_started = false;
    lk::Sequence seq = lk::make_sequence(run().world());
    // The item's two passes of 0.1 s make it 0.2 s long for the sequence, so what follows waits
    // for both. Its on_complete belongs to the whole item and fires once, not per pass.
    seq.append(lk::tween_local_x(b, 1, 0.1f).ease(lk::Ease::linear).loops(2, lk::LoopType::yoyo).on_complete([&] {
        ++item_done;
    }));
    seq.append_callback([&] { after_started = true; });
    EXPECT_NEAR(seq.duration(), 0.2f, 1e-6f);
    run().advance(0.1);
    EXPECT_NEAR(b.local_position().x, 1.0f, kTol);
    EXPECT_FALSE(after_started);
    run().advance(0.1);
    EXPECT_FLOAT_EQ(b.local_position().x, 0.0f);
    EXPECT_EQ(item_done, 1);
    EXPECT_TRUE(after_started);
}

TEST_F(TweenTest, DurationZeroSetsTheEndValueAtOnce) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    int done = 0;
    // The value is written inside the creating call, but the callback has to wait for a frame:
    // on_complete() is chained on after that call has returned.
    lk::tween_local_position(b, {5, 6, 0}, 0).on_complete([&] { ++done; });
    EXPECT_EQ(b.local_position(), (lk::Vec3{5, 6, 0}));  // before any frame
    EXPECT_EQ(done, 0);
    run().frames(1);
    EXPECT_EQ(done, 1);

    // A delay chained on cannot hold the value back; it postpones the callback.
    done = 0;
    lk::tween_local_rotation(b, 90.0f, 0).delay(0.2f).on_complete([&] { ++done; });
    EXPECT_FLOAT_EQ(b.local_rotation().z, 90.0f);
    run().advance(0.1);
    EXPECT_EQ(done, 0);
    run().advance(0.1);
    EXPECT_EQ(done, 1);

    // Relative and from() on an instant tween are honoured too.
    lk::tween_local_x(b, 1, 0).relative();
    EXPECT_FLOAT_EQ(b.local_position().x, 6.0f);
}

TEST_F(TweenTest, DurationZeroInsideASequenceWaitsForItsPlace) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    b.set_local_scale({0, 0, 0});
    // "Scale to 0.3 at once, then to 1 over 0.7" and an instant jump later on.
    lk::Sequence seq = lk::make_sequence(run().world());
    // Built alone, a zero-length tween takes effect at once, so append() has to undo that and let
    // the sequence apply it in its turn.
    seq.append(lk::tween_local_scale(b, lk::Vec3{0.3f, 0.3f, 1}, 0))
        .append(lk::tween_local_scale(b, lk::Vec3{1, 1, 1}, 0.7f).ease(lk::Ease::linear))
        .append(lk::tween_local_y(b, 5, 0));
    EXPECT_EQ(b.local_scale(), (lk::Vec3{0, 0, 0}));  // wound back, the sequence plays it
    EXPECT_FLOAT_EQ(b.local_position().y, 0.0f);
    run().frames(1);
    // The jump to 0.3 takes no time, so the whole first frame goes to the next item: 0.7 of scale
    // over 0.7 s, for 1/60 s, adds 1/60.
    EXPECT_NEAR(b.local_scale().x, 0.3f + 1.0f / 60.0f, kTol);
    // About 0.517 s in, short of the 0.7 s at which the instant y jump is due; the next step
    // passes it.
    run().advance(0.5);
    EXPECT_FLOAT_EQ(b.local_position().y, 0.0f);
    run().advance(0.2);
    EXPECT_EQ(b.local_scale(), (lk::Vec3{1, 1, 1}));
    EXPECT_FLOAT_EQ(b.local_position().y, 5.0f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadAfterIt) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    lk::Tween t = lk::tween_local_x(b, 1, 0.2f).ease(lk::Ease::linear).delay(0.2f);
    run().advance(0.1);
    EXPECT_FLOAT_EQ(b.local_position().x, 0.0f);
    // A tween that is waiting out its delay counts as playing.
    EXPECT_TRUE(t.is_playing());
    b.set_local_position({-1, 0, 0});  // moved while the tween waits
    run().advance(0.2);
    // A start read at creation would give 0.5 here, halfway from 0 to 1.
    EXPECT_NEAR(b.local_position().x, 0.0f, kTol);  // halfway from -1 to 1
    run().advance(0.1);
    EXPECT_FLOAT_EQ(b.local_position().x, 1.0f);
    EXPECT_FALSE(t.valid());
}

TEST_F(TweenTest, FromAndRelative) {
    lk::Node& b = node("B");
    b.set_local_position({1, 1, 0});
    // relative() makes the target an offset: (1, 1, 0) + (2, 0, 0) = (3, 1, 0), with x at 2
    // halfway.
    lk::tween_local_position(b, {2, 0, 0}, 0.2f).relative().ease(lk::Ease::linear);
    lk::tween_local_scale(b, 3.0f, 0.2f).from({1, 1, 1}).ease(lk::Ease::linear);
    run().advance(0.1);
    EXPECT_NEAR(b.local_position().x, 2.0f, kTol);
    EXPECT_NEAR(b.local_scale().x, 2.0f, kTol);
    run().advance(0.1);
    EXPECT_EQ(b.local_position(), (lk::Vec3{3, 1, 0}));
}

TEST_F(TweenTest, WorldPositionTweenIgnoresTheParentScale) {
    lk::Node& slot = node("Panel/Slot");
    slot.set_position({0, 0, 0});
    lk::tween_position(slot, {2, 1, 0}, 0.2f).ease(lk::Ease::linear);
    run().advance(0.1);
    EXPECT_NEAR(slot.position().x, 1.0f, kTol);
    // One world unit is 0.01 local units under Panel's scale of 100. kTol would be a tenth of that
    // value, so a tighter tolerance is used.
    EXPECT_NEAR(slot.local_position().x, 0.01f, 1e-5f);
    run().advance(0.1);
    EXPECT_NEAR(slot.position().y, 1.0f, 1e-5f);
}

TEST_F(TweenTest, AxisTweensOfOneNodeRunSideBySide) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    // Both tweens write the same position, so each may change only its own axis; writing back a
    // whole stored vector would undo the other's work.
    lk::tween_local_x(b, 4, 0.4f);
    lk::tween_local_y(b, -2, 0.4f);
    run().advance(0.4);
    EXPECT_EQ(b.local_position(), (lk::Vec3{4, -2, 0}));
}

TEST_F(TweenTest, KillByTarget) {
    lk::Node& a = node("A");
    lk::Node& b = node("B");
    a.set_local_position({0, 0, 0});
    b.set_local_position({0, 0, 0});
    int done = 0;
    lk::tween_local_x(a, 1, 1.0f).on_complete([&] { ++done; });
    lk::tween_local_scale(a, 2.0f, 1.0f);
    lk::Sequence seq = lk::make_sequence(run().world());
    // The item on a has not begun when the kill comes at 0.2 s, yet it is enough to take the whole
    // sequence down, including the part moving b.
    seq.append(lk::tween_local_y(b, 1, 0.5f)).append(lk::tween_local_y(a, 1, 0.5f));
    lk::Tween other = lk::tween_local_x(b, 1, 1.0f);
    run().advance(0.2);
    EXPECT_TRUE(lk::is_tweening(a));
    // The sequence counts once, not per item. The separate tween on b is left to finish.
    EXPECT_EQ(lk::kill_tweens(a), 3);  // both of a's, and the sequence with a tween on a
    EXPECT_FALSE(lk::is_tweening(a));
    EXPECT_FALSE(seq.valid());
    const lk::Vec3 stopped = a.local_position();
    run().advance(1.0);
    EXPECT_EQ(a.local_position(), stopped);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(other.valid());  // finished normally
    EXPECT_FLOAT_EQ(b.local_position().x, 1.0f);

    // Complete-on-kill jumps to the end and calls back; endless ones just stop.
    lk::tween_local_x(a, 7, 1.0f).on_complete([&] { ++done; });
    // Adds 100 rather than 1 so that a wrong call from the endless tween shows up in the sum. It
    // has no end to jump to, but the kill still counts it.
    lk::tween_local_y(a, 9, 1.0f).loops(-1, lk::LoopType::yoyo).on_complete([&] { done += 100; });
    run().advance(0.1);
    EXPECT_EQ(lk::kill_tweens(a, true), 2);
    EXPECT_FLOAT_EQ(a.local_position().x, 7.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(lk::kill_tweens(a), 0);
}

TEST_F(TweenTest, NodeDestroyedMidTweenIsNotTouched) {
    lk::Node& a = node("A");
    TweenOwner& o = owner();
    a.set_local_position({0, 0, 0});
    int done = 0;
    lk::Tween move = lk::tween_local_x(a, 1, 1.0f).ease(lk::Ease::linear).on_complete([&] { ++done; });
    lk::Tween fade = lk::tween_float(o, 0, 1, 1.0f, [&o](float v) { o.applied.push_back(v); });
    o.scale_Sequence = lk::make_sequence(run().world());
    // The callback at 0.5 s is not reached before the node goes at about 0.32 s, so done has to
    // stay 0 throughout.
    o.scale_Sequence.append(lk::tween_local_scale(a, 2.0f, 0.5f))
        .append_callback([&] { ++done; })
        .loops(-1, lk::LoopType::yoyo)
        .keep_when_finished();
    lk::Sequence orphan = o.scale_Sequence;  // a copy of the handle kept elsewhere
    run().advance(0.3);
    ASSERT_FALSE(o.applied.empty());
    // Keep the memory readable after the node goes, to see it was left alone.
    std::shared_ptr<lk::Node> keep = a.shared_from_this();
    auto* raw_owner = &o;
    std::shared_ptr<lk::Component> keep_owner = a.shared_component(raw_owner);
    a.destroy();
    run().frames(1);  // destroyed at the end of this frame, tweens still running
    ASSERT_TRUE(keep->destroyed());
    // Sampled after the frame that destroyed the node, because the tweens still ran during it.
    const lk::Vec3 pos = keep->local_position(), scale = keep->local_scale();
    const std::size_t applied = raw_owner->applied.size();
    run().advance(2.0);
    EXPECT_EQ(keep->local_position(), pos);
    EXPECT_EQ(keep->local_scale(), scale);
    EXPECT_EQ(raw_owner->applied.size(), applied);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(move.valid());
    EXPECT_FALSE(fade.valid());
    EXPECT_FALSE(orphan.valid());
    orphan.kill();  // stale handles are harmless
    orphan.restart();
    // Nothing may linger in the pool, even though the sequence was both endless and kept.
    EXPECT_EQ(run().world().service<lk::TweenSystem>()->live_count(), 0u);
}

TEST_F(TweenTest, TargetDestroyedImmediatelyByACallbackOfItsOwnSequence) {
    lk::Node& b = node("B");
    // Holds the node's memory, since the callback frees it from the scene while the sequence is
    // still being played and the test reads it afterwards.
    std::shared_ptr<lk::Node> keep = b.shared_from_this();
    b.set_local_position({0, 0, 0});
    lk::Sequence seq = lk::make_sequence(run().world());
    seq.append(lk::tween_local_x(b, 1, 0.1f))
        .append_callback([&b] { b.destroy_immediate(); })
        .append(lk::tween_local_y(b, 1, 0.1f));
    // Runs well past the 0.2 s total, so a y item that still played would have reached 1.
    run().advance(0.5);
    EXPECT_FLOAT_EQ(keep->local_position().x, 1.0f);
    EXPECT_FLOAT_EQ(keep->local_position().y, 0.0f);
    EXPECT_FALSE(seq.valid());
}

TEST_F(TweenTest, FloatTweenStopsWithItsComponentAndLinkedTweensWithTheirOwner) {
    TweenOwner& o = owner();
    lk::Node& b = node("B");
    // o.applied is read after the component is gone, so its memory has to be held.
    std::shared_ptr<lk::Component> keep = node("A").shared_component(&o);
    lk::tween_float(o, 0, 1, 1.0f, [&o](float v) { o.applied.push_back(v); });
    int calls = 0;
    // Three ties to one component: a float tween made on it, a tween of another node linked to it,
    // and a sequence created from it. Node B survives, so only the link can stop its tween.
    lk::Tween linked = lk::tween_local_x(b, 50, 1.0f).link(o).on_complete([&] { ++calls; });
    lk::Sequence owned = lk::make_sequence(o);
    owned.append_interval(0.5f).append_callback([&] { ++calls; });
    run().advance(0.2);
    o.destroy();  // the component only, at the end of the next frame; its node stays
    run().frames(1);
    const std::size_t n = o.applied.size();
    const float x = b.local_position().x;
    run().advance(1.0);
    EXPECT_EQ(o.applied.size(), n);
    EXPECT_EQ(b.local_position().x, x);
    EXPECT_FALSE(linked.valid());
    EXPECT_FALSE(owned.valid());
    EXPECT_EQ(calls, 0);
    // Below 50 means the linked tween was dropped midway and not completed.
    EXPECT_LT(b.local_position().x, 50.0f);
}

TEST_F(TweenTest, KeptTweenCanBeReplayedAndRewound) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    int done = 0;
    // Without keep_when_finished() the handle would go stale on completion and there would be
    // nothing to replay.
    lk::Tween t =
        lk::tween_local_x(b, 2, 0.2f).ease(lk::Ease::linear).keep_when_finished().on_complete([&] { ++done; });
    run().advance(0.3);
    EXPECT_TRUE(t.valid());
    EXPECT_TRUE(t.is_complete());
    EXPECT_FALSE(t.is_playing());
    EXPECT_FLOAT_EQ(b.local_position().x, 2.0f);
    EXPECT_EQ(done, 1);

    // The start value is back as soon as restart() returns, before a frame has run; the replay
    // then fires on_complete a second time.
    t.restart();
    EXPECT_FLOAT_EQ(b.local_position().x, 0.0f);
    EXPECT_TRUE(t.is_playing());
    run().advance(0.1);
    EXPECT_NEAR(b.local_position().x, 1.0f, kTol);
    run().advance(0.1);
    EXPECT_EQ(done, 2);

    t.rewind();
    EXPECT_FLOAT_EQ(b.local_position().x, 0.0f);
    run().advance(0.5);
    EXPECT_FLOAT_EQ(b.local_position().x, 0.0f);  // rewound tweens wait paused
    t.play();
    run().advance(0.2);
    EXPECT_FLOAT_EQ(b.local_position().x, 2.0f);
    t.kill();
    EXPECT_FALSE(t.valid());
}

TEST_F(TweenTest, KeptSequenceReplaysFromItsStart) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    int calls = 0;
    lk::Sequence seq = lk::make_sequence(run().world());
    seq.append(lk::tween_local_x(b, 1, 0.1f)).append_callback([&] { ++calls; }).append(lk::tween_local_y(b, 1, 0.1f));
    seq.keep_when_finished();
    run().advance(0.3);
    EXPECT_TRUE(seq.is_complete());
    seq.restart();
    // Both axes are back at once, though the y item began only after x had reached 1.
    EXPECT_EQ(b.local_position(), (lk::Vec3{0, 0, 0}));
    run().advance(0.3);
    EXPECT_EQ(b.local_position(), (lk::Vec3{1, 1, 0}));
    EXPECT_EQ(calls, 2);
}

TEST_F(TweenTest, PauseHoldsAndCompleteJumpsToTheEnd) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    int done = 0;
    lk::Tween t = lk::tween_local_x(b, 1, 1.0f).ease(lk::Ease::linear).on_complete([&] { ++done; });
    run().advance(0.5);
    t.pause();
    EXPECT_FALSE(t.is_playing());
    run().advance(0.5);
    EXPECT_NEAR(b.local_position().x, 0.5f, kTol);
    t.play();
    // Acts inside the call: value, callback and release of the tween all happen without another
    // frame.
    t.complete();
    EXPECT_FLOAT_EQ(b.local_position().x, 1.0f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.valid());
}

TEST_F(TweenTest, TweenMadeInAFrameEndsBeforeADelayedCallOfTheSameLength) {
    owner().make_in_update = true;
    node("A").set_local_position({0, 0, 0});
    run().advance(1.0);
    // If delayed calls were served before tweens, x would be read one step short of 3.
    EXPECT_FLOAT_EQ(owner().x_at_check, 3.0f);
}

TEST_F(TweenTest, CallbacksMayStartTweensAndKillTheirOwnTween) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    lk::Tween first;
    // The lambda refers to first, so the handle is declared beforehand and assigned before the
    // callback can run. Killing it there must not destroy the lambda while it runs: the next
    // statement still uses the captured b.
    first = lk::tween_local_x(b, 1, 0.1f).keep_when_finished().on_complete([&] {
        first.kill();
        lk::tween_local_y(b, 1, 0.1f);
    });
    run().advance(0.1);
    EXPECT_FALSE(first.valid());
    EXPECT_NEAR(b.local_position().y, 0.0f, kTol);  // the follow-up starts where the first one ended
    run().advance(0.1);
    EXPECT_EQ(b.local_position(), (lk::Vec3{1, 1, 0}));
}

TEST_F(TweenTest, StaleHandlesDoNotReachARecycledSlot) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    lk::Tween old = lk::tween_local_x(b, 1, 1.0f);
    old.kill();
    lk::Tween fresh = lk::tween_local_y(b, 1, 0.2f);
    // The new tween sits in the freed slot, so the index alone cannot tell the two handles apart;
    // kill() and pause() on the old one must leave the new one playing.
    EXPECT_EQ(old.id().index, fresh.id().index);
    old.kill();
    old.pause();
    EXPECT_FALSE(old.valid());
    EXPECT_TRUE(fresh.is_playing());
    run().advance(0.2);
    EXPECT_FLOAT_EQ(b.local_position().y, 1.0f);
}

TEST_F(TweenTest, PoolDoesNotGrowUnderChurn) {
    lk::Node& b = node("B");
    auto* sys = run().world().service<lk::TweenSystem>();
    // Created and killed one at a time, so a freed slot can be taken again at once.
    for (int i = 0; i < 50; ++i) lk::tween_local_x(b, 1, 0.1f).kill();
    const std::size_t slots = sys->pool_size();
    for (int round = 0; round < 200; ++round) {
        std::vector<lk::Tween> made;
        // A round needs 20 tweens, a sequence and its item, 22 in all. Half of the tweens are
        // killed and the rest finish in time, as 4 frames are about 0.067 s against 0.05 s.
        for (int i = 0; i < 20; ++i) made.push_back(lk::tween_local_x(b, static_cast<float>(i), 0.05f));
        lk::Sequence s = lk::make_sequence(run().world());
        s.append(lk::tween_local_y(b, 1, 0.02f)).append_callback([] {});
        for (std::size_t i = 0; i < made.size(); i += 2) made[i].kill();
        run().frames(4);
    }
    EXPECT_EQ(sys->live_count(), 0u);
    // 24 leaves a little room over the 22 a round needs; a leak of one slot per round would pass
    // it quickly.
    EXPECT_LE(sys->pool_size(), std::max<std::size_t>(slots, 24));
}

TEST_F(TweenTest, ShakeReturnsToTheStartAndRepeatsForASeed) {
    // Each call builds its own runner from the seed, so traces share no random state. 30 frames
    // are exactly the 0.5 s of the shake, which makes the last point its end.
    auto trace = [](std::uint64_t seed, bool snapping) {
        lk::HeadlessRunner r(lk::PlatformKind::desktop, seed);
        lk::Node& canvas = lk::Node::create("Canvas", &r.world().root());
        canvas.set_local_position({3, 4, 5});
        lk::shake_position(canvas, 0.5f, {0.1f, 0.1f, 0}, 10, 90, snapping, true);
        std::vector<lk::Vec3> points;
        for (int i = 0; i < 30; ++i) {
            r.frames(1);
            points.push_back(canvas.local_position());
        }
        return points;
    };
    const auto a = trace(7, false), b = trace(7, false), c = trace(8, false);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.back(), (lk::Vec3{3, 4, 5}));
    float widest = 0;
    for (const auto& p : a) {
        const float d = std::hypot(p.x - 3, p.y - 4);
        widest = std::max(widest, d);
        // Up to 0.1 on each axis allows 0.1 * sqrt(2), about 0.141, along the diagonal.
        EXPECT_LE(d, 0.1f * std::sqrt(2.0f) + 1e-5f);
        EXPECT_FLOAT_EQ(p.z, 5.0f);
    }
    // Guards against a shake that hardly moves, which would meet the other limits.
    EXPECT_GT(widest, 0.03f);
    // Swings fade: the last fifth stays closer than the first.
    float early = 0, late = 0;
    for (int i = 0; i < 6; ++i) early = std::max(early, std::hypot(a[i].x - 3, a[i].y - 4));
    for (int i = 24; i < 30; ++i) late = std::max(late, std::hypot(a[i].x - 3, a[i].y - 4));
    EXPECT_LT(late, early);

    lk::HeadlessRunner r(lk::PlatformKind::desktop, 3);
    lk::Node& n = lk::Node::create("n", &r.world().root());
    // With snapping, every frame has to land on whole numbers. The strength is 3 so that there are
    // whole steps to take, and the node starts at the origin so that whole offsets give whole
    // positions.
    lk::shake_position(n, 0.5f, {3, 3, 0}, 10, 90, true, false);
    for (int i = 0; i < 30; ++i) {
        r.frames(1);
        EXPECT_EQ(n.local_position().x, std::round(n.local_position().x));
        EXPECT_EQ(n.local_position().y, std::round(n.local_position().y));
    }
    EXPECT_EQ(n.local_position(), (lk::Vec3{0, 0, 0}));
}

TEST_F(TweenTest, BadValuesAreLoggedAndSkipped) {
    lk::Node& b = node("B");
    b.set_local_position({0, 0, 0});
    // Emptied first, so that the message looked for below must come from this test.
    lk::log().clear();
    // A NaN target or duration yields an empty handle and starts no tween.
    EXPECT_FALSE(lk::tween_local_x(b, std::nanf(""), 1.0f).valid());
    EXPECT_FALSE(lk::tween_local_x(b, 1, std::nanf("")).valid());
    lk::tween_local_x(b, 2, -1.0f);  // taken as 0
    EXPECT_FLOAT_EQ(b.local_position().x, 2.0f);
    lk::Sequence seq = lk::make_sequence(run().world());
    lk::Tween t = lk::tween_local_y(b, 1, 0.1f);
    seq.append(t);
    seq.append(t);  // twice
    // Once appended, a tween obeys its sequence, so this kill is ignored and y still reaches 1.
    t.kill();       // steered by its sequence
    // One frame starts the sequence, which closes it to further items.
    run().frames(1);
    lk::Tween late = lk::tween_local_y(b, 2, 0.1f);
    seq.append(late);  // too late
    // Killed so that it cannot drive y to 2 by itself.
    late.kill();
    EXPECT_TRUE(lk::log().mentions("tween:"));
    run().advance(0.2);
    EXPECT_FLOAT_EQ(b.local_position().y, 1.0f);

    // With no tween system in the world, creating gives an empty handle and killing reports 0.
    lk::World bare;  // no engine installed
    lk::Node& loose = lk::Node::create("loose", &bare.root());
    EXPECT_FALSE(lk::tween_local_x(loose, 1, 1).valid());
    EXPECT_EQ(lk::kill_tweens(loose), 0);
}

}  // namespace
