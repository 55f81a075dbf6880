// The inventory column follows inv_arr whatever runs at the same time: an
// item used up while it still flies into the bar, removals while the column
// slides, a duplicate dropped from its upper box, and randomised
// interleavings of collections, drops, doors and removal lists with the
// column checked after every frame.
#include <algorithm>
#include <random>

#include "platform/input/input.h"
#include "room/box_add.h"
#include "room/inventory_check.h"
#include "room/inventory_script.h"
#include "tests/room/inventory_fixture.h"

namespace inventory_test {
namespace {

std::string px(float v) { return std::to_string(static_cast<int>(v)); }

std::string object(int n, float x, float y) {
    return R"({"name": "obj)" + std::to_string(n) + R"(", "position": [)" + px(x) + ", " + px(y) +
           R"(, 0], "scale": [60, 60, 1], "components": [{"type": "BoxCollider2D"}, {"type": "Object_Collect"}]})";
}

// A door that uses up `item` when tapped.
std::string door(int n, int item, float x, float y) {
    return R"({"name": "door)" + std::to_string(n) + R"(", "position": [)" + px(x) + ", " + px(y) +
           R"(, 0], "scale": [60, 60, 1], "components": [{"type": "BoxCollider2D"},
        {"type": "Door_script", "iobj_remove": )" +
           std::to_string(item) + R"(}],
      "children": [{"name": "panel"}, {"name": "object", "active": false}]})";
}

// A single target that takes `item`.
std::string board(int item, float x, float y) {
    return R"({"name": "board)" + std::to_string(item) + R"(", "position": [)" + px(x) + ", " + px(y) +
           R"(, 0], "scale": [60, 60, 1], "components": [{"type": "BoxCollider2D"},
        {"type": "HitScript", "hit_arr": [)" +
           std::to_string(item) + R"(]}],
      "children": [{"name": "panel"}, {"name": "object", "active": false}]})";
}

std::string join(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : ", ") + p;
    return s;
}

class InventoryColumnTest : public InventoryTest {
protected:
    // Every frame from now on is checked; the first fault is kept.
    void check_every_frame(bool unique_items = true) {
        runner->set_after_frame([this, unique_items] {
            if (!fault.empty()) return;
            InventoryCheck how;
            how.pointer_held = runner->world().service<lk::Input>()->pointer_held();
            how.unique_items = unique_items;
            fault = inventory_fault(global(), how);
            if (!fault.empty()) fault = "at " + std::to_string(runner->time()) + " s: " + fault;
        });
    }
    std::size_t box_of(int item) {
        auto it = std::find(Global::inv_arr.begin(), Global::inv_arr.end(), item);
        return static_cast<std::size_t>(it - Global::inv_arr.begin());
    }
    bool held(int item) {
        return std::find(Global::inv_arr.begin(), Global::inv_arr.end(), item) != Global::inv_arr.end();
    }
    void expect_settled_column() {
        runner->advance(1.5);
        EXPECT_EQ(fault, "");
        EXPECT_EQ(inventory_fault(global()), "");
        EXPECT_EQ(shown_items(), Global::inv_arr);
        for (std::size_t i = 0; i < boxes().child_count(); ++i)
            EXPECT_NEAR(box(i).local_position().y, box_add::slot_y(Global::inv_arr.size(), i), 1e-4) << i;
    }
    std::string fault;
};

TEST_F(InventoryColumnTest, AnItemUsedUpWhileFlyingIntoTheBarGetsNoBox) {
    resume_with(inventory_scene(join({object(3, -200, 0), door(4, 3, -400, 0)})), {1, 2});
    check_every_frame();
    tap("Bg1/obj3");
    runner->advance(0.2);
    tap("Bg1/door4");  // doors do not wait for the flight
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{1, 2}));
    expect_settled_column();
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{1, 2}));
    EXPECT_FALSE(lk::log().mentions("no slot box"));
    EXPECT_TRUE(Global::mouse_enabled);
    // Later collections still land in their own box.
    lk::log().clear();
    play(inventory_scene(join({object(3, -200, 0), object(5, -300, 100)})), true);
    check_every_frame();
    tap("Bg1/obj5");
    expect_settled_column();
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{1, 2, 5}));
}

TEST_F(InventoryColumnTest, RemovalsWhileTheColumnSlidesEndOnTheSlotsOfTheirIndex) {
    const std::string scene =
        inventory_scene(join({object(3, -200, 0), door(4, 4, -400, 0), door(5, 1, -500, 0), board(2, -300, -200)}));
    struct Case {
        const char* what;
        std::function<void()> during_slide;
        std::vector<int> left;
    } cases[] = {
        {"a door takes the top box while room is made", [this] { tap("Bg1/door4"); }, {1, 2, 3}},
        {"a drop within 0.1 s of the collection", [this] { drag_item(box_of(2), "Bg1/board2"); }, {1, 4, 3}},
        {"two removals, one after the other's slide began",
         [this] {
             tap("Bg1/door4");
             runner->advance(0.15);
             tap("Bg1/door5");
         },
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fault.clear();
        resume_with(scene, {1, 2, 4});
        check_every_frame();
        tap("Bg1/obj3");
        runner->advance(0.05);
        c.during_slide();
        expect_settled_column();
        EXPECT_EQ(Global::inv_arr, c.left);
    }
}

TEST_F(InventoryColumnTest, ADuplicateDroppedFromItsUpperBoxLeavesNoCopyBehind) {
    resume_with(inventory_scene(board(5, -300, 0)), {5, 7, 5});
    check_every_frame(false);
    lk::Node* upper = box(2).child(5);
    drag_item(2, "Bg1/board5");
    EXPECT_TRUE(Global::hit_arr[5]);
    // The lower 5 leaves the bar; the dragged one is back in its box.
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{7, 5}));
    EXPECT_EQ(upper->local_position(), (lk::Vec3{0, 0, 0}));
    expect_settled_column();
}

