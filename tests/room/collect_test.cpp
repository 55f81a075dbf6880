// Collectible objects: the flight into the bar, one at a time, gone after a
// resume, appear effects played once, collecting while the column is scrolled.
#include "platform/draw/sprite.h"
#include "room/box_add.h"
#include "room/object_collect.h"
#include "tests/room/inventory_fixture.h"

namespace inventory_test {
namespace {

using CollectTest = InventoryTest;

// One hundred scene units make one world unit, so obj8 at y 200 stands at world y 2. Only obj8 has
// an appear effect; obj3 and obj5 can be tapped at once.
const char* kObjects = R"(
  {"name": "obj3", "position": [-200, 0, 0], "scale": [100, 100, 1], "components": [
    {"type": "BoxCollider2D"}, {"type": "Object_Collect"}]},
  {"name": "obj5", "position": [-400, 0, 0], "scale": [100, 100, 1], "components": [
    {"type": "BoxCollider2D"}, {"type": "Object_Collect"}]},
  {"name": "obj8", "position": [0, 200, 0], "scale": [100, 100, 1], "components": [
    {"type": "BoxCollider2D"}, {"type": "Sprite", "size": [1, 1]},
    {"type": "Object_Collect", "appear_effect": "Thunder1"}]})";

// Collecting happens in two stages. The tap updates the lists and starts the flight, and add_fun
// later rebuilds the visible column. The first group of checks reads the state right after the
// tap, before time is advanced.
TEST_F(CollectTest, TapFliesTheObjectIntoANewTopBox) {
    play(inventory_scene(kObjects));
    tap("Bg1/obj3");
    EXPECT_EQ(find("Bg1/obj3"), nullptr);
    EXPECT_FALSE(Global::mouse_enabled);
    // tween_val holds the number of the item in flight and is back to 0 once the bar has settled.
    EXPECT_EQ(Global::tween_val, 3);
    EXPECT_TRUE(Global::obj_arr[3]);
    // A fresh list holds four zero placeholders, and the new item is appended after them, so it
    // becomes the fifth and topmost box.
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{0, 0, 0, 0, 3}));
    // The children of tween_mc are indexed by item number, so child 3 is the picture of obj3.
    EXPECT_TRUE(find("tween_mc")->child(3)->active_self());
    EXPECT_TRUE(active("tween_mc/effect"));
    EXPECT_TRUE(active("Box"));
    EXPECT_EQ(audio().play_count("objtake_snd"), 1u);
    EXPECT_TRUE(logged("come222"));

    runner->advance(0.75);  // add_fun at 0.7 s
    EXPECT_FALSE(active("Box"));
    EXPECT_FALSE(find("tween_mc")->child(3)->active_self());
    EXPECT_FALSE(active("tween_mc/effect"));
    EXPECT_EQ(shown_items(), (std::vector<int>{0, 0, 0, 0, 3}));
    lk::Vec3 landed = find("tween_mc")->local_position();
    EXPECT_FLOAT_EQ(landed.x, Global::ibox_pos.x);
    EXPECT_FLOAT_EQ(landed.y, Global::ibox_pos.y);
    // The landing does not end the input lock: the column is still sliding at 0.75 s, and the
    // pointer is free again by 1.05 s.
    EXPECT_FALSE(Global::mouse_enabled);
    runner->advance(0.3);
    EXPECT_TRUE(Global::mouse_enabled);
    EXPECT_EQ(Global::tween_val, 0);
    // The last box sits at 0 and each one below it is 1.21 lower, so with five boxes the first is
    // at -4.84.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(box(i).local_position().y, -1.21f * static_cast<float>(4 - i), 1e-4) << i;
}

TEST_F(CollectTest, ASecondCollectionIsRefusedDuringAFlight) {
    play(inventory_scene(kObjects));
    tap("Bg1/obj3");
    runner->advance(0.3);
    // This tap comes 0.3 s into the flight. It must leave both the object and its flag untouched,
    // so that the same object can be collected later.
    tap("Bg1/obj5");
    EXPECT_NE(find("Bg1/obj5"), nullptr);
    EXPECT_FALSE(Global::obj_arr[5]);
    runner->advance(0.8);  // the bar has finished about 1 s after the first tap
    tap("Bg1/obj5");
    EXPECT_EQ(find("Bg1/obj5"), nullptr);
    // The second item needs a whole flight of its own before the shown column matches inv_arr
    // again.
    runner->advance(1.1);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{0, 0, 0, 0, 3, 5}));
    EXPECT_EQ(shown_items(), Global::inv_arr);
}

