// The state hash: what it covers and what it leaves out, and `latchkey play
// --state-hash` with frame rates and hitches.
#include "app/state_hash.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

#include "core/global.h"
#include "platform/backend/headless/headless.h"
#include "platform/scene/scene_loader.h"
#include "room/property.h"
#include "tests/support/run_latchkey.h"
#include "tests/support/temp_path.h"

namespace {

// Checks the state hash from two sides. The StateHash tests load a two-node scene into a headless
// runner, change one thing at a time and compare the result with the hash taken at the start. Each
// listed change is undone before the next, so the comparisons share one starting value. The
// PlayStateHash tests run the latchkey program itself and read its exit code and output, where a
// good run ends with the hash line and a bad timing option gives a usage error.
class StateHash : public ::testing::Test {
public:
    StateHash() {
        // The scene text names the type Property, so it is registered before the text is loaded.
        lk::component_registry().add<Property>();
        runner_.load_text(R"({"nodes": {"name": "Root", "children": [
            {"name": "tile", "position": [1, 2, 0], "components": [{"type": "Property", "val": 3}]},
            {"name": "other"}]}})");
        runner_.frames(1);
    }
    // code_arr belongs to the class and not to the runner, so a flag left raised would still be
    // raised for the next test in this process.
    ~StateHash() override { Global::code_arr[3] = false; }
    std::uint64_t hash() { return state_hash(runner_.world()); }
    lk::Node& tile() { return *runner_.find("tile"); }
    lk::HeadlessRunner runner_;
};

TEST_F(StateHash, ChangesWithWhatThePlayerMeetsAndNotWithTheClock) {
    const std::uint64_t start = hash();
    runner_.advance(3);
    EXPECT_EQ(hash(), start) << "time alone changes nothing";
    // The x place moves by 0.002 from the loaded 1. The doubled scale is never put back: as the
    // hash leaves it out, the later comparisons with start still match.
    tile().set_local_position({1.002f, 2, 0});
    tile().set_local_scale({2, 2, 1});
    EXPECT_EQ(hash(), start) << "under a hundredth, and what only shows";

    // Each row pairs a change with its undo. The change must move the hash and the undo must bring
    // back start, so the hash depends on the present state and not on how it was reached.
    const struct {
        const char* what;
        std::function<void(StateHash&)> change, undo;
    } changes[] = {
        {"a flag", [](StateHash&) { Global::code_arr[3] = true; }, [](StateHash&) { Global::code_arr[3] = false; }},
        {"the inventory", [](StateHash&) { Global::inv_arr.push_back(5); },
         [](StateHash&) { Global::inv_arr.pop_back(); }},
        {"a node's place",
         [](StateHash& t) {
             // 0.02 from the loaded 1, where the 0.002 above was too small to count.
             t.tile().set_local_position({1.02f, 2, 0});
         },
         [](StateHash& t) {
             t.tile().set_local_position({1, 2, 0});
         }},
        {"a node's turn",
         [](StateHash& t) {
             t.tile().set_local_rotation({0, 0, 90});
         },
         [](StateHash& t) {
             t.tile().set_local_rotation({0, 0, 0});
         }},
        {"a node's active flag", [](StateHash& t) { t.runner_.find("other")->set_active(false); },
         [](StateHash& t) { t.runner_.find("other")->set_active(true); }},
        {"a piece's value", [](StateHash& t) { t.tile().get<Property>()->val = 4; },
         [](StateHash& t) { t.tile().get<Property>()->val = 3; }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change(*this);
        EXPECT_NE(hash(), start);
        c.undo(*this);
        EXPECT_EQ(hash(), start);
    }
    // Without wrapping, 359.8 rounded to whole degrees would be 360, which is not the 0 of the
    // start.
    tile().set_local_rotation({0, 0, 359.8f});
    EXPECT_EQ(hash(), start) << "359.8 degrees is a tile at rest";
    // Sixteen characters after the prefix are the width of a 64-bit value in hexadecimal with its
    // leading zeros kept.
    EXPECT_EQ(state_hash_line(runner_.world()).size(), std::string("state hash ").size() + 16);
    EXPECT_EQ(state_hash_line(runner_.world()).rfind("state hash ", 0), 0u);
}

ProgramRun play(const std::string& args) { return run_latchkey("play " + args); }

TEST(PlayStateHash, AScriptEndsInTheSameHashAtAnyFrameRateAndWithHitches) {
    const auto dir = test_temp_path("lk_state_hash");
    // A failed ASSERT below returns before the last remove_all, so an earlier run may have left
    // its folder here.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The tutorial's keypad opened and a wheel turned, then closed.
    std::ofstream(dir / "script.txt") << "tap Title/Play_Page/Play\nwait 0.5\ntap Bg1/lock1\nwait 0.5\n"
                                         "tap zoom_container/zoom1/lock/w1\nwait 0.5\ntap zoom_container/zoom_close\n"
                                         "wait 0.5\n";
    std::string want;
    int run = 0;
    for (const std::string pacing : {"", "--frame-rate 30", "--frame-rate 12", "--hitches 4"}) {
        SCOPED_TRACE(pacing);
        // A folder for each run, data0 to data3, so that no run starts from progress an earlier
        // one saved.
        const std::string data = (dir / ("data" + std::to_string(run++))).string();
        const ProgramRun r = play(LATCHKEY_SOURCE_DIR "/scenes/tutorial --headless --seed 1 --state-hash --script " +
                                  (dir / "script.txt").string() + " --data-dir " + data + " " + pacing);
        ASSERT_EQ(r.code, 0) << r.output;
        ASSERT_EQ(r.last_line().rfind("state hash ", 0), 0u) << r.output;
        // The first run, with no pacing option, sets the hash that the other three must equal.
        if (want.empty()) want = r.last_line();
        EXPECT_EQ(r.last_line(), want);
    }
    // Without a script the run ends after its ten frames. Only the prefix is checked, since this
    // state is not the one the script reaches.
    const ProgramRun frames =
        play(LATCHKEY_SOURCE_DIR "/scenes/tutorial --headless --frames 10 --state-hash --data-dir " +
             (dir / "frames").string());
    EXPECT_EQ(frames.code, 0) << frames.output;
    EXPECT_EQ(frames.last_line().rfind("state hash ", 0), 0u) << frames.output;
    std::filesystem::remove_all(dir);
}

TEST(PlayStateHash, BadTimingOptionsAreUsageErrors) {
    // 0 and 1001 lie just outside the accepted range of 1 to 1000. The last row names none of the
    // three options that --state-hash needs.
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--headless --frame-rate 0", "--frame-rate takes a number of frames a second from 1 to 1000"},
        {"--headless --frame-rate 1001", "--frame-rate takes a number of frames a second from 1 to 1000"},
        {"--headless --frame-rate fast", "--frame-rate takes a number of frames a second from 1 to 1000"},
        {"--headless --hitches -1", "--hitches takes a whole number (a seed)"},
        {"--state-hash", "--frame-rate, --hitches and --state-hash need --headless, --script or --monkey"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = play(std::string(LATCHKEY_SOURCE_DIR "/scenes/sample ") + c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(std::string("latchkey: ") + c.message), std::string::npos) << c.args << "\n"
                                                                                           << r.output;
    }
}

}  // namespace
