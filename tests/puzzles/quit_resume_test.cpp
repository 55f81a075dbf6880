// A quit at the wrong moment loses nothing: during the final hotspot's
// completion sequence (the resumed game goes to the completion screen and
// the next start offers no resume), and within the 0.5 s of a success whose
// removal list is pending (the used item does not come back).
#include "tests/puzzles/puzzle_fixture.h"

namespace puzzle_test {
namespace {

// A one-button press-count lock whose answer is one press; `fields` adds to it.
std::string one_press_lock(const std::string& fields = "") {
    return R"({"name": "lock", "components": [{"type": "NumberLock", "click_count": true, "answer": "1,")" + fields +
           R"(}], "children": [
               {"name": "b1", "components": [{"type": "BoxCollider2D", "size": [100, 100]}]}]})";
}

// spot3 becomes the final hotspot, with its figure and the completion nodes.
std::string final_hotspot_scene() {
    SceneParts parts{one_press_lock()};
    parts.canvas_extra = R"({"name": "complete", "active": false},
        {"name": "GameComplete", "active": false, "components": [{"type": "GameComplete"}]},
        {"name": "AndroidComplete", "active": false})";
    std::string scene = puzzle_scene(parts);
    const std::string spot3 = R"({"type": "BoxCollider2D"}, {"type": "Zoom_Touch"}],
            "children": [{"name": "panel"}, {"name": "object", "active": false}]},)";
    const auto at = scene.find(spot3);
    EXPECT_NE(at, std::string::npos);
    scene.replace(at, spot3.size(), R"({"type": "BoxCollider2D"}, {"type": "Zoom_Touch", "char_scale": 1.5}],
            "children": [{"name": "panel"}, {"name": "object", "active": false}, {"name": "char", "active": false}]},)");
    return scene;
}

using QuitResumeTest = PuzzleTest;

TEST_F(QuitResumeTest, AQuitDuringTheCompletionSequenceResumesToTheCompletionScreen) {
    const std::string scene = final_hotspot_scene();
    start_program(scene);
    press_play();
    Global::seen_arr[3] = true;  // the clue of view 3
    open_view(3);
    tap("zoom_container/zoom3/lock/b1");
    runner->advance(1.5);  // solved and closed; the badge would come 3 s after the success
    ASSERT_TRUE(Global::code_arr[3]);
    ASSERT_FALSE(active("complete"));

    start_program(scene);
    ASSERT_TRUE(active("Title/Play_Page/Resume"));
    press_play(true);
    EXPECT_TRUE(active("GameComplete"));
    EXPECT_FALSE(active("Bg1"));
    EXPECT_FALSE(active("inventory"));
    runner->frames(2);
    EXPECT_FALSE(Global::resume);

    // The game is over now: the next start offers a new game only.
    start_program(scene);
    EXPECT_FALSE(active("Title/Play_Page/Resume"));
}

TEST_F(QuitResumeTest, AQuitRightAfterASuccessDoesNotKeepTheItemItUsedUp) {
    const std::string scene = puzzle_scene({one_press_lock(R"(, "iobj_remove": "5")")});
    start_program(scene);
    press_play();
    Global::inv_arr = {0, 0, 0, 0, 5};
    global().SaveGame();
    Global::seen_arr[3] = true;  // the clue of view 3
    open_view(3);
    tap("zoom_container/zoom3/lock/b1");
    runner->advance(0.2);  // the item would leave the bar 0.5 s after the success
    ASSERT_TRUE(Global::code_arr[3]);
    ASSERT_EQ(Global::inv_arr, (std::vector<int>{0, 0, 0, 0, 5}));

    start_program(scene);
    press_play(true);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(Global::code_arr[3]);
}

}  // namespace
}  // namespace puzzle_test
