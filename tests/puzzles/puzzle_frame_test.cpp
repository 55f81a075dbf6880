// The puzzle frame, seen through the all-in-one swap puzzle: the skip
// button's timing and clue rule, the browser build's skip advertisement and
// its notice, the success sequence, the interstitial, and what leaving the
// view does to progress.
#include "core/save_data.h"
#include "platform/draw/text.h"
#include "puzzles/swap_all_in_one.h"
#include "room/property.h"
#include "tests/puzzles/puzzle_fixture.h"

namespace puzzle_test {
namespace {

using Puzzle = PuzzleTest;

// Three pieces that exchange freely; b1 and b3 exchanged solve it.
std::string free_swap(const std::string& extra = "") {
    // path_arr has one entry for each of the three pieces. The answer "3,2,1" is the starting
    // order 1,2,3 with its ends exchanged, so tapping b1 and then b3 is the shortest solution.
    return swap_puzzle(
        R"("path_arr": ["", "", ""], "path_available": false, "answer": "3,2,1")" + (extra.empty() ? "" : ", " + extra),
        row_of_pieces(3));
}

Swap_All_in_One& swap_in(lk::HeadlessRunner& r, const std::string& view = "zoom3") {
    return *r.find("zoom_container/" + view + "/swap")->get<Swap_All_in_One>();
}

// The cases leave "Skip" out where the button is allowed, so it is on unless the scene says false.
// A self puzzle needs no clue, other puzzles need it seen, and "Skip": false wins over both.
TEST_F(Puzzle, SkipButtonAfterTenSecondsOnlyWhenOfferedAndAllowed) {
    struct Case {
        const char* name;
        std::string fields;
        bool clue_seen;
        bool shown;
    } cases[] = {
        {"Skip, self puzzle", R"("self_puzzle": true)", false, true},
        {"Skip, clue seen", "", true, true},
        {"Skip, clue not seen", "", false, false},
        {"Skip false", R"("Skip": false, "self_puzzle": true)", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play({free_swap(c.fields)});
        Global::seen_arr[3] = c.clue_seen;
        open_view(3);
        // 9.9 s and then 10.1 s after opening bracket the 10 s delay from both sides.
        runner->advance(9.9);
        EXPECT_FALSE(active("zoom_container/skip")) << "not before 10 s";
        runner->advance(0.2);
        EXPECT_EQ(active("zoom_container/skip"), c.shown);
        // The decision is made once: a button that was refused at 10 s does not turn up later, and
        // a shown one stays.
        runner->advance(20);
        EXPECT_EQ(active("zoom_container/skip"), c.shown);
    }
}

// Closing the view does not cancel the pending call, and a second opening does not start the wait
// again.
TEST_F(Puzzle, ReopeningWithinTenSecondsKeepsTheFirstPendingSkip) {
    play({free_swap(R"("self_puzzle": true)")});
    open_view(3);
    // Kept as an absolute time because close_view and open_view advance the clock themselves; the
    // wait further down is worked out from it.
    const double opened = runner->time();
    runner->advance(3);
    close_view();
    EXPECT_FALSE(active("zoom_container/skip"));
    runner->advance(1);
    open_view(3);
    // The second opening comes about 4.5 s after the first. A wait restarted there would end near
    // 14.5 s, so a button visible at 10.1 s must belong to the first call.
    runner->advance(opened + 10.1 - runner->time());
    EXPECT_TRUE(active("zoom_container/skip")) << "shown 10 s after the first opening";

    // Closed and left closed: the pending call finds the view gone and shows
    // no skip button over the room.
    close_view();
    // Reopens the view for about a second, so a call may be pending when it is closed for good;
    // the 10 s wait at the end outlasts it.
    runner->advance(2);
    open_view(3);
    runner->advance(1);
    close_view();
    runner->advance(10);
    EXPECT_FALSE(active("zoom_container/skip"));
    EXPECT_TRUE(active("Bg1"));
}

// A success closes the view as well, so the pending skip call has to find it gone just as after
// the close button.
TEST_F(Puzzle, PuzzleSolvedBeforeTenSecondsShowsNoSkipOverTheRoom) {
    play({free_swap(R"("self_puzzle": true)")});
    open_view(3);
    tap("zoom_container/zoom3/swap/b1");
    tap("zoom_container/zoom3/swap/b3");
    // Long enough for the exchange, the success and the closing of the view to finish.
    runner->advance(1);
    ASSERT_TRUE(Global::code_arr[3]);
    ASSERT_FALSE(Global::zoom);
    // The clock is now past 11 s after the opening, beyond the moment the skip button was due.
    runner->advance(10);
    EXPECT_FALSE(active("zoom_container/skip"));
}

// Run with and without the page's function, because the solution must not depend on the
// advertisement being played.
TEST_F(Puzzle, SkipOnTheBrowserRequestsOnePortalAdAndSolvesAfterATenthOfASecond) {
    for (const bool page_has_function : {true, false}) {
        SCOPED_TRACE(page_has_function ? "page plays the ad" : "page has no ad function");
        play({free_swap(R"("self_puzzle": true)")}, lk::PlatformKind::browser);
        if (page_has_function) page().define_function("gd_ad_fun", [](const std::vector<std::string>&) { return ""; });
        open_view(3);
        runner->advance(10.1);
        ASSERT_TRUE(active("zoom_container/skip"));
        // The title's play has asked for an advertisement of its own.
        const std::size_t before = page_calls("gd_ad_fun");
        // Cleared so that the messages checked below can come only from this press.
        lk::log().clear();
        tap("zoom_container/skip");
        EXPECT_EQ(page_calls("gd_ad_fun"), before + 1);
        EXPECT_TRUE(lk::log().contains("gd...playing"));
        EXPECT_FALSE(Global::code_arr[3]);
        runner->advance(0.1);
        EXPECT_TRUE(Global::code_arr[3]) << "solved 0.1 s after the press, whatever the ad does";
        EXPECT_TRUE(lk::log().contains("sucesss"));
        // Checked again after the solve: the press asks for one advertisement, and the success
        // adds no second request.
        EXPECT_EQ(page_calls("gd_ad_fun"), before + 1);
    }
}

// The phone build takes the same 0.1 s path to the solution but makes no call to the page at all.
TEST_F(Puzzle, SkipOnThePhoneIsFree) {
    play({free_swap(R"("self_puzzle": true)")}, lk::PlatformKind::phone);
    open_view(3);
    runner->advance(10.1);
    tap("zoom_container/skip");
    EXPECT_TRUE(page().calls().empty());
    runner->advance(0.1);
    EXPECT_TRUE(Global::code_arr[3]);
}

// The notice belongs to the program run, not to a view, so two views are set up and the second
// skip button must come without it.
TEST_F(Puzzle, AdNoticeComesWithTheFirstSkipButtonOfTheRunOnly) {
    SceneParts parts{
        free_swap(R"("self_puzzle": true)"),
        swap_puzzle(R"("path_arr": ["", ""], "path_available": false, "self_puzzle": true)", row_of_pieces(2))};
    play(parts, lk::PlatformKind::browser);
    open_view(3);
    // The button and its notice appear at 10 s, so the slide is 0.1 s old here. The waits below
    // reach 1.1 s, 6.1 s and 10.1 s after the notice appeared: slid in, slid out, hidden.
    runner->advance(10.1);
    EXPECT_EQ(lk::log().count("ad_alert......................"), 1u);
    EXPECT_TRUE(Global::ad_alert_val);
    const float y = find("inventory/ad_alert")->local_position().y;
    EXPECT_TRUE(y > 3.13f && y < 4.1f) << "on its way down from 4.1: " << y;
    runner->advance(1.0);
    EXPECT_NEAR(find("inventory/ad_alert")->local_position().y, 3.13f, 1e-3f) << "slid in over 1 s";
    runner->advance(5.0);
    EXPECT_NEAR(find("inventory/ad_alert")->local_position().y, 5.0f, 1e-3f) << "slid out after 5 s";
    EXPECT_TRUE(active("inventory/ad_alert"));
    runner->advance(4);
    EXPECT_FALSE(active("inventory/ad_alert")) << "hidden 10 s after it was shown";

    // View 4 brings the second skip button of the same run; the count of notices has to stay at 1.
    close_view();
    open_view(4);
    runner->advance(10.1);
    EXPECT_TRUE(active("zoom_container/skip"));
    EXPECT_EQ(lk::log().count("ad_alert......................"), 1u) << "later skip buttons show no notice";

    // The phone build never shows it.
    play(parts, lk::PlatformKind::phone);
    // On the phone the button still appears, but the notice node keeps the active state the scene
    // gave it, since nothing has started its slide or hidden it.
    open_view(3);
    runner->advance(10.1);
    EXPECT_TRUE(active("zoom_container/skip"));
    EXPECT_FALSE(Global::ad_alert_val);
    EXPECT_TRUE(active("inventory/ad_alert"));
}

// Switched off before the button is due. The skip button does not depend on the notice node, while
// the flag is set only when a notice is really shown.
TEST_F(Puzzle, InactiveNoticeNodeMeansNoNoticeAndNoFlag) {
    play({free_swap(R"("self_puzzle": true)")}, lk::PlatformKind::browser);
    find("inventory/ad_alert")->set_active(false);
    open_view(3);
    runner->advance(10.1);
    EXPECT_TRUE(active("zoom_container/skip"));
    EXPECT_FALSE(Global::ad_alert_val);
    EXPECT_FALSE(lk::log().contains("ad_alert......................"));
}

// Follows one success along its timeline: solved and saved at first, then the view closed, then
// the item taken from the inventory bar. Each wait stops between two of these steps.
TEST_F(Puzzle, SuccessSavesReleasesItemsAndClosesTheView) {
    play({free_swap(R"("self_puzzle": true, "saw_another_hint": 40, "iobj_remove": "7")")});
    Global::inv_arr = {7, 0, 0, 0};
    open_view(3);
    tap("zoom_container/zoom3/swap/b1");
    tap("zoom_container/zoom3/swap/b3");
    // Enough for the exchange to finish and the answer to be accepted, but short of the closing,
    // so the state in between can be read.
    runner->advance(0.45);
    EXPECT_TRUE(Global::code_arr[3]);
    EXPECT_TRUE(Global::seen_arr[40]);
    EXPECT_FALSE(Global::mouse_enabled) << "input stays closed until the view has closed";
    SaveData saved;
    {
        std::ifstream in(save_path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Read back from the file and decoded, so the checks see what a later start of the game
        // would load and not what is in memory.
        ASSERT_TRUE(decode_save_data(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), saved, nullptr));
    }
    EXPECT_TRUE(saved.code_arr[3]) << "the solved view reaches the save file";
    // The accepted removal list saves again at once (with the further clue
    // set after the success's own save), its item already left out.
    EXPECT_TRUE(saved.seen_arr[40]);
    // The saved list is one entry shorter: {7,0,0,0} without its 7 is {0,0,0}. The list in memory
    // keeps all four until the release.
    EXPECT_EQ(std::vector<int>(saved.inv_arr.begin(), saved.inv_arr.end()), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{7, 0, 0, 0})) << "the bar still shows it";

    // A tap that consults the global gate is refused before the view closes.
    tap("zoom_container/zoom_close");
    EXPECT_TRUE(Global::zoom);

    // Now about 0.75 s after the last tap, the view has closed and the global gate is open again.
    runner->advance(0.3);
    EXPECT_FALSE(Global::zoom);
    EXPECT_TRUE(Global::mouse_enabled);
    EXPECT_GE(audio().play_count("Dooropen_snd"), 1u);
    EXPECT_FALSE(active("zoom_container/zoom3"));
    EXPECT_TRUE(active("Bg1"));
    runner->advance(0.5);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{0, 0, 0})) << "item 7 released 0.5 s after solving";
    EXPECT_FALSE(lk::log().mentions("ita_mid_call")) << "no interstitial outside the phone build";
}

