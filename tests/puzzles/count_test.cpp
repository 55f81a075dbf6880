// The count puzzle and the count equal swap: swaps, the sums tested only
// after a swap, the neighbour rule and its refusal, the "view" hint, the
// skip, and the resets when the view is left.
#include <array>
#include <cmath>

#include "puzzles/count_equal_swap.h"
#include "puzzles/count_puzzle.h"
#include "tests/puzzles/kinds_fixture.h"

namespace puzzle_test {
namespace {

// Slots run row by row from the top left, three to a row, 1.2 units apart and centred on the
// origin. Slot 1 is at (-1.2, 1.2). For slot 6, (6 - 1) % 3 - 1 = 1 and 1 - 5 / 3 = 0 in integer
// division, giving (1.2, 0). Tiles are 1.1 wide, so neighbours never overlap and a tap at a tile's
// centre cannot reach another.
lk::Vec2 cell(int slot) {
    return {1.2f * static_cast<float>((slot - 1) % 3 - 1), 1.2f * static_cast<float>(1 - (slot - 1) / 3)};
}

// Tiles b1..b9 in slots 1..9; `numbers` gives each tile's Property.pro (empty: no bag).
std::string grid(const std::string& component, const std::array<int, 9>& numbers = {}, bool with_view = false) {
    std::string kids;
    for (int i = 1; i <= 9; ++i) {
        const lk::Vec2 c = cell(i);
        const int n = numbers[static_cast<std::size_t>(i - 1)];
        kids += (i > 1 ? ", " : "") +
                thing("b" + std::to_string(i), c.x, c.y, 1.1f, n ? bag(R"("pro": )" + std::to_string(n)) : "");
    }
    if (with_view) kids += R"(, {"name": "view", "position": [3, -2, 0], "components": [{"type": "BoxCollider2D"}]})";
    return puzzle_node(component, kids);
}

class Count : public KindTest {
protected:
    // Takes tile numbers, not slots: each tap finds the tile by name wherever it now lies. The
    // 0.35 s covers both the move and the check after it, so callers can read the result at once.
    void swap_tiles(int a, int b) {
        tap_piece("b" + std::to_string(a));
        tap_piece("b" + std::to_string(b));
        runner->advance(0.35);
    }
    lk::Vec2 place(int i) { return piece_node("b" + std::to_string(i))->local_position().xy(); }
};

// Middle row b4 b5 b6 = 4 + 5 + 2, middle column b2 b5 b8 = 2 + 5 + 4: 11 and 11 already.
const std::array<int, 9> kElevens = {1, 2, 3, 4, 5, 2, 7, 4, 9};

TEST_F(Count, SumsAreTestedAfterASwapAndTheCentreCountsInBoth) {
    open_puzzle(grid(R"({"type": "count_puzzle"})", kElevens));
    runner->advance(5);
    EXPECT_FALSE(Global::code_arr[3]) << "a grid that already sums is not solved before a swap";
    tap_piece("b5");
    EXPECT_GE(audio().play_count("clk_snd"), 1u);
    tap_piece("b5");  // the chosen tile again: still chosen
    EXPECT_EQ(kind<count_puzzle>().mclip1.get(), piece_node("b5"));
    tap_piece("b1");
    EXPECT_FALSE(kind<count_puzzle>().move);
    EXPECT_GE(audio().play_count("move_btn_snd"), 1u);
    runner->advance(0.35);
    EXPECT_TRUE(lk::log().contains("cnt...7...7")) << "1 in the centre counts in the row and the column";
    // `val` holds the slot a tile lies in, while the tile keeps its name: b5 is now in slot 1 and
    // b1 in slot 5.
    EXPECT_EQ(bag_of("b5").val, 1);
    EXPECT_EQ(bag_of("b1").val, 5);
    EXPECT_FLOAT_EQ(place(1).x, 0.0f);
    EXPECT_TRUE(kind<count_puzzle>().move);
    EXPECT_FALSE(kind<count_puzzle>().mclip1);

    swap_tiles(1, 5);  // back: 11 and 11, solved by this swap
    EXPECT_TRUE(lk::log().contains("cnt...11...11"));
    EXPECT_TRUE(Global::code_arr[3]);
    runner->advance(0.3);
    EXPECT_FALSE(Global::zoom);
}

TEST_F(Count, LeavingTheViewPutsTilesBackAndALateCheckJudgesNothing) {
    open_puzzle(grid(R"({"type": "count_puzzle"})", {1, 2, 3, 4, 6, 2, 7, 4, 9}));
    // Slots 3 and 7 are corners, outside the middle row and column, so this swap leaves the sums
    // at 4 + 6 + 2 and 2 + 6 + 4, 12 and 12.
    swap_tiles(3, 7);
    tap_piece("b5");
    tap_piece("b9");  // 6 <-> 9 would not solve; the view is left before the check
    // close_view() itself lets 0.25 s pass before it taps, so the second swap is still unchecked
    // when the view goes.
    close_view();
    open_view(3);
    runner->advance(0.5);
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(place(i).x, cell(i).x);
        EXPECT_FLOAT_EQ(place(i).y, cell(i).y);
        EXPECT_EQ(bag_of("b" + std::to_string(i)).val, i);
    }
    // A late check on the restored board would read 12 and 12 again and raise this count to 2.
    EXPECT_EQ(lk::log().count("cnt...12...12"), 1u) << "only the first swap was judged";
    EXPECT_TRUE(kind<count_puzzle>().move);
    EXPECT_FALSE(active("zoom_container/skip")) << "no skip button";
    runner->advance(10);
    EXPECT_FALSE(active("zoom_container/skip"));
}

TEST_F(Count, TheSolvingSwapCountsWhenItsMoveAndCheckShareOneSlowFrame) {
    open_puzzle(grid(R"({"type": "count_puzzle"})", kElevens));
    swap_tiles(1, 5);
    tap_piece("b1");
    tap_piece("b5");
    // One frame spans the end of the 0.2 s move and the 0.3 s check (a tab
    // switched away and back): the check reads the tiles where they landed.
    runner->world().step(0.35f);
    EXPECT_TRUE(lk::log().contains("cnt...11...11"));
    EXPECT_TRUE(Global::code_arr[3]);
}

// Count equal swap ---------------------------------------------------------

class EqualSwap : public Count {
protected:
    // Swaps the tiles in slots a and b (which must be neighbours).
    void swap_slots(int a, int b) {
        // Turns slots into the tile numbers that swap_tiles() needs, then repeats the swap in the
        // table. The table knows nothing of refusals, so a pair that is not adjacent would leave
        // it out of step with the board.
        swap_tiles(slot_tile[static_cast<std::size_t>(a)], slot_tile[static_cast<std::size_t>(b)]);
        std::swap(slot_tile[static_cast<std::size_t>(a)], slot_tile[static_cast<std::size_t>(b)]);
    }
    // Index 0 is filler so that slots count from 1. Each tile starts in the slot of its own
    // number.
    std::array<int, 10> slot_tile = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
};

TEST_F(EqualSwap, OnlyNeighboursSwapAndRowsAndColumnsOfFifteenSolve) {
    open_puzzle(grid(R"({"type": "Count_Equal_Swap"})"));
    tap_piece("b1");
    // b5 is diagonal to b1, which does not count as a neighbour. The taps bypass swap_slots(), so
    // the table still matches the unchanged board.
    tap_piece("b5");
    EXPECT_GE(audio().play_count("wrong_clk_snd"), 1u);
    EXPECT_FALSE(kind<Count_Equal_Swap>().mclip1) << "a refused swap clears the selection";
    EXPECT_EQ(piece_node("b1")->get<lk::Sprite>()->sorting_order(), 1);
    EXPECT_TRUE(kind<Count_Equal_Swap>().move);
    runner->advance(0.5);

    // Eight neighbour swaps to 4 3 8 / 9 5 1 / 2 7 6: every row and column
    // 15, the diagonals 15 and 17.
    const int swaps[8][2] = {{1, 2}, {1, 4}, {2, 3}, {8, 9}, {6, 9}, {3, 6}, {7, 8}, {4, 7}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Tested before each swap, so the last pass sees the board after seven: 4 3 8 / 2 5 1 / 9
        // 7 6, whose lower rows make 8 and 22. The swap of slots 4 and 7 turns them into 15 and
        // 15.
        EXPECT_FALSE(Global::code_arr[3]);
        swap_slots(swaps[i][0], swaps[i][1]);
    }
    EXPECT_TRUE(Global::code_arr[3]);
    EXPECT_TRUE(lk::log().contains("sucesss"));
    EXPECT_TRUE(lk::log().contains("5......5....cnt..arr....5"));
}

TEST_F(EqualSwap, ViewSpinsTheSelectedTilesNeighboursOnly) {
    open_puzzle(grid(R"({"type": "Count_Equal_Swap"})", {}, true));
    tap_piece("view");  // nothing selected: nothing
    runner->advance(0.1);
    for (int i = 1; i <= 9; ++i) EXPECT_FLOAT_EQ(piece_node("b" + std::to_string(i))->local_rotation().z, 0.0f);
    tap_piece("b5");
    tap_piece("view");
    runner->advance(0.15);
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        // No tile has moved, so tile numbers equal slot numbers and these are the four beside slot
        // 5.
        const bool spun = i == 2 || i == 4 || i == 6 || i == 8;
        const float z = piece_node("b" + std::to_string(i))->local_rotation().z;
        // A steady turn would be at 135 degrees after 0.15 s. The wide range leaves room for frame
        // timing.
        if (spun) EXPECT_TRUE(z > 90 && z <= 180) << "half a turn in 0.2 s: " << z;
        else EXPECT_FLOAT_EQ(z, 0.0f);
    }
    runner->advance(0.6);
    EXPECT_NEAR(piece_node("b2")->local_rotation().z, 0.0f, 1e-3f) << "and back";
    EXPECT_EQ(kind<Count_Equal_Swap>().mclip1.get(), piece_node("b5")) << "the selection stays";
}

