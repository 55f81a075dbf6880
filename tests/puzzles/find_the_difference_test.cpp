// Find the difference: a tap marks both spots of a difference with circles
// that draw themselves in, the check counts it once, input is closed for
// 0.6 s and while the global gate is closed, the last mark solves, and
// leaving the view wipes the marks (one still drawing too).
#include "puzzles/find_the_difference.h"

#include "platform/draw/sprite.h"
#include "tests/puzzles/kinds_fixture.h"

namespace puzzle_test {
namespace {

std::string spot(const std::string& name, float x, float y) {
    return thing(name, x, y, 0.6f, "",
                 R"({"name": "circle", "components": [{"type": "FillImage", "size": [0.7, 0.7],)"
                 R"( "fill_method": "radial_360", "fill_amount": 0, "sorting_order": 2}]})");
}

std::string pictures(int n) {
    std::string kids;
    for (int i = 1; i <= n; ++i) {
        const float y = 2.0f - static_cast<float>(i);
        kids += (i > 1 ? ", " : "") + spot("a" + std::to_string(i), -2, y) + ", " + spot("b" + std::to_string(i), 2, y);
    }
    return puzzle_node(R"({"type": "Find_The_Difference", "total_differences": )" + std::to_string(n) + "}", kids);
}

class Differences : public KindTest {
protected:
    float fill(const std::string& spot_name) {
        return piece_node(spot_name + "/circle")->get<lk::FillImage>()->fill_amount();
    }
};

TEST_F(Differences, ATapMarksBothSpotsAndTheCheckCountsItOnce) {
    open_puzzle(pictures(3));
    tap_piece("a2");
    EXPECT_TRUE(lk::log().contains("click...2"));
    runner->advance(0.2);
    EXPECT_GT(fill("a2"), 0.2f);
    EXPECT_LT(fill("b2"), 0.9f) << "the circles draw themselves in";
    tap_piece("b3");  // within 0.6 s of the hit: ignored
    runner->advance(0.45);
    EXPECT_FLOAT_EQ(fill("a2"), 1.0f);
    EXPECT_FLOAT_EQ(fill("b2"), 1.0f);
    EXPECT_FLOAT_EQ(fill("a3"), 0.0f);
    EXPECT_TRUE(lk::log().contains("cnt...1"));

    // Tapping a marked difference again only closes the input for 0.6 s.
    tap_piece("b2");
    runner->advance(0.65);
    EXPECT_EQ(lk::log().count("cnt...1"), 2u);
    EXPECT_TRUE(kind<Find_The_Difference>().move);
}

TEST_F(Differences, TapsWhileTheGlobalGateIsClosedAreIgnored) {
    open_puzzle(pictures(2));
    Global::mouse_enabled = false;
    tap_piece("a1");
    runner->advance(0.7);
    EXPECT_FLOAT_EQ(fill("a1"), 0.0f);
    Global::mouse_enabled = true;
    tap_piece("a1");
    runner->advance(0.7);
    EXPECT_FLOAT_EQ(fill("a1"), 1.0f);
}

TEST_F(Differences, AMarkCountsEvenWhenItsCheckComesInTheSameLongFrameAsTheCircleEnds) {
    open_puzzle(pictures(1));
    tap_piece("a1");
    // Two slow frames: the circle's end and the check (due 0.6 s after the
    // tap) both fall in the second, and come in that order.
    runner->world().step(0.3f);
    runner->world().step(0.3f);
    EXPECT_TRUE(lk::log().contains("cnt...1"));
    EXPECT_TRUE(Global::code_arr[3]);
}

TEST_F(Differences, TheLastMarkSolvesAndTheViewClosesAfterIt) {
    open_puzzle(pictures(2));
    tap_piece("a1");
    runner->advance(0.7);
    tap_piece("b2");
    runner->advance(0.55);
    EXPECT_FALSE(Global::code_arr[3]) << "not before 0.6 s";
    runner->advance(0.1);
    EXPECT_TRUE(Global::code_arr[3]);
    EXPECT_TRUE(lk::log().contains("cnt...2"));
    runner->advance(0.3);
    EXPECT_FALSE(Global::zoom);
}

TEST_F(Differences, LeavingTheViewWipesTheMarksEvenOneStillDrawing) {
    open_puzzle(pictures(2));
    tap_piece("a1");
    runner->advance(0.7);
    tap_piece("a2");
    runner->advance(0.1);
    close_view();
    runner->advance(1);
    for (const char* s : {"a1", "b1", "a2", "b2"}) EXPECT_FLOAT_EQ(fill(s), 0.0f) << s;
    open_view(3);
    runner->advance(0.25);
    tap_piece("a1");
    runner->advance(0.7);
    EXPECT_TRUE(lk::log().contains("cnt...1")) << "the wiped board counts afresh";
}

}  // namespace
}  // namespace puzzle_test
