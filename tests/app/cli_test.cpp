// The program's commands, run as a player or a scene author would.
#include <gtest/gtest.h>

#include "tests/support/temp_path.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Outcome {
    int code = -1;
    std::string output;  // stdout and stderr
};

// Runs the program with `args`, in `cwd` when one is given.
Outcome run(const std::string& args, const std::filesystem::path& cwd = {}) {
    Outcome r;
    const std::string in = cwd.empty() ? "" : "cd '" + cwd.string() + "' && ";
    FILE* p = ::popen((in + LATCHKEY_BINARY + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Cli, CheckReportsAGoodSceneAndTheFirstErrorOfABadOne) {
    for (const char* scene : {"/scenes/demo", "/scenes/gallery"}) {
        const Outcome good = run(std::string("check ") + LATCHKEY_SOURCE_DIR + scene);
        EXPECT_EQ(good.code, 0) << good.output;
        EXPECT_NE(good.output.find("ok ("), std::string::npos) << scene;
    }

    const auto dir = test_temp_path("lk_cli_check");
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "scene.json") << R"({"nodes": {"name": "Canvas", "components": [{"type": "Global", "testing": 1}]}})";
    const Outcome bad = run("check " + dir.string());
    EXPECT_EQ(bad.code, 3);
    EXPECT_NE(bad.output.find("/nodes/Canvas/components/Global/testing: expected bool, found integer"),
              std::string::npos)
        << bad.output;
    std::filesystem::remove_all(dir);
}

TEST(Cli, CheckDecodesEveryPicture) {
    // Loading reads a picture's size from its header; check must still find data that does not decode.
    const auto dir = test_temp_path("lk_cli_check_pictures");
    std::filesystem::create_directories(dir);
    std::ifstream good(LATCHKEY_SOURCE_DIR "/scenes/demo/art/arrow_left.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(good)), {});
    std::ofstream(dir / "cut.png", std::ios::binary) << bytes.substr(0, 33);
    std::ofstream(dir / "scene.json") << R"({"nodes": {"name": "Canvas", "children": [{"name": "a", "components": [{"type": "Sprite", "picture": "cut.png"}]}]}})";
    const Outcome bad = run("check " + dir.string());
    EXPECT_EQ(bad.code, 3) << bad.output;
    EXPECT_NE(bad.output.find("/nodes/Canvas/a/components/Sprite/picture: picture file 'cut.png': cannot decode picture"),
              std::string::npos)
        << bad.output;
    std::filesystem::remove_all(dir);
}

TEST(Cli, CheckWarnsOfBoardsWhoseAnswerLiesOutsideTheirNodes) {
    const auto dir = test_temp_path("lk_cli_check_boards");
    std::filesystem::create_directories(dir);
    // Built-in values (answers beyond the prepared nodes) next to a board
    // whose scene makes it solvable.
    std::ofstream(dir / "scene.json") << R"({"nodes": {"name": "Canvas", "children": [
      {"name": "v1", "components": [{"type": "backup_Swap_Puzzle1"}], "children": [{"name": "b1"}, {"name": "b2"}]},
      {"name": "v2", "components": [{"type": "move_puzzle1"}]},
      {"name": "v3", "components": [{"type": "backup_empty1", "ans_arr": [2, 1, 3]}],
       "children": [{"name": "b1"}, {"name": "b2"}, {"name": "b3"}]}]}})";
    const Outcome r = run("check " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("ok ("), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("warning: /nodes/Canvas/v1/components/backup_Swap_Puzzle1: ans_arr entry 1 names slot 12 "
                            "outside the prepared nodes 1 ... 2"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("/nodes/Canvas/v2/components/move_puzzle1: no piece b1, b2, b3"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("move_puzzle1: ans_arr entry 2 names slot 14"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("/v3/"), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}

TEST(Cli, ComponentsListsTypesFieldsAndMethods) {
    const Outcome r = run("components");
    EXPECT_EQ(r.code, 0);
    // Fields with their kind and default; required ones say so; methods one a line.
    for (const char* line : {"Global\n", "  testing: bool = true\n", "  Boxes: node path, required\n",
                             "  sounds: list of record {name, clip, volume, pitch, loop} = []\n", "Title\n",
                             "  methods:\n    play_fun", "Btn_Move\n", "Rotate_Colour\n", "  rot_mc: node path = none\n",
                             "rot_puzzle\n", "    rot_fun", "Find_The_Difference\n", "  total_differences: int = ",
                             "FindSame\n", "count_puzzle\n", "Count_Equal_Swap\n", "  left_bg_rot: int = 180\n",
                             "    ItemClicked(node)"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line;
}

TEST(Cli, ShotsWithoutAShotsFolderGoUnderTheDataFolder) {
    const auto dir = test_temp_path("lk_cli_shots");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "cwd");
    std::ofstream(dir / "script.txt") << "shot first\n";
    const Outcome r = run("play " LATCHKEY_SOURCE_DIR "/scenes/tutorial --headless --seed 1 --script " +
                              (dir / "script.txt").string() + " --data-dir " + (dir / "data").string(),
                          dir / "cwd");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "screenshots" / "first.png")) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "cwd" / "screenshots")) << r.output;
    std::filesystem::remove_all(dir);
}