TEST_F(CollectTest, ACollectedObjectIsGoneAfterResume) {
    play(inventory_scene(kObjects));
    tap("Bg1/obj3");
    runner->advance(1.1);
    // The scene text still declares obj3, so its absence here can come only from the saved state.
    play(inventory_scene(kObjects), true);
    EXPECT_EQ(find("Bg1/obj3"), nullptr);
    EXPECT_NE(find("Bg1/obj5"), nullptr);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{0, 0, 0, 0, 3}));
    EXPECT_EQ(shown_items(), Global::inv_arr);
}

// The object stays hidden while a copy named thunder plays at its place. Its flag in obj_eff_arr1
// is set at the start, not at the end, of the effect.
TEST_F(CollectTest, ThunderAppearPlaysOnceAndDropsIn) {
    play(inventory_scene(kObjects));
    EXPECT_FALSE(active("Bg1/obj8"));
    EXPECT_TRUE(Global::obj_eff_arr1[8]);
    EXPECT_TRUE(logged("obj_enab"));
    lk::Node* copy = find("thunder");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->active_self());
    EXPECT_NEAR(copy->position().y, 2.0f, 1e-4);

    runner->advance(2.6);
    lk::Node* obj = find("Bg1/obj8");
    ASSERT_TRUE(obj->active_self());
    // At once: 0.5 higher, 30 % scale, 0.4 opacity.
    EXPECT_NEAR(obj->local_position().y, 200.5f, 0.1f);
    EXPECT_LT(obj->local_scale().x, 50.0f);
    // At 3.4 s in total the drop is over, and position, scale and opacity must have reached their
    // resting values exactly.
    runner->advance(0.8);
    EXPECT_FLOAT_EQ(obj->local_position().y, 200);
    EXPECT_FLOAT_EQ(obj->local_scale().x, 100);
    EXPECT_FLOAT_EQ(obj->get<lk::Sprite>()->opacity(), 1);

    // With the flag saved, the object is active straight after the resume and no thunder copy is
    // made.
    play(inventory_scene(kObjects), true);
    EXPECT_TRUE(active("Bg1/obj8"));
    EXPECT_EQ(find("thunder"), nullptr);
}

TEST_F(CollectTest, CollectingWhileScrolledSlidesTheColumnBack) {
    resume_with(inventory_scene(kObjects), {1, 2, 4, 6, 7, 9, 10});
    global().down_arw_fun();
    runner->advance(0.7);
    global().down_arw_fun();
    runner->advance(0.7);
    // Two scrolls of one slot raise the column from 0.5 to 2.92. Each wait of 0.7 s outlasts the
    // scroll gate, so the second call is not ignored.
    ASSERT_NEAR(boxes().local_position().y, 0.5f + 2 * 1.21f, 1e-4);
    tap("Bg1/obj3");
    // The scrolled column takes a different branch from the unscrolled one, which logs come222.
    EXPECT_TRUE(logged("come111"));
    runner->advance(1.1);
    EXPECT_FLOAT_EQ(boxes().local_position().y, box_add::init_box_pos);
    EXPECT_EQ(shown_items(), (std::vector<int>{1, 2, 4, 6, 7, 9, 10, 3}));
    EXPECT_FLOAT_EQ(box(7).local_position().y, 0);
}

// Item 2 is removed on the condition that obj3 is collected, and the tap itself must satisfy that
// condition.
TEST_F(CollectTest, RemovalConditionsSeeTheObjectAsCollected) {
    const std::string scene = inventory_scene(R"(
      {"name": "obj3", "scale": [100, 100, 1], "components": [{"type": "BoxCollider2D"},
        {"type": "Object_Collect", "iobj_remove": "2", "iobj_conditions": "obj3"}]})");
    resume_with(scene, {1, 2});
    tap("Bg1/obj3");
    runner->advance(0.55);  // the removal runs 0.5 s after the tap, inside the flight
    // At 0.55 s item 3 is already listed but its box is not yet added, so the removal changes the
    // list under a running flight.
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{1, 3}));
    runner->advance(0.6);
    EXPECT_EQ(shown_items(), (std::vector<int>{1, 3}));
    // Two boxes remain: the lower at -1.21 and the upper at 0, with no gap left by item 2.
    EXPECT_NEAR(box(0).local_position().y, -1.21f, 1e-4);
    EXPECT_FLOAT_EQ(box(1).local_position().y, 0);
}

}  // namespace
}  // namespace inventory_test
