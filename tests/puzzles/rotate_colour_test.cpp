// The rotate colour puzzle: the disc's series lights the indicators in
// order, steps past the full circle keep turning forward, the clue rule
// refuses the solution and the skip, solving removes item 13, and leaving
// the view clears it.
#include "puzzles/rotate_colour.h"

#include "tests/puzzles/kinds_fixture.h"

namespace puzzle_test {
namespace {

std::string disc_puzzle() {
    const std::string box = R"({"type": "BoxCollider2D", "size": [0.8, 0.8]}, )";
    std::string kids = thing("disc", 0, 1, 2) + ", " +
                       thing("btn1", -1, -2, 0.8f, box + bag(R"("id": "button", "val": 1)")) + ", " +
                       thing("btn3", 1, -2, 0.8f, box + bag(R"("id": "button", "val": 3)")) + ", " +
                       thing("plate", 3, -2, 0.8f, box + bag(R"("id": "button", "val": 1)"));
    for (int k = 1; k <= 6; ++k) kids += R"(, {"name": "ans)" + std::to_string(k) + R"(", "active": false})";
    return puzzle_node(R"({"type": "Rotate_Colour", "rot_mc": "disc"})", kids);
}

class RotateColour : public KindTest {
protected:
    void press(const std::string& button, int times) {
        for (int i = 0; i < times; ++i) tap_piece(button);
        runner->advance(0.55);
    }
    int lit() {
        int n = 0;
        for (int k = 1; k <= 6; ++k) n += active(at("ans" + std::to_string(k))) ? 1 : 0;
        return n;
    }
};

TEST_F(RotateColour, TheSeriesLightsTheIndicatorsInOrderAndSolves) {
    Global::inv_arr = {13, 0, 0, 0};
    open_puzzle(disc_puzzle());
    Global::inv_arr = {13, 0, 0, 0};
    press("btn1", 5);  // position 5 before 2: nothing
    EXPECT_EQ(lit(), 0);
    close_view();
    open_view(3);
    runner->advance(0.25);
    struct Stage {
        int presses;
        int lit;
    } stages[] = {{2, 1}, {3, 2}, {1, 3}, {6, 4}, {8, 5}, {2, 6}};
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.lit);
        press("btn1", s.presses);
        if (s.lit < 6) {
            EXPECT_EQ(lit(), s.lit);
        }
    }
    EXPECT_TRUE(lk::log().contains("6...cnt...0"));
    EXPECT_TRUE(Global::code_arr[3]);
    runner->advance(0.9);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{0, 0, 0})) << "item 13 removed";
}

TEST_F(RotateColour, ChecksStillPendingAfterTheSolvingOneSucceedNoMore) {
    open_puzzle(disc_puzzle());
    press("btn1", 2);
    press("btn1", 3);
    press("btn1", 1);
    press("btn1", 6);
    press("btn1", 8);
    // Two quick presses to position 10: both checks find the disc there.
    tap_piece("btn1");
    tap_piece("btn1");
    runner->advance(1.5);
    EXPECT_TRUE(Global::code_arr[3]);
    EXPECT_EQ(lk::log().count("sucesss"), 1u);
    EXPECT_EQ(audio().play_count("Dooropen_snd"), 1u) << "the view is closed once";
}

TEST_F(RotateColour, PressesDoNotCloseTheInputAndStepsPastTheCircleTurnForward) {
    open_puzzle(disc_puzzle());
    press("btn1", 10);
    EXPECT_EQ(kind<Rotate_Colour>().rot_val, 10);
    EXPECT_NEAR(piece_node("disc")->local_rotation().z, 300.0f, 1e-3f);
    tap_piece("btn3");
    EXPECT_EQ(kind<Rotate_Colour>().rot_val, 1) << "13 wraps to 1";
    runner->advance(0.2);
    const float mid = piece_node("disc")->local_rotation().z;
    EXPECT_TRUE(mid > 300 && mid < 360) << "forward towards the full circle first: " << mid;
    runner->advance(0.35);
    EXPECT_NEAR(piece_node("disc")->local_rotation().z, 30.0f, 1e-3f);

    // A node without "btn" in its name does nothing even with a button bag.
    tap_piece("plate");
    EXPECT_EQ(kind<Rotate_Colour>().rot_val, 1);
}

TEST_F(RotateColour, WithoutTheClueNoSkipAndNoSolution) {
    open_puzzle(disc_puzzle(), false);
    press("btn1", 2);
    press("btn1", 3);
    press("btn1", 1);
    press("btn1", 6);
    press("btn1", 8);
    press("btn1", 2);
    EXPECT_EQ(lit(), 6);
    EXPECT_TRUE(lk::log().contains("hint_false"));
    EXPECT_FALSE(Global::code_arr[3]);
    runner->advance(10);
    EXPECT_FALSE(active("zoom_container/skip"));

    // The clue seen and the view opened again: the skip comes after 10 s.
    close_view();
    Global::seen_arr[3] = true;
    open_view(3);
    EXPECT_EQ(lit(), 0) << "leaving the view cleared the indicators";
    EXPECT_FLOAT_EQ(piece_node("disc")->local_rotation().z, 0.0f);
    runner->advance(10.1);
    EXPECT_TRUE(active("zoom_container/skip"));
    tap("zoom_container/skip");
    runner->advance(0.1);
    EXPECT_TRUE(Global::code_arr[3]);
}

}  // namespace
}  // namespace puzzle_test
