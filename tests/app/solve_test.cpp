// latchkey solve: puzzles proved solvable with their fewest moves, or named
// unsolvable with the reason, on small lock fixtures; and the command itself.
#include <gtest/gtest.h>

#include "tests/support/temp_path.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_registry.h"
#include "app/solve/puzzle_space.h"
#include "platform/base/assets.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_loader.h"

namespace {

// A lock node "lock" in view 5 with the given NumberLock fields and buttons.
std::string lock_scene(const std::string& fields, const std::string& buttons) {
    return R"({"nodes": {"name": "Canvas", "children": [{"name": "zoom_container", "children": [
        {"name": "zoom5", "children": [{"name": "lock", "components": [{"type": "NumberLock", )" +
           fields + R"(}], "children": [)" + buttons + R"(]}]}]}]}})";
}

// A button with `faces` children (digit wheels) or none.
std::string button(const std::string& name, int faces = 0, const std::string& extra = "") {
    std::string children;
    for (int f = 0; f < faces; ++f) children += std::string(f ? "," : "") + R"({"name": ")" + std::to_string(f) + R"("})";
    return R"({"name": ")" + name + R"(", "children": [)" + children + "]" + extra + "}";
}

solve::Result solve_scene(const std::string& scene, std::vector<std::string>* moves = nullptr) {
    register_all_components(lk::component_registry());
    lk::AssetStore assets(".");
    const auto root = lk::build_scene(scene, lk::component_registry(), assets);
    auto puzzles = solve::find_puzzles(*root);
    EXPECT_EQ(puzzles.size(), 1u);
    if (puzzles.empty() || !puzzles[0].space) return {};
    EXPECT_EQ(puzzles[0].view, 5);
    solve::Result r = solve::solve(*puzzles[0].space, 100000);
    if (moves)
        for (int m : r.moves) moves->push_back(puzzles[0].space->move(m).text);
    return r;
}

TEST(Solve, LocksOfEveryKindWithTheirFewestMoves) {
    const std::string three_wheels = button("w1", 10) + "," + button("w2", 10) + "," + button("w3", 10);
    const struct Case {
        const char* what;
        std::string scene;
        std::size_t fewest;
    } cases[] = {
        {"digit wheels 4 0 7", lock_scene(R"("answer": "4,0,7,")", three_wheels), 11},
        {"a wheel wraps: face 9 of 10 is nine presses", lock_scene(R"("answer": "9,")", button("w1", 10)), 9},
        {"wheels after a background child", lock_scene(R"("answer": "1,2,", "background_available": true)",
                                                       button("plate") + "," + button("w1", 3) + "," + button("w2", 3)), 3},
        {"sequence 3 1 2", lock_scene(R"("answer": "3,1,2,", "order_click": true)",
                                      button("b1") + "," + button("b2") + "," + button("b3")), 3},
        {"press counts 2 3 1", lock_scene(R"("answer": "2,3,1,", "click_count": true, "background_available": true)",
                                          button("plate") + "," + button("b1") + "," + button("b2") + "," + button("b3")), 6},
        {"dial 270 in steps of 45", lock_scene(R"("answer": "270,", "rot_angle": 45)", button("d1")), 6},
        // With a limit of 90 the dial snaps back after 90: 45, 90, 45, ... never 135.
        {"dial with a limit", lock_scene(R"("answer": "90,", "rot_angle": 45)",
                                         button("d1", 0, R"(, "components": [{"type": "Property", "pos": 90}])")), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const solve::Result r = solve_scene(c.scene);
        EXPECT_EQ(r.verdict, solve::Verdict::solvable) << r.reason;
        EXPECT_EQ(r.moves.size(), c.fewest);
    }
    std::vector<std::string> moves;
    solve_scene(lock_scene(R"("answer": "3,1,2,", "order_click": true)", button("b1") + "," + button("b2") + "," + button("b3")),
                &moves);
    EXPECT_EQ(moves, (std::vector<std::string>{"press b3", "press b1", "press b2"}));
}

TEST(Solve, UnsolvableLocksNameWhy) {
    const std::string wheels = button("w1", 4) + "," + button("w2", 4);
    const struct Case {
        const char* what;
        std::string scene;
        std::string reason;
    } cases[] = {
        {"no trailing comma", lock_scene(R"("answer": "1,2")", wheels), "does not end with ','"},
        {"a digit beyond the wheel's faces", lock_scene(R"("answer": "1,7,")", wheels), "outside wheel w2's 4 faces"},
        {"more digits than wheels", lock_scene(R"("answer": "1,2,3,")", wheels), "3 values for the lock's 2 positions"},
        {"a sequence naming a missing button", lock_scene(R"("answer": "1,4,", "order_click": true)", button("b1") + "," + button("b2")),
         "names button '4'"},
        {"a dial angle it never shows", lock_scene(R"("answer": "100,", "rot_angle": 45)", button("d1")), "never shows"},
        {"a dial past its limit", lock_scene(R"("answer": "135,", "rot_angle": 45)",
                                             button("d1", 0, R"(, "components": [{"type": "Property", "pos": 90}])")), "never shows"},
        {"a count no button makes", lock_scene(R"("answer": "1,1,", "click_count": true)", button("b1") + "," + button("b5")),
         "no button counts at position 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const solve::Result r = solve_scene(c.scene);
        EXPECT_EQ(r.verdict, solve::Verdict::unsolvable);
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    }
}

TEST(Solve, AStateCapEndsTheSearchUndecided) {
    std::string wheels;
    for (int i = 1; i <= 6; ++i) wheels += std::string(i > 1 ? "," : "") + button("w" + std::to_string(i), 10);
    register_all_components(lk::component_registry());
    lk::AssetStore assets(".");
    const auto root = lk::build_scene(lock_scene(R"("answer": "9,9,9,9,9,9,")", wheels), lk::component_registry(), assets);
    auto puzzles = solve::find_puzzles(*root);
    ASSERT_EQ(puzzles.size(), 1u);
    const solve::Result r = solve::solve(*puzzles[0].space, 500);
    EXPECT_EQ(r.verdict, solve::Verdict::undecided);
    EXPECT_NE(r.reason.find("not decided within 500 states"), std::string::npos);
}

struct Outcome {
    int code = -1;
    std::string output;
};

Outcome run(const std::string& args) {
    Outcome r;
    FILE* p = ::popen((std::string(LATCHKEY_BINARY) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Solve, TheCommandsExitCodesJsonAndAGeneratedWalkthroughThatPlays) {
    const auto dir = test_temp_path("lk_solve_cmd");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "scene.json") << lock_scene(R"("answer": "1,9,")", button("w1", 4) + "," + button("w2", 4));
    const Outcome bad = run("solve " + dir.string() + " --json");
    EXPECT_EQ(bad.code, 4) << bad.output;
    EXPECT_NE(bad.output.find("\"verdict\": \"unsolvable\""), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("outside wheel w2's 4 faces"), std::string::npos) << bad.output;

    std::ofstream(dir / "scene.json") << "{";
    EXPECT_EQ(run("solve " + dir.string()).code, 3);
    EXPECT_EQ(run("solve " + dir.string() + " --view x").code, 2);

    // The tutorial room: the proof's solution played by the scripted player.
    const std::string tutorial = LATCHKEY_SOURCE_DIR "/scenes/tutorial";
    const std::string script = (dir / "walkthrough.txt").string();
    const Outcome good = run("solve " + tutorial + " --script " + script);
    EXPECT_EQ(good.code, 0) << good.output;
    EXPECT_NE(good.output.find("solvable in 15 moves"), std::string::npos) << good.output;
    const Outcome played = run("play " + tutorial + " --headless --script " + script + " --data-dir " + (dir / "data").string());
    EXPECT_EQ(played.code, 0) << played.output;
    EXPECT_NE(played.output.find("script passed"), std::string::npos) << played.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
