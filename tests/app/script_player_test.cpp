// The scripted player: parsing, steps, failures with their line, restart.
#include "app/script_player.h"

#include <sstream>

#include "platform/scene/scene_loader.h"
#include "tests/core/core_fixture.h"

namespace core_test {
namespace {

// Tests the script language from text to played game: parse_script turns lines into steps or an
// error with a line number, and ScriptPlayer carries the steps out on a headless game until one
// fails. The fixture's play() joins the two, adding the given nodes to a skeleton scene, so that
// most tests are just a script and the message it should end with. Many scripts use the title's
// play button, because one tap on it changes something visible, writes to the log and starts a
// sound.
TEST(ScriptParse, RejectsBadLinesWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"tap", "line 1: tap takes NODE_PATH [--through] or X Y"},
        {"tap Bg1 --over", "line 1: tap takes NODE_PATH [--through] or X Y"},
        {"expect log \"a\" since then", "line 1: expect log \"TEXT\" [since last]"},
        {"expect sound", "line 1: expect sound NAME"},
        {"expect not log \"a\"", "line 1: expect takes active"},
        {"# fine\n\nwait soon", "line 3: wait takes seconds (a number from 0 to 3600)"},
        // Numbers no screen point, time or table entry can be.
        {"tap 1e39 0", "line 1: tap takes NODE_PATH [--through] or X Y"},
        {"tap 0 nan", "line 1: tap takes NODE_PATH [--through] or X Y"},
        {"wait 1e300", "line 1: wait takes seconds"},
        {"wait inf", "line 1: wait takes seconds"},
        {"wait 3600.5", "line 1: wait takes seconds"},
        {"expect flag hit_arr 1e300", "line 1: expect flag TABLE N"},
        {"expect clear code_arr -1", "line 1: expect clear TABLE N"},
        {"expect flag code_arr 1e1", "line 1: expect flag TABLE N"},
        {"expect inventory 1e10", "line 1: expect inventory N,N,..."},
        {"expect inventory 1,2147483648", "line 1: expect inventory N,N,..."},
        {"expect flag door 3", "line 1: expect flag TABLE N"},
        {"expect flag door_arr 105", "line 1: expect flag TABLE N"},
        {"expect inventory 1,x", "line 1: expect inventory N,N,..."},
        {"expect log \"open", "line 1: unclosed quote"},
        {"jump Bg1", "line 1: unknown action 'jump'"},
        {"restart now", "line 1: restart takes nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ScriptStep> steps;
        std::string err;
        EXPECT_FALSE(parse_script(c.text, steps, &err));
        // Compares only as much of the error as the table gives, so entries can leave out the rest
        // of a long message.
        EXPECT_EQ(err.substr(0, std::string(c.error).size()), c.error);
    }
    std::vector<ScriptStep> steps;
    std::string err;
    // Three lines give two steps, as the indented comment yields none. The last line also ends in
    // a carriage return, which must not end up in its words.
    ASSERT_TRUE(parse_script("tap 10 20\n  # note\nexpect log \"a \\\"b\\\" c\"\r\n", steps, &err)) << err;
    ASSERT_EQ(steps.size(), 2u);
    // The step keeps its number in the text, 3, and not its place among the steps, so failures
    // point at the right line of the script.
    EXPECT_EQ(steps[1].line, 3);
    // Words 0 and 1 are "expect" and "log"; the quoted text is a single word with its outer quotes
    // gone and the escaped ones kept.
    EXPECT_EQ(steps[1].words[2], "a \"b\" c");
}

// The title's play button, bound to Title.play_fun.
const char* kPlayButton = R"({"name": "Play", "scale": [100, 100, 1], "components": [
    {"type": "BoxCollider2D", "size": [1, 1]},
    {"type": "Button", "on_click": [{"target": "/Title", "component": "Title", "method": "play_fun"}]}]})";

