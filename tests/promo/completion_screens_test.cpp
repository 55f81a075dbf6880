// Completion screens: the score of this run, the save no longer resumable, the
// menu (and on the phone the inventory) hidden.
#include "core/title.h"
#include "platform/draw/text.h"
#include "tests/core/core_fixture.h"

namespace core_test {
namespace {

std::string scene_with_screens() {
    std::string text = skeleton_scene();
    const std::string anchor = R"({"name": "blur_mc"})";
    text.replace(text.find(anchor), anchor.size(), R"({"name": "blur_mc"},
        {"name": "GameComplete", "active": false, "components": [{"type": "GameComplete"}],
         "children": [{"name": "Score", "components": [{"type": "TextLabel"}]}]},
        {"name": "AndroidComplete", "active": false, "components": [{"type": "AndroidComplete"}],
         "children": [{"name": "Score", "components": [{"type": "TextLabel"}]}]})");
    return text;
}

class CompletionTest : public CoreTest {
protected:
    // A program start, a new game, then the screen the finishing step shows.
    void finish_on(const char* screen) {
        runner.reset();
        lk::log().clear();
        lk::HeadlessOptions o;
        o.data_dir = data_dir.string();
        o.http = false;
        runner = std::make_unique<lk::HeadlessRunner>(o);
        runner->load_text(scene_with_screens(), scene_dir.string());
        runner->frames(2);
        find("Title")->get<Title>()->play_fun();
        runner->frames(1);
        Global::resume = true;  // as the first background does
        global().SaveGame();
        find(screen)->set_active(true);
        runner->frames(2);
    }
};

TEST_F(CompletionTest, ScreensShowTheScoreHideTheMenuAndEndTheResumableGame) {
    struct Case {
        const char* screen;
        bool inventory_hidden;
    } cases[] = {{"GameComplete", false}, {"AndroidComplete", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        finish_on(c.screen);
        const std::string score = std::to_string(Global::Score);
        EXPECT_EQ(find(std::string(c.screen) + "/Score")->get<lk::TextLabel>()->text(), score);
        EXPECT_FALSE(Global::resume);
        EXPECT_FALSE(active("Menu"));
        EXPECT_EQ(active("inventory"), !c.inventory_hidden);
        EXPECT_TRUE(lk::log().contains("popup_open: the more-games popup is not part of this build yet"));
        // The next program start offers no resume.
        start();
        EXPECT_TRUE(active("Title"));
        EXPECT_FALSE(active("Title/Play_Page/Resume"));
    }
}

}  // namespace
}  // namespace core_test
