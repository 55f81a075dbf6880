// The swap and ring relatives of the all-in-one board: Swap_Move (swaps and
// ring buttons), the picture swap, the three built-in variants and the move
// puzzle: their built-in tables, ring orders, refusals, the early end of a
// ring turn, the arrangement on closing and the scene overrides that make
// a board solvable.
#include "platform/draw/sprite.h"
#include "platform/tween/tween.h"
#include "puzzles/move_puzzle.h"
#include "puzzles/picture_swap.h"
#include "puzzles/swap_move.h"
#include "puzzles/swap_variants.h"
#include "room/property.h"
#include "tests/puzzles/puzzle_fixture.h"

namespace puzzle_test {
namespace {

// Every helper of the fixture finds its nodes below this path, so it must agree with the name
// written by board() and with the view opened in start_board().
const std::string kBoard = "zoom_container/zoom3/board";

// Slot s of a 3 by 4 grid, 1.2 units apart, numbered row by row.
lk::Vec2 grid_place(int s) {
    // Slots count from 1, hence the s - 1. Slot 7 gives row 1, column 2 and so the place (0.6, 0);
    // slot 1 is the top left corner at (-1.8, 1.2) and slot 12 the bottom right at (1.8, -1.2).
    const int row = (s - 1) / 4, col = (s - 1) % 4;
    return {1.2f * (static_cast<float>(col) - 1.5f), 1.2f * (1.0f - static_cast<float>(row))};
}

// Piece k starts on slot k. The list has no comma at its end, so that buttons() can be appended
// directly.
std::string grid_pieces(int n) {
    std::string s;
    for (int k = 1; k <= n; ++k) s += std::string(k > 1 ? ", " : "") + piece(k, grid_place(k).x, grid_place(k).y);
    return s;
}

// The move puzzle gives its pieces no collider; these carry their own.
std::string grid_pieces_with_colliders(int n) {
    std::string s = grid_pieces(n);
    // This must match the text that piece() writes, character for character. If it doesn't,
    // nothing is replaced and the pieces come back without colliders, with no error.
    const std::string plain = R"("sorting_order": 1})";
    const std::string boxed = plain + R"(, {"type": "BoxCollider2D"})";
    // The replacement begins with the searched text, so the search has to go on behind the whole
    // of it. Stepping less would find the same place again and never end.
    for (std::size_t at = 0; (at = s.find(plain, at)) != std::string::npos; at += boxed.size())
        s.replace(at, plain.size(), boxed);
    return s;
}

// Each entry starts with a comma, so the result can only follow at least one piece. Button k
// stands at x = k - 4, below the lowest grid row, whose centre is at y = -1.2.
std::string buttons(int n) {
    std::string s;
    for (int k = 1; k <= n; ++k)
        s += R"(, {"name": "btn)" + std::to_string(k) + R"(", "position": [)" + std::to_string(-4.0f + 1.0f * k) +
             R"(, -2.6, 0], "components": [{"type": "Sprite", "size": [0.6, 0.6], "sorting_order": 1}]})";
    return s;
}

// `fields` and `children` are pasted in as raw JSON. The comma before `fields` is written only
// when there are some, as an empty string would otherwise leave a stray comma in the component.
std::string board(const std::string& type, const std::string& fields, const std::string& children) {
    return R"({"name": "board", "scale": [100, 100, 1], "components": [{"type": ")" + type + "\"" +
           (fields.empty() ? "" : ", " + fields) + R"(}], "children": [)" + children + "]}";
}

class SwapFamily : public PuzzleTest {
protected:
    void start_board(const std::string& type, const std::string& fields, const std::string& children,
                     lk::PlatformKind platform = lk::PlatformKind::desktop) {
        play({board(type, fields, children)}, platform);
        open_view(3);
    }
    template <class T>
    T& kind() {
        // The component is dereferenced unchecked, so T must be the type the board was started
        // with. The reference belongs to the current scene; fetch it again after another
        // start_board().
        return *find(kBoard)->get<T>();
    }
    lk::Node* b(int k) { return find(kBoard + "/b" + std::to_string(k)); }
    int val(int k) { return b(k)->get<Property>()->val; }
    void tap_piece(int k) { tap(kBoard + "/b" + std::to_string(k)); }
    void tap_button(int k) { tap(kBoard + "/btn" + std::to_string(k)); }
    // Slot number and place are checked together because they change at different moments: the
    // piece glides to its new place, while its number is rewritten only by the check that follows.
    void expect_at(int k, int slot) {
        SCOPED_TRACE("b" + std::to_string(k) + " on slot " + std::to_string(slot));
        EXPECT_EQ(val(k), slot);
        EXPECT_NEAR(b(k)->local_position().x, grid_place(slot).x, 1e-4f);
        EXPECT_NEAR(b(k)->local_position().y, grid_place(slot).y, 1e-4f);
    }
    // The skip appears 10 s after the view opens. A failed ASSERT leaves only this helper, not the
    // calling test, which then runs on without the skip having been pressed.
    void press_skip() {
        runner->advance(10);
        ASSERT_TRUE(active("zoom_container/skip"));
        tap("zoom_container/skip");
        runner->advance(0.15);
    }
};

// ---- Swap_Move ------------------------------------------------------------------

TEST_F(SwapFamily, SwapMoveFollowsTheBuiltInNeighbours) {
    start_board("Swap_Move", R"("total_objects": 12)", grid_pieces(12));
    Swap_Move& sm = kind<Swap_Move>();
    tap_piece(1);
    EXPECT_FALSE(sm.mclip1) << "slot 1 has no neighbours: its piece cannot be selected";
    EXPECT_EQ(audio().play_count("clk_snd"), 0u);

    tap_piece(2);
    EXPECT_EQ(sm.mclip1.get(), b(2));
    tap_piece(3);
    // The refusal also drops the selection and restores the sorting order, so the next tap starts
    // a new pair instead of completing this one.
    EXPECT_EQ(audio().play_count("wrong_clk_snd"), 1u) << "slot 2 reaches only slot 8";
    EXPECT_FALSE(sm.mclip1);
    EXPECT_TRUE(sm.move);
    EXPECT_EQ(b(2)->get<lk::Sprite>()->sorting_order(), 1);

    tap_piece(6);
    tap_piece(12);
    // During the swap the board refuses presses through its own `move` flag, not through the
    // global gate.
    EXPECT_TRUE(Global::mouse_enabled) << "its moves leave the global gate open";
    EXPECT_FALSE(sm.move);
    // Stops short of the check at 0.3 s, so the old slot number must still be there; the 0.1 s
    // below then carries the time past it.
    runner->advance(0.25);
    EXPECT_EQ(val(6), 6) << "the slots change at the check, 0.3 s after the swap";
    runner->advance(0.1);
    expect_at(6, 12);
    expect_at(12, 6);
    EXPECT_TRUE(sm.move);
    EXPECT_TRUE(lk::log().mentions("cnt..."));
    EXPECT_FALSE(Global::code_arr[3]);
}

// Each pair is a piece and the slot it must reach. Ring 1 runs 1, 2, 3, 4 and back to 1; ring 4
// runs 3, 4, 10, 9 and back to 3, so its pieces don't move in the order of their numbers.
TEST_F(SwapFamily, SwapMoveRingsTurnInTheirOrder) {
    struct Case {
        int button;
        std::vector<std::pair<int, int>> moves;  // piece, slot after the turn
    } cases[] = {{1, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}}, {4, {{3, 4}, {4, 10}, {10, 9}, {9, 3}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        start_board("Swap_Move", R"("total_objects": 12, "total_buttons": 4)", grid_pieces(12) + buttons(4));
        // The turn starts in the press frame, one frame on.
        const double pressed = runner->time() + 1.0 / 60;
        tap_button(c.button);
        EXPECT_EQ(audio().play_count("clk_snd"), 1u);
        EXPECT_FALSE(kind<Swap_Move>().move);
        EXPECT_TRUE(lk::log().contains("2222222222222")) << "the whole turn runs in the press frame";
        // The tap itself uses up some frames, so the wait is worked out from the press time and
        // ends 0.5 s after it. A plain advance(0.5) would stop later and leave the timing of the
        // check untested.
        runner->advance(pressed + 0.5 - runner->time());
        for (const auto& [k, slot] : c.moves) expect_at(k, slot);
        runner->advance(0.05);
        EXPECT_TRUE(lk::log().mentions("cnt..."));
        EXPECT_TRUE(kind<Swap_Move>().move);
    }
}

TEST_F(SwapFamily, SwapMoveRingCarriesTheSelectedPiece) {
    start_board("Swap_Move", R"("total_objects": 12, "total_buttons": 4)", grid_pieces(12) + buttons(4));
    tap_piece(2);
    tap_button(1);
    runner->advance(0.6);
    EXPECT_EQ(kind<Swap_Move>().mclip1.get(), b(2)) << "still selected after the turn";
    // Ring 1 takes the piece from slot 2 to slot 3. The selection follows the node, not the slot
    // it was picked on.
    EXPECT_EQ(val(2), 3);
    EXPECT_TRUE(lk::is_tweening(*b(2))) << "still pulsing";
}

TEST_F(SwapFamily, RingTurnThatMeetsAnEmptySlotEndsAndReopensInput) {
    // Ring 3 (9, 10, 11, 12) on a board of 8 pieces: no piece stands on slot 9.
    start_board("Swap_Move", R"("total_objects": 8, "total_buttons": 3)", grid_pieces(8) + buttons(3));
    tap_button(3);
    EXPECT_TRUE(lk::log().mentions("ring turn ended early"));
    // The check must come even though the turn was cut short, since the board takes no presses
    // until it has run.
    runner->advance(0.55);
    EXPECT_TRUE(lk::log().mentions("cnt..."));
    EXPECT_TRUE(kind<Swap_Move>().move) << "the board takes presses again";
    tap_piece(2);
    EXPECT_EQ(kind<Swap_Move>().mclip1.get(), b(2));
}

// With no `total_objects` in the scene no piece is prepared, so a tap selects nothing and no move
// can reach an answer. The skip still solves the view.
TEST_F(SwapFamily, SwapMoveWithBuiltInCountsIsSolvedOnlyBySkipping) {
    start_board("Swap_Move", "", grid_pieces(12));
    EXPECT_EQ(kind<Swap_Move>().prepared_count(), 0) << "no built-in piece count";
    tap_piece(2);
    EXPECT_FALSE(kind<Swap_Move>().mclip1);
    press_skip();
    EXPECT_TRUE(Global::code_arr[3]);
    EXPECT_TRUE(lk::log().contains("sucesss"));
}

// The lists are indexed by slot or piece from 1: `path_arr` lets slots 2 and 3 exchange and gives
// slot 1 no neighbour, and the ring ends with its first slot to close the circle. In `ans_arr`,
// piece 1 belongs on slot 3, piece 2 on slot 2 and piece 3 on slot 1.
TEST_F(SwapFamily, SceneOverridesMakeASwapMoveBoardSolvable) {
    start_board("Swap_Move",
                R"("total_objects": 3, "check_count": 3, "total_buttons": 1, "path_arr": ["", "3", "2"],
                   "ring_arr": ["1,2,3,1"], "ans_arr": [3, 2, 1])",
                grid_pieces(3) + buttons(1));
    tap_button(1);  // 1 -> 2, 2 -> 3, 3 -> 1
    runner->advance(0.6);
    // After the turn the slots of b1, b2 and b3 are 2, 3, 1, which isn't the answer yet.
    // Exchanging b1 and b2 gives 3, 2, 1, which is.
    EXPECT_FALSE(Global::code_arr[3]);
    tap_piece(1);  // on slot 2, next to slot 3 where b2 stands
    tap_piece(2);
    runner->advance(0.35);
    EXPECT_TRUE(Global::code_arr[3]);
    EXPECT_FALSE(Global::mouse_enabled) << "closed from success until the view closes";
}

TEST_F(SwapFamily, SwapMoveClosingTheViewPutsThePiecesHome) {
    start_board("Swap_Move", R"("total_objects": 12, "total_buttons": 1)", grid_pieces(12) + buttons(1));
    tap_button(1);
    runner->advance(0.2);
    tap("zoom_container/zoom_close");  // during the turn
    // No time passes between the close tap and these checks, so the pieces must be put home by the
    // closing itself and not by a later step.
    for (int k = 1; k <= 4; ++k) expect_at(k, k);
    EXPECT_TRUE(kind<Swap_Move>().move);
    // Long enough for the check of the interrupted turn to have come, had it not been cancelled.
    runner->advance(1);
    EXPECT_FALSE(lk::log().mentions("cnt...")) << "the turn's check went with the view";
}

// ---- the picture swap -----------------------------------------------------------

// Piece k: a mask of one slot, rest layer 2k, and its "bg" showing the
// picture shifted so that the part for slot k falls inside the mask.
std::string picture_pieces() {
    std::string s;
    for (int k = 1; k <= 12; ++k) {
        // The child's position is the negative of the mask's, so with every piece home all the
        // pictures lie exactly on each other around the board's centre. The picture measures 4.8
        // by 3.6, four by three slots of 1.2.
        const lk::Vec2 p = grid_place(k);
        // Each mask covers only the layers 2k - 1 to 2k, so the ranges of two pieces never
        // overlap: b6 has 11 to 12 and b7 has 13 to 14. With a shared layer one mask would also
        // uncover the picture of another piece.
        const int pos = 2 * k;
        s += std::string(k > 1 ? ", " : "") + R"({"name": "b)" + std::to_string(k) + R"(", "position": [)" +
             std::to_string(p.x) + ", " + std::to_string(p.y) +
             R"(, 0], "components": [{"type": "SpriteMask", "size": [1.2, 1.2], "custom_range": true,
               "front_sorting_order": )" +
             std::to_string(pos) + R"(, "back_sorting_order": )" + std::to_string(pos - 1) +
             R"(}], "children": [{"name": "bg", "position": [)" + std::to_string(-p.x) + ", " + std::to_string(-p.y) +
             R"(, 0], "components": [{"type": "Sprite", "size": [4.8, 3.6], "sorting_order": )" + std::to_string(pos) +
             R"(, "mask_interaction": "visible_inside"}]}]})";
    }
    return s;
}

