// What a solved view binds to: its closing and its reveal act on the view
// and the hotspot that were open when the puzzle succeeded, and the global
// gate stays closed from a success or a skip press until that view has
// closed, for the number lock and the swap alike. And a tap whose press and
// release land in one frame opens a view without pressing the puzzle in it.
#include "platform/input/input.h"
#include "puzzles/numberlock.h"
#include "puzzles/swap_all_in_one.h"
#include "tests/puzzles/puzzle_fixture.h"

namespace puzzle_test {
namespace {

// A one-button press-count lock in view 3 whose answer is one press.
std::string one_press_lock() {
    return R"({"name": "lock", "components": [{"type": "NumberLock", "click_count": true, "answer": "1,",
               "Skip": true}], "children": [
               {"name": "b1", "position": [0, 0, 0], "components": [{"type": "BoxCollider2D", "size": [100, 100]}]}]})";
}

// Three pieces that exchange freely; b1 and b3 exchanged solve it.
std::string free_swap() {
    return swap_puzzle(R"("path_arr": ["", "", ""], "path_available": false, "answer": "3,2,1", "self_puzzle": true)",
                       row_of_pieces(3));
}

// The hotspots reveal nodes of their own once solved; spot3 after `delay`.
std::string with_rewards(std::string scene, float delay) {
    const std::string spot3 = R"({"type": "BoxCollider2D"}, {"type": "Zoom_Touch"}],
            "children": [{"name": "panel"}, {"name": "object", "active": false}]},)";
    const auto at = scene.find(spot3);
    EXPECT_NE(at, std::string::npos);
    scene.replace(at, spot3.size(),
                  R"({"type": "BoxCollider2D"}, {"type": "Zoom_Touch", "hide_show_time": )" + std::to_string(delay) +
                      R"(, "show_arr": ["../reward3"]}],
            "children": [{"name": "panel"}, {"name": "object", "active": false}]},
          {"name": "reward3", "active": false}, {"name": "reward4", "active": false},)");
    const std::string spot4 = R"("scale": [100, 100, 1], "components": [
            {"type": "BoxCollider2D"}, {"type": "Zoom_Touch"}]}]},)";
    const auto at4 = scene.find(spot4);
    EXPECT_NE(at4, std::string::npos);
    scene.replace(at4, spot4.size(), R"("scale": [100, 100, 1], "components": [
            {"type": "BoxCollider2D"}, {"type": "Zoom_Touch", "show_arr": ["../reward4"]}]}]},)");
    return scene;
}

bool collider_on(lk::Node* n) {
    auto* c = n ? n->get<lk::BoxCollider2D>() : nullptr;
    return c && c->is_active_and_enabled();
}

class SolvedViewTest : public PuzzleTest {
protected:
    void play_rewards(const SceneParts& parts, float delay = 0) {
        start_program(with_rewards(puzzle_scene(parts), delay));
        press_play();
    }
    // The player leaves the solved view at once and opens view 4.
    void close_and_open_view_4() {
        pointer->tap(*find("zoom_container/zoom_close"));
        // The hotspot's place on screen, hidden or not.
        pointer->tap(*pointer->screen_point_of(*find("Bg1/spot4")));
    }
    // After the solved view has closed: view 3's reward on spot3, spot4
    // untouched, and view 4 opens and stays open.
    void expect_both_views_behave() {
        EXPECT_FALSE(active("zoom_container/zoom3"));
        EXPECT_TRUE(active("Bg1/spot3/object"));
        EXPECT_TRUE(active("Bg1/reward3"));
        EXPECT_FALSE(active("Bg1/reward4")) << "an unsolved hotspot's reward";
        EXPECT_TRUE(collider_on(find("Bg1/spot4"))) << "the other hotspot still reacts";
        EXPECT_FALSE(Global::code_arr[4]);
        runner->advance(0.3);
        open_view(4);
        runner->advance(2);
        EXPECT_TRUE(active("zoom_container/zoom4")) << "nothing left over closes the new view";
        EXPECT_TRUE(Global::zoom);
    }
};

TEST_F(SolvedViewTest, NumberLockKeepsInputClosedUntilItsViewHasClosed) {
    play_rewards({one_press_lock()});
    Global::seen_arr[3] = true;
    open_view(3);
    tap("zoom_container/zoom3/lock/b1");
    runner->advance(0.22);
    ASSERT_TRUE(Global::code_arr[3]);
    EXPECT_FALSE(Global::mouse_enabled) << "the dispatcher's re-opener does not open it under a solved view";
    close_and_open_view_4();
    EXPECT_TRUE(active("zoom_container/zoom3")) << "the close tap was refused";
    EXPECT_EQ(Global::current_zoom, 3);
    runner->advance(0.3);
    EXPECT_TRUE(Global::mouse_enabled);
    expect_both_views_behave();
}