TEST(Cli, BadArgumentsGetTheUsageAndExitCode2) {
    for (const char* args : {"", "dance", "play --frames x", "play --platform tv", "check a b"}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.output.find("usage: latchkey play"), std::string::npos) << args;
    }
    EXPECT_EQ(run("--help").code, 0);
    const Outcome help = run("play --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("docs/scripts.md lists every action"), std::string::npos) << help.output;
}

TEST(Cli, EachGameHasItsOwnDefaultDataFolder) {
    const auto dir = test_temp_path("lk_cli_per_game");
    std::filesystem::remove_all(dir);
    const auto scene = [&](const std::string& name, const std::string& global) {
        std::filesystem::create_directories(dir / name);
        std::ofstream(dir / name / "scene.json")
            << R"({"nodes": {"name": "Canvas", "components": [{"type": "Global", "testing": false)" + global + "}]}}";
        return (dir / name).string();
    };
    const std::string attic = scene("attic", R"(, "game_name": "Attic")");
    const std::string plain = scene("plain", "");
    // A save an earlier version left in the shared folder moves into its game's folder.
    const auto shared = dir / "xdg" / "latchkey";
    std::filesystem::create_directories(shared);
    std::ofstream(shared / "Tavlo_template_v33.txt") << "an earlier save";
    const std::string env = "XDG_DATA_HOME='" + (dir / "xdg").string() + "' ";
    for (const std::string& s : {attic, plain}) {
        FILE* p = ::popen((env + LATCHKEY_BINARY + " play " + s + " --headless --frames 3 2>&1").c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::array<char, 4096> buf{};
        std::string out;
        while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
        EXPECT_EQ(::pclose(p), 0) << out;
    }
    EXPECT_TRUE(std::filesystem::exists(shared / "Attic" / "Attic.txt"));
    EXPECT_FALSE(std::filesystem::exists(shared / "Attic" / "Tavlo_template_v33.txt"));
    EXPECT_FALSE(std::filesystem::exists(shared / "Tavlo_template_v33.txt"));
    EXPECT_TRUE(std::filesystem::exists(shared / "Tavlo_template_v33" / "Tavlo_template_v33.txt"));
    // (It does not decode, so the game kept it aside there and started afresh.)
    bool kept = false;
    for (const auto& e : std::filesystem::directory_iterator(shared / "Tavlo_template_v33")) {
        std::ifstream in(e.path());
        kept = kept || std::string((std::istreambuf_iterator<char>(in)), {}) == "an earlier save";
    }
    EXPECT_TRUE(kept) << "the earlier save moved with its game";
    std::filesystem::remove_all(dir);
}

}  // namespace
