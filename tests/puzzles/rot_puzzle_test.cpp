// The rotation dial: the swing of its values, the closed turn control, the
// answer series with and without the clue, wrong and over-long entries,
// and what leaving the view does.
#include "puzzles/rot_puzzle.h"

#include "tests/puzzles/kinds_fixture.h"

namespace puzzle_test {
namespace {

// The click finds its target by path, component and method name, so this works only while the
// puzzle node is `p` in view 3. The two controls of the dial differ just in `method`, "rot_fun" or
// "ok_fun".
std::string control(const std::string& name, float x, const std::string& method) {
    return thing(name, x, -2, 0.8f,
                 R"({"type": "BoxCollider2D", "size": [0.8, 0.8]}, {"type": "Button", "on_click": [{"target": )"
                 R"("/zoom_container/zoom3/p", "component": "rot_puzzle", "method": ")" +
                     method + R"("}]})");
}

// `round_mc` and `mclip` name the same node. With `with_mclip` false the second field is left out
// altogether rather than set empty. Each value in `answer` ends with a comma, the last one too.
std::string dial(const std::string& answer, bool with_mclip = true) {
    return puzzle_node(
        R"({"type": "rot_puzzle", "answer": ")" + answer + R"(", "round_mc": "dial")" +
            (with_mclip ? R"(, "mclip": "dial")" : "") + "}",
        thing("dial", 0, 1, 2) + ", " + control("turn", -1, "rot_fun") + ", " + control("ok", 1, "ok_fun"));
}

class Dial : public KindTest {
protected:
    // The wait after each press lets the turn end, since a press during a turn is ignored and the
    // count would come out short.
    void turn(int times = 1) {
        for (int i = 0; i < times; ++i) {
            tap_piece("turn");
            runner->advance(0.25);
        }
    }
    void confirm() {
        tap_piece("ok");
        runner->advance(0.25);
    }
    int value() { return bag_of("dial").val; }
    float angle() { return piece_node("dial")->local_rotation().z; }
};

TEST_F(Dial, TurnsSwingBetweenZeroAndOneThirtyFiveThroughTheLowerHalf) {
    open_puzzle(dial("270,"));
    // One angle can have two values: the way down passes through -45, the way up through 315, and
    // both stand at 315 degrees. Going down, -45 is followed by 270, not -90.
    const int values[] = {-45, 270, 225, 180, 135, 180, 225, 270, 315, 0, -45, 270};
    for (const int v : values) {
        SCOPED_TRACE(v);
        turn();
        EXPECT_EQ(value(), v);
        // The node reports its angle from 0 up to 360, so the value is wrapped first: -45 becomes
        // 315, while 270 becomes 630 % 360 = 270.
        EXPECT_NEAR(angle(), static_cast<float>((v + 360) % 360), 1e-3f);
    }
    EXPECT_TRUE(lk::log().contains("111"));
    EXPECT_TRUE(lk::log().contains("000"));
}

TEST_F(Dial, ATurnDuringTheLastTurnIsIgnoredAndTheNextStartsWhereItEnded) {
    open_puzzle(dial("270,"));
    tap_piece("turn");
    tap_piece("turn");  // 2 frames later: still turning
    runner->advance(0.3);
    EXPECT_EQ(value(), -45);
    // Pressed on the frame the control re-opens, the next turn starts from
    // where the last one ended.
    for (int i = 0; i < 4; ++i) {
        while (!kind<rot_puzzle>().rot_clk) runner->frames(1);
        tap_piece("turn");
    }
    runner->advance(0.3);
    // From -45 the four presses give 270, 225, 180 and 135. A lost press would leave 180 here.
    EXPECT_EQ(value(), 135);
}

TEST_F(Dial, TheSeriesSolvesOnlyWithTheClue) {
    for (const bool clue : {true, false}) {
        SCOPED_TRACE(clue ? "clue seen" : "clue not seen");
        open_puzzle(dial("270,180,"), clue);
        turn(2);
        confirm();
        // Without the clue even a correct first value is thrown away and the dial goes back to 0,
        // so the two branches go on from different states.
        if (clue) {
            EXPECT_EQ(kind<rot_puzzle>().clk_str, "270,") << "a correct beginning continues";
        } else {
            EXPECT_EQ(kind<rot_puzzle>().clk_str, "");
            EXPECT_EQ(value(), 0);
            // Brings the dial from 0 back to 270, where the run with the clue still stands. The
            // two turns below then reach 180 in both runs, and the clue is the only difference at
            // the second confirm.
            turn(2);
        }
        turn(2);
        confirm();
        EXPECT_EQ(Global::code_arr[3], clue);
        EXPECT_EQ(lk::log().contains("sucesss"), clue);
        runner->advance(0.3);
        EXPECT_EQ(Global::zoom, !clue) << "a solved view closes 0.3 s later";
    }
}

TEST_F(Dial, AWrongOrOverlongValueStartsTheEntryOver) {
    struct Case {
        const char* answer;
        int turns;
    } cases[] = {{"270,180,", 1}, {"0,", 1}};  // -45 is wrong; "-45," is longer than "0,"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        open_puzzle(dial(c.answer));
        turn(c.turns);
        confirm();
        // Both cases end in the same state: entry empty, dial at 0, direction reset. The next turn
        // therefore goes down to -45 again.
        EXPECT_EQ(kind<rot_puzzle>().clk_str, "");
        EXPECT_EQ(value(), 0);
        EXPECT_NEAR(angle(), 0.0f, 1e-3f);
        EXPECT_FALSE(kind<rot_puzzle>().clock_rot);
        EXPECT_FALSE(Global::code_arr[3]);
        turn();
        EXPECT_EQ(value(), -45) << "the turn control re-opened";
    }
}

TEST_F(Dial, LeavingTheViewResetsTheDialOnlyWhenMclipIsSet) {
    for (const bool with_mclip : {true, false}) {
        SCOPED_TRACE(with_mclip ? "mclip set" : "no mclip");
        open_puzzle(dial("270,180,", with_mclip));
        turn(2);
        confirm();
        turn(5);  // 225, 180, 135, then the direction turns: 180, 225
        ASSERT_TRUE(kind<rot_puzzle>().clock_rot);
        close_view();
        EXPECT_FALSE(kind<rot_puzzle>().clock_rot) << "the direction is reset in every case";
        open_view(3);
        runner->advance(0.25);
        if (with_mclip) {
            EXPECT_EQ(value(), 0);
            EXPECT_NEAR(angle(), 0.0f, 1e-3f);
            EXPECT_EQ(kind<rot_puzzle>().clk_str, "");
        } else {
            // Without `mclip` both the dial and the entry outlast the closing: 225 is where the
            // five turns ended, and "270," is the value confirmed before them.
            EXPECT_EQ(value(), 225);
            EXPECT_EQ(kind<rot_puzzle>().clk_str, "270,");
        }
    }
}

}  // namespace
}  // namespace puzzle_test
