// The number lock's four kinds, pressed through the click dispatcher: the
// sequence lock, the press-count lock, the dial with and without its angle
// limit, the digit wheel; the view-101 sums, the clue rule, the lock's own
// skip and the reset when the view is left.
#include "puzzles/numberlock.h"

#include "tests/puzzles/puzzle_fixture.h"

namespace puzzle_test {
namespace {

using NumberLock = PuzzleTest;

// A lock node under view 3 with `fields` and the given buttons (pixels).
std::string lock_node(const std::string& fields, const std::string& buttons) {
    // `fields` is spliced in right after a comma, so it must hold at least one JSON field. The
    // node has no scale, so the buttons under it are placed in pixels.
    return R"({"name": "lock", "components": [{"type": "NumberLock", )" + fields + R"(}], "children": [)" + buttons +
           "]}";
}

// The x position is -300 + 150 * i, so index 0 sits at -300 and index 2 at 0. With 100-wide
// colliders that leaves 50 pixels between neighbours, and a tap on one button cannot land on the
// next.
std::string button(const std::string& name, int i, const std::string& children = "",
                   const std::string& extra_components = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(-300 + 150 * i) +
           R"(, 0, 0], "components": [{"type": "BoxCollider2D", "size": [100, 100]})" +
           (extra_components.empty() ? "" : ", " + extra_components) + R"(], "children": [)" + children + "]}";
}

// Both faces are children of the button: "top" is the resting look and "bot" the pressed one. A
// press exchanges which of the two is active.
std::string sequence_buttons() {
    const std::string faces = R"({"name": "top"}, {"name": "bot", "active": false})";
    return button("a1", 0, faces) + ", " + button("a2", 1, faces) + ", " + button("a3", 2, faces);
}

// Face f0 starts active and the rest hidden, so a fresh wheel reads 0. The number in a face's name
// is the value the lock reports while that face shows.
std::string wheel_faces(int n) {
    std::string s;
    for (int f = 0; f < n; ++f)
        s += std::string(f ? ", " : "") + R"({"name": "f)" + std::to_string(f) + R"(", "active": )" +
             (f == 0 ? "true" : "false") + "}";
    return s;
}

::NumberLock& lock_of(lk::HeadlessRunner& r) { return *r.find("zoom_container/zoom3/lock")->get<::NumberLock>(); }

// A press of a lock button, then time for its check and for the gates.
#define PRESS(name)                             \
    do {                                        \
        tap("zoom_container/zoom3/lock/" name); \
        runner->advance(0.3);                   \
    } while (0)

// Presses a3, a1, a2 against "3,1,2,": the digits in the answer are the numbers in the button
// names, in press order. The clue flag is set first because a correct answer is refused without
// it.
TEST_F(NumberLock, SequenceThreeOneTwo) {
    play({lock_node(R"("order_click": true, "answer": "3,1,2,")", sequence_buttons())});
    Global::seen_arr[3] = true;
    open_view(3);
    PRESS("a3");
    PRESS("a1");
    EXPECT_TRUE(active("zoom_container/zoom3/lock/a3/bot"));
    EXPECT_TRUE(active("zoom_container/zoom3/lock/a1/bot"));
    EXPECT_FALSE(active("zoom_container/zoom3/lock/a3/top"));
    EXPECT_TRUE(active("zoom_container/zoom3/lock/a2/top"));
    EXPECT_TRUE(Global::mouse_enabled) << "a correct beginning keeps input open";
    // Two of three entries are in, so the log shows the same beginning, "3,1,", on both sides of
    // the dots.
    EXPECT_TRUE(lk::log().contains("3,1,...3,1,"));
    EXPECT_FALSE(Global::code_arr[3]);

    // Tapped directly, since PRESS would advance 0.3 s and run past the 0.2 s check that the next
    // lines look at from both sides.
    tap("zoom_container/zoom3/lock/a2");
    runner->advance(0.1);
    EXPECT_FALSE(Global::code_arr[3]) << "tested 0.2 s after the press";
    // 0.1 + 0.15 puts the clock at 0.25 s after the press, just past the check.
    runner->advance(0.15);
    EXPECT_TRUE(Global::code_arr[3]);
    EXPECT_TRUE(lk::log().contains("sucessss...zoom...3"));
    runner->advance(0.3);
    EXPECT_FALSE(Global::zoom) << "open_fun closed the view";
    EXPECT_TRUE(active("Bg1"));
}

// The second press is the wrong one: after 3 the answer wants 1, but a2 is pressed. The lock does
// not wait for a third entry before it resets.
TEST_F(NumberLock, WrongSequenceResetsEveryButton) {
    play({lock_node(R"("order_click": true, "answer": "3,1,2,")", sequence_buttons())});
    Global::seen_arr[3] = true;
    open_view(3);
    PRESS("a3");
    PRESS("a2");
    // Covers a1 too, which was not pressed, so the reset must leave an untouched button in its
    // resting look.
    for (const char* b : {"a1", "a2", "a3"}) {
        EXPECT_TRUE(active(std::string("zoom_container/zoom3/lock/") + b + "/top")) << b;
        EXPECT_FALSE(active(std::string("zoom_container/zoom3/lock/") + b + "/bot")) << b;
    }
    // The entries have to go along with the faces; a leftover "3,2," would spoil the correct
    // sequence pressed next.
    EXPECT_TRUE(lock_of(*runner).val_get_arr.empty());
    EXPECT_TRUE(Global::mouse_enabled);
    // Starting again from the beginning works.
    PRESS("a3");
    PRESS("a1");
    PRESS("a2");
    EXPECT_TRUE(Global::code_arr[3]);
}

// The same correct presses as in the solving test, but with seen_arr[3] left unset.
TEST_F(NumberLock, CorrectAnswerWithoutTheClueIsRefused) {
    play({lock_node(R"("order_click": true, "answer": "3,1,2,")", sequence_buttons())});
    open_view(3);
    PRESS("a3");
    PRESS("a1");
    PRESS("a2");
    EXPECT_FALSE(Global::code_arr[3]);
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::error, "Please Watch Hint....3"));
    // A refusal drops the entries but leaves the faces alone, unlike a wrong sequence, which also
    // puts every "top" back.
    EXPECT_TRUE(lock_of(*runner).val_get_arr.empty());
    EXPECT_TRUE(active("zoom_container/zoom3/lock/a2/bot")) << "buttons keep their pressed look";
    EXPECT_TRUE(Global::mouse_enabled);
}

