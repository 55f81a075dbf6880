// The all-in-one swap puzzle in its three modes: legal and refused moves,
// the neighbour table, look-alike groups, the partial test, the answer's
// trailing comma, the neighbour hint, the motion trail, the turn while
// moving and the reset when the view closes.
#include <cmath>

#include "platform/draw/sprite.h"
#include "platform/tween/tween.h"
#include "puzzles/swap_all_in_one.h"
#include "room/property.h"
#include "tests/puzzles/puzzle_fixture.h"

namespace puzzle_test {
namespace {

// Entry k lists the slots next to slot k in a row of three: slot 1 touches 2, slot 2 touches 1 and
// 3, slot 3 touches 2. A move between slots 1 and 3 is therefore the one these paths refuse.
constexpr const char* kRowPaths = R"("path_arr": ["2", "1,3", "2"])";

// Looks the board up afresh on every call, so it stays right after a test loads another scene. It
// dereferences the result of find() at once, so a scene with the swap puzzle must already be
// loaded.
Swap_All_in_One& board(lk::HeadlessRunner& r) { return *r.find("zoom_container/zoom3/swap")->get<Swap_All_in_One>(); }
// k names the node and stays the same, while val is the slot that node stands on. After pieces 1
// and 3 change places, val(r, 1) is 3.
int val(lk::HeadlessRunner& r, int k) { return board(r).piece(k)->get<Property>()->val; }
float x_of(lk::HeadlessRunner& r, int k) { return board(r).piece(k)->local_position().x; }
std::string path(int k) { return "zoom_container/zoom3/swap/b" + std::to_string(k); }

// Lays n pieces out in rows of three, 1.2 apart, starting top left. Piece 4 gets x = 1.2 * (0 - 1)
// = -1.2 and y = 1.2 * (1 - 1) = 0, the left of the middle row. A bags list shorter than n is
// fine: the remaining pieces get an empty field string.
std::string grid_of_pieces(int n, const std::vector<std::string>& bags = {}) {
    std::string s;
    for (int k = 1; k <= n; ++k) {
        const float x = 1.2f * static_cast<float>((k - 1) % 3 - 1);
        // The division by 3 has to stay in integers: pieces 1 to 3 all give row 0 and so share one
        // y. Dividing as floats would slope the row.
        const float y = 1.2f * static_cast<float>(1 - (k - 1) / 3);
        s += std::string(k > 1 ? ", " : "") +
             piece(k, x, y, static_cast<std::size_t>(k - 1) < bags.size() ? bags[static_cast<std::size_t>(k - 1)] : "");
    }
    return s;
}

// Counts the trail copies still alive under the board. A node marked for destruction can still be
// among the children, so it is left out; otherwise the count would lag behind the copies' end.
int trail_copies(lk::HeadlessRunner& r) {
    int n = 0;
    lk::Node* swap = r.find("zoom_container/zoom3/swap");
    for (std::size_t i = 0; i < swap->child_count(); ++i)
        if (swap->child(i)->name() == "trail" && !swap->child(i)->pending_destroy()) ++n;
    return n;
}

class Swap : public PuzzleTest {
protected:
    // Loads a fresh scene and opens close-up view 3, where the board sits. It may be called
    // repeatedly in one test, as the loops below do. The seen flag is set after play() and before
    // the view opens, so it belongs to the new scene.
    void start_board(const std::string& fields, const std::string& pieces,
                     lk::PlatformKind platform = lk::PlatformKind::desktop) {
        play({swap_puzzle(fields, pieces)}, platform);
        Global::seen_arr[3] = true;
        open_view(3);
    }
    void tap_piece(int k) { tap(path(k)); }
};

// With path_available false the empty neighbour lists do not matter, so the end pieces may change
// places. The answer asks for slot 9, which no piece of three can reach, so the board stays
// unsolved and the swap can be watched by itself.
TEST_F(Swap, SwapModeWithoutPathsExchangesAnyTwo) {
    start_board(R"("path_arr": ["", "", ""], "path_available": false, "answer": "9,9,9")", row_of_pieces(3));
    tap_piece(1);
    EXPECT_EQ(board(*runner).mclip1.get(), board(*runner).piece(1));
    tap_piece(3);
    EXPECT_FALSE(Global::mouse_enabled) << "the move closes the global gate";
    EXPECT_FALSE(board(*runner).move);
    EXPECT_GE(audio().play_count("move_btn_snd"), 1u);
    // The two waits split the move into its stages: after 0.3 s the pieces have arrived but keep
    // their old slot numbers, and by 0.45 s the check has exchanged the numbers and re-opened
    // input. Other tests wait the full 0.45 s in one step.
    runner->advance(0.3);
    EXPECT_NEAR(x_of(*runner, 1), 1.5f, 1e-4f);
    EXPECT_NEAR(x_of(*runner, 3), -1.5f, 1e-4f);
    EXPECT_EQ(val(*runner, 1), 1) << "slots are exchanged by the check";
    runner->advance(0.15);
    EXPECT_EQ(val(*runner, 1), 3);
    EXPECT_EQ(val(*runner, 3), 1);
    EXPECT_TRUE(board(*runner).move);
    EXPECT_TRUE(Global::mouse_enabled);
    EXPECT_FALSE(board(*runner).mclip1);
    // The log lists the slots in piece order: piece 1 on slot 3, piece 2 on 2, piece 3 on 1. The
    // count after "cnt..." is of pieces on their answer slot, here none because the answer is all
    // nines.
    EXPECT_TRUE(lk::log().contains("3,2,1,"));
    EXPECT_TRUE(lk::log().contains("cnt...0"));
}

TEST_F(Swap, SwapModeRefusesNonNeighboursAndIgnoresTheSelectedPiece) {
    start_board(std::string(kRowPaths) + R"(, "answer": "9,9,9")", row_of_pieces(3));
    tap_piece(1);
    tap_piece(1);
    EXPECT_EQ(board(*runner).mclip1.get(), board(*runner).piece(1)) << "a second tap on the selection changes nothing";
    EXPECT_EQ(audio().play_count("wrong_clk_snd"), 0u);
    EXPECT_EQ(board(*runner).piece(1)->get<lk::Sprite>()->sorting_order(), 6) << "raised while selected";

    // Slot 1 lists just slot 2 as its neighbour, so piece 3 is refused. In this mode a refusal
    // drops the selection and leaves move true, which is why piece 2 can be selected below without
    // any wait.
    tap_piece(3);
    EXPECT_EQ(audio().play_count("wrong_clk_snd"), 1u);
    EXPECT_TRUE(lk::is_tweening(runner->world().root())) << "the canvas shakes";
    EXPECT_FALSE(board(*runner).mclip1);
    EXPECT_TRUE(board(*runner).move);
    EXPECT_EQ(board(*runner).piece(1)->get<lk::Sprite>()->sorting_order(), 1);
    EXPECT_EQ(board(*runner).piece(1)->local_scale().x, 1.0f) << "the pulse stopped at the recorded scale";

    tap_piece(2);
    EXPECT_EQ(board(*runner).mclip1.get(), board(*runner).piece(2)) << "the next tap selects at once";
    tap_piece(3);
    runner->advance(0.45);
    EXPECT_EQ(val(*runner, 2), 3) << "a neighbour swaps";
}

// With one empty the last piece, b3, is the hole and is kept as mclip2 from the start. A single
// tap on a neighbouring piece is then enough to move it, with no selection step.
TEST_F(Swap, SingleEmptySlidesIntoTheHole) {
    start_board(std::string(kRowPaths) + R"(, "how_many_empty": 1, "answer": "9,9,9")", row_of_pieces(3));
    tap_piece(3);
    EXPECT_EQ(audio().play_count("clk_snd"), 0u) << "the hole itself does nothing";
    EXPECT_TRUE(board(*runner).move);

    tap_piece(1);
    EXPECT_EQ(audio().play_count("wrong_clk_snd"), 1u) << "slot 1 is not next to the hole";
    // Piece 2 is a legal move, but this tap falls inside the pause after the refusal, so it must
    // be dropped and not stored for later. The same tap succeeds once 0.2 s have passed.
    tap_piece(2);
    EXPECT_EQ(audio().play_count("move_btn_snd"), 0u) << "input re-opens only 0.2 s after a refusal";
    runner->advance(0.2);
    EXPECT_TRUE(Global::mouse_enabled);
    tap_piece(2);
    EXPECT_EQ(audio().play_count("move_btn_snd"), 1u);
    runner->advance(0.45);
    EXPECT_EQ(val(*runner, 2), 3);
    EXPECT_EQ(val(*runner, 3), 2) << "the hole takes the moved piece's old slot";
    // Pieces in the row stand at x = -1.5, 0 and 1.5, so 0 is slot 2, the place piece 2 has just
    // left.
    EXPECT_NEAR(x_of(*runner, 3), 0.0f, 1e-4f);
    EXPECT_EQ(board(*runner).mclip2.get(), board(*runner).piece(3)) << "the hole stays the other node";

    tap_piece(1);  // now next to the hole
    runner->advance(0.45);
    EXPECT_EQ(val(*runner, 1), 2);
    EXPECT_EQ(val(*runner, 3), 1);
}

// Four slots in a row, the last two nodes being holes. The order of nodes by slot runs 1,2,3,4,
// then 1,3,2,4 after the first move, 1,3,4,2 after the second, 3,1,4,2 after the third and 3,4,1,2
// after the fourth. Each tap below depends on the arrangement left by the one before.
TEST_F(Swap, MultiEmptyKeepsThePieceSelected) {
    start_board(R"("path_arr": ["2", "1,3", "2,4", "3"], "how_many_empty": 2, "answer": "9,9")", row_of_pieces(4));
    Swap_All_in_One& b = board(*runner);
    // pro tells the two kinds of node apart: 1 for a piece that can be selected, 0 for a hole that
    // can just be moved into.
    EXPECT_EQ(b.piece(1)->get<Property>()->pro, 1);
    EXPECT_EQ(b.piece(3)->get<Property>()->pro, 0);

    tap_piece(3);
    EXPECT_FALSE(b.mclip1) << "a hole with nothing selected does nothing";
    EXPECT_EQ(audio().play_count("clk_snd"), 0u);

    tap_piece(1);
    tap_piece(2);
    EXPECT_EQ(b.mclip1.get(), b.piece(2)) << "a tap on another piece moves the selection";
    tap_piece(3);
    EXPECT_TRUE(Global::mouse_enabled) << "multi-empty moves leave the global gate open";
    runner->advance(0.45);
    EXPECT_EQ(val(*runner, 2), 3);
    EXPECT_EQ(val(*runner, 3), 2);
    EXPECT_EQ(b.mclip1.get(), b.piece(2)) << "still selected";
    EXPECT_FALSE(b.mclip2);
    EXPECT_TRUE(b.move);

    tap_piece(4);  // slot 4 is next to slot 3: moves on at once
    runner->advance(0.45);
    EXPECT_EQ(val(*runner, 2), 4);

    tap_piece(1);
    tap_piece(3);  // the hole b3 stands on slot 2, next to slot 1
    runner->advance(0.45);
    EXPECT_EQ(val(*runner, 1), 2);
    tap_piece(4);  // the hole b4 stands on slot 3
    runner->advance(0.45);
    EXPECT_EQ(val(*runner, 1), 3);

    // A hole that is not a neighbour: refused, the piece stays selected.
    tap_piece(3);  // b3 stands on slot 1, two slots away
    // Piece 1 is on slot 3, whose neighbours are 2 and 4, so the hole on slot 1 is refused. Unlike
    // swap mode, the selection survives and it is the board's own move flag that stays closed for
    // 0.2 s.
    EXPECT_EQ(audio().play_count("wrong_clk_snd"), 1u);
    EXPECT_EQ(b.mclip1.get(), b.piece(1));
    EXPECT_FALSE(b.move);
    runner->advance(0.2);
    EXPECT_TRUE(b.move);
}

// Exchanging pieces 3 and 4 gives the slots 1,2,4,3 against the answer 2,1,4,3. Taken strictly,
// two pieces match. When pieces 1 and 2 share the id "A", each may stand on the other's slot and
// all four count. The ids "0" and "" form no group, so equal values there must not help.
TEST_F(Swap, LookAlikePiecesStandInForEachOther) {
    struct Case {
        const char* id;
        bool solved;
    } cases[] = {{"A", true}, {"0", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("id '") + c.id + "'");
        const std::string bag = std::string(R"("id": ")") + c.id + "\"";
        // Just the first two pieces receive the id; the answer needs pieces 3 and 4 on their exact
        // slots in all three cases.
        start_board(R"("path_arr": ["", "", "", ""], "path_available": false, "answer": "2,1,4,3")",
                    grid_of_pieces(4, {bag, bag}));
        tap_piece(3);
        tap_piece(4);
        runner->advance(0.45);
        EXPECT_EQ(Global::code_arr[3], c.solved);
        EXPECT_TRUE(lk::log().contains(c.solved ? "cnt...4" : "cnt...2"));
    }
}

// After the tap pair the slots read 2,1,3,4,5,6,7,8,9. The first three equal the answer, while
// pieces 4 to 8 differ from its nines. The same move therefore solves the board when three nodes
// are tested and leaves it unsolved when all nine are.
TEST_F(Swap, CheckValueOnlyTestsTheFirstNodes) {
    for (const bool partial : {true, false}) {
        SCOPED_TRACE(partial ? "check_value_only 3" : "whole board");
        start_board(std::string(R"("path_arr": ["", "", "", "", "", "", "", "", ""], "path_available": false,
                                   "answer": "2,1,3,9,9,9,9,9,9")") +
                        (partial ? R"(, "check_value_only": 3)" : ""),
                    grid_of_pieces(9));
        tap_piece(1);
        tap_piece(2);
        runner->advance(0.45);
        EXPECT_EQ(Global::code_arr[3], partial);
    }
}

TEST_F(Swap, AnswerWithATrailingComma) {
    start_board(R"("path_arr": ["", "", ""], "path_available": false, "answer": "3,2,1,")", row_of_pieces(3));
    // The comma at the end must not add a fourth entry. With an extra one, three matching pieces
    // could fall short of the answer's length.
    EXPECT_EQ(board(*runner).answer_arr, (std::vector<int>{3, 2, 1}));
    tap_piece(1);
    tap_piece(3);
    runner->advance(0.45);
    EXPECT_TRUE(Global::code_arr[3]);
    EXPECT_TRUE(lk::log().contains("cnt...3"));
}

// The scene has no answer field. A finished move must not take that as nothing left to match and
// report a win; the code flag is set through the skip button instead.
TEST_F(Swap, EmptyAnswerIsSolvedOnlyBySkipping) {
    start_board(R"("path_arr": ["", ""], "path_available": false)", row_of_pieces(2));
    tap_piece(1);
    tap_piece(2);
    runner->advance(0.45);
    EXPECT_FALSE(Global::code_arr[3]);
    runner->advance(10);
    tap("zoom_container/skip");
    runner->advance(0.15);
    EXPECT_TRUE(Global::code_arr[3]);
}

TEST_F(Swap, ClosingTheViewResetsTheBoard) {
    start_board(R"("path_arr": ["", "", ""], "path_available": false, "answer": "9,9,9")", row_of_pieces(3));
    tap_piece(1);
    // The first exchange is completed so that two pieces really are away from home before the
    // close. Selecting piece 3 afterwards adds a running pulse and a raised sorting order, so the
    // reset has position, slot, scale and order to restore.
    tap_piece(2);
    runner->advance(0.45);
    tap_piece(3);  // selected, pulsing and raised when the view closes
    runner->advance(0.3);
    close_view();
    Swap_All_in_One& b = board(*runner);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        lk::Node* n = b.piece(k);
        EXPECT_EQ(n->get<Property>()->val, k);
        EXPECT_NEAR(n->local_position().x, 1.5f * static_cast<float>(k - 2), 1e-4f);
        EXPECT_FLOAT_EQ(n->local_scale().x, 1.0f);
        EXPECT_EQ(n->get<lk::Sprite>()->sorting_order(), 1);
    }
    EXPECT_FALSE(b.mclip1);
    // One more second lets a pulse that is still running show itself; the scale checked in the
    // loop above could be right just for the moment of the reset.
    runner->advance(1);
    EXPECT_FLOAT_EQ(b.piece(3)->local_scale().x, 1.0f) << "the pulse was stopped";
}

// Nodes 2 and 3 are the holes here, so taps on 1 and 2 start a move at once. It is still running
// when the view closes, and the answer "3" differs from piece 1's slot 2, so the move itself would
// not solve the board.
TEST_F(Swap, ClosingDuringAMultiEmptyMoveLeavesTheBoardRestored) {
    start_board(R"("path_arr": ["2", "1,3", "2"], "how_many_empty": 2, "answer": "3")", row_of_pieces(3));
    tap_piece(1);
    tap_piece(2);
    ASSERT_FALSE(board(*runner).move);
    tap("zoom_container/zoom_close");  // multi-empty moves leave the close button usable
    // Long enough for the interrupted move and its check to have ended, had they survived. Either
    // one finishing late would shift piece 1 or its slot number after the reset.
    runner->advance(1);
    Swap_All_in_One& b = board(*runner);
    EXPECT_NEAR(b.piece(1)->local_position().x, -1.5f, 1e-4f) << "the move does not carry on after the reset";
    EXPECT_EQ(b.piece(1)->get<Property>()->val, 1);
    EXPECT_TRUE(b.move) << "the board takes presses when the view is opened again";
    open_view(3);
    tap_piece(1);
    EXPECT_EQ(b.mclip1.get(), b.piece(1));
}

// With piece 2 selected, slots 1 and 3 are its neighbours, so those pieces turn while piece 2
// stays still. The testing field is set because the test needs the testing/view button to be
// active.
TEST_F(Swap, ViewPressTurnsTheNeighboursHalfWayAndBack) {
    SceneParts parts{swap_puzzle(std::string(kRowPaths) + R"(, "answer": "9,9,9")", row_of_pieces(3))};
    parts.global_fields = R"("testing": true)";
    play(parts);
    Global::seen_arr[3] = true;
    open_view(3);
    ASSERT_TRUE(active("testing/view"));
    tap("testing/view");
    runner->advance(0.3);
    EXPECT_FLOAT_EQ(board(*runner).piece(1)->local_rotation().z, 0) << "nothing selected: no hint";

    tap_piece(2);
    // The hint starts at the press frame's time, one frame on.
    const double pressed = runner->time() + 1.0 / 60;
    tap("testing/view");
    // Waits up to a fixed moment, not for a fixed length, because the tap itself uses up some
    // time. The angle is then read 0.2 s after the hint's start, at its turning point.
    runner->advance(pressed + 0.2 - runner->time());
    EXPECT_NEAR(board(*runner).piece(1)->local_rotation().z, 180, 0.5f);
    EXPECT_NEAR(board(*runner).piece(3)->local_rotation().z, 180, 0.5f);
    EXPECT_FLOAT_EQ(board(*runner).piece(2)->local_rotation().z, 0);
    runner->advance(0.5);
    EXPECT_NEAR(board(*runner).piece(1)->local_rotation().z, 0, 0.5f);
    EXPECT_EQ(board(*runner).mclip1.get(), board(*runner).piece(2)) << "the hint keeps the selection";
}

TEST_F(Swap, ViewPressedAgainWhileItRunsEndsWithThePiecesAtRest) {
    SceneParts parts{swap_puzzle(std::string(kRowPaths) + R"(, "answer": "9,9,9")", row_of_pieces(3))};
    parts.global_fields = R"("testing": true)";
    play(parts);
    Global::seen_arr[3] = true;
    open_view(3);
    tap_piece(2);
    tap("testing/view");
    runner->advance(0.1);
    ASSERT_GT(board(*runner).piece(1)->local_rotation().z, 10.0f) << "under way";
    // The second press comes while the pieces stand at some angle above 10 degrees. If that angle
    // were taken as the resting one, they would end up crooked.
    tap("testing/view");
    runner->advance(1.5);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        // A full turn is as good as none: remainder() maps an angle such as 359.9995 to -0.0005,
        // so an end just below 360 passes as well as one at 0.
        EXPECT_NEAR(std::remainder(board(*runner).piece(k)->local_rotation().z, 360.0f), 0.0f, 1e-3f);
    }
}