class ScriptPlayerTest : public CoreTest {
protected:
    // Plays `script` on the skeleton scene with `title_nodes` beside the
    // title's resume button.
    ScriptResult play(const std::string& script, const std::string& title_nodes = kPlayButton) {
        std::vector<ScriptStep> steps;
        std::string err;
        EXPECT_TRUE(parse_script(script, steps, &err)) << err;
        std::string text = skeleton_scene();
        const std::string anchor = R"({"name": "Resume"})";
        // The skeleton must contain the anchor exactly as spelled here: if it is not found, find
        // returns npos and replace throws. The anchor is put back with the new nodes behind it, so
        // `title_nodes` may be one JSON object or several separated by commas.
        text.replace(text.find(anchor), anchor.size(), anchor + ", " + title_nodes);
        // The player calls this function for each game it needs, including the one after a
        // restart. Every game gets the same scene text and data folder, so what an earlier one
        // saved is still there while all else starts anew.
        ScriptPlayer player(
            [&] {
                lk::HeadlessOptions o;
                o.data_dir = data_dir.string();
                o.http = false;
                auto r = std::make_unique<lk::HeadlessRunner>(o);
                r->load_text(text, scene_dir.string());
                return r;
            },
            out);
        return player.run(steps);
    }
    std::stringstream out;
};

TEST_F(ScriptPlayerTest, PlaysStepsAndRestartsOnTheSameData) {
    const ScriptResult r = play(R"(# a new game
expect active Title
tap Title/Play_Page/Play
expect inactive Title
expect active Bg1
expect inventory 0,0,0,0
expect log "save file not exist"
wait 0.5
restart
# play deleted the save and nothing was saved since
expect log "save file not exist"
expect active Title
)");
    // The output is added to the failure text because it lists the steps as they were played,
    // which shows how far the script came.
    EXPECT_TRUE(r.ok) << r.message << "\n" << out.str();
    EXPECT_NE(out.str().find("[3] tap Title/Play_Page/Play"), std::string::npos);
}