// In this kind the answer holds one press count per button, so "2,1," means a1 twice and a2 once.
TEST_F(NumberLock, PressCountOvershootNeedsTheViewLeftAndReentered) {
    play({lock_node(R"("click_count": true, "answer": "2,1,")", button("a1", 0) + ", " + button("a2", 1))});
    Global::seen_arr[3] = true;
    open_view(3);
    PRESS("a1");
    PRESS("a1");
    PRESS("a1");
    PRESS("a2");
    // Three presses of a1 and one of a2; the text lists the counts in child order with a trailing
    // comma, the same form as the answer.
    EXPECT_EQ(lock_of(*runner).state_text(), "3,1,");
    PRESS("a1");
    EXPECT_FALSE(Global::code_arr[3]) << "counts only grow";

    // Leaving the view is the way back from an overshoot: the counts return to zero, and the next
    // opening starts from "0,0,".
    close_view();
    open_view(3);
    EXPECT_EQ(lock_of(*runner).state_text(), "0,0,");
    // The order of presses does not matter here: the counts go 1,0 then 1,1 then 2,1, and the last
    // matches.
    PRESS("a1");
    PRESS("a2");
    PRESS("a1");
    EXPECT_TRUE(Global::code_arr[3]);
}

// The expected values are the dial's angle after each press. Without a limit, eight steps of 45
// make 360, which reads as 0. With "pos" 270, the press after 270 gives 45 and not 0, because the
// dial starts over and takes its step in the same press.
TEST_F(NumberLock, DialStepsOfFortyFiveWithAndWithoutALimit) {
    struct Case {
        const char* name;
        std::string bag;
        std::vector<int> values;
    } cases[] = {
        {"no limit", "", {45, 90, 135, 180, 225, 270, 315, 0, 45}},
        {"pos 270", R"({"type": "Property", "pos": 270})", {45, 90, 135, 180, 225, 270, 45, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No dial reading can equal 999, so the lock stays unsolved and keeps accepting presses
        // for the whole run. The limit travels in a Property bag on the button itself.
        play({lock_node(R"("rot_angle": 45, "answer": "999,")", button("d1", 0, "", c.bag))});
        Global::seen_arr[3] = true;
        open_view(3);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            PRESS("d1");
            EXPECT_EQ(lock_of(*runner).val_arr[0], c.values[i]) << "press " << i + 1;
            // The node's rotation is checked beside the stored value, so the picture and the
            // number cannot drift apart. The tolerance allows for float angles.
            EXPECT_NEAR(find("zoom_container/zoom3/lock/d1")->local_rotation().z, static_cast<float>(c.values[i]),
                        0.01f)
                << "press " << i + 1;
        }
    }
}

// Values are whole numbers while the angle may not be, so ties matter: a half goes to the even
// neighbour. Rounding halves upward would give 1 for the first press instead of 0.
TEST_F(NumberLock, DialHalfDegreesRoundToEven) {
    play({lock_node(R"("rot_angle": 0.5, "answer": "999,")", button("d1", 0))});
    Global::seen_arr[3] = true;
    open_view(3);
    PRESS("d1");
    EXPECT_EQ(lock_of(*runner).val_arr[0], 0) << "0.5 goes to 0";
    // Turned by hand to 1 degree so that the next 0.5 step lands on 1.5, another tie. From the
    // dial's own 0.5 the step would reach 1.0 and test no rounding. It also shows that a press
    // steps from the node's rotation, not from the rounded value.
    find("zoom_container/zoom3/lock/d1")->set_local_rotation({0, 0, 1});
    PRESS("d1");
    EXPECT_EQ(lock_of(*runner).val_arr[0], 2) << "1.5 goes to 2";
}

// With none of order_click, click_count or rot_angle given, the lock acts as a digit wheel.
TEST_F(NumberLock, TenFaceWheelWraps) {
    play({lock_node(R"("answer": "999,")", button("w1", 0, wheel_faces(10)))});
    Global::seen_arr[3] = true;
    open_view(3);
    // Eleven presses go one past the wrap: the tenth returns to face 0 and the eleventh shows face
    // 1 again.
    for (int press = 1; press <= 11; ++press) {
        PRESS("w1");
        const int face = press % 10;
        EXPECT_EQ(lock_of(*runner).val_arr[0], face) << "press " << press;
        // Looks at all ten faces, so a press that shows the new face without hiding the old one
        // fails here.
        for (int f = 0; f < 10; ++f)
            EXPECT_EQ(active("zoom_container/zoom3/lock/w1/f" + std::to_string(f)), f == face)
                << "press " << press << " face " << f;
    }
}

// "back" is the first child, and background_available keeps it from being read as a wheel: the
// state text has three entries for w1, w2 and w3.
TEST_F(NumberLock, WheelsSolveWhenTheFacesReadTheAnswer) {
    play({lock_node(R"("answer": "2,0,1,", "background_available": true)",
                    R"({"name": "back"}, )" + button("w1", 1, wheel_faces(3)) + ", " + button("w2", 2, wheel_faces(3)) +
                        ", " + button("w3", 3, wheel_faces(3)))});
    Global::seen_arr[3] = true;
    open_view(3);
    // After these two presses the wheels read 1,0,1, one step short of the answer. w2 is left
    // untouched because the answer wants its starting face, 0.
    PRESS("w1");
    PRESS("w3");
    EXPECT_FALSE(Global::code_arr[3]);
    PRESS("w1");
    EXPECT_EQ(lock_of(*runner).state_text(), "2,0,1,");
    EXPECT_TRUE(Global::code_arr[3]);
}

// View 101 has a rule of its own: the lock opens when sums over its twelve values hold, whatever
// the authored answer says. The first two cases differ in p[12] alone, 2 against 3.
TEST_F(NumberLock, ViewOneHundredOneOpensOnItsSums) {
    std::string buttons = R"({"name": "back"})";
    // Twelve buttons follow the background child. Their values are used at indices 1 to 12, which
    // is why p[0] is just padding.
    for (int i = 1; i <= 12; ++i) buttons += ", " + button("c" + std::to_string(i), i);
    struct Case {
        const char* name;
        std::array<int, 13> p;  // p[1] ... p[12]
        bool opens;
    } cases[] = {
        {"all seven sums hold", {0, 1, 2, 3, 2, 3, 2, 4, 2, 2, 5, 2, 2}, true},
        {"the last column is one off", {0, 1, 2, 3, 2, 3, 2, 4, 2, 2, 5, 2, 3}, false},
        {"rows hold, columns do not", {0, 2, 2, 2, 2, 3, 2, 3, 3, 2, 5, 2, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "9,9," matches none of the value sets, so an opening can come only from the sums and not
        // from the plain comparison.
        play({lock_node(R"("click_count": true, "background_available": true, "answer": "9,9,")", buttons)});
        // The scene has no hotspot for view 101, so view 3 is opened and current_zoom is changed
        // afterwards. The clue flag and the solved flag then follow the new number, so seen_arr is
        // set at 101 as well.
        open_view(3);
        Global::current_zoom = 101;
        Global::seen_arr[101] = true;
        ::NumberLock& l = lock_of(*runner);
        // The values are written straight in and check_fun is called by hand, so there is no press
        // delay to wait for and the result can be read at once.
        for (int i = 1; i <= 12; ++i) l.val_arr[static_cast<std::size_t>(i)] = c.p[static_cast<std::size_t>(i)];
        l.check_fun();
        EXPECT_EQ(Global::code_arr[101], c.opens);
        EXPECT_EQ(l.skip_val, c.opens);
    }
    // Outside view 101 the same values are only compared with the answer.
    play({lock_node(R"("click_count": true, "background_available": true, "answer": "9,9,")", buttons)});
    Global::seen_arr[3] = true;
    open_view(3);
    ::NumberLock& l = lock_of(*runner);
    // The set that satisfied all the sums in the first case. In view 3 it must fail, since it is
    // not the authored answer.
    const std::array<int, 13> p = {0, 1, 2, 3, 2, 3, 2, 4, 2, 2, 5, 2, 2};
    for (int i = 1; i <= 12; ++i) l.val_arr[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i)];
    l.check_fun();
    EXPECT_FALSE(Global::code_arr[3]);
}

// open_view runs a single frame, so a button that waited for a timer, as the swap puzzle's skip
// button does, would not be visible yet. Both the button and the notice flag depend on the clue.
TEST_F(NumberLock, SkipButtonShowsAtOnceWhenTheClueIsSeen) {
    for (const bool seen : {true, false}) {
        SCOPED_TRACE(seen ? "clue seen" : "clue not seen");
        play({lock_node(R"("click_count": true, "answer": "5,", "Skip": true)", button("a1", 0))},
             lk::PlatformKind::browser);
        Global::seen_arr[3] = seen;
        open_view(3);
        EXPECT_EQ(active("zoom_container/skip"), seen);
        EXPECT_TRUE(lk::log().contains(seen ? "show" : "hide"));
        EXPECT_EQ(Global::ad_alert_val, seen) << "the notice comes with the lock's skip button";
    }
}

TEST_F(NumberLock, SkipPressSolvesTwoTenthsLaterWithOnePortalAd) {
    play({lock_node(R"("click_count": true, "answer": "5,", "Skip": true)", button("a1", 0))},
         lk::PlatformKind::browser);
    Global::seen_arr[3] = true;
    open_view(3);
    tap("zoom_container/skip");
    EXPECT_EQ(page_calls("gd_ad_fun"), 1u);
    // 0.1 s and then 0.25 s after the press lie on either side of the 0.2 s delay.
    runner->advance(0.1);
    EXPECT_FALSE(Global::code_arr[3]);
    runner->advance(0.15);
    EXPECT_TRUE(Global::code_arr[3]);
    // A scene that also binds the button to skip_fun does not solve twice.
    lock_of(*runner).skip_fun();
    // Longer than the skip delay, so a second solve started by the extra skip_fun call would have
    // shown up in the log by now.
    runner->advance(0.5);
    // Counted rather than searched for, because a plain search would also pass with two successes.
    EXPECT_EQ(lk::log().count("sucessss...zoom...3"), 1u);
}

TEST_F(NumberLock, SolvedLockIgnoresPresses) {
    play({lock_node(R"("click_count": true, "answer": "5,")", button("a1", 0))});
    open_view(3);
    // Set by hand after the opening, which leaves the view open with its lock already solved. A
    // press would otherwise raise the count to 1.
    Global::code_arr[3] = true;
    PRESS("a1");
    EXPECT_EQ(lock_of(*runner).val_arr[0], 0);
}

TEST_F(NumberLock, PhoneBuildCallsTheInterstitialAfterOpening) {
    play({lock_node(R"("click_count": true, "answer": "1,")", button("a1", 0))}, lk::PlatformKind::phone);
    Global::seen_arr[3] = true;
    open_view(3);
    PRESS("a1");
    EXPECT_TRUE(Global::code_arr[3]);
    // PRESS has already covered the 0.2 s check; this further 0.3 s lets the view close, after
    // which the interstitial is called.
    runner->advance(0.3);
    // The fixture's scene has no EMP_Script, so the call ends in this message, and the message is
    // the proof that it was made.
    EXPECT_TRUE(lk::log().contains("ita_mid_call: the scene has no EMP_Script; skipped"));
}

// Each kind gets a new scene, is moved off its start, and must be back at it once the view is
// closed.
TEST_F(NumberLock, LeavingTheViewResetsEachKind) {
    play({lock_node(R"("order_click": true, "answer": "3,1,2,")", sequence_buttons())});
    Global::seen_arr[3] = true;
    open_view(3);
    // A correct first entry on purpose: a wrong one would reset the lock by itself and hide
    // whether closing the view does.
    PRESS("a3");
    close_view();
    EXPECT_TRUE(active("zoom_container/zoom3/lock/a3/top"));
    EXPECT_FALSE(active("zoom_container/zoom3/lock/a3/bot"));
    EXPECT_TRUE(lock_of(*runner).val_get_arr.empty());

    play({lock_node(R"("rot_angle": 45, "answer": "999,")", button("d1", 0))});
    Global::seen_arr[3] = true;
    open_view(3);
    // Two presses turn the dial to 90, so both the rotation and the stored value have something to
    // lose.
    PRESS("d1");
    PRESS("d1");
    close_view();
    EXPECT_FLOAT_EQ(find("zoom_container/zoom3/lock/d1")->local_rotation().z, 0);
    EXPECT_EQ(lock_of(*runner).val_arr[0], 0);

    play({lock_node(R"("answer": "999,")", button("w1", 0, wheel_faces(4)))});
    Global::seen_arr[3] = true;
    open_view(3);
    // Two presses bring the wheel to f2; after closing, f0 must show and f2 must be hidden again.
    PRESS("w1");
    PRESS("w1");
    close_view();
    EXPECT_TRUE(active("zoom_container/zoom3/lock/w1/f0"));
    EXPECT_FALSE(active("zoom_container/zoom3/lock/w1/f2"));
    EXPECT_EQ(lock_of(*runner).val_arr[0], 0);

    // Into an inner view and back: the wheel keeps its face.
    open_view(3);
    PRESS("w1");
    // Must be set before the view is switched off: the flag is what tells a visit to an inner
    // view, which keeps progress, from leaving for the room, which discards it.
    Global::inner_open = true;
    find("zoom_container/zoom3")->set_active(false);
    find("zoom_container/zoom3")->set_active(true);
    Global::inner_open = false;
    EXPECT_TRUE(active("zoom_container/zoom3/lock/w1/f1"));
    EXPECT_EQ(lock_of(*runner).val_arr[0], 1);
}

// The button carries a collider and no click component. The tap can count only if the lock has
// made the button clickable itself, and one counted press solves "1,".
TEST_F(NumberLock, ButtonsWithoutADispatcherGetOne) {
    play({lock_node(R"("click_count": true, "answer": "1,")",
                    R"({"name": "a1", "components": [{"type": "BoxCollider2D", "size": [100, 100]}]})")});
    Global::seen_arr[3] = true;
    open_view(3);
    PRESS("a1");
    EXPECT_TRUE(Global::code_arr[3]);
}

}  // namespace
}  // namespace puzzle_test
