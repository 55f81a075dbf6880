// The windowed `latchkey play` as a user runs it: with no display it says
// so and exits 2; on the offscreen driver it runs, stops after --frames and
// writes the last frame to --shots.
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
#include "tests/support/child_process.h"

namespace fs = std::filesystem;

namespace {

// The outcome of one finished run: its exit code and all it wrote to stderr. The code stays -1
// when the wait status is not a normal exit, which none of the expected codes 0, 2 and 3 can
// match.
struct PlayRun {
    int code = -1;
    std::string err;
};

// Blocks until the program has ended, so it suits only runs that stop by themselves, through
// --frames or an error. The first string goes to the env tool, which lets a test both set
// variables (NAME=value) and remove them (-u NAME). The shell splits both strings at spaces.
PlayRun run(const std::string& env, const std::string& args) {
    // The process id keeps test processes that run at the same time from sharing one stderr file.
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
    int wait() {
        const int status = wait_until_ended(pid);
        pid = -1;
        return status;
    }
};

// Starts `argv` with `env` added; its stderr goes to `err_fd`, its stdout nowhere.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int err_fd) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    for (const auto& kv : env) ::putenv(const_cast<char*>(kv.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, 1);
    ::dup2(err_fd, 2);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// A real X server for the test's windows, on a display of its own.
struct Xvfb {
    Child server;
    std::string display;  // ":N", empty when it did not start

    explicit Xvfb(const char* screen) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        server.pid = ::fork();
        if (server.pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null_fd = ::open("/dev/null", O_WRONLY);
            ::dup2(null_fd, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display = ":" + number;
    }
};

bool have_xvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// Reads `fd` a line at a time until one holds `text`; false at its end.
bool read_until(int fd, const std::string& text) {
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.find(text) != std::string::npos) return true;
        line.clear();
    }
    return false;
}