int mask_front(lk::Node* n) { return n->get<lk::SpriteMask>()->front_sorting_order(); }
int bg_order(lk::Node* n) { return n->find_child("bg")->get<lk::Sprite>()->sorting_order(); }

TEST_F(SwapFamily, PictureSwapStartsShuffledByItsStartLayout) {
    start_board("Swap_Puzzle_No_crop", "", picture_pieces());
    runner->advance(0.05);
    // Entry k - 1 is the slot on which piece k starts: b1 on 11, b2 on 5, b6 on 1. The tests below
    // pick their pairs from this table.
    const int start[] = {11, 5, 9, 7, 10, 1, 2, 12, 4, 8, 6, 3};
    for (int k = 1; k <= 12; ++k) {
        expect_at(k, start[k - 1]);
        EXPECT_NE(val(k), k) << "no piece starts on its own slot";
        EXPECT_EQ(b(k)->get<Property>()->pos, 2 * k);
    }
    EXPECT_TRUE(lk::log().mentions("1..."));
}

TEST_F(SwapFamily, PictureSwapRaisesTheSelectedPieceAndSwapsOnlyGridNeighbours) {
    start_board("Swap_Puzzle_No_crop", "", picture_pieces());
    runner->advance(0.05);
    // b6 stands on slot 1, b7 on slot 2 (a side), b2 on slot 5 (below), b5 on slot 10.
    tap_piece(6);
    // Raising adds 100 to the rest layer, here 12 + 100. The highest layer at rest is 24, for b12,
    // and the lowest raised one would be 102. Mask and picture must rise together, or the picture
    // would leave the range its mask covers.
    EXPECT_EQ(mask_front(b(6)), 112);
    EXPECT_EQ(b(6)->get<lk::SpriteMask>()->back_sorting_order(), 111);
    EXPECT_EQ(bg_order(b(6)), 112) << "a raised piece draws above every piece at rest";
    tap_piece(5);
    EXPECT_EQ(audio().play_count("wrong_clk_snd"), 1u) << "slot 10 shares no side with slot 1";
    EXPECT_EQ(mask_front(b(6)), 12);
    EXPECT_EQ(bg_order(b(6)), 12);
    EXPECT_FALSE(kind<Swap_Puzzle_No_crop>().mclip1);

    tap_piece(6);
    tap_piece(7);
    EXPECT_EQ(bg_order(b(7)), 114) << "the other piece of the swap is raised too";
    runner->advance(0.35);
    expect_at(6, 2);
    expect_at(7, 1);
    EXPECT_EQ(bg_order(b(6)), 12);
    EXPECT_EQ(bg_order(b(7)), 14);
    EXPECT_TRUE(Global::mouse_enabled);
}

