// The scripted player's device steps: the back key, the simulated
// advertisements, the dialogs and the links opened, with their failures.
#include <gtest/gtest.h>
#include <sstream>

#include "app/script_player.h"
#include "tests/support/game_test.h"

namespace {

// Checks the script language's device steps twice over, first as text given to parse_script and
// then as steps a ScriptPlayer carries out on a small phone scene. The fixture's play() parses a
// script, builds a headless game with simulated advertising settings and returns the result, whose
// message names the line that failed. Several scripts fail on purpose at their last line, which
// shows that the lines before it passed.
TEST(ScriptDeviceParse, RejectsBadShapes) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"back now", "line 1: back takes nothing"},
        {"ad expect \"Interstitial Ad\"", "line 1: ad takes expect shown \"SLOT\", finish or close"},
        {"ad skip", "line 1: ad takes expect shown"},
        {"dialog press", "line 1: dialog takes expect \"TITLE\" or press \"LABEL\""},
        {"dialog choose \"Yes\"", "line 1: dialog takes"},
        {"expect opened", "line 1: expect opened URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ScriptStep> steps;
        std::string err;
        EXPECT_FALSE(parse_script(c.text, steps, &err));
        EXPECT_EQ(err.substr(0, std::string(c.error).size()), c.error);
    }
    std::vector<ScriptStep> steps;
    std::string err;
    EXPECT_TRUE(
        parse_script("back\nad expect shown \"A b\"\nad finish\nad close\ndialog press \"\"\n"
                     "dialog expect \"Exit Game\"\nexpect opened https://x.example/a?b=c",
                     steps, &err))
        << err;
    // One step for each of the seven lines; an empty label in dialog press "" is accepted, as
    // buttons without text exist.
    EXPECT_EQ(steps.size(), 7u);
}

const char* kScene = R"({"nodes": {"name": "Canvas", "components": [
    {"type": "Global", "Canvas": ".", "youtube": "video.example/w", "EMP_Script": "ads"}],
  "children": [{"name": "ads", "components": [{"type": "EMP_Script"}]}, {"name": "Ad_Loader", "active": false},
    {"name": "Walkthrough", "scale": [100, 100, 1], "components": [
      {"type": "BoxCollider2D", "size": [1, 1]}, {"type": "Click_fun"}]}]}})";

class ScriptDeviceSteps : public GameTest {
protected:
    ScriptResult play(const std::string& script) {
        std::vector<ScriptStep> steps;
        std::string err;
        EXPECT_TRUE(parse_script(script, steps, &err)) << err;
        // The player takes a function that builds the game, not a finished game, so it can start
        // another one on the same data folder.
        ScriptPlayer player(
            [&] {
                lk::HeadlessOptions o;
                o.platform = lk::PlatformKind::phone;
                o.data_dir = data_dir.string();
                o.http = false;
                auto r = std::make_unique<lk::HeadlessRunner>(o);
                // Set before the scene is loaded, so the value is already there when the scene's
                // components start.
                r->world().settings().set("ads.Walkthrough Ad.load_seconds", "2");
                r->load_text(kScene, scene_dir.string());
                return r;
            },
            out);
        return player.run(steps);
    }
    // Collects the player's output over all play() calls of one test; nothing empties it in
    // between.
    std::stringstream out;
};

TEST_F(ScriptDeviceSteps, DriveTheOfferTheAdvertisementAndTheExitDialog) {
    const ScriptResult r = play(R"(
wait 0.5
expect log "advertising service initialised"
back
dialog expect "Exit Game"
dialog press "No"
expect log "No Button pressed"
wait 2
ad expect shown "Walkthrough Ad"
)");
    // Nothing is shown until the game asks: the line names what is missing.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "line 9: expected the advertisement \"Walkthrough Ad\" shown, found none shown");
}

TEST_F(ScriptDeviceSteps, RewardedViewFinishedByTheScriptOpensTheVideo) {
    ScriptResult r = play(R"(
wait 2.5
tap Walkthrough
dialog expect "Watch Walkthrough"
dialog press "Watch"
ad expect shown "Walkthrough Ad"
ad finish
expect opened https://video.example/w
wait 0.5
tap Walkthrough
dialog expect "Need Help"
dialog press "Later"
)");
    EXPECT_FALSE(r.ok);
    // The message lists the buttons the dialog does have, in quotes, so the one without a label
    // appears as "".
    EXPECT_EQ(r.message,
              "line 12: expected a button \"Later\" in \"Need Help\", found \"Watch\", \"\", \"No, thanks\"");

    // Each play() builds a new game, so neither the dialog nor the link of the script above
    // carries over.
    r = play("wait 0.5\ndialog expect \"Exit Game\"\n");
    EXPECT_EQ(r.message, "line 2: expected an open dialog, found none");
    r = play("wait 0.5\nexpect opened https://video.example/w\n");
    EXPECT_EQ(r.message, "line 2: expected the link https://video.example/w opened, found none opened");
}

}  // namespace