// The bar's window switches item colliders by where their boxes are; an
// item being dragged keeps its own until the release, or the release never
// reaches it and its picture stays wherever the pointer left it.
TEST_F(InventoryColumnTest, AnItemDraggedWhileItsBoxSlidesOutOfTheWindowStillLands) {
    for (const bool on_target : {true, false}) {
        SCOPED_TRACE(on_target ? "released on its target" : "released on nothing");
        fault.clear();
        resume_with(inventory_scene(join({object(3, -200, 100), board(4, -300, -200)})), {1, 2, 9, 4, 5, 6, 7});
        check_every_frame();
        tap("Bg1/obj3");
        lk::Node& dragged = *box(3).child(4);  // at the window's lower edge
        ASSERT_TRUE(pointer->press(dragged));
        for (int i = 0; i < 30; ++i) pointer->move(screen_of_world({-1.5f - 0.05f * static_cast<float>(i), -1}));
        EXPECT_LT(box(3).position().y, -3.4f) << "the box has slid below the window";
        if (on_target) pointer->move(*find("Bg1/board4"));
        pointer->release();
        runner->frames(1);
        EXPECT_EQ(Global::hit_arr[4], on_target);
        expect_settled_column();
    }
}

TEST_F(InventoryColumnTest, APressInTheFrameItsBoxLeftTheWindowIsStillRefused) {
    resume_with(inventory_scene(), {1, 2, 3, 4, 5, 6, 7});
    lk::Node& item = *box(6).child(7);
    // The column jumps up between two frames: the top box is now above the
    // window, its collider still on from the last frame.
    boxes().set_local_position({0, 0.5f + 2 * 1.21f, 0});
    ASSERT_TRUE(item.get<lk::BoxCollider2D>()->enabled());
    pointer->press(screen_of_world(item.position().xy()));
    pointer->move(screen_of_world({-3, 0}));
    pointer->release();
    runner->frames(1);
    EXPECT_FALSE(logged("iobj7"));
    EXPECT_EQ(item.local_position(), (lk::Vec3{0, 0, 0}));
}

// Collections, doors, drops and removal lists (as puzzle successes release
// them) in random order with random short waits; the column must agree with
// inv_arr at every frame and after a resume.
TEST_F(InventoryColumnTest, RandomInterleavingsKeepTheColumnInStep) {
    const std::vector<int> objects{11, 12, 13, 14, 15, 16};
    std::vector<std::string> parts;
    for (std::size_t j = 0; j < objects.size(); ++j) {
        const float x = -560 + 90 * static_cast<float>(j);
        parts.push_back(object(objects[j], x, 250));
        parts.push_back(board(objects[j], x, -250));
    }
    for (int item = 1; item <= 4; ++item) parts.push_back(board(item, -560 + 90 * static_cast<float>(item + 5), -250));
    // Each door uses up one of the items (the starting ones or the collected ones).
    const int door_items[] = {1, 3, 11, 13, 15, 16};
    for (int d = 0; d < 6; ++d) parts.push_back(door(d + 1, door_items[d], -560 + 90 * static_cast<float>(d), 80));
    const std::string scene = inventory_scene(join(parts));

    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        fault.clear();
        resume_with(scene, {1, 2, 3, 4});
        check_every_frame();
        for (int step = 0; step < 25 && fault.empty(); ++step) {
            switch (pick(5)) {
                case 0: {
                    const std::string path = "Bg1/obj" + std::to_string(objects[static_cast<std::size_t>(pick(6))]);
                    if (find(path)) pointer->tap(path);
                    break;
                }
                case 1: {
                    const std::string path = "Bg1/door" + std::to_string(pick(6) + 1);
                    pointer->tap(path);
                    break;
                }
                case 2: {
                    std::vector<int> usable;
                    for (std::size_t i = 0; i < std::min(boxes().child_count(), Global::inv_arr.size()); ++i)
                        if (Global::inv_arr[i] != 0 && find("Bg1/board" + std::to_string(Global::inv_arr[i])))
                            usable.push_back(static_cast<int>(i));
                    if (usable.empty()) break;
                    const auto i = static_cast<std::size_t>(
                        usable[static_cast<std::size_t>(pick(static_cast<int>(usable.size())))]);
                    pointer->drag(*box(i).child(static_cast<std::size_t>(Global::inv_arr[i])),
                                  *find("Bg1/board" + std::to_string(Global::inv_arr[i])));
                    break;
                }
                case 3: {
                    const int items[] = {1, 2, 3, 4, 11, 12, 13, 14};
                    std::string list = std::to_string(items[pick(8)]);
                    if (pick(2)) list += "," + std::to_string(items[pick(8)]);
                    global().iobj_remove_conditions("", list);
                    break;
                }
                default: runner->advance(0.05 * pick(10)); break;
            }
        }
        expect_settled_column();
        const std::vector<int> before = Global::inv_arr;
        play(scene, true);
        EXPECT_EQ(Global::inv_arr, before);
        EXPECT_EQ(inventory_fault(global()), "");
    }
}

}  // namespace
}  // namespace inventory_test