// An idle window waits for events without a timeout; a stop signal must still
// end the run at once (a real X server: the offscreen driver polls instead).
TEST_F(SdlPlayTest, AnIdleWindowEndsOnSigterm) {
    if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
    Xvfb x("1280x720x24");
    ASSERT_FALSE(x.display.empty()) << "Xvfb gave no display";
    const std::string display = x.display.substr(1);

    // The game tells of its first frame on stderr; it falls idle right after
    // (a still scene), and a stop signal must end it wherever it is by then.
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    Child game;
    game.pid = spawn({LATCHKEY_BINARY, "play", (dir_ / "scene").string(), "--data-dir", (dir_ / "data").string(),
                      "--first-frame-report"},
                     {"DISPLAY=:" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, fds[1]);
    ::close(fds[1]);
    const bool drew = read_until(fds[0], "first frame:");
    if (drew) ::kill(game.pid, SIGTERM);
    for (char c = 0; ::read(fds[0], &c, 1) == 1;) {}  // the rest, so that it never blocks on a full pipe
    ::close(fds[0]);
    ASSERT_TRUE(drew) << "the game ended before its first frame";
    const int status = game.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

// A window session with real input (the X server's pointer, moved and
// clicked by xdotool) is recorded and replays headless to the same state.
TEST_F(SdlPlayTest, ARecordedWindowSessionReplaysHeadlessToTheSameState) {
    if (!have_xvfb() || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    Xvfb x("1280x720x24");
    ASSERT_FALSE(x.display.empty()) << "Xvfb gave no display";
    const fs::path record = dir_ / "window.record";
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    Child game;
    game.pid = spawn({LATCHKEY_BINARY, "play", LATCHKEY_SOURCE_DIR "/scenes/tutorial", "--data-dir",
                      (dir_ / "data").string(), "--record", record.string(), "--first-frame-report"},
                     {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, fds[1]);
    ::close(fds[1]);
    const bool drew = read_until(fds[0], "first frame:");
    // The title's Play, then a tap on the first wall.
    const auto click = [&](const char* at) {
        return std::system(("DISPLAY=" + x.display + " xdotool mousemove " + at + " click 1").c_str()) == 0;
    };
    const auto recorded = [&](const std::string& text) {
        std::ifstream in(record);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string all = ss.str();
        int found = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++found;
        return found;
    };
    const bool clicked = drew && click("640 380") && click("580 390");
    // The game takes the clicks when it gets to them; their releases in the record say it has.
    while (clicked && recorded("\nup ") < 2 && ::kill(game.pid, 0) == 0) ::usleep(1000);
    ::kill(game.pid, SIGTERM);
    for (char c = 0; ::read(fds[0], &c, 1) == 1;) {}
    ::close(fds[0]);
    ASSERT_TRUE(drew) << "the game ended before its first frame";
    ASSERT_TRUE(clicked) << "xdotool failed";
    const int status = game.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(recorded("\nup "), 2) << "both clicks are in the record";
    ASSERT_EQ(recorded("\nend "), 1) << "the record has its end";

    const fs::path out = dir_ / "replay.txt";
    const std::string cmd =
        std::string(LATCHKEY_BINARY) + " replay " + record.string() + " --state-hash >" + out.string() + " 2>&1";
    const int replayed = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_TRUE(WIFEXITED(replayed) && WEXITSTATUS(replayed) == 0) << ss.str();
    EXPECT_EQ(ss.str().find("replay: "), std::string::npos) << ss.str();
}

// Any window shape shows the whole reference rectangle, and what the scene
// parks beside it (a closed menu, a popup waiting) stays under the bands: a
// marker in each corner of the 1280 x 720 rectangle must be on screen and the
// parked boxes must not, at every size.
TEST_F(SdlPlayTest, EveryWindowShapeShowsTheWholeGameWithTheBandsCovered) {
    if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
    struct Box {
        const char* name;
        float x, y;
        std::uint8_t r, g, b;
        bool shown;
    };
    const Box boxes[] = {
        {"top_left", -610, 330, 255, 0, 0, true},        {"top_right", 610, 330, 0, 255, 0, true},
        {"bottom_left", -610, -330, 0, 0, 255, true},    {"bottom_right", 610, -330, 255, 255, 0, true},
        {"parked_right", 700, 0, 255, 0, 255, false},    {"parked_left", -700, 0, 0, 255, 255, false},
        {"parked_below", 0, -400, 255, 255, 255, false}, {"parked_above", 0, 400, 255, 128, 0, false},
    };
    std::string children;
    for (const Box& b : boxes)
        children += std::string(children.empty() ? "" : ",") + R"({"name": ")" + b.name + R"(", "position": [)" +
                    std::to_string(b.x) + ", " + std::to_string(b.y) +
                    R"(, 0], "components": [{"type": "Sprite", "size": [40, 40], "color": [)" +
                    std::to_string(b.r / 255.0) + ", " + std::to_string(b.g / 255.0) + ", " +
                    std::to_string(b.b / 255.0) + ", 1]}]}";
    std::ofstream(dir_ / "scene" / "scene.json")
        << R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1], "components": [{"type": "CanvasScaler",
          "reference_resolution": [1280, 720]}], "children": [)" +
               children + "]}}";

    Xvfb x("2600x1200x24");
    ASSERT_FALSE(x.display.empty()) << "Xvfb gave no display";
    for (const auto& [w, h] : {std::pair{1280, 720}, {1280, 540}, {960, 720}, {2560, 1080}, {1280, 400}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const fs::path shots = dir_ / ("shots_" + std::to_string(w) + "x" + std::to_string(h));
        const PlayRun r = run("DISPLAY=" + x.display + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy",
                              common() + " --frames 3 --window " + std::to_string(w) + "x" + std::to_string(h) +
                                  " --shots " + shots.string());
        ASSERT_EQ(r.code, 0) << r.err;
        fs::path shot;
        for (const auto& e : fs::directory_iterator(shots)) shot = e.path();
        lk::Image img;
        std::string why;
        ASSERT_TRUE(lk::decode_image_file(shot.string(), img, &why)) << why;
        ASSERT_EQ(img.width, w);
        ASSERT_EQ(img.height, h);
        const float s = std::min(w / 1280.0f, h / 720.0f);
        for (const Box& b : boxes) {
            const int px = static_cast<int>(w / 2.0f + b.x * s), py = static_cast<int>(h / 2.0f - b.y * s);
            if (px < 0 || py < 0 || px >= w || py >= h) {
                EXPECT_FALSE(b.shown) << b.name << " is off the window";
                continue;
            }
            const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(py) * img.width + px) * 4];
            const bool drawn = p[0] == b.r && p[1] == b.g && p[2] == b.b;
            EXPECT_EQ(drawn, b.shown) << b.name << " at " << px << "," << py << ": " << int(p[0]) << " " << int(p[1])
                                      << " " << int(p[2]);
        }
    }
}

}  // namespace