// A second press 0.1 s into the hint used to read the neighbours' partial
// angles and leave them there.
TEST_F(EqualSwap, ViewPressedAgainWhileItRunsEndsWithEveryTileAtRest) {
    open_puzzle(grid(R"({"type": "Count_Equal_Swap"})", {}, true));
    tap_piece("b5");
    tap_piece("view");
    runner->advance(0.1);
    ASSERT_GT(piece_node("b2")->local_rotation().z, 10.0f) << "under way";
    tap_piece("view");
    runner->advance(0.05);
    tap_piece("view");
    runner->advance(1.5);
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::remainder(piece_node("b" + std::to_string(i))->local_rotation().z, 360.0f), 0.0f, 1e-3f);
    }
    close_view();
    open_view(3);
    EXPECT_NEAR(std::remainder(piece_node("b4")->local_rotation().z, 360.0f), 0.0f, 1e-3f);
}

TEST_F(EqualSwap, ClosingDiscardsSwapsAndAnInnerViewKeepsThem) {
    open_puzzle(grid(R"({"type": "Count_Equal_Swap"})"));
    swap_slots(1, 2);
    swap_slots(2, 3);
    swap_slots(5, 6);
    // An inner view and back keeps the board.
    Global::inner_open = true;
    Global::current_inner_num = 1;
    // `inner_open` is already set when the view goes inactive. That order matters: without the
    // flag, hiding the view counts as leaving it and the swaps are lost.
    find("zoom_container/zoom3")->set_active(false);
    find("zoom_container/inner1")->set_active(true);
    runner->frames(2);
    close_view();
    ASSERT_TRUE(active("zoom_container/zoom3"));
    // b1 went from slot 1 to 2 and then from 2 to 3.
    EXPECT_EQ(bag_of("b1").val, 3);
    EXPECT_FLOAT_EQ(place(1).x, cell(3).x);

    // The first close only came back from the inner view. This one leaves view 3 and must discard
    // the swaps.
    close_view();
    open_view(3);
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bag_of("b" + std::to_string(i)).val, i);
        EXPECT_FLOAT_EQ(place(i).x, cell(i).x);
    }
}

TEST_F(EqualSwap, SkipSolvesAfterATenthOfASecond) {
    open_puzzle(grid(R"({"type": "Count_Equal_Swap"})"));
    // open_puzzle() has already used 0.25 s, so this is about 9.75 s after opening and the next
    // step passes 10 s.
    runner->advance(9.5);
    EXPECT_FALSE(active("zoom_container/skip"));
    runner->advance(0.6);
    ASSERT_TRUE(active("zoom_container/skip"));
    tap("zoom_container/skip");
    EXPECT_FALSE(Global::code_arr[3]);
    runner->advance(0.1);
    EXPECT_TRUE(Global::code_arr[3]);
}

}  // namespace
}  // namespace puzzle_test
