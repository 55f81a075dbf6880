// Input files that never end or never open: every command refuses them at
// once with the file's kind, its path and the reason, instead of reading
// until memory runs out or waiting in open for a writer.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/support/temp_path.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code = -1;  // -1: killed (it still ran after the time allowed)
    std::string output;
};

// A run that has not ended after a minute is stuck: it is killed and fails.
Outcome run(const std::string& args) {
    Outcome r;
    FILE* p = ::popen(("timeout -s KILL 60 " LATCHKEY_BINARY " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) && WEXITSTATUS(status) != 137 ? WEXITSTATUS(status) : -1;
    return r;
}

class InputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
        // Sparse: far past every limit, no disk used.
        std::ofstream(dir_ / "huge") << "";
        fs::resize_file(dir_ / "huge", std::uintmax_t{4} << 30);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A scene folder whose scene.json is `target` (a link to it).
    std::string scene_of(const std::string& name, const fs::path& target) {
        const fs::path scene = dir_ / name;
        fs::create_directories(scene);
        fs::create_symlink(target, scene / "scene.json");
        return scene.string();
    }

    const fs::path dir_ = test_temp_path("lk_input_files");
};

TEST_F(InputFiles, EndlessOrOversizedFilesAreRefusedAtOnce) {
    const std::string data = " --data-dir " + (dir_ / "data").string();
    const std::string sample = LATCHKEY_SOURCE_DIR "/scenes/sample";
    const struct {
        std::string args;
        int code;
        std::string message;
    } cases[] = {
        {"check " + scene_of("scene-zero", "/dev/zero"), 3,
         "scene file '" + (dir_ / "scene-zero").string() + "/scene.json' is not a regular file"},
        {"check " + scene_of("scene-fifo", dir_ / "fifo"), 3, "/scene.json' is not a regular file"},
        {"check " + scene_of("scene-huge", dir_ / "huge"), 3,
         "/scene.json' is larger than 32 MiB, the most a scene file may hold"},
        {"solve " + (dir_ / "scene-zero").string(), 3, "/scene.json' is not a regular file"},
        {"play " + (dir_ / "scene-fifo").string() + " --headless --frames 1" + data, 3,
         "/scene.json' is not a regular file"},
        {"play " + sample + " --headless --frames 1 --settings /dev/zero" + data, 2,
         "settings file '/dev/zero' is not a regular file"},
        {"play " + sample + " --headless --frames 1 --settings " + (dir_ / "fifo").string() + data, 2,
         "settings file '" + (dir_ / "fifo").string() + "' is not a regular file"},
        {"play " + sample + " --headless --frames 1 --settings " + (dir_ / "huge").string() + data, 2,
         "is larger than 1 MiB, the most a settings file may hold"},
        {"play " + sample + " --headless --script /dev/zero" + data, 2, "script '/dev/zero' is not a regular file"},
        {"play " + sample + " --headless --script " + (dir_ / "fifo").string() + data, 2, "is not a regular file"},
        {"play " + sample + " --headless --script " + (dir_ / "huge").string() + data, 2,
         "is larger than 16 MiB, the most a script may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

}  // namespace
