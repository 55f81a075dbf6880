// A second program on a data folder another one plays on: it stops with a
// clear message and touches nothing there (its start used to delete the
// first one's temporary files mid-write, failing its saves).
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/files.h"
#include "tests/support/run_latchkey.h"
#include "tests/support/temp_path.h"

namespace fs = std::filesystem;

namespace {

ProgramRun run(const std::string& args) { return run_latchkey(args); }

TEST(SecondInstance, StopsWithAMessageAndLeavesThePlayingOnesFilesAlone) {
    const fs::path data = test_temp_path("lk_second_instance");
    fs::remove_all(data);
    const fs::path in_flight = data / (std::string(lk::DataFolder::temp_prefix) + "1-7");
    const std::string save = "Latchkey_tutorial.txt";
    const std::string play =
        "play " LATCHKEY_SOURCE_DIR "/scenes/tutorial --headless --frames 2 --data-dir " + data.string();
    {
        // This test is the playing program, half-way through a save.
        std::optional<lk::DataFolder> first(std::in_place, data.string());
        ASSERT_TRUE(first->prepare().ok());
        std::ofstream(in_flight) << "half a save";
        const struct {
            const char* mode;
            std::string args;
        } modes[] = {
            {"headless", play},
            {"script", play + " --script /dev/null"},
            {"monkey", play + " --monkey 5"},
        };
        for (const auto& m : modes) {
            SCOPED_TRACE(m.mode);
            const ProgramRun second = run(m.args);
            EXPECT_EQ(second.code, 1) << second.output;
            EXPECT_NE(second.output.find("latchkey: this game is already running: its data folder '" + data.string() +
                                         "' is in use by another program"),
                      std::string::npos)
                << second.output;
            EXPECT_TRUE(fs::exists(in_flight));
            EXPECT_FALSE(fs::exists(data / save));
        }
    }
    // The first one has ended: the next start plays, and sweeps what it left.
    const ProgramRun next = run(play);
    EXPECT_EQ(next.code, 0) << next.output;
    EXPECT_FALSE(fs::exists(in_flight));
    EXPECT_TRUE(fs::exists(data / save));
    fs::remove_all(data);
}

}  // namespace