TEST_F(Swap, MotionTrailFollowsTheMovingPiece) {
    for (const bool trail : {true, false}) {
        SCOPED_TRACE(trail ? "move_effect" : "no move_effect");
        start_board(std::string(R"("path_arr": ["", ""], "path_available": false, "answer": "9,9", "move_effect": )") +
                        (trail ? "true" : "false"),
                    row_of_pieces(2));
        tap_piece(1);
        tap_piece(2);
        // The move is still under way at 0.1 s and copies are still on the board, so this is when
        // the trail can be counted. A selected piece has order 6, which puts its copies at 5.
        runner->advance(0.1);
        if (trail) {
            EXPECT_GT(trail_copies(*runner), 3);
            lk::Node* copy = runner->find("zoom_container/zoom3/swap/trail");
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->get<lk::Sprite>()->sorting_order(), 5) << "one below the raised piece";
            EXPECT_LT(copy->get<lk::Sprite>()->opacity(), 0.5f + 1e-4f);
        } else {
            EXPECT_EQ(trail_copies(*runner), 0);
        }
        runner->advance(0.6);
        EXPECT_EQ(trail_copies(*runner), 0) << "each copy goes after half the move's duration";
    }
}

// Sampling at half time tells a full turn from no turn at all, since both end at the same angle.
TEST_F(Swap, MoveWithRotationMakesOneFullTurn) {
    start_board(R"("path_arr": ["", ""], "path_available": false, "answer": "9,9", "move_with_rot": true)",
                row_of_pieces(2));
    tap_piece(1);
    const double pressed = runner->time();
    tap_piece(2);
    runner->advance(pressed + 0.15 - runner->time());
    const float mid = board(*runner).piece(1)->local_rotation().z;
    // One turn in 0.3 s is 20 degrees for each frame of 1/60 s at even speed, so a tolerance of 10
    // allows for half a frame.
    EXPECT_NEAR(mid, 180, 10) << "half way round at half time";
    runner->advance(0.2);
    for (int k : {1, 2}) {
        const float z = board(*runner).piece(k)->local_rotation().z;
        // The end angle may be stored just above 0 or just below 360; both mean upright.
        EXPECT_TRUE(z < 0.5f || z > 359.5f) << k << ": " << z;
    }
}

}  // namespace
}  // namespace puzzle_test