TEST_F(ScriptPlayerTest, AFailedExpectationStopsWithLineExpectedAndFound) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"expect active Bg1", "line 1: expected 'Bg1' active, found it inactive"},
        {"wait 0\nexpect flag code_arr 3", "line 2: expected code_arr entry 3 set, found it clear"},
        {"expect inventory 1,2", "line 1: expected inventory 1,2, found 0,0,0,0"},
        {"tap Nowhere", "line 1: expected a node at 'Nowhere', found none"},
        {"tap Bg1", "line 1: expected 'Bg1' to be shown to tap it, found it hidden"},
        {"expect log \"never said\"", "line 1: expected a log line containing \"never said\", found none"},
        {"expect gone Bg1", "line 1: expected no node at 'Bg1', found one (inactive)"},
        {"expect nolog \"save file not exist\"",
         "line 1: expected no log line containing \"save file not exist\", found one"},
        {"expect clear code_arr 3\nexpect clear seen_arr 0\nexpect flag code_arr 3",
         "line 3: expected code_arr entry 3 set, found it clear"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptResult r = play(c.script);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST_F(ScriptPlayerTest, ExpectGonePassesWhereNoNodeIs) {
    // Covers both ways a path can lead nowhere: an existing parent without that child, and no such
    // node at the top. A node that is merely inactive still counts as present.
    const ScriptResult r = play("expect gone Bg1/nothing\nexpect gone Nowhere");
    EXPECT_TRUE(r.ok) << r.message;
}

// Slot boxes of the inventory bar are copies of one template and share their
// names; a tap goes to the copy whose node at the rest of the path is shown.
TEST_F(ScriptPlayerTest, TapReachesTheShownOneOfSiblingsThatShareAName) {
    // The first slot is shown but its Go is not, the second is hidden though its Go is active, and
    // only the third has both shown. It alone carries the play button's action, so the title going
    // inactive proves which copy took the tap.
    const ScriptResult r = play("tap Title/Play_Page/slot/Go\nexpect inactive Title",
                                R"({"name": "slot", "children": [{"name": "Go", "active": false}]},
                                   {"name": "slot", "active": false, "children": [{"name": "Go"}]},
                                   {"name": "slot", "children": [{"name": "Go", "scale": [100, 100, 1], "components": [
                                     {"type": "BoxCollider2D", "size": [1, 1]},
                                     {"type": "Button", "on_click": [{"target": "/Title", "component": "Title", "method": "play_fun"}]}]}]})");
    EXPECT_TRUE(r.ok) << r.message << "\n" << out.str();
}

// "Since last" looks back only as far as the step before. A reset logged by the tap is found right
// after it, but after two waits only the second wait is searched and the same text is missing,
// while a plain expect log still finds it. Sounds have no such wider form here and are searched
// over the previous step alone.
TEST_F(ScriptPlayerTest, NegationsSinceLastAndSounds) {
    struct Case {
        const char* script;
        const char* message;  // "" when the script passes
    } cases[] = {
        {"expect not flag code_arr 3", ""},
        {"wait 0\nexpect not flag seen_arr 0\nexpect no log \"never said\"", ""},
        {"expect no log \"save file not exist\"",
         "line 1: expected no log line containing \"save file not exist\", found one"},
        // Play resets the save written at start-up and starts the music.
        {"wait 0.1\ntap Title/Play_Page/Play\nexpect log \"Data reset complete!\" since last", ""},
        {"tap Title/Play_Page/Play\nwait 0.1\nwait 0.1\nexpect log \"Data reset complete!\"", ""},
        {"tap Title/Play_Page/Play\nwait 0.1\nwait 0.1\nexpect log \"Data reset complete!\" since last",
         "line 4: expected a log line containing \"Data reset complete!\" since the previous step, found none"},
        {"tap Title/Play_Page/Play\nwait 0.1\nexpect no log \"Data reset complete!\" since last", ""},
        {"tap Title/Play_Page/Play\nexpect no log \"Data reset complete!\" since last",
         "line 2: expected no log line containing \"Data reset complete!\" since the previous step, found one"},
        {"tap Title/Play_Page/Play\nexpect sound Bg_snd", ""},
        {"tap Title/Play_Page/Play\nwait 0.1\nwait 0.1\nexpect sound Bg_snd",
         "line 4: expected the sound Bg_snd played since the previous step, found none played"},
        {"tap Title/Play_Page/Play\nexpect sound Clk_snd",
         "line 2: expected the sound Clk_snd played since the previous step, found Bg_snd"},
        // After a restart "since last" reaches back to the new start.
        {"wait 0.1\nrestart\nexpect log \"load game\" since last", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptResult r = play(c.script);
        // An empty message in the table stands for a script that passes; the next check then also
        // requires that a passing run leaves no message.
        EXPECT_EQ(r.ok, std::string(c.message).empty()) << r.message;
        EXPECT_EQ(r.message, c.message);
    }
}

TEST_F(ScriptPlayerTest, ATapOnACoveredNodeFailsUnlessItGoesThrough) {
    // A later sibling at the same place lies on top of the play button.
    const std::string cover = std::string(kPlayButton) + R"(, {"name": "cover", "scale": [100, 100, 1], "components": [
        {"type": "BoxCollider2D", "size": [2, 2]}]})";
    // The cover's collider is 2 by 2 against the button's 1 by 1, at the same scale and place, so
    // no point of the button is left free for the tap.
    ScriptResult r = play("tap Title/Play_Page/Play", cover);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message,
              "line 1: expected 'Title/Play_Page/Play' to take the tap, found the collider of "
              "'Title/Play_Page/cover' on top of it (write tap Title/Play_Page/Play --through to tap "
              "whatever is there)");
    // Through the cover the tap reaches the cover, as a player's would.
    r = play("tap Title/Play_Page/Play --through\nexpect active Title", cover);
    // Passing means two things: the tap step itself was accepted, and the title stayed active
    // because the button below never got the tap.
    EXPECT_TRUE(r.ok) << r.message;
    // A picture inside a button is tapped through the button's own collider.
    r = play(
        "tap Title/Play_Page/Play/label\nexpect inactive Title",
        std::string(kPlayButton).insert(std::string(kPlayButton).size() - 1, R"(, "children": [{"name": "label"}])"));
    // Inserting at size() - 1 puts the children just before the button's closing brace, which
    // keeps the JSON valid. The label has no collider of its own, so the title closes only if the
    // tap lands on its parent's.
    EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace
}  // namespace core_test
