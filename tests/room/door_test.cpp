// Doors: opening with slide and reveal, restored open on resume, the
// close-up-only door, item removal and clue on press.
#include "room/door_script.h"
#include "tests/room/inventory_fixture.h"

namespace inventory_test {
namespace {

using DoorTest = InventoryTest;

// door7: slides its leaf to (2, 0.5) and reveals after Animation_Time.
std::string door7(float animation_time = 0) {
    // The two doors cover both ways to get a number: door7 takes it from its name, and the drawer
    // is given 8 by door_val. The drawer also has no slide, no delay and no collider of its own.
    return R"({"name": "door7", "position": [-200, 0, 0], "scale": [100, 100, 1], "components": [
        {"type": "BoxCollider2D"},
        {"type": "Door_script", "move_clip": "leaf", "moveX": 2, "moveY": 0.5, "Animation_Time": )" +
           std::to_string(animation_time) + R"(,
         "hide_arr": ["/Bg1/closed_sign"], "show_arr": ["/Bg1/key_inside"], "saw_another_hint": 33}],
      "children": [{"name": "panel"}, {"name": "object", "active": false}, {"name": "leaf"}]},
      {"name": "closed_sign"}, {"name": "key_inside", "active": false},
      {"name": "drawer", "position": [200, 0, 0], "scale": [100, 100, 1], "components": [
        {"type": "Door_script", "door_val": 8, "zooming": true, "iobj_remove": 5}],
      "children": [{"name": "panel"}, {"name": "object", "active": false}]})";
}

TEST_F(DoorTest, OpeningSlidesRecordsAndRevealsAfterTheAnimationTime) {
    play(inventory_scene(door7(1.5)));
    tap("Bg1/door7");
    // The door is recorded as open at the press, before the leaf has moved, so leaving during the
    // animation does not lose it. The collider goes off at the same moment, and a second tap
    // cannot open the door again.
    EXPECT_TRUE(Global::door_arr[7]);
    EXPECT_TRUE(Global::seen_arr[33]);
    EXPECT_FALSE(find("Bg1/door7")->get<lk::BoxCollider2D>()->enabled());
    EXPECT_EQ(audio().play_count("Dooropen_snd"), 1u);
    EXPECT_TRUE(logged("comee1111"));
    // The slide is over by now, but the reveal waits for its own time of 1.5 s. It is checked on
    // both sides, at 0.45 s and at 1.55 s.
    runner->advance(0.45);
    EXPECT_EQ(find("Bg1/door7/leaf")->local_position(), (lk::Vec3{2, 0.5f, 0}));
    EXPECT_TRUE(active("Bg1/door7/panel"));
    runner->advance(1.1);
    EXPECT_FALSE(active("Bg1/door7/panel"));
    EXPECT_TRUE(active("Bg1/door7/object"));
    EXPECT_TRUE(active("Bg1/key_inside"));
    EXPECT_FALSE(active("Bg1/closed_sign"));
}

TEST_F(DoorTest, AnOpenDoorIsRestoredOnResumeWithItsPartSlid) {
    play(inventory_scene(door7()));
    tap("Bg1/door7");
    runner->advance(0.5);
    play(inventory_scene(door7()), true);
    // No time has passed since the resume, so the leaf is put straight at its end place, and the
    // sound count below shows that the opening is not played again.
    EXPECT_EQ(find("Bg1/door7/leaf")->local_position(), (lk::Vec3{2, 0.5f, 0}));
    EXPECT_FALSE(active("Bg1/door7/panel"));
    EXPECT_TRUE(active("Bg1/door7/object"));
    EXPECT_TRUE(active("Bg1/key_inside"));
    EXPECT_FALSE(active("Bg1/closed_sign"));
    EXPECT_FALSE(find("Bg1/door7")->get<lk::BoxCollider2D>()->enabled());
    EXPECT_EQ(audio().play_count("Dooropen_snd"), 0u);
    EXPECT_FALSE(logged("comee000"));
}

TEST_F(DoorTest, AZoomingDoorIsIgnoredOutsideACloseUpView) {
    play(inventory_scene(door7()));
    // A door without a collider gets one at start.
    ASSERT_NE(find("Bg1/drawer")->get<lk::BoxCollider2D>(), nullptr);
    tap("Bg1/drawer");
    EXPECT_FALSE(Global::door_arr[8]);
    // The missing log line shows that the press is turned away before the item removal is tried,
    // so a refused press cannot cost the player an item.
    EXPECT_FALSE(logged("inventry obj remove problem....5"));

    Global::zoom = true;
    tap("Bg1/drawer");
    // Item 5 is not held: the problem is logged and the door opens anyway.
    EXPECT_TRUE(logged("inventry obj remove problem....5"));
    EXPECT_TRUE(Global::door_arr[8]);
    // The drawer sets no Animation_Time, so one frame is enough for its reveal.
    runner->frames(1);
    EXPECT_TRUE(active("Bg1/drawer/object"));
}

TEST_F(DoorTest, ADoorRemovesItsItemWhenHeld) {
    resume_with(inventory_scene(door7()), {2, 5, 9});
    Global::zoom = true;
    tap("Bg1/drawer");
    // The item is taken from the middle of the list and the others close up in their old order.
    // The boxes must show the same list at once.
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{2, 9}));
    EXPECT_EQ(shown_items(), (std::vector<int>{2, 9}));
}

}  // namespace
}  // namespace inventory_test