TEST_F(SwapFamily, PictureSwapKeepsItsArrangementWhenTheViewCloses) {
    start_board("Swap_Puzzle_No_crop", "", picture_pieces());
    runner->advance(0.05);
    tap_piece(6);
    tap_piece(7);
    runner->advance(0.35);
    // Leaves a selected piece behind, raised and pulsing. The closing must undo both, which the
    // layer 4 and the scale 1 below show, but without moving any piece.
    tap_piece(2);  // selected when the view closes
    close_view();
    open_view(3);
    runner->advance(0.05);
    expect_at(6, 2);
    expect_at(7, 1);
    expect_at(2, 5);
    EXPECT_FALSE(kind<Swap_Puzzle_No_crop>().mclip1);
    EXPECT_EQ(bg_order(b(2)), 4);
    EXPECT_FLOAT_EQ(b(2)->local_scale().x, 1.0f);

    // Closed in the middle of a swap: the swap lands, slots and places agree.
    tap_piece(6);
    tap_piece(7);
    tap("zoom_container/zoom_close");
    runner->advance(1);
    // The first swap had put b6 on slot 2 and b7 on slot 1, so this second one brings them back to
    // 1 and 2. A swap that was dropped instead would leave them the other way round.
    expect_at(6, 1);
    expect_at(7, 2);
    EXPECT_TRUE(kind<Swap_Puzzle_No_crop>().move);
}

