// The windowed `latchkey play` as a user runs it: with no display it says
// so and exits 2; on the offscreen driver it runs, stops after --frames and
// writes the last frame to --shots.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
    std::string common() const { return (dir_ / "scene").string() + " --data-dir " + (dir_ / "data").string(); }
    fs::path dir_;
};

TEST_F(SdlPlayTest, WithoutADisplayItSaysSoAndSuggestsHeadless) {
    const PlayRun r =
        run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy", common() + " --frames 2");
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
    std::ofstream(dir_ / "scene" / "scene.json")
        << R"({"nodes": {"name": "Canvas", "components": [{"type": "Nope"}]}})";
    const PlayRun r = run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", common() + " --frames 2");
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("unknown component type 'Nope'"), std::string::npos) << r.err;
}

// A child process that is killed with its test if the test fails.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // The exit status within `seconds`, or -1.
    int wait_for(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            ::usleep(20000);
        }
        return -1;
    }
};

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    for (const auto& kv : env) ::putenv(const_cast<char*>(kv.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// An idle window waits for events without a timeout; a stop signal must still
// end the run at once (a real X server: the offscreen driver polls instead).
TEST_F(SdlPlayTest, AnIdleWindowEndsOnSigterm) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Child xvfb;
    xvfb.pid = ::fork();
    if (xvfb.pid == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string display;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') display += c;
    ::close(fds[0]);
    ASSERT_FALSE(display.empty()) << "Xvfb gave no display";

    Child game;
    game.pid = spawn({LATCHKEY_BINARY, "play", (dir_ / "scene").string(), "--data-dir", (dir_ / "data").string()},
                     {"DISPLAY=:" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    // Long enough for the window to open, draw and fall idle.
    EXPECT_EQ(game.wait_for(2.0), -1) << "the game ended by itself";
    ASSERT_EQ(::kill(game.pid, SIGTERM), 0);
    const int status = game.wait_for(5.0);
    ASSERT_NE(status, -1) << "still running 5 s after SIGTERM";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

}  // namespace
