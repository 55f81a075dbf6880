// The inventory column: build, resume, add while scrolled, remove, scroll gates.
#include "room/box_add.h"
#include "tests/room/inventory_fixture.h"

namespace inventory_test {
namespace {

using InventoryBarTest = InventoryTest;

void expect_column(InventoryTest& t, lk::Node& boxes, std::size_t count) {
    ASSERT_EQ(boxes.child_count(), count);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_NEAR(boxes.child(i)->local_position().y, -1.21f * static_cast<float>(count - 1 - i), 1e-4) << i;
}

TEST_F(InventoryBarTest, FreshGameShowsFourEmptyBoxesTheLastOnTop) {
    play(inventory_scene());
    EXPECT_EQ(shown_items(), (std::vector<int>{0, 0, 0, 0}));
    expect_column(*this, boxes(), 4);
    EXPECT_FLOAT_EQ(box_add::init_box_pos, 0.5f);
    // The shown picture takes the pointer through a trigger sized to half a unit.
    auto* c = box(3).child(0)->get<lk::BoxCollider2D>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->is_trigger);
    EXPECT_FLOAT_EQ(c->size.x, 0.5f);
}

TEST_F(InventoryBarTest, ResumeShowsSevenBoxesInListOrder) {
    resume_with(inventory_scene(), {7, 1, 6, 2, 5, 3, 4});
    EXPECT_EQ(shown_items(), (std::vector<int>{7, 1, 6, 2, 5, 3, 4}));
    expect_column(*this, boxes(), 7);
}

TEST_F(InventoryBarTest, RemovingTheMiddleOfFiveLiftsTheTwoBelow) {
    resume_with(inventory_scene(), {1, 2, 3, 4, 5});
    const float top_y = box(4).local_position().y, next_y = box(3).local_position().y;
    global().iobj_remove_fun(3);
    // The box leaves the column at once; the gap closes over 0.3 s.
    EXPECT_EQ(shown_items(), (std::vector<int>{1, 2, 4, 5}));
    runner->advance(0.35);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{1, 2, 4, 5}));
    expect_column(*this, boxes(), 4);
    EXPECT_FLOAT_EQ(box(3).local_position().y, top_y);
    EXPECT_FLOAT_EQ(box(2).local_position().y, next_y);
    EXPECT_EQ(audio().play_count("iobj_remove_snd"), 1u);
}

TEST_F(InventoryBarTest, ScrollMovesOneSlotWithItsGate) {
    resume_with(inventory_scene(), {1, 2, 3, 4, 5, 6, 7});
    // The top box is below the up button's reach: nothing hidden above.
    global().up_arw_fun();
    runner->advance(0.7);
    EXPECT_FLOAT_EQ(boxes().local_position().y, 0.5f);

    global().down_arw_fun();
    global().down_arw_fun();  // inside the 0.6 s gate: ignored
    runner->advance(0.55);
    EXPECT_NEAR(boxes().local_position().y, 0.5f + 1.21f, 1e-4);
    EXPECT_FALSE(Global::i_box_move);
    runner->advance(0.1);
    EXPECT_TRUE(Global::i_box_move);
    global().down_arw_fun();
    runner->advance(0.7);
    EXPECT_NEAR(boxes().local_position().y, 0.5f + 2 * 1.21f, 1e-4);
    global().up_arw_fun();
    runner->advance(0.7);
    EXPECT_NEAR(boxes().local_position().y, 0.5f + 1.21f, 1e-4);
}

TEST_F(InventoryBarTest, DownScrollDoesNothingWhenTheLowestBoxIsAboveIt) {
    play(inventory_scene());
    global().down_arw_fun();
    runner->advance(0.7);
    EXPECT_FLOAT_EQ(boxes().local_position().y, 0.5f);
    EXPECT_TRUE(Global::i_box_move);
    EXPECT_TRUE(logged("True"));
}

}  // namespace
}  // namespace inventory_test
