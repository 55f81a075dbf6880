// latchkey check over small scenes, each with one mistake an author makes:
// every error, then every warning, each with its path; exit 3 on errors (and
// on warnings with --strict).
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "app/solve/game_sounds.h"
#include "platform/base/json.h"
#include "tests/support/run_latchkey.h"
#include "tests/support/temp_path.h"

namespace {

// Standard output only: the JSON list.
ProgramRun run(const std::string& args) { return run_latchkey(args, Printed::standard_output); }

// Gives n nodes named from "0" upward, joined by commas but without the surrounding brackets,
// which the caller supplies. faces(2) yields the nodes "0" and "1", and faces(0) an empty text.
std::string faces(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += std::string(k ? ", " : "") + R"({"name": ")" + std::to_string(k) + R"("})";
    return s;
}

// A room that checks clean: two walls, a hotspot and its lock, an object,
// a swap board, the inventory and the slot box template.
std::string base_scene() {
    // The parts must agree or the room would no longer check clean. obj3 needs child 3 of iBox,
    // hence four faces; the answer "2,5," has two digits for wheels w1 and w2, each with ten
    // faces; path_arr and the board's answer have three entries for b1 to b3; lock1 and pict2 open
    // zoom1 and zoom2. Tests edit this text by exact match, so spacing and line breaks count as
    // well: changing them here means changing the search texts below.
    return R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1],
      "components": [{"type": "Global", "Canvas": ".", "zoom_container": "zoom_container",
        "Boxes": "inventory/Boxes", "iBox": "templates/iBox", "tween_mc": "tween_mc", "box_add": "inventory",
        "Zoom_Touch": "Bg1/lock1", "game_name": "Check_room", "testing": false}],
      "children": [
        {"name": "Bg1", "active": false, "components": [{"type": "Bg_Enter", "right_bg_num": 2}], "children": [
          {"name": "lock1", "components": [{"type": "BoxCollider2D"}, {"type": "Zoom_Touch"}]},
          {"name": "pict2", "components": [{"type": "BoxCollider2D"}, {"type": "Zoom_Touch"}]},
          {"name": "obj3", "components": [{"type": "Object_Collect"}]}]},
        {"name": "Bg2", "active": false, "components": [{"type": "Bg_Enter", "left_bg_num": 1, "seen_true": "1,2"}]},
        {"name": "inventory", "components": [{"type": "box_add"}], "children": [{"name": "Boxes"}]},
        {"name": "templates", "active": false, "children": [{"name": "iBox", "children": [)" +
           faces(4) + R"(]}]},
        {"name": "tween_mc", "children": [)" +
           faces(4) + R"(]},
        {"name": "zoom_container", "children": [
          {"name": "zoom1", "active": false, "children": [
            {"name": "lock", "components": [{"type": "NumberLock", "answer": "2,5,"}], "children": [
              {"name": "w1", "children": [)" +
           faces(10) + R"(]},
              {"name": "w2", "children": [)" +
           faces(10) + R"(]}]}]},
          {"name": "zoom2", "active": false, "children": [
            {"name": "board", "components": [{"type": "Swap_All_in_One", "path_arr": ["2", "1,3", "2"],
              "answer": "3,2,1"}], "children": [{"name": "b1"}, {"name": "b2"}, {"name": "b3"}]}]}]}]}})";
}

// One entry of the JSON list. The level is compared with "error" and "warning" as plain text.
struct Finding {
    std::string path, level, message;
};

// The raw output is kept beside the parsed findings so that a failed expectation can show
// everything the command printed.
struct Checked {
    int code = -1;
    std::vector<Finding> findings;
    std::string raw;
};

// Writes the scene to a fresh folder, runs the command on it and parses the list it prints. The
// options are appended straight after the folder name, so they must begin with a space.
Checked check(const std::string& scene, const std::string& options = "") {
    const auto dir = test_temp_path("lk_check_case");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The stream is a temporary and closes at the end of this statement, so the scene is fully on
    // disk before the command reads it.
    std::ofstream(dir / "scene.json") << scene;
    const ProgramRun o = run("check --json " + dir.string() + options);
    // The folder can go at once, because the rest works on the captured output.
    std::filesystem::remove_all(dir);
    Checked c;
    c.code = o.code;
    c.raw = o.output;
    std::string why;
    auto doc = lk::JsonDocument::parse(o.output, &why);
    EXPECT_TRUE(doc) << why << "\n" << o.output;
    // Output that is not JSON has already failed the test; the exit code and raw text still go
    // back, with no findings.
    if (!doc) return c;
    const lk::JsonValue list = doc->root();
    EXPECT_TRUE(list.is_array()) << o.output;
    // The condition repeats the array test because the expectation above records a failure without
    // stopping.
    for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
        const lk::JsonValue f = list.at(i);
        // Compared as a list, so an extra key, a missing one or a different order fails.
        EXPECT_EQ(f.keys(), (std::vector<std::string>{"path", "level", "message"})) << o.output;
        c.findings.push_back({f.get("path").as_string(), f.get("level").as_string(), f.get("message").as_string()});
    }
    return c;
}

// Changes the first occurrence only, so a search text must be long enough to hit the intended
// place. A text that is not found fails the test; otherwise a case would go on to check the
// unchanged room and its result would mislead.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Findings name a place by node names from /nodes downward, then components, the component's type
// and, where one is at fault, the field.
const std::string kBg1 = "/nodes/Canvas/Bg1";
const std::string kLock = "/nodes/Canvas/zoom_container/zoom1/lock/components/NumberLock/answer";
const std::string kBoard = "/nodes/Canvas/zoom_container/zoom2/board/components/Swap_All_in_One";
const std::string kGlobal = "/nodes/Canvas/components/Global";

TEST(Check, TheBaseRoomChecksClean) {
    // Run with --strict, so a warning would change the exit code too. The tests below build on
    // this: what they find comes from their own edit and not from the room they start with.
    const Checked c = check(base_scene(), " --strict");
    EXPECT_EQ(c.code, 0);
    EXPECT_TRUE(c.findings.empty()) << c.raw;
}

TEST(Check, EachSilentMistakeGetsItsWarningAtItsPath) {
    // One edit to the base room and the warning it must cause. The path has to match exactly,
    // while the fragment need only occur in the message, so the wording around it is free to
    // change.
    struct Case {
        const char* what;
        std::string from, to;
        std::string path, fragment;
    };
    // Numbers in the messages follow two counts. Entries of path_arr count from 0 and slots from
    // 1, so in ["2", "1,3", "2,5"] the bad entry is 2 and belongs to slot 3. Wheel faces count
    // from 0, so ten faces end at 9 and the 12 in "2,12," can never show on w2. Some search texts
    // carry extra brackets to pick their place: the node "3" closed by two bracket pairs is the
    // one in iBox, as the same node in tween_mc is closed by one.
    const std::vector<Case> cases = {
        {"lock answer without its trailing comma", R"("answer": "2,5,")", R"("answer": "2,5")", kLock,
         "ends in one ('2,5,')"},
        {"no game name: the save every unnamed scene shares", R"("game_name": "Check_room", )", "",
         kGlobal + "/game_name", "not set: the save is Tavlo_template_v33.txt, shared with every scene that sets none"},
        {"lock digit beyond its wheel's faces", R"("answer": "2,5,")", R"("answer": "2,12,")", kLock,
         "wheel 'w2' has 10 faces (0 to 9), so it never shows 12"},
        {"more digits than wheels", R"("answer": "2,5,")", R"("answer": "2,5,1,")", kLock,
         "3 entries and the lock 2 buttons"},
        {"a gap in the item picture box",
         R"({"name": "templates", "active": false, "children": [{"name": "iBox", "children": [{"name": "0"}, {"name": "1"}, {"name": "2"}, {"name": "3"}]})",
         R"({"name": "templates", "active": false, "children": [{"name": "iBox", "children": [{"name": "0"}, {"name": "1"}, {"name": "3"}]})",
         kGlobal + "/iBox", "child 2 is named '3': child k of the slot box must be named k"},
        {"an object without its slot picture", R"({"name": "3"}]}]})", R"({"name": "4"}]}]})", kGlobal + "/iBox",
         "object 'obj3' has no picture in the slot box: child 3"},
        {"path_arr shorter than the board", R"("path_arr": ["2", "1,3", "2"])", R"("path_arr": ["2", "1"])",
         kBoard + "/path_arr", "path_arr is shorter than the board: it has 2 entries, so piece b3"},
        {"path_arr naming a slot that does not exist", R"("path_arr": ["2", "1,3", "2"])",
         R"("path_arr": ["2", "1,3", "2,5"])", kBoard + "/path_arr",
         "path_arr entry 2 (slot 3) names slot 5, which the board does not have (slots 1 ... 3)"},
        {"the answer naming a slot that does not exist", R"("answer": "3,2,1")", R"("answer": "3,2,9")",
         kBoard + "/answer", "piece b3) names slot 9, which the board does not have"},
        {"a piece that path_arr counts but the board lacks", R"({"name": "b3"})", R"({"name": "c3"})",
         kBoard + "/path_arr", "no piece b3"},
        {"a condition token that is no kind word", R"({"type": "Zoom_Touch"}]},
          {"name": "pict2")",
         R"({"type": "Zoom_Touch", "zoom_end_conditions": "obj3,sen6"}]},
          {"name": "pict2")",
         kBg1 + "/lock1/components/Zoom_Touch/zoom_end_conditions",
         "condition 'sen6' does not start with a kind word (obj, seen, code, door)"},
        {"a condition token without its number", R"({"type": "Object_Collect"})",
         R"({"type": "Object_Collect", "iobj_remove": "2", "iobj_conditions": "seen"})",
         kBg1 + "/obj3/components/Object_Collect/iobj_conditions", "needs one number 0-104 after 'seen'"},
        {"a removal token that is no item number", R"({"type": "Object_Collect"})",
         R"({"type": "Object_Collect", "iobj_remove": "4;9"})", kBg1 + "/obj3/components/Object_Collect/iobj_remove",
         "item '4;9' is not an item number 0-104"},
        {"a hotspot whose view does not exist", R"({"name": "pict2")", R"({"name": "pict7")",
         kBg1 + "/pict7/components/Zoom_Touch", "opens view 'zoom7', which the zoom container does not hold"},
        {"a hotspot name whose number is not read", R"({"name": "pict2")", R"({"name": "pot2")",
         kBg1 + "/pot2/components/Zoom_Touch", "four characters and reads the rest as the number"},
        {"an object name whose number is not read", R"({"name": "obj3", "components": [{"type": "Object_Collect"}]})",
         R"({"name": "objX", "components": [{"type": "Object_Collect"}]})", kBg1 + "/objX/components/Object_Collect",
         "object name 'objX' gives no object number"},
        {"a drop target the drop rule never reaches", R"({"name": "obj3", "components": [{"type": "Object_Collect"}]})",
         R"({"name": "obj3", "components": [{"type": "Object_Collect"}]}, {"name": "exit", "components": [{"type": "BoxCollider2D"}, {"type": "HitScript", "hit_arr": [3]}]})",
         kBg1 + "/exit/components/HitScript",
         "has a HitScript but its name has no 'board', so no drop ever reaches it"},
        {"slots that are not consecutive", R"({"name": "obj3", "components": [{"type": "Object_Collect"}]})",
         R"({"name": "obj3", "components": [{"type": "Object_Collect"}]}, {"name": "board4", "components": [{"type": "HitScript", "hit_arr": [1, 3]}], "children": [{"name": "panel", "children": [{"name": "1"}, {"name": "3"}]}]})",
         kBg1 + "/board4/components/HitScript", "hit_arr [1, 3] is not consecutive"},
        {"an item that shows only once its own target is complete",
         R"({"name": "obj3", "components": [{"type": "Object_Collect"}]})",
         R"({"name": "board4", "components": [{"type": "BoxCollider2D"}, {"type": "HitScript", "hit_arr": [3]}], "children": [{"name": "object", "active": false, "children": [{"name": "obj3", "components": [{"type": "Object_Collect"}]}]}]})",
         kBg1 + "/board4/components/HitScript",
         "item 3 is needed by Bg1/board4 but appears only under Bg1/board4/object, which board4 itself reveals"},
        {"a clue nothing marks", R"("seen_true": "1,2")", R"("seen_true": "2")",
         "/nodes/Canvas/zoom_container/zoom1/lock/components/NumberLock",
         "clue 1 (needed by the NumberLock of view 1) is marked by nothing"},
        {"a condition on a door the room lacks", R"({"type": "Zoom_Touch"}]},
          {"name": "pict2")",
         R"({"type": "Zoom_Touch", "zoom_end_conditions": "door4"}]},
          {"name": "pict2")",
         kBg1 + "/lock1/components/Zoom_Touch", "zoom_end_conditions condition door4: this room has no door 4"},
        {"a sound the scene's components play that its AudioManager lacks", R"({"name": "Bg2", )",
         R"({"name": "sounds", "components": [{"type": "AudioManager", "sounds": [{"name": "Clk_snd"}, {"name": "clk_snd"}, {"name": "Dooropen_snd"}, {"name": "objtake_snd"}, {"name": "move_btn_snd"}]}]}, {"name": "Bg2", )",
         kBoard, "plays the sound 'wrong_clk_snd', which the AudioManager at /nodes/Canvas/sounds has no entry for"},
        {"a version text the game replaces", R"({"name": "Bg2", )",
         R"({"name": "Title", "children": [{"name": "version", "components": [{"type": "TextLabel", "text": "v2.1"}]}]}, {"name": "Bg2", )",
         "/nodes/Canvas/Title/version/components/TextLabel/text",
         "the game replaces this text with its own version text 'Current version 0.0.33' at start"},
        {"an arrow to a missing background", R"("right_bg_num": 2)", R"("right_bg_num": 5)",
         kBg1 + "/components/Bg_Enter/right_bg_num", "the arrow leads to 'Bg5', which is not a child of the canvas"},
    };
    for (const Case& k : cases) {
        // Each scene is run twice, because the same warning must leave the exit code at 0 by
        // default and raise it to 3 with --strict.
        const Checked c = check(replaced(base_scene(), k.from, k.to));
        EXPECT_EQ(c.code, 0) << k.what << ": warnings alone pass\n" << c.raw;
        EXPECT_EQ(check(replaced(base_scene(), k.from, k.to), " --strict").code, 3) << k.what << ": but not --strict";
        // Further findings are allowed, as one edit can upset more than one rule. The test asks
        // only that the expected warning is among them.
        bool found = false;
        for (const Finding& f : c.findings)
            found =
                found || (f.level == "warning" && f.path == k.path && f.message.find(k.fragment) != std::string::npos);
        EXPECT_TRUE(found) << k.what << "\n" << c.raw;
    }
}

TEST(Check, AFinalHotspotWhoseOpeningShowsNothingIsWarnedOf) {
    // Must equal the text of lock1 in the base room letter for letter, since it is what gets
    // replaced.
    const std::string lock = R"({"name": "lock1", "components": [{"type": "BoxCollider2D"}, {"type": "Zoom_Touch"}]})";
    // Left without its closing brace, so that a case can either close the node or first give it
    // children.
    const std::string final_lock =
        R"({"name": "lock1", "components": [{"type": "BoxCollider2D"}, {"type": "Zoom_Touch", "char_scale": 1}])";
    // Replaces the opening of Bg2 and ends with that same opening, which places the two new nodes
    // in front of Bg2 and leaves Bg2 itself whole.
    const std::string art = R"({"name": "art", "components": [{"type": "Custom_Script", "open_eff": "/fx"}]},
        {"name": "fx", "components": [{"type": "ParticleEmitter"}]},
        {"name": "Bg2")";
    struct Case {
        const char* what;
        std::string lock, extra;
        // False marks a scene in which the opening does show something, so the warning must stay
        // away.
        bool warned;
    };
    const std::vector<Case> cases = {
        {"no effect, no animation", final_lock + "}", "", true},
        {"an animation on its panel", final_lock + R"(, "children": [{"name": "panel", "components": [
            {"type": "Animation", "clips": [{"name": "open", "length": 1, "tracks": []}]}]}]})",
         "", false},
        {"a panel that only hides", final_lock + R"(, "children": [{"name": "panel"}]})", "", true},
        {"the art set's opening effect", final_lock + "}", art, false},
    };
    for (const Case& k : cases) {
        std::string scene = replaced(base_scene(), lock, k.lock);
        // The effect takes two edits: the nodes themselves and the Global field that names the art
        // node. With the first alone, Global would not refer to the art.
        if (!k.extra.empty()) {
            scene = replaced(scene, R"({"name": "Bg2")", k.extra);
            scene = replaced(scene, R"("Zoom_Touch": "Bg1/lock1", )",
                             R"("Zoom_Touch": "Bg1/lock1", "Custom_Script": "art", )");
        }
        const Checked c = check(scene);
        bool found = false;
        for (const Finding& f : c.findings)
            found = found || (f.level == "warning" && f.path == kBg1 + "/lock1/components/Zoom_Touch" &&
                              f.message.find("shows nothing for 3 s") != std::string::npos);
        // Compares both ways: a warning where something does show is as much a failure as a
        // missing one.
        EXPECT_EQ(found, k.warned) << k.what << "\n" << c.raw;
    }
}

TEST(Check, MissingRequiredReferencesAndFieldsAreErrors) {
    // Each pair holds the text to cut and the path that must then be reported. The cut takes the
    // trailing comma along, so the scene stays valid JSON and the error concerns the missing
    // field, not the syntax.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("Boxes": "inventory/Boxes", )", kGlobal + "/Boxes"},
        {R"("box_add": "inventory",)", kGlobal + "/box_add"},
        {R"("iBox": "templates/iBox", )", kGlobal + "/iBox"},
        {R"("zoom_container": "zoom_container",)", kGlobal + "/zoom_container"},
        {R"("tween_mc": "tween_mc", )", kGlobal + "/tween_mc"},
        {R"("Zoom_Touch": "Bg1/lock1", )", kGlobal + "/Zoom_Touch"},
        {R"("path_arr": ["2", "1,3", "2"],)", kBoard + "/path_arr"},
    };
    for (const auto& [cut, path] : cases) {
        const Checked c = check(replaced(base_scene(), cut, ""));
        // Code 3 comes without --strict here, which is what separates these errors from the
        // warnings above.
        EXPECT_EQ(c.code, 3) << cut << "\n" << c.raw;
        bool found = false;
        // The message is left out of the comparison; level and path are enough to tell the cases
        // apart.
        for (const Finding& f : c.findings) found = found || (f.level == "error" && f.path == path);
        EXPECT_TRUE(found) << cut << "\n" << c.raw;
    }
}