// Neither self_puzzle nor seen_arr[3] is set, so the right arrangement alone is not enough. The
// refusal must leave `move` and the global gate on, or the player would be stuck.
TEST_F(Puzzle, ClueRuleRefusesASolutionUntilTheClueIsSeen) {
    play({free_swap()});
    open_view(3);
    tap("zoom_container/zoom3/swap/b1");
    tap("zoom_container/zoom3/swap/b3");
    runner->advance(0.45);
    EXPECT_FALSE(Global::code_arr[3]);
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::error, "Please Watch Hint....3"));
    EXPECT_TRUE(swap_in(*runner).move) << "the puzzle stays playable";
    EXPECT_TRUE(Global::mouse_enabled);
}

TEST_F(Puzzle, ARefusedSolutionShowsTheScenesNeedHintForAFewSeconds) {
    // One exchange of b1 and b3: it solves the start position and undoes a solved one.
    auto exchange = [&] {
        tap("zoom_container/zoom3/swap/b1");
        tap("zoom_container/zoom3/swap/b3");
        runner->advance(0.45);
    };
    // Starts from a solved but refused arrangement: the first exchange goes back to 1,2,3 and the
    // second returns to 3,2,1, which is refused again.
    auto refused_swap = [&] {
        exchange();
        exchange();
    };
    SceneParts parts{free_swap()};
    parts.zoom_extra = R"({"name": "need_hint", "active": false})";
    play(parts);
    open_view(3);
    EXPECT_FALSE(active("zoom_container/need_hint"));
    exchange();
    EXPECT_TRUE(active("zoom_container/need_hint"));
    // The second refusal comes nearly 3 s after the first. With kNeedHintTime - 1 added, the first
    // hint's time has run out while the second's has not, so the hint stays visible only if the
    // second refusal restarted the wait.
    runner->advance(2);
    refused_swap();
    runner->advance(PuzzleFrame::kNeedHintTime - 1);
    EXPECT_TRUE(active("zoom_container/need_hint")) << "the second refusal shows it afresh";
    runner->advance(1.5);
    EXPECT_FALSE(active("zoom_container/need_hint"));
    EXPECT_FALSE(Global::code_arr[3]);

    // Closing the view takes the hint with it.
    refused_swap();
    EXPECT_TRUE(active("zoom_container/need_hint"));
    close_view();
    EXPECT_FALSE(active("zoom_container/need_hint"));

    // The clue seen: the same exchange solves it, and no hint is shown.
    Global::seen_arr[3] = true;
    open_view(3);
    // Closing the view put the pieces back in their starting order, so a single exchange solves
    // the puzzle again.
    exchange();
    EXPECT_TRUE(Global::code_arr[3]);
    EXPECT_FALSE(active("zoom_container/need_hint"));
}

