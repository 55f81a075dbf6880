// latchkey play --monkey: random play that reports what it checked, plays
// the same game for the same seed, and keeps off the player's own saves.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

#include "tests/support/temp_path.h"

namespace {

// Runs the latchkey binary as a child process and judges it from outside, by its exit code, its
// printed text and the folders it leaves behind. Each test builds a shell command, with HOME,
// XDG_DATA_HOME or TMPDIR set in front where files matter, and run() turns it into an Outcome.
// Scratch folders are emptied before use, since leftovers would upset the checks on what exists.
struct Outcome {
    int code = -1;
    std::string output;
};

// The code stays -1 when the pipe cannot be opened or the child does not exit normally, which
// matches none of the codes expected here. Error output is merged in, so a message is found on
// whichever stream it was printed.
Outcome run(const std::string& command) {
    Outcome r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Monkey, PlaysTheSameGameForTheSameSeedOffThePlayersSaves) {
    const auto home = test_temp_path("lk_monkey_home");
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const std::string command = "HOME='" + home.string() + "' XDG_DATA_HOME='" + home.string() + "/data' " +
                                LATCHKEY_BINARY " play " LATCHKEY_SOURCE_DIR "/scenes/tutorial --monkey 300 --seed 5";
    const Outcome first = run(command);
    EXPECT_EQ(first.code, 0) << first.output;
    EXPECT_NE(first.output.find("monkey: 300 actions ("), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("seed 5: the inventory kept in step"), std::string::npos) << first.output;
    // The whole text must match, so one action played differently shows as soon as it changes a
    // printed count or line.
    EXPECT_EQ(run(command).output, first.output);
    EXPECT_FALSE(std::filesystem::exists(home / "data")) << "saves went to the player's data folder";
    std::filesystem::remove_all(home);
}

TEST(Monkey, BadArgumentsExitWithCode2) {
    for (const char* args : {"--monkey 0", "--monkey x", "--monkey", "--monkey 5 --script walkthrough.txt"}) {
        const Outcome r = run(std::string(LATCHKEY_BINARY) + " play " + args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
    }
}

// The monkey's saves go to a folder of its own under TMPDIR, gone when the
// command ends, whether it played or never started.
TEST(Monkey, LeavesNoTemporaryFolderBehind) {
    const auto dir = test_temp_path("lk_monkey_tmp");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "tmp");
    std::filesystem::create_directories(dir / "bad");
    // The JSON breaks off after the colon, so the scene cannot be parsed and its case ends with
    // code 3.
    std::ofstream(dir / "bad" / "scene.json") << "{\"nodes\": ";
    const std::string tutorial = LATCHKEY_SOURCE_DIR "/scenes/tutorial";
    const struct {
        std::string args;
        int code;
    } cases[] = {
        {tutorial + " --monkey 20 --seed 1", 0},
        {tutorial + " --monkey 20 --settings " + (dir / "missing.json").string(), 2},
        {(dir / "bad").string() + " --monkey 20", 3},
    };
    for (const auto& c : cases) {
        const Outcome r = run("TMPDIR='" + (dir / "tmp").string() + "' " LATCHKEY_BINARY " play " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        // Looked at after every case, so that a leftover is blamed on the command that made it.
        EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp")) << c.args;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
