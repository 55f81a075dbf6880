// The headless clock as a test input: frames of any rate, and hitches (long
// frames from a seed) that are the same for the same seed.
#include <gtest/gtest.h>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/scene/component.h"

namespace {

// Records the length of every frame it sees.
struct FrameLog : lk::Component {
    LK_COMPONENT(FrameLog)
public:
    std::vector<float> steps;

protected:
    void update(float dt) override { steps.push_back(dt); }
};

std::vector<float> frames_of(const lk::HeadlessOptions& options, double seconds) {
    lk::HeadlessRunner runner(options);
    FrameLog& log = lk::Node::create("log", &runner.world().root()).add<FrameLog>();
    runner.frames(1);  // its start
    log.steps.clear();
    runner.advance(seconds);
    return log.steps;
}

TEST(HeadlessClock, FramesHaveTheRateAskedForAndWaitsAddUpExactly) {
    for (const double rate : {60.0, 30.0, 12.0}) {
        SCOPED_TRACE(rate);
        lk::HeadlessOptions o;
        o.frame_rate = rate;
        lk::HeadlessRunner runner(o);
        EXPECT_FLOAT_EQ(runner.frame_step(), static_cast<float>(1 / rate));
        const double start = runner.time();
        for (int i = 0; i < 30; ++i) runner.advance(0.1);  // waits shorter than a frame at 12
        EXPECT_NEAR(runner.time() - start, 3.0, 0.5 / rate);
    }
}

TEST(HeadlessClock, HitchesAreLongFramesRepeatedBySeedAndNeverPastTheWait) {
    lk::HeadlessOptions o;
    o.hitches = true;
    o.hitch_seed = 7;
    const std::vector<float> a = frames_of(o, 20), again = frames_of(o, 20);
    EXPECT_EQ(a, again) << "the same seed gives the same frames";
    o.hitch_seed = 8;
    EXPECT_NE(frames_of(o, 20), a);

    int long_frames = 0;
    for (const float dt : a) {
        if (dt > 0.05f) {
            ++long_frames;
            EXPECT_GE(dt, 0.1f - 1e-6f);
            EXPECT_LE(dt, 0.5f + 1e-6f);
        }
    }
    EXPECT_GE(long_frames, 5) << "20 s of frames bring some hitches";

    // Waits of 0.2 s: a hitch is cut to what the wait has left.
    o.hitch_seed = 7;
    lk::HeadlessRunner runner(o);
    for (int i = 0; i < 200; ++i) {
        const double before = runner.time();
        runner.advance(0.2);
        ASSERT_LE(runner.time() - before, 0.2 + 1.0 / 60) << "wait " << i;
    }
}

}  // namespace
