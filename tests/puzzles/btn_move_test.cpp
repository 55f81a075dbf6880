// The button move puzzle: steps along the hole network, refused steps, the
// selection, the 26-move solution, the class-wide skip and the reset.
#include "puzzles/btn_move.h"

#include "tests/puzzles/kinds_fixture.h"

namespace puzzle_test {
namespace {

// Holes lie 0.5 apart and centred on 0: hole 1 at -3.25, hole 12 at 2.25, hole 14 at 3.25.
float hole_x(int i) { return -3.25f + 0.5f * static_cast<float>(i - 1); }

// Places tokens b1 to b4 on holes 1 to 4 and the four buttons in a row below. The last button
// alone has no comma after it, which keeps the child list well formed; fields adds settings to the
// Btn_Move component.
std::string board(const std::string& fields = "") {
    std::string kids;
    for (int i = 1; i <= 14; ++i)
        kids += R"({"name": "h)" + std::to_string(i) + R"(", "position": [)" + num(hole_x(i)) + R"(, 2, 0]}, )";
    for (int i = 1; i <= 4; ++i) kids += thing("b" + std::to_string(i), hole_x(i), 2, 0.4f) + ", ";
    for (int i = 1; i <= 4; ++i)
        kids += thing("btn" + std::to_string(i), -1.5f + static_cast<float>(i - 1), -2) + (i < 4 ? ", " : "");
    return puzzle_node(R"({"type": "Btn_Move")" + (fields.empty() ? "" : ", " + fields) + "}", kids);
}

class ButtonMove : public KindTest {
protected:
    // Selects token t and presses button b, then lets a step finish.
    void step(int t, int b) {
        // The token comes first because a button acts on the current selection. The 0.55 seconds
        // outlast the movement, during which input is closed, so the next step is not swallowed.
        tap_piece("b" + std::to_string(t));
        tap_piece("btn" + std::to_string(b));
        runner->advance(0.55);
    }
    // A token's val is the number of its hole; in return, a hole's pro is the number of its token,
    // or 0 when free.
    int hole_of(int t) { return bag_of("b" + std::to_string(t)).val; }
};

TEST_F(ButtonMove, StepsFollowTheNetworkIntoFreeHolesOnly) {
    open_puzzle(board());
    tap_piece("btn1");
    EXPECT_FALSE(lk::log().contains("comee1111")) << "no token selected: nothing";

    // Token 1 in hole 1, direction 3 leads to hole 2, where token 2 stands.
    step(1, 4);
    EXPECT_TRUE(lk::log().contains("comee1111...return"));
    EXPECT_EQ(hole_of(1), 1);
    // Direction 0 from hole 1 leads nowhere.
    lk::log().clear();
    // Token 1 is still selected after the refused step, so the button alone is enough. The log was
    // cleared first because the earlier message also contains "comee1111".
    tap_piece("btn1");
    EXPECT_TRUE(lk::log().contains("comee1111"));
    EXPECT_FALSE(lk::log().contains("comee2222"));
    EXPECT_EQ(audio().play_count("wrong_clk_snd"), 0u) << "refused steps make no sound";

    // Token 4 (hole 4) with button 1 (direction 0) goes to hole 12.
    tap_piece("b4");
    // Taps directly instead of using step(), because the next checks look at the state while the
    // token is still moving.
    tap_piece("btn1");
    EXPECT_FALSE(Btn_Move::move) << "input closed while the token moves";
    EXPECT_TRUE(lk::log().contains("comeeee12"));
    // The bookkeeping changes when the move starts: token and holes already show hole 12, while
    // the node reaches its place later.
    EXPECT_EQ(hole_of(4), 12);
    EXPECT_EQ(bag_of("h4").pro, 0);
    EXPECT_NE(bag_of("h12").pro, 0);
    runner->advance(0.55);
    EXPECT_NEAR(piece_node("b4")->local_position().x, hole_x(12), 1e-4f);
    // The logged list gives the holes of tokens 1 to 4 in order, so token 4 now stands in hole 12.
    EXPECT_TRUE(lk::log().contains("1,2,3,12,"));
    EXPECT_TRUE(lk::log().contains("cnt...0"));
    EXPECT_TRUE(Btn_Move::move);
    EXPECT_EQ(Btn_Move::mclip1.get(), piece_node("b4")) << "the token stays selected";
}

TEST_F(ButtonMove, SelectionPulsesAndRaisesTheTokenWhichKeepsItsOrderWhenLeft) {
    open_puzzle(board());
    tap_piece("b1");
    EXPECT_EQ(piece_node("b1")->get<lk::Sprite>()->sorting_order(), 6);
    EXPECT_GE(audio().play_count("clk_snd"), 1u);
    runner->advance(0.5);
    // The scale is still pulsing, hence the wide tolerance.
    EXPECT_NEAR(piece_node("b1")->local_scale().x, 1.15f, 0.03f);
    tap_piece("b2");
    EXPECT_FLOAT_EQ(piece_node("b1")->local_scale().x, 1.0f) << "back to its recorded scale";
    EXPECT_EQ(piece_node("b1")->get<lk::Sprite>()->sorting_order(), 6) << "its raised order stays";
    EXPECT_EQ(Btn_Move::mclip1.get(), piece_node("b2"));
}

TEST_F(ButtonMove, TheTwentySixMoveSolutionSolvesIt) {
    open_puzzle(board());
    // Pairs of token and button, where button b means direction b - 1. Each move relies on the
    // holes freed by those before it, so the order is fixed.
    const int solution[26][2] = {{1, 3}, {1, 3}, {1, 2}, {1, 3}, {3, 3}, {3, 4}, {3, 1}, {4, 1}, {4, 2},
                                 {4, 3}, {1, 3}, {1, 4}, {1, 3}, {3, 2}, {3, 1}, {3, 4}, {3, 1}, {3, 1},
                                 {2, 2}, {2, 3}, {2, 2}, {2, 3}, {2, 4}, {2, 3}, {2, 2}, {2, 1}};
    for (const auto& m : solution) step(m[0], m[1]);
    // The final places: token 1 in hole 4, token 2 in 3, token 3 in 1 and token 4 in 14.
    EXPECT_TRUE(lk::log().contains("4,3,1,14,"));
    EXPECT_TRUE(Global::code_arr[3]);
    runner->advance(0.3);
    EXPECT_FALSE(Global::zoom) << "the view closed";
}

TEST_F(ButtonMove, LeavingTheViewPutsEveryTokenHomeEvenMidStep) {
    open_puzzle(board());
    // Covers both cases: token 4 has arrived in hole 12, while token 1 is still on its way to hole
    // 13 when the view closes.
    step(4, 1);
    tap_piece("b1");
    tap_piece("btn3");  // to hole 13, under way
    close_view();
    open_view(3);
    for (int t = 1; t <= 4; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(hole_of(t), t);
        EXPECT_NEAR(piece_node("b" + std::to_string(t))->local_position().x, hole_x(t), 1e-4f);
        EXPECT_EQ(bag_of("h" + std::to_string(t)).pro, t);
    }
    // The reset must also free the holes the tokens had taken, or later steps into them would be
    // refused.
    EXPECT_EQ(bag_of("h12").pro, 0);
    EXPECT_EQ(bag_of("h13").pro, 0);
    EXPECT_FALSE(Btn_Move::mclip1);
}

// The check of a step the view closed on used to stay pending and open the
// shared gate on the next visit, in the middle of a step there.
TEST_F(ButtonMove, AStepsCheckGoesWithTheViewAndCannotOpenTheGateMidStepLater) {
    open_puzzle(board());
    tap_piece("b4");
    tap_piece("btn1");  // to hole 12, checked 0.5 s later
    tap("zoom_container/zoom_close");
    runner->advance(0.25);
    open_view(3);
    runner->advance(0.05);
    tap_piece("b4");
    tap_piece("btn1");  // the same step from home
    ASSERT_FALSE(Btn_Move::move);
    runner->advance(0.3);  // past the first step's check, inside this step
    EXPECT_FALSE(Btn_Move::move) << "the step under way keeps the gate closed";
    runner->advance(0.3);
    EXPECT_TRUE(Btn_Move::move);
    EXPECT_EQ(lk::log().count("1,2,3,12,"), 1u) << "only this visit's step was checked";
}

TEST_F(ButtonMove, ASkipStaysSetForEveryBoardOfTheRun) {
    SceneParts parts{board(), board()};
    play(parts);
    open_view(3);
    // The skip button is expected to be active once the view has been open for just over 10
    // seconds.
    runner->advance(10.1);
    ASSERT_TRUE(active("zoom_container/skip"));
    tap("zoom_container/skip");
    runner->advance(0.1);
    EXPECT_TRUE(Global::code_arr[3]);
    runner->advance(0.5);

    open_view(4);
    runner->advance(0.25);
    EXPECT_TRUE(Btn_Move::move) << "the shared gate re-opened when the solved board's view closed";
    // Full paths are needed to reach the board in view 4, since both boards use the same piece
    // names.
    tap("zoom_container/zoom4/p/b4");
    tap("zoom_container/zoom4/p/btn1");
    runner->advance(0.55);
    // One step to hole 12 is far from the solution, so the solved flag here comes from the skip
    // made on the first board.
    EXPECT_TRUE(Global::code_arr[4]) << "the class-wide skip_val passes the other board's first check";
}

}  // namespace
}  // namespace puzzle_test
