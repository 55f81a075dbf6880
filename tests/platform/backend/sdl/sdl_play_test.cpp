// The windowed `latchkey play` as a user runs it: with no display it says
// so and exits 2; on the offscreen driver it runs, stops after --frames and
// writes the last frame to --shots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/assets.h"

namespace fs = std::filesystem;

namespace {

struct PlayRun {
    int code = -1;
    std::string err;
};

PlayRun run(const std::string& env, const std::string& args) {
    const fs::path err = fs::temp_directory_path() / ("lk_play_err_" + std::to_string(::getpid()));
    const std::string cmd = "env " + env + " " LATCHKEY_BINARY " play " + args + " >/dev/null 2>" + err.string();
    const int status = std::system(cmd.c_str());
    PlayRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    fs::remove(err);
    return r;
}

class SdlPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lk_play_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "scene");
        std::ofstream(dir_ / "scene" / "scene.json") << R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1],
          "children": [{"name": "box", "components": [{"type": "Sprite", "size": [640, 360], "color": [1, 0, 0, 1]}]}]}})";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string common() const {
        return (dir_ / "scene").string() + " --data-dir " + (dir_ / "data").string();
    }
    fs::path dir_;
};

TEST_F(SdlPlayTest, WithoutADisplayItSaysSoAndSuggestsHeadless) {
    const PlayRun r = run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy", common() + " --frames 2");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

TEST_F(SdlPlayTest, RunsOffscreenForTheGivenFramesAndWritesTheLastOne) {
    const PlayRun r = run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                      common() + " --frames 3 --shots " + (dir_ / "shots").string());
    ASSERT_EQ(r.code, 0) << r.err;
    fs::path shot;
    for (const auto& e : fs::directory_iterator(dir_ / "shots")) shot = e.path();
    ASSERT_FALSE(shot.empty()) << "no capture written";
    lk::Image img;
    std::string why;
    ASSERT_TRUE(lk::decode_image_file(shot.string(), img, &why)) << why;
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    // The red box covers the middle half of the view; the corners are the clear colour.
    const auto at = [&](int x, int y) { return &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4]; };
    EXPECT_EQ(at(640, 360)[0], 255);
    EXPECT_EQ(at(640, 360)[1], 0);
    EXPECT_EQ(at(10, 10)[0], 0);
    EXPECT_TRUE(fs::is_directory(dir_ / "data")) << "the data folder is made";
}

TEST_F(SdlPlayTest, ABadSceneIsReportedWithExitCode3) {
    std::ofstream(dir_ / "scene" / "scene.json") << R"({"nodes": {"name": "Canvas", "components": [{"type": "Nope"}]}})";
    const PlayRun r = run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", common() + " --frames 2");
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("unknown component type 'Nope'"), std::string::npos) << r.err;
}

}  // namespace
