// Room backgrounds and their arrows: arrow set-up per background, moving by
// arrows and shortcut nodes, seen marks, the resume flag and the arrows'
// press gate.
#include "platform/draw/sprite.h"
#include "room/bgmove.h"
#include "tests/room/room_fixture.h"

namespace room_test {
namespace {

using BgTest = RoomTest;

// Reads each arrow's own active flag, so a parent that is hidden does not affect the answer. Both
// arrows are checked together because a move can switch either of them.
void expect_arrows(lk::HeadlessRunner& r, bool left, bool right) {
    EXPECT_EQ(r.find("inventory/left_arw")->active_self(), left);
    EXPECT_EQ(r.find("inventory/right_arw")->active_self(), right);
}

TEST_F(BgTest, ArrowsFollowTheShownBackground) {
    play();
    EXPECT_EQ(Global::current_bg, 1);
    // Bg1 leads both ways.
    expect_arrows(*runner, true, true);
    // The turn of an arrow belongs to the background shown, not to the arrow: the right arrow
    // stands at 0 on Bg1 and at 5 on Bg2, checked after the move below.
    EXPECT_FLOAT_EQ(find("inventory/left_arw")->local_rotation().z, 180);
    EXPECT_FLOAT_EQ(find("inventory/right_arw")->local_rotation().z, 0);
    // These two numbers are where the arrows lead from Bg1. The taps below confirm them: right
    // goes to 2, and left goes to 4.
    EXPECT_EQ(Global::left_bg_num, 4);
    EXPECT_EQ(Global::right_bg_num, 2);

    // Only a right arrow on Bg2.
    tap("inventory/right_arw");
    EXPECT_FALSE(active("Bg1"));
    EXPECT_TRUE(active("Bg2"));
    EXPECT_EQ(Global::current_bg, 2);
    EXPECT_TRUE(lk::log().contains("current_bg2"));
    EXPECT_EQ(audio().play_count("Bgmove_snd"), 1u);
    expect_arrows(*runner, false, true);
    EXPECT_FLOAT_EQ(find("inventory/right_arw")->local_rotation().z, 5);

    // An accepted press keeps the arrows shut for 0.2 s, so each move in this test waits 0.25 s
    // before the next tap; without the wait the tap would be refused.
    runner->advance(0.25);
    tap("inventory/right_arw");
    ASSERT_EQ(Global::current_bg, 1);
    runner->advance(0.25);
    tap("inventory/left_arw");
    EXPECT_EQ(Global::current_bg, 4);
    EXPECT_TRUE(active("Bg4"));
    expect_arrows(*runner, false, false);
    runner->advance(0.25);
    // Bg4 has hidden the left arrow by now, and its scale must still return to 1, or it would come
    // back smaller on the next background that shows it.
    EXPECT_FLOAT_EQ(find("inventory/left_arw")->local_scale().x, 1) << "press shrink undone";
}

TEST_F(BgTest, ShortcutNodeLeadsToTheNumberAfterItsThirdCharacter) {
    play();
    tap("Bg1/go_12");
    EXPECT_EQ(Global::current_bg, 12);
    EXPECT_FALSE(active("Bg1"));
    EXPECT_TRUE(active("Bg12"));
    // Arriving by a node has the same effects as arriving by an arrow: the destination is marked
    // seen and the arrows are set up again, here with only a left one back to 1.
    EXPECT_TRUE(Global::seen_arr[12]);
    expect_arrows(*runner, true, false);
    EXPECT_EQ(Global::left_bg_num, 1);
}

TEST_F(BgTest, ShortcutToAMissingBackgroundKeepsTheRoom) {
    play(room_scene(R"({"name": "go_77", "position": [200, -150, 0], "scale": [100, 100, 1], "components": [
        {"type": "BoxCollider2D"}, {"type": "Bgmove"}]})"));
    tap("Bg1/go_77");
    EXPECT_EQ(Global::current_bg, 1);
    EXPECT_TRUE(active("Bg1"));
    EXPECT_TRUE(lk::log().mentions("leads to no background (no node Bg77)"));
    // A move that finds no background must still end its press normally, so after the gap both the
    // global gate and the arrows' own gate are open.
    runner->advance(0.25);
    EXPECT_TRUE(Global::mouse_enabled);
    EXPECT_EQ(Bgmove::bgmove_enable, 0);
}

TEST_F(BgTest, SeenMarksOnTheFirstStartOnlySaveOnEveryEntry) {
    play();
    EXPECT_TRUE(Global::seen_arr[3]);
    EXPECT_TRUE(Global::seen_arr[7]);
    EXPECT_TRUE(Global::resume);
    EXPECT_TRUE(Global::Bg_Entered);
    // Cleared by hand so that a second marking on re-entry would show up in the check below.
    Global::seen_arr[3] = false;
    tap("inventory/right_arw");
    runner->advance(0.25);
    // Deleted between the two moves, so the file found at the end can only have been written by
    // the return to Bg1.
    std::filesystem::remove(save_path());
    tap("inventory/right_arw");
    ASSERT_TRUE(active("Bg1"));
    EXPECT_FALSE(Global::seen_arr[3]) << "not marked again";
    EXPECT_TRUE(std::filesystem::exists(save_path())) << "saved on activation";
}

TEST_F(BgTest, ArrowsUseTheSortingOrderAboveTheBackgrounds) {
    play();
    EXPECT_EQ(find("inventory/left_arw")->get<lk::Sprite>()->sorting_order(), 10);
}

TEST_F(BgTest, PressesWithinTheGapOrWithTheMenuOpenAreIgnored) {
    play();
    Global::menu_open = true;
    tap("inventory/right_arw");
    EXPECT_EQ(Global::current_bg, 1);
    EXPECT_FALSE(lk::log().mentions("click_fun")) << "a menu-time press is not even logged";
    Global::menu_open = false;

    tap("inventory/right_arw");
    ASSERT_EQ(Global::current_bg, 2);
    // The gate has three values in these tests: 0 is open, 1 is an arrow held down, and 2 is the
    // gap after an accepted release.
    EXPECT_EQ(Bgmove::bgmove_enable, 2);
    runner->advance(0.1);
    tap("inventory/right_arw");
    EXPECT_EQ(Global::current_bg, 2) << "refused within 0.2 s";
    EXPECT_TRUE(lk::log().contains("click_funFalse"));
    // This tap comes 0.25 s after the accepted one but only 0.15 s after the refused one, so it
    // also shows that a refused press does not start the gap again.
    runner->advance(0.15);
    tap("inventory/right_arw");
    EXPECT_EQ(Global::current_bg, 1);
}

TEST_F(BgTest, RefusedReleaseDoesNotLockTheArrows) {
    play();
    pointer->press(*find("inventory/right_arw"));
    ASSERT_EQ(Bgmove::bgmove_enable, 1);
    Global::mouse_enabled = false;
    pointer->release();
    // If the refused release left the gate at 1, later arrow presses would be turned away and the
    // player could not leave the room.
    EXPECT_EQ(Bgmove::bgmove_enable, 0);
    EXPECT_EQ(Global::current_bg, 1);
    Global::mouse_enabled = true;
    tap("inventory/right_arw");
    EXPECT_EQ(Global::current_bg, 2);
}

TEST_F(BgTest, ArrowHiddenWhilePressedGivesTheGateBack) {
    play();
    pointer->press(*find("inventory/right_arw"));
    ASSERT_EQ(Bgmove::bgmove_enable, 1);
    find("inventory/right_arw")->set_active(false);
    // The gate opens on deactivation itself, with no frame run in between. The release that
    // follows finds it already open and must not move the room.
    EXPECT_EQ(Bgmove::bgmove_enable, 0);
    pointer->release();
    find("inventory/right_arw")->set_active(true);
    runner->frames(1);
    tap("inventory/right_arw");
    EXPECT_EQ(Global::current_bg, 2);
}

}  // namespace
}  // namespace room_test
