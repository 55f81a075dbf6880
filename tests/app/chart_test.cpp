// latchkey chart: the goal graph of the room walk drawn as a chart. The
// chart's own rules on small graphs; the bundled rooms charted whole; a
// broken room's unreachable goals; the SVG with and without Graphviz.
#include "app/chart/chart.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "app/game_registry.h"
#include "platform/base/assets.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_loader.h"
#include "puzzles/puzzle_frame.h"
#include "room/door_script.h"
#include "room/hit_script.h"
#include "room/object_collect.h"
#include "tests/support/temp_path.h"

namespace {

// The id fills both the first and the third field, so these small graphs need no separate wording.
// A goal counts as reached while the last argument stays empty; a text there is the reason it is
// not.
solve::WalkGoal goal(const std::string& id, std::vector<std::string> needs, const std::string& path = "Bg1/x",
                     const std::string& unreached = "") {
    return {id, path, id, std::move(needs), unreached};
}

// Returns a reference into the chart, so the chart must outlive it. An unknown id records a
// failure and falls back to the first box, which lets the caller's remaining checks run; that
// fallback needs a chart with at least one box.
const chart::Box& box(const chart::Chart& c, const std::string& id) {
    for (const chart::Box& b : c.boxes)
        if (b.id == id) return b;
    ADD_FAILURE() << "no box " << id;
    return c.boxes.front();
}

// An arrow holds two indexes into the boxes and runs from the need to the goal that needs it. The
// result is a set, so the order of the arrows does not matter to a comparison.
std::set<std::string> needs_of(const chart::Chart& c, const std::string& id) {
    std::set<std::string> out;
    for (const chart::Arrow& a : c.arrows)
        if (c.boxes[a.to].id == id) out.insert(c.boxes[a.from].id);
    return out;
}

// Keeps the given order, unlike needs_of, because a path is compared step by step from its start.
std::vector<std::string> ids(const chart::Chart& c, const std::vector<std::size_t>& boxes) {
    std::vector<std::string> out;
    for (std::size_t b : boxes) out.push_back(c.boxes[b].id);
    return out;
}

TEST(Chart, RanksByDepthDropsImpliedArrowsAndMarksTheFewestGoalsToTheCompletion) {
    // door 1 -> item 1 -> target 1 -> puzzle 2 -> completion, and a shortcut
    // clue 3 -> completion; target 1 also names door 1, which item 1 implies.
    const chart::Chart c = chart::make_chart({
        goal("door 1", {}, "Bg1/door1"),
        goal("item 1", {"door 1"}, "Bg1/obj1"),
        goal("clue 3", {}, "zoom_container/zoom3/note"),
        goal("target 1", {"item 1", "door 1"}, "Bg2/board1"),
        goal("puzzle 2", {"target 1"}, "zoom_container/zoom2/lock"),
        goal("completion", {"puzzle 2", "clue 3"}, "GameComplete"),
        goal("item 9", {}, "Bg2/obj9", "never shown to the player"),
    });
    // The title is a box the input never lists; the chart adds it at rank 0. Each rank is one more
    // than the deepest need: door 1 is 1, item 1 is 2, target 1 is 3, puzzle 2 is 4. The
    // completion therefore gets 5 through puzzle 2, although clue 3 alone would put it at 2.
    EXPECT_EQ(box(c, "title").rank, 0);
    EXPECT_EQ(box(c, "door 1").rank, 1);
    EXPECT_EQ(box(c, "target 1").rank, 3);
    EXPECT_EQ(box(c, "completion").rank, 5);
    // Target 1 was given two needs, but item 1 already needs door 1, so the direct arrow from door
    // 1 says nothing new and is dropped.
    EXPECT_EQ(needs_of(c, "target 1"), (std::set<std::string>{"item 1"}));
    // A reached goal without needs hangs from the title, which gives the graph a single start.
    EXPECT_EQ(needs_of(c, "door 1"), (std::set<std::string>{"title"}));
    // The critical path is the shortest way down, not the deepest: one goal, clue 3, lies between
    // title and completion, against four by way of door 1.
    EXPECT_EQ(ids(c, c.critical_path), (std::vector<std::string>{"title", "clue 3", "completion"}));
    EXPECT_TRUE(box(c, "clue 3").critical);
    EXPECT_FALSE(box(c, "puzzle 2").critical);
    // Unreached: no arrows, no group, drawn apart with its reason.
    EXPECT_TRUE(needs_of(c, "item 9").empty());
    // The group comes from the path. Bg1/door1 falls in wall 1 and zoom_container/zoom3/note in
    // view 3, while an unreached goal stays in none even though its path, Bg2/obj9, lies on a
    // wall.
    EXPECT_EQ(box(c, "item 9").group, "");
    EXPECT_EQ(box(c, "door 1").group, "wall 1");
    EXPECT_EQ(box(c, "clue 3").group, "view 3");

    const std::string dot = chart::to_dot(c);
    EXPECT_NE(dot.find("label=\"view 3\""), std::string::npos) << dot;
    EXPECT_NE(dot.find("subgraph cluster_unreached"), std::string::npos) << dot;
    EXPECT_NE(dot.find("<i>never shown to the player</i>"), std::string::npos) << dot;
    // The text looked for runs on into the attribute list, because the bare arrow would also be
    // found if it were drawn without its mark.
    EXPECT_NE(dot.find("\"clue 3\" -> \"completion\" [color="), std::string::npos) << "the critical arrow is marked";

    const nlohmann::json j = nlohmann::json::parse(chart::to_json(c));
    EXPECT_EQ(j["critical_path"], nlohmann::json::array({"title", "clue 3", "completion"}));
    for (const auto& g : j["goals"]) {
        if (g["id"] == "item 9") {
            EXPECT_EQ(g["unreached"], "never shown to the player");
        }
    }
}

TEST(Chart, AnUnreachedCompletionHasNoCriticalPathAndTextIsEscaped) {
    // The completion here has no needs, so its reason alone must keep it from being treated as
    // reached straight from the title.
    const chart::Chart c = chart::make_chart({
        goal("item 1", {}, "Bg1/obj1"),
        goal("completion", {}, "GameComplete", "the completion screen never shows"),
        goal("target 2", {}, "Bg1/board\"2", "takes <item 3> & more"),
    });
    EXPECT_TRUE(c.critical_path.empty());
    const std::string dot = chart::to_dot(c);
    EXPECT_EQ(dot.find("rank=max"), std::string::npos) << "an unreached completion is drawn apart, not at the bottom";
    // Reasons and paths go into markup, as the italic tags around the reason in the test above
    // show. An unescaped angle bracket, ampersand or quote from a scene would break the label.
    EXPECT_NE(dot.find("takes &lt;item 3&gt; &amp; more"), std::string::npos) << dot;
    EXPECT_NE(dot.find("Bg1/board&quot;2"), std::string::npos) << dot;
}

struct Outcome {
    // Stays -1 when the command could not be started or did not exit normally, so it never matches
    // an expected exit code.
    int code = -1;
    std::string output;
};

// The environment text goes in front of the command as a shell assignment, so it holds for that
// one process and not for the test program. Standard error is merged into the output, since some
// tests look for messages there.
Outcome run(const std::string& args, const std::string& env = "") {
    Outcome r;
    FILE* p = ::popen((env + " " + std::string(LATCHKEY_BINARY) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    // The output is read to its end before this call waits for the process; waiting first could
    // block both sides once the pipe is full.
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Parsing does not throw: a missing or malformed file gives a discarded value, for which
// is_object() is false, and the callers can test that.
nlohmann::json read_json(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The goals a room holds: each puzzle's, each item's, door's and target slot's,
// and the completion.
std::set<std::string> goals_held(const std::string& dir) {
    // The component types must be registered before the scene is built from them. The expected
    // goals are then gathered from the node tree itself, apart from the chart command under test.
    register_all_components(lk::component_registry());
    std::ifstream in(dir + "/scene.json");
    std::stringstream text;
    text << in.rdbuf();
    // Declared before the tree so that it is destroyed after it.
    lk::AssetStore assets(dir);
    const auto root = lk::build_scene(text.str(), lk::component_registry(), assets);
    std::set<std::string> out{"completion"};
    // An explicit stack replaces recursion. The visiting order is of no account, as the goals end
    // up in a set.
    std::vector<const lk::Node*> todo{root.get()};
    while (!todo.empty()) {
        const lk::Node* n = todo.back();
        todo.pop_back();
        // Object numbers start at 0, so item 0 is a goal and a negative number adds none. Doors
        // start at 1, so a door value of 0 adds none.
        if (const auto* o = n->get<Object_Collect>(); o && o->object_number() >= 0)
            out.insert("item " + std::to_string(o->object_number()));
        if (const auto* d = n->get<Door_script>(); d && d->door_val > 0)
            out.insert("door " + std::to_string(d->door_val));
        // Each slot is a goal of its own: a hit_arr of [1, 2] adds target 1 and target 2.
        if (const auto* h = n->get<HitScript>())
            for (int slot : h->hit_arr) out.insert("target " + std::to_string(slot));
        // The cast finds any class derived from PuzzleFrame, so a new kind of puzzle is counted
        // without being named here.
        for (const auto& c : n->components())
            if (dynamic_cast<const PuzzleFrame*>(c.get())) {
                std::string view;
                // Climbs to the ancestor directly under zoom_container and drops the four letters
                // of "zoom": a lock inside zoom2 gives "puzzle 2". Two puzzles in the same view
                // share one id.
                for (const lk::Node* p = n; p && view.empty(); p = p->parent())
                    if (p->parent() && p->parent()->name() == "zoom_container") view = p->name().substr(4);
                out.insert("puzzle " + view);
            }
        // Inactive children are walked too, because much of a room starts hidden.
        for (const auto& child : n->children()) todo.push_back(child.get());
    }
    return out;
}

TEST(Chart, TheBundledRoomsChartEveryGoalTheyHoldAndAllAreReached) {
    const auto dir = test_temp_path("lk_chart_rooms");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const std::string scene : {"demo", "tutorial", "gallery"}) {
        SCOPED_TRACE(scene);
        const std::string room = LATCHKEY_SOURCE_DIR "/scenes/" + scene;
        const auto file = dir / (scene + ".json");
        const Outcome o = run("chart " + room + " --out " + file.string());
        EXPECT_EQ(o.code, 0) << o.output;
        const nlohmann::json j = read_json(file);
        ASSERT_TRUE(j.is_object());
        std::set<std::string> charted;
        for (const auto& g : j["goals"]) {
            charted.insert(g["id"].get<std::string>());
            EXPECT_FALSE(g.contains("unreached")) << g.dump();
            EXPECT_FALSE(g["label"].get<std::string>().empty()) << g.dump();
        }
        // Checked in one direction only: the chart may hold further goals, such as clues, that
        // goals_held does not gather.
        for (const std::string& id : goals_held(room)) EXPECT_TRUE(charted.count(id)) << "missing " << id;
        // Stops here when the path is empty, since front() and back() below need an element.
        ASSERT_FALSE(j["critical_path"].empty());
        EXPECT_EQ(j["critical_path"].front(), "title");
        EXPECT_EQ(j["critical_path"].back(), "completion");
    }
    std::filesystem::remove_all(dir);
}

TEST(Chart, ABrokenRoomsUnreachableGoalsAreDrawnApartWithTheirReason) {
    const auto dir = test_temp_path("lk_chart_broken");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string room = LATCHKEY_SOURCE_DIR "/tests/scenes/rooms/item_after_own_reveal";
    const Outcome o = run("chart " + room + " --out " + (dir / "c.json").string());
    // Exit code 4 reports unreached goals, yet the chart is still written, and the lines below
    // read it.
    EXPECT_EQ(o.code, 4) << o.output;
    std::map<std::string, std::string> unreached;
    const nlohmann::json j = read_json(dir / "c.json");
    for (const auto& g : j["goals"])
        if (g.contains("unreached")) unreached[g["id"].get<std::string>()] = g["unreached"].get<std::string>();
    // Indexing the map adds an empty text for a goal that was not recorded, so a missing reason
    // fails the search instead of throwing.
    EXPECT_NE(unreached["target 1"].find("appears only under Bg1/board1/object"), std::string::npos)
        << unreached["target 1"];
    EXPECT_TRUE(unreached.count("item 1"));
    EXPECT_EQ(unreached["completion"], "the completion screen never shows");

    EXPECT_EQ(run("chart " + room + " --out " + (dir / "c.dot").string()).code, 4);
    std::ifstream dot(dir / "c.dot");
    std::stringstream text;
    text << dot.rdbuf();
    EXPECT_NE(text.str().find("subgraph cluster_unreached"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(Chart, SvgThroughDotAndWithoutDotTheDotAndJsonBesideIt) {
    const auto dir = test_temp_path("lk_chart_svg");
    // Clears what an earlier run may have left: the skip further down ends the test before its own
    // removal, and an old a.svg would spoil the check that none is written.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string room = LATCHKEY_SOURCE_DIR "/tests/scenes/rooms/winnable";
    // Without dot on the path: said so, and the DOT and JSON are written.
    const Outcome missing = run("chart " + room + " --out " + (dir / "a.svg").string(), "PATH=/nonexistent");
    // Code 5 sets a missing Graphviz apart from the other failures.
    EXPECT_EQ(missing.code, 5) << missing.output;
    EXPECT_NE(missing.output.find("Graphviz's dot is not installed"), std::string::npos) << missing.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "a.svg"));
    EXPECT_TRUE(std::filesystem::exists(dir / "a.dot"));
    EXPECT_TRUE(read_json(dir / "a.json").is_object());

    // Code 2 covers a bad command line: an extension that is not supported, an option without its
    // value, an unknown option. A folder without a scene gives 3 instead.
    EXPECT_EQ(run("chart " + room + " --out x.png").code, 2);
    EXPECT_EQ(run("chart " + room + " --out").code, 2);
    EXPECT_EQ(run("chart " + room + " --frobnicate").code, 2);
    EXPECT_EQ(run("chart " + (dir / "none").string()).code, 3);

    // Placed after the checks that need no Graphviz, so those have run even where the rest is
    // skipped.
    if (std::system("command -v dot >/dev/null 2>&1") != 0) GTEST_SKIP() << "Graphviz's dot is not installed";
    const Outcome drawn = run("chart " + room + " --out " + (dir / "b.svg").string());
    EXPECT_EQ(drawn.code, 0) << drawn.output;
    std::ifstream svg(dir / "b.svg");
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_NE(text.str().find("<svg"), std::string::npos);
    EXPECT_NE(text.str().find(">completion<"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
