// Find same: turning a card about its vertical axis (edge-on halfway, when
// its face changes), pairs and mismatches, the closed input while comparing
// and after a mismatch, the fifth pair solving, and the reset.
#include "puzzles/find_same.h"

#include <cmath>

#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "tests/puzzles/kinds_fixture.h"

namespace puzzle_test {
namespace {

// Cards b1..b10 in two rows; card i shows picture (i + 1) / 2, so b1/b2,
// b3/b4 ... are the pairs.
std::string cards() {
    std::string kids;
    for (int i = 1; i <= 10; ++i) {
        // Column (i - 1) % 5 gives x from -3 to 3 in steps of 1.5. Card 6 starts the second row at
        // (-3, -1).
        const float x = -3.0f + 1.5f * static_cast<float>((i - 1) % 5);
        const float y = (i <= 5) ? 1.0f : -1.0f;
        kids += (i > 1 ? ", " : "") +
                thing("b" + std::to_string(i), x, y, 1.0f, bag(R"("pos": )" + std::to_string((i + 1) / 2)),
                      R"({"name": "ans", "components": [{"type": "Sprite", "size": [0.9, 0.9], "sorting_order": 2}]})");
    }
    return puzzle_node(R"({"type": "FindSame"})", kids);
}

class Cards : public KindTest {
protected:
    // The x scale of the "ans" child shows which side is up: 0 for face down, 1 for face up.
    float face(int i) { return piece_node("b" + std::to_string(i) + "/ans")->local_scale().x; }
    // 1 once the card has been matched, 0 until then and after a reset.
    int pro(int i) { return bag_of("b" + std::to_string(i)).pro; }
    // The comparison falls between 0.95 and 1.05 s after the second tap, so the result is in when
    // this returns. After a mismatch input is still closed at that point, so only matching cards
    // can be followed directly by another pair.
    void pair(int a, int b) {
        tap_piece("b" + std::to_string(a));
        tap_piece("b" + std::to_string(b));
        runner->advance(1.05);
    }
};

TEST_F(Cards, ATurnGoesEdgeOnHalfwayWhereTheFaceChanges) {
    open_puzzle(cards());
    lk::Node* card = piece_node("b1");
    const lk::Vec2 centre = card->position().xy();
    tap_piece("b1");
    EXPECT_GE(audio().play_count("clk_snd"), 1u);
    runner->advance(0.25);
    const float y = card->local_rotation().y;
    ASSERT_TRUE(y > 1 && y < 89) << y;
    // The canvas scale of 0.01 and the puzzle's 100 cancel out, so a face-on card has world scale
    // 1 and the width is the plain cosine, for example 0.71 at 45 degrees.
    EXPECT_NEAR(card->world_scale().x, std::cos(y * 3.14159265f / 180.0f), 1e-3f) << "drawn narrower as it turns";
    EXPECT_FLOAT_EQ(card->world_scale().y, 1.0f);
    while (card->local_rotation().y < 89.0f && face(1) == 0) runner->frames(1);
    runner->frames(1);
    lk::Input* input = lk::input_service(runner->world());
    // Below 0.1 means within about 6 degrees of edge-on, a margin for the frame on which the loop
    // stops.
    EXPECT_LT(std::abs(card->world_matrix().a), 0.1f) << "edge-on at 90 degrees";
    // The point is 0.3 from the centre: inside the half width of 0.5 when face-on, far outside the
    // 0.05 or less left here.
    EXPECT_NE(input->hit_test({centre.x + 0.3f, centre.y}), card->get<lk::BoxCollider2D>())
        << "the collider narrows with the picture";
    runner->advance(0.6);
    EXPECT_FLOAT_EQ(face(1), 1.0f);
    EXPECT_NEAR(card->local_rotation().y, 0.0f, 1e-3f);
    EXPECT_EQ(input->hit_test({centre.x + 0.3f, centre.y}), card->get<lk::BoxCollider2D>()) << "face-on again";
    tap_piece("b1");  // the first card again: nothing
    // An empty `mclip2` shows that a card cannot be paired with itself.
    EXPECT_FALSE(kind<FindSame>().mclip2);
}

TEST_F(Cards, AMismatchTurnsBothBackAndClosesInputForOnePointOneSeconds) {
    open_puzzle(cards());
    tap_piece("b1");
    // b1 shows picture 1 and b3 picture 2.
    tap_piece("b3");
    EXPECT_FALSE(kind<FindSame>().move);
    tap_piece("b5");  // a third card while comparing: ignored
    runner->advance(1.05);
    EXPECT_TRUE(lk::log().contains("wrongg..."));
    EXPECT_FALSE(kind<FindSame>().mclip1);
    tap_piece("b5");
    EXPECT_FALSE(kind<FindSame>().mclip1) << "ignored for 1.1 s after the mismatch";
    runner->advance(1.2);
    EXPECT_FLOAT_EQ(face(1), 0.0f);
    EXPECT_FLOAT_EQ(face(3), 0.0f);
    // Card 5 was tapped twice, once during the comparison and once during the pause, and neither
    // tap may be acted on later.
    EXPECT_FLOAT_EQ(face(5), 0.0f);
    EXPECT_TRUE(kind<FindSame>().move);
}

TEST_F(Cards, PairsStayUpAndTheFifthSolvesOnItsComparison) {
    open_puzzle(cards());
    pair(1, 2);
    EXPECT_TRUE(lk::log().contains("correct..."));
    EXPECT_EQ(pro(1), 1);
    EXPECT_EQ(pro(2), 1);
    // One pair logs 2: the count is of cards, not pairs.
    EXPECT_TRUE(lk::log().contains("cnt...2"));
    tap_piece("b1");  // a matched card: nothing
    EXPECT_FALSE(kind<FindSame>().mclip1);
    pair(3, 4);
    pair(5, 6);
    pair(7, 8);
    // Tapped singly rather than through pair(), so that the board can be read just before the
    // comparison as well as after it.
    tap_piece("b9");
    tap_piece("b10");
    runner->advance(0.95);
    EXPECT_FALSE(Global::code_arr[3]);
    runner->advance(0.1);
    EXPECT_TRUE(Global::code_arr[3]) << "solved at once on the comparison";
    runner->advance(0.3);
    EXPECT_FALSE(Global::zoom);
}

TEST_F(Cards, LeavingTheViewTurnsEveryCardDownAndForgetsPairs) {
    open_puzzle(cards());
    pair(1, 2);
    tap_piece("b3");
    tap_piece("b5");
    runner->advance(0.3);  // mid-turn, comparison pending
    close_view();
    open_view(3);
    // Long enough for the comparison of b3 and b5 to come due, had it survived the closing of the
    // view.
    runner->advance(1.5);
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(face(i), 0.0f);
        EXPECT_EQ(pro(i), 0);
        EXPECT_NEAR(piece_node("b" + std::to_string(i))->local_rotation().y, 0.0f, 1e-3f);
    }
    EXPECT_TRUE(kind<FindSame>().move);
    tap_piece("b1");
    EXPECT_EQ(kind<FindSame>().mclip1.get(), piece_node("b1"));
}

// A comparison pending when the view closed used to run on the next visit
// and judge that visit's cards while they were still turning.
TEST_F(Cards, AComparisonGoesWithTheViewAndCannotJudgeTheNextVisitsCards) {
    open_puzzle(cards());
    tap_piece("b1");
    tap_piece("b3");  // a mismatch, compared 1 s later
    tap("zoom_container/zoom_close");
    runner->advance(0.3);
    open_view(3);
    runner->advance(0.25);
    tap_piece("b5");
    tap_piece("b7");
    runner->advance(0.6);  // past the first comparison's time
    EXPECT_FALSE(lk::log().mentions("wrongg")) << "compared before their own second";
    EXPECT_FALSE(kind<FindSame>().move);
    runner->advance(0.5);
    EXPECT_EQ(lk::log().count("wrongg..."), 1u);
    runner->advance(1.2);
    EXPECT_TRUE(kind<FindSame>().move) << "the mismatch's own reopening";
}

}  // namespace
}  // namespace puzzle_test