TEST_F(SwapFamily, PictureSwapIsSolvedWithEveryPieceHome) {
    // Only pieces 1 and 2 start exchanged, so a single swap between neighbours brings all twelve
    // home.
    start_board("Swap_Puzzle_No_crop", R"("change_arr": [2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12])", picture_pieces(),
                lk::PlatformKind::browser);
    runner->advance(10);
    EXPECT_TRUE(active("zoom_container/skip"));
    EXPECT_FALSE(Global::ad_alert_val) << "its skip button comes without the notice";
    tap_piece(1);
    tap_piece(2);
    runner->advance(0.35);
    EXPECT_TRUE(lk::log().contains("cnt...12"));
    EXPECT_TRUE(Global::code_arr[3]);
}

// ---- the three built-in variants ---------------------------------------------------

TEST_F(SwapFamily, VariantsWithBuiltInValuesAreSolvedOnlyBySkipping) {
    // `extra` goes only to nodes 3 and up. It is filled in for just the last type, whose nodes 3
    // and 4 thereby become empty slots.
    struct Case {
        const char* type;
        int nodes;
        const char* extra;  // authored bags: the empty slots of the multi-empty board
    } cases[] = {{"backup_Swap_Puzzle1", 2, ""}, {"backup_empty1", 3, ""}, {"backup_swap_empty1", 4, R"("pro": 0)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string pieces;
        for (int k = 1; k <= c.nodes; ++k)
            pieces += std::string(k > 1 ? ", " : "") +
                      piece(k, grid_place(k).x, grid_place(k).y, k > 2 && *c.extra ? c.extra : "");
        start_board(c.type, "", pieces);
        // One legal move each: the two pieces swap, b2 slides into the hole
        // b1, piece 1 moves to the empty slot 3.
        if (std::string(c.type) == "backup_empty1") {
            tap_piece(2);
        } else {
            tap_piece(1);
            tap_piece(std::string(c.type) == "backup_Swap_Puzzle1" ? 2 : 3);
        }
        EXPECT_GE(audio().play_count("move_btn_snd"), 1u);
        EXPECT_TRUE(Global::mouse_enabled);
        // Waits past the check of the slowest variant, so that a move which did solve the board
        // would have shown by now.
        runner->advance(0.6);
        EXPECT_FALSE(Global::code_arr[3]) << "the answer names slots outside the board";
        press_skip();
        EXPECT_TRUE(Global::code_arr[3]);
    }
}

TEST_F(SwapFamily, SingleEmptyVariantRefusesItsHoleAndReopensAfterHalfASecond) {
    start_board("backup_empty1", "", grid_pieces(3));
    backup_empty1& be = kind<backup_empty1>();
    EXPECT_EQ(be.mclip2.get(), b(1)) << "node 1 is the empty slot";
    tap_piece(1);
    EXPECT_EQ(audio().play_count("wrong_clk_snd"), 1u);
    tap_piece(2);
    runner->advance(0.3);
    // The tap above came while input was closed by the refusal and must be lost, not queued. With
    // 0.25 s more the 0.5 s are over, and the same tap is taken.
    EXPECT_EQ(audio().play_count("move_btn_snd"), 0u) << "input re-opens 0.5 s after a refusal";
    runner->advance(0.25);
    tap_piece(2);
    EXPECT_EQ(audio().play_count("move_btn_snd"), 1u);
    runner->advance(0.55);
    expect_at(2, 1);
    expect_at(1, 2);
    EXPECT_EQ(b(2)->get<lk::Sprite>()->sorting_order(), 6) << "the moved piece keeps its raised order";
    // The line lists the slot of each piece in the order of the nodes: b1, the hole, is on 2, b2
    // on 1 and b3 still on 3.
    EXPECT_TRUE(lk::log().contains("2,1,3,"));
    // The move above has already written its own lines, so the log is emptied to let the check
    // below see only what the skip adds.
    lk::log().clear();
    press_skip();
    EXPECT_FALSE(lk::log().mentions("cnt...")) << "no diagnostic lines after a skip";
}

TEST_F(SwapFamily, MultiEmptyVariantMovesTheSelectionAndLogsItsAnswerLine) {
    std::string pieces = piece(1, -1.8f, 0) + ", " + piece(2, -0.6f, 0) + ", " + piece(3, 0.6f, 0, R"("pro": 0)") +
                         ", " + piece(4, 1.8f, 0, R"("pro": 0)");
    start_board("backup_swap_empty1", "", pieces);
    backup_swap_empty1& bs = kind<backup_swap_empty1>();
    tap_piece(1);
    // Gives the pulse time to grow, otherwise the scale could still be close to 1 and the return
    // to it would prove nothing.
    runner->advance(0.25);
    EXPECT_GT(b(1)->local_scale().x, 1.01f) << "pulsing";
    tap_piece(2);
    EXPECT_FLOAT_EQ(b(1)->local_scale().x, 1.0f) << "back to its recorded scale";
    EXPECT_EQ(bs.mclip1.get(), b(2));
    tap_piece(4);
    runner->advance(0.55);
    EXPECT_EQ(val(2), 4);
    EXPECT_EQ(bs.mclip1.get(), b(2)) << "the piece stays selected";
    // The moved piece and the empty slot trade numbers: b2 goes from 2 to 4 and b4 from 4 to 2,
    // while b1 and b3 keep theirs.
    EXPECT_TRUE(lk::log().contains("ans...1,4,3,2,"));
}

TEST_F(SwapFamily, OverriddenVariantBoardIsSolvedByAMove) {
    // Sliding b2 into the hole gives b1 slot 2 and b2 slot 1, with b3 untouched, which is this
    // answer after one move.
    start_board("backup_empty1", R"("ans_arr": [2, 1, 3])", grid_pieces(3));
    tap_piece(2);
    runner->advance(0.55);
    EXPECT_TRUE(Global::code_arr[3]);
}

TEST_F(SwapFamily, VariantsPutTheirNodesHomeWhenTheViewCloses) {
    for (const char* type : {"backup_Swap_Puzzle1", "backup_empty1"}) {
        SCOPED_TRACE(type);
        // No piece can reach slot 9 on a board of three, so the move can't solve the puzzle and
        // the view closes only through close_view().
        start_board(type, R"("total_objects": 3, "ans_arr": [9, 9, 9])", grid_pieces(3));
        if (std::string(type) == "backup_empty1") {
            tap_piece(2);
        } else {
            tap_piece(1);
            tap_piece(2);
        }
        runner->advance(0.6);
        close_view();
        for (int k = 1; k <= 3; ++k) expect_at(k, k);
    }
}

// ---- the move puzzle ------------------------------------------------------------------

TEST_F(SwapFamily, MovePuzzleRingOneTurnsItsSixSlots) {
    start_board("move_puzzle1", "", grid_pieces(12) + buttons(1));
    const double pressed = runner->time() + 1.0 / 60;  // the press frame's time
    tap_button(1);
    tap_button(1);  // a press during the turn is ignored
    EXPECT_EQ(audio().play_count("clk_snd"), 1u);
    runner->advance(pressed + 0.5 - runner->time());
    // The ring follows the edge of two grid rows of three, 7, 8, 9, 12, 11, 10, and not the order
    // of the numbers.
    const std::pair<int, int> moves[] = {{7, 8}, {8, 9}, {9, 12}, {12, 11}, {11, 10}, {10, 7}};
    for (const auto& [k, slot] : moves) expect_at(k, slot);
    expect_at(1, 1);
    runner->advance(0.05);
    EXPECT_TRUE(lk::log().mentions("cnt..."));
    EXPECT_TRUE(kind<move_puzzle1>().move);
    EXPECT_FALSE(kind<move_puzzle1>().press);

    // With the turn above this makes six, one for each slot of the ring, so every piece has gone
    // once round and is home again.
    for (int turn = 2; turn <= 6; ++turn) {
        tap_button(1);
        runner->advance(1.05);
    }
    for (int k = 7; k <= 12; ++k) expect_at(k, k);
}

TEST_F(SwapFamily, MovePuzzleWithBuiltInValuesCountsItsPiecesAfterASkip) {
    // The colliders let the tap hit the piece itself. Without them the silence checked below would
    // only show that nothing was there to press.
    start_board("move_puzzle1", "", grid_pieces_with_colliders(12) + buttons(1));
    tap_piece(3);
    EXPECT_EQ(audio().play_count("clk_snd"), 0u) << "a press on a piece does nothing";
    press_skip();
    // No ring was turned, so each piece still stands on its own slot and the line counts up from 1
    // to 12.
    EXPECT_TRUE(lk::log().contains("ans...1,2,3,4,5,6,7,8,9,10,11,12,"));
    EXPECT_TRUE(Global::code_arr[3]);
}

TEST_F(SwapFamily, MovePuzzleTurnThatMeetsAnEmptySlotEndsAndReopensInput) {
    // Ring 2 (10, 13, 6, 14) on a board of 12: slot 13 holds no piece.
    start_board("move_puzzle1", R"("total_buttons": 2)", grid_pieces(12) + buttons(2));
    // The refused part of the turn still costs a click sound, which is why the count below is 2
    // after the second button.
    tap_button(2);
    EXPECT_TRUE(lk::log().mentions("ring turn ended early"));
    runner->advance(0.55);
    EXPECT_TRUE(lk::log().mentions("cnt..."));
    EXPECT_TRUE(kind<move_puzzle1>().move);
    tap_button(1);
    EXPECT_EQ(audio().play_count("clk_snd"), 2u) << "the next turn is taken";
}

TEST_F(SwapFamily, OverriddenMovePuzzleIsSolvedByATurn) {
    // One turn takes the pieces 1 to 4 to the slots 2, 3, 4 and 1, exactly `ans_arr`, so all four
    // count as right in the log line below.
    start_board("move_puzzle1", R"("total_objects": 4, "ring_arr": ["1,2,3,4,1"], "ans_arr": [2, 3, 4, 1],
                                   "group_size": 2)",
                grid_pieces(4) + buttons(1));
    tap_button(1);
    runner->advance(1.05);
    EXPECT_TRUE(lk::log().contains("cnt...4"));
    EXPECT_TRUE(Global::code_arr[3]);
}

TEST_F(SwapFamily, MovePuzzleClosedDuringATurnTakesTheNextTurn) {
    start_board("move_puzzle1", "", grid_pieces(12) + buttons(1));
    tap_button(1);
    runner->advance(0.2);  // the turn's check is pending
    tap("zoom_container/zoom_close");
    // Carries the time to 0.7 s after the press, past the moment of the pending check. A check
    // that outlived the closing would have to show itself here, before the pieces are looked at.
    runner->advance(0.5);
    for (int k = 7; k <= 12; ++k) expect_at(k, k);
    open_view(3);
    tap_button(1);
    runner->advance(1.05);
    // Piece 7 on slot 8 shows both that the turn was taken and that it started from home.
    // Continuing from the interrupted turn would have put it on slot 9.
    expect_at(7, 8);
}

}  // namespace
}  // namespace puzzle_test