TEST_F(SolvedViewTest, SkipPressClosesInputAndSolvesItsOwnView) {
    for (const bool lock : {false, true}) {
        SCOPED_TRACE(lock ? "number lock" : "swap");
        play_rewards({lock ? one_press_lock() : free_swap()});
        Global::seen_arr[3] = true;
        open_view(3);
        if (!lock) runner->advance(10.1);
        ASSERT_TRUE(active("zoom_container/skip"));
        tap("zoom_container/skip");
        EXPECT_FALSE(Global::mouse_enabled) << "closed from the skip press";
        close_and_open_view_4();
        EXPECT_TRUE(active("zoom_container/zoom3"));
        runner->advance(0.6);
        EXPECT_TRUE(Global::code_arr[3]);
        expect_both_views_behave();
    }
}

TEST_F(SolvedViewTest, DelayedRevealLandsOnTheSolvedHotspotAfterThePlayerMovedOn) {
    play_rewards({free_swap()}, 1.0f);
    open_view(3);
    tap("zoom_container/zoom3/swap/b1");
    tap("zoom_container/zoom3/swap/b3");
    runner->advance(0.8);
    ASSERT_TRUE(Global::code_arr[3]);
    ASSERT_FALSE(active("zoom_container/zoom3"));
    ASSERT_FALSE(active("Bg1/reward3")) << "the reveal waits for hide_show_time";
    open_view(4);
    runner->advance(1.0);
    EXPECT_TRUE(active("Bg1/spot3/object"));
    EXPECT_TRUE(active("Bg1/reward3"));
    EXPECT_FALSE(active("Bg1/reward4"));
    EXPECT_FALSE(active("Bg1/spot4/object"));
    EXPECT_TRUE(active("zoom_container/zoom4"));
}

TEST_F(SolvedViewTest, SkipRefusedByTheClueRuleGivesTheGateBack) {
    play_rewards({one_press_lock()});
    Global::seen_arr[3] = true;
    open_view(3);
    Global::seen_arr[3] = false;  // the rule refuses the skip's check
    tap("zoom_container/skip");
    runner->advance(0.3);
    EXPECT_FALSE(Global::code_arr[3]);
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::error, "Please Watch Hint....3"));
    EXPECT_TRUE(Global::mouse_enabled);
    close_view();
    EXPECT_FALSE(active("zoom_container/zoom3"));
}

// Press and release in one frame on a hotspot over the place where the
// view's piece (or its skip button) then lies.
void one_frame_click(lk::HeadlessRunner& r, lk::Vec2 at) {
    lk::Input& in = *lk::input_service(r.world());
    in.push_pointer_down(at);
    in.push_pointer_up(at);
    r.frames(1);
}

TEST_F(SolvedViewTest, OneFrameClickOpensTheViewWithoutPressingItsPuzzle) {
    // b1 of view 3 lies where spot3 is on the room.
    play({swap_puzzle(R"("path_arr": ["", ""], "path_available": false, "answer": "2,1", "self_puzzle": true)",
                      piece(1, -3, 0) + ", " + piece(2, 3, 0))});
    one_frame_click(*runner, *pointer->screen_point_of(*find("Bg1/spot3")));
    ASSERT_TRUE(active("zoom_container/zoom3"));
    runner->frames(2);
    const auto& swap = *find("zoom_container/zoom3/swap")->get<Swap_All_in_One>();
    EXPECT_FALSE(swap.mclip1) << "the opening tap selected a piece";
    EXPECT_EQ(audio().play_count("clk_snd"), 0u);
    // The next press is the puzzle's.
    tap("zoom_container/zoom3/swap/b1");
    EXPECT_TRUE(swap.mclip1);
}

TEST_F(SolvedViewTest, OneFrameClickDoesNotPressASkipUnderTheHotspot) {
    play({one_press_lock()}, lk::PlatformKind::browser);
    Global::seen_arr[3] = true;
    lk::Node& skip = *find("zoom_container/skip");
    skip.set_position(find("Bg1/spot3")->position());
    one_frame_click(*runner, *pointer->screen_point_of(*find("Bg1/spot3")));
    ASSERT_TRUE(active("zoom_container/zoom3"));
    ASSERT_TRUE(active("zoom_container/skip")) << "the lock shows its skip at once";
    runner->advance(0.5);
    EXPECT_EQ(page_calls("gd_ad_fun"), 0u) << "no advertisement asked for";
    EXPECT_FALSE(Global::code_arr[3]);
    EXPECT_FALSE(lk::log().contains("gd...playing"));
}

}  // namespace
}  // namespace puzzle_test