// The two checks sit at about 0.45 s, solved with the view still open, and 0.75 s, view closed;
// the call belongs to the second moment.
TEST_F(Puzzle, PhoneBuildCallsTheInterstitialAfterTheViewCloses) {
    play({free_swap(R"("self_puzzle": true)")}, lk::PlatformKind::phone);
    open_view(3);
    tap("zoom_container/zoom3/swap/b1");
    tap("zoom_container/zoom3/swap/b3");
    runner->advance(0.45);
    EXPECT_FALSE(lk::log().mentions("ita_mid_call"));
    runner->advance(0.3);
    EXPECT_TRUE(lk::log().contains("ita_mid_call: the scene has no EMP_Script; skipped"));
}

TEST_F(Puzzle, InnerViewRoundTripKeepsProgressAndClosingDiscardsIt) {
    play({free_swap()});
    open_view(3);
    Swap_All_in_One& p = swap_in(*runner);
    // Exchanging b1 and b2 gives 2,1,3, which is progress without being the answer, so the view
    // stays open.
    tap("zoom_container/zoom3/swap/b1");
    tap("zoom_container/zoom3/swap/b2");
    runner->advance(0.45);
    ASSERT_EQ(p.piece(1)->get<Property>()->val, 2);
    const lk::Vec3 moved = p.piece(1)->local_position();

    // An inner view opened from the close-up view, then its close button.
    Global::inner_open = true;
    // inner_open and this number are set before the view is switched off, so that the puzzle sees
    // a visit to an inner view and the close button knows what it is closing.
    Global::current_inner_num = 1;
    find("zoom_container/zoom3")->set_active(false);
    find("zoom_container/inner1")->set_active(true);
    runner->frames(2);
    // With an inner view open, the close button leaves that one and brings view 3 back, and does
    // not return to the room.
    close_view();
    ASSERT_TRUE(active("zoom_container/zoom3"));
    EXPECT_EQ(p.piece(1)->get<Property>()->val, 2) << "progress kept";
    EXPECT_FLOAT_EQ(p.piece(1)->local_position().x, moved.x);

    // The same button now closes view 3 itself, and this is the step that resets the pieces.
    close_view();
    ASSERT_FALSE(active("zoom_container/zoom3"));
    EXPECT_EQ(p.piece(1)->get<Property>()->val, 1) << "closing the view discards progress";
    // The authored place of b1: row_of_pieces(3) puts it at 1.5 * (1 - 2) = -1.5.
    EXPECT_FLOAT_EQ(p.piece(1)->local_position().x, -1.5f);
}

TEST_F(Puzzle, TestingOverlayReportsTheOpenedPuzzle) {
    SceneParts parts{free_swap(R"("iobj_remove": "5,6", "saw_another_hint": 12)")};
    // Given fields replace the fixture's own "testing": false rather than adding to it, so the key
    // appears once.
    parts.global_fields = R"("testing": true)";
    play(parts);
    // Set before the opening, because the overlay's clue text is read right after it and must say
    // True.
    Global::seen_arr[3] = true;
    open_view(3);
    auto text = [this](const char* n) { return find(std::string("testing/") + n)->get<lk::TextLabel>()->text(); };
    EXPECT_TRUE(active("testing"));
    EXPECT_EQ(text("zoom"), "Zoom-3");
    EXPECT_EQ(text("clue"), "Clue-True");
    EXPECT_EQ(text("i_remove"), "Remove-5,6");
    EXPECT_EQ(text("hint"), "Hint-12");
}

}  // namespace
}  // namespace puzzle_test