TEST(Check, ReportsEveryErrorThenEveryWarning) {
    // Five mistakes go into one scene: a wrong type and an unknown field here, then an arrow to a
    // missing wall, an unknown component and a reference that leads nowhere. Four are errors and
    // the arrow is a warning, so a check that stopped at the first mistake, or mixed the two
    // levels, would be caught.
    std::string scene = replaced(base_scene(), R"("testing": false)", R"("testing": 1, "colour": "red")");
    scene = replaced(scene, R"("right_bg_num": 2)", R"("right_bg_num": 5)");
    scene = replaced(scene, R"({"type": "BoxCollider2D"}, {"type": "Zoom_Touch"}]},
          {"name": "pict2")",
                     R"({"type": "BoxCollider2D"}, {"type": "Zoom_Touch"}, {"type": "Wobble"}]},
          {"name": "pict2")");
    scene = replaced(scene, R"("Boxes": "inventory/Boxes")", R"("Boxes": "inventory/Boxs")");
    const Checked c = check(scene);
    EXPECT_EQ(c.code, 3);
    std::vector<std::string> errors;
    // The size of the list stands for "no warning seen yet", as no index can reach it.
    std::size_t first_warning = c.findings.size();
    for (std::size_t i = 0; i < c.findings.size(); ++i) {
        if (c.findings[i].level == "error") {
            // Once a warning has been seen, a later error has a larger index and fails here. With
            // errors at 0 to 3 and the warning at 4, each comparison holds.
            EXPECT_LT(i, first_warning) << "errors come before warnings\n" << c.raw;
            errors.push_back(c.findings[i].path + ": " + c.findings[i].message);
        } else if (first_warning == c.findings.size()) {
            first_warning = i;
        }
    }
    // Path and message joined in the form built in the loop above. The order among the errors is
    // not tested.
    const std::vector<std::string> want = {
        kGlobal + "/testing: expected bool, found integer",
        kGlobal + "/colour: unknown field of Global",
        kBg1 + "/lock1/components/Wobble: unknown component type 'Wobble'",
        kGlobal + "/Boxes: no node at path 'inventory/Boxs'",
    };
    for (const std::string& w : want) {
        bool found = false;
        // True when the error begins with the wanted text, so a message may go on with more
        // detail.
        for (const std::string& e : errors) found = found || e.rfind(w, 0) == 0;
        EXPECT_TRUE(found) << w << "\n" << c.raw;
    }
    // The misspelt Boxes path could be reported once as unresolved and again as a missing required
    // field. The exact count of four rules out the second report.
    EXPECT_EQ(errors.size(), want.size()) << "a reference that did not resolve is not reported twice\n" << c.raw;
    // Guards the index on the next line, which would be out of range had no warning been found.
    ASSERT_LT(first_warning, c.findings.size()) << c.raw;
    EXPECT_EQ(c.findings[first_warning].path, kBg1 + "/components/Bg_Enter/right_bg_num");
}

TEST(Check, TextOutputNamesEachFindingAndCountsThem) {
    const auto dir = test_temp_path("lk_check_text");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "scene.json") << replaced(base_scene(), R"("right_bg_num": 2)", R"("right_bg_num": 5)");
    // Started here directly because run() captures standard output alone. With both streams
    // merged, the test does not depend on which one carries the findings.
    FILE* p = ::popen((std::string(LATCHKEY_BINARY) + " check " + dir.string() + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = ::pclose(p);
    // The single warning leaves the exit code at 0, which is why the summary below still says ok.
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find("warning: " + kBg1 + "/components/Bg_Enter/right_bg_num: the arrow leads to 'Bg5'"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(": ok ("), std::string::npos) << out;
    // The singular "warning" is part of the expected text, for a count of 1.
    EXPECT_NE(out.find(", 1 warning)"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}

// Every bundled scene with a game names it, each its own: otherwise they
// share one save and each offers the others' progress as Resume.
TEST(Check, BundledScenesNameTheirGamesEachItsOwn) {
    // Collects names across the scenes, so it has to live outside the loop.
    std::set<std::string> names;
    // Reads every entry of the folder, so a newly added scene is covered without a change here. An
    // entry with no readable scene.json gives an empty text, which does not parse and stops the
    // test.
    for (const auto& e : std::filesystem::directory_iterator(LATCHKEY_SOURCE_DIR "/scenes")) {
        std::ifstream in(e.path() / "scene.json");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        const auto doc = lk::JsonDocument::parse(text, &why);
        ASSERT_TRUE(doc) << e.path() << ": " << why;
        // Looks at the root node's components alone. A scene whose root has no Global is passed
        // over, since it has no game to name.
        const lk::JsonValue components = doc->root().get("nodes").get("components");
        for (std::size_t i = 0; components.is_array() && i < components.size(); ++i) {
            const lk::JsonValue c = components.at(i);
            if (!c.get("type").is_string() || c.get("type").as_string() != "Global") continue;
            ASSERT_TRUE(c.get("game_name").is_string()) << e.path() << " names no game";
            // insert() reports false in its second value when the name is already there, which
            // means that an earlier scene uses it.
            EXPECT_TRUE(names.insert(c.get("game_name").as_string()).second)
                << e.path() << " shares the game name " << c.get("game_name").as_string();
        }
    }
    // Without a lower bound the test would also pass if no Global were ever found.
    EXPECT_GE(names.size(), 3u) << "the demo, the gallery and the tutorial";
}

TEST(Check, BundledScenesCheckClean) {
    for (const char* scene : {"demo", "gallery", "tutorial"}) {
        const ProgramRun o = run(std::string("check --json ") + LATCHKEY_SOURCE_DIR + "/scenes/" + scene);
        EXPECT_EQ(o.code, 0) << scene;
        // Compared with the empty list, because exit code 0 alone would let warnings through.
        EXPECT_EQ(o.output, "[]\n") << scene;
    }
}

// An item in a view whose only hotspot the item's own target reveals can
// never be taken: the target waits for the item, the item for the target.
TEST(Check, AnItemBehindItsOwnTargetsRevealIsWarnedOf) {
    // The object leaves the wall: board4 takes its place in Bg1, asks for item 3 and shows pict2
    // once it is complete.
    std::string scene = replaced(
        base_scene(), R"({"name": "obj3", "components": [{"type": "Object_Collect"}]})",
        R"({"name": "board4", "components": [{"type": "BoxCollider2D"}, {"type": "HitScript", "hit_arr": [3], "show_arr": ["/Bg1/pict2"]}]})");
    // The object goes into view 2 beside the swap board. That closes the circle: item 3 lies in
    // zoom2, pict2 opens zoom2, board4 reveals pict2, and board4 waits for item 3.
    scene = replaced(
        scene, R"("children": [{"name": "b1"}, {"name": "b2"}, {"name": "b3"}]})",
        R"("children": [{"name": "b1"}, {"name": "b2"}, {"name": "b3"}]}, {"name": "obj3", "components": [{"type": "Object_Collect"}]})");
    const Checked c = check(scene);
    bool found = false;
    for (const Finding& f : c.findings)
        found = found || (f.path == kBg1 + "/board4/components/HitScript" &&
                          f.message ==
                              "item 3 is needed by Bg1/board4 but appears only after view 2, which board4 "
                              "itself reveals");
    EXPECT_TRUE(found) << c.raw;
    // Another way into the view breaks the knot.
    const Checked open = check(replaced(
        scene, R"({"name": "Bg2", "active": false, "components": [)",
        R"({"name": "Bg2", "active": false, "children": [{"name": "pict2", "components": [{"type": "BoxCollider2D"}, {"type": "Zoom_Touch"}]}], "components": [)"));
    // A second pict2 on wall 2 opens the same view without board4. The whole output is searched,
    // so the warning may not turn up under another path either.
    EXPECT_EQ(open.raw.find("which board4 itself reveals"), std::string::npos) << open.raw;
}

// Every sound name the game's code plays is one check knows, and the
// authors' guide lists it.
TEST(Check, KnowsEverySoundTheGamePlays) {
    std::set<std::string> played;
    // The names are gathered from the source text itself, so a sound added to the game is tested
    // here without anyone extending a list.
    for (const char* folder : {"core", "room", "puzzles", "promo", "ads", "device"}) {
        const std::filesystem::path root = std::filesystem::path(LATCHKEY_SOURCE_DIR) / folder;
        // A folder that does not exist is passed over, as walking it would throw.
        if (!std::filesystem::exists(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".cpp") continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The opening quote belongs to the search text, so calls that take the name from a
            // variable are not collected.
            const std::string call = "Play_Sound(\"";
            for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                // The name runs from behind the opening quote to the next quote: a call with
                // "Clk_snd" adds Clk_snd.
                const std::size_t from = at + call.size();
                played.insert(text.substr(from, text.find('"', from) - from));
            }
        }
    }
    // A lower bound, so that a scan that finds few or no calls, after a rename for example, fails
    // instead of passing with nothing to compare.
    EXPECT_GE(played.size(), 10u);
    std::ifstream in(std::string(LATCHKEY_SOURCE_DIR) + "/docs/authoring.md");
    const std::string guide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string_view>& known = game_sound_names();
    for (const std::string& name : played) {
        EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name;
        // The quotes are part of the search. Without them clk_snd would count as listed when the
        // guide names just wrong_clk_snd.
        EXPECT_NE(guide.find("\"" + name + "\""), std::string::npos) << name << " is not in the authors' guide";
    }
}

}  // namespace
