// The ad manager over the simulated advertising service: the interstitial
// schedule with its overlay and cooldown, the walkthrough offer and its
// dialogs, reward and close, the rating and exit dialogs, the banner, and
// the builds where none of it runs.
#include "ads/emp_script.h"

#include "ads/banner_script.h"
#include "tests/puzzles/puzzle_fixture.h"

namespace puzzle_test {
namespace {

// The scene's youtube field leaves the scheme out, so the tests expect the game to put it in
// front.
constexpr const char* kVideo = "https://video.example/watch?v=walk";

// The manager sits on the node "ads", which Global refers to by name, and the overlay Ad_Loader
// starts hidden. The banner text is pasted straight after the last canvas entry, so a non-empty
// one has to begin with a comma.
SceneParts ad_scene(const std::string& banner = "") {
    SceneParts p;
    p.global_fields = R"("testing": false, "youtube": "video.example/watch?v=walk", "EMP_Script": "ads")";
    p.canvas_extra = R"({"name": "ads", "components": [{"type": "EMP_Script"}]},
        {"name": "Ad_Loader", "active": false})" +
                     banner;
    return p;
}

class AdManager : public PuzzleTest {
protected:
    // The slots answer at once unless a test says otherwise.
    void start(lk::PlatformKind platform = lk::PlatformKind::phone, const SceneParts& parts = ad_scene()) {
        // Tests that loop call start again for each case and count on fresh manager flags and a
        // fresh advertising record.
        play(parts, platform);
        runner->frames(3);  // initialised, the first loads answered
    }
    // Looked up at each call because start replaces the scene. It needs the node "ads" to exist,
    // so it cannot be used once a test has destroyed that node.
    EMP_Script& emp() { return *find("ads")->get<EMP_Script>(); }
    lk::HeadlessAds& ads() { return *runner->device_services().ads; }
    lk::HeadlessDialogs& dialogs() { return *runner->device_services().dialogs; }
    const std::vector<std::string>& urls() { return runner->device_services().device->opened_urls(); }
    std::string open_title() {
        const lk::DialogRecord* r = dialogs().newest_open();
        return r ? r->alert.title : "";
    }
    // Presses a button of the newest dialog and lets its action run.
    void press(const std::string& label) {
        // A failed ASSERT leaves only this helper, not the test that called it; the label in the
        // message tells which press failed.
        ASSERT_TRUE(dialogs().answer(lk::DialogAnswer::press(label))) << label;
        runner->frames(1);
    }
    // How a slot behaves from the next program start on.
    void script_slot(const std::string& slot, std::function<void(lk::AdScript&)> change) {
        // Must be called before start: the slots load during the start-up, so a later change would
        // miss the first load. The lambda takes copies because it runs after this function has
        // returned.
        before_load = [slot, change](lk::HeadlessRunner& r) { change(r.device_services().ads->script(slot)); };
    }
    // Counts whole lines, so "load Walkthrough Ad" (the request) and "loaded Walkthrough Ad" (the
    // answer) are counted apart.
    std::size_t recorded(const std::string& line) {
        const auto& r = ads().record();
        return static_cast<std::size_t>(std::count(r.begin(), r.end(), line));
    }
};

TEST_F(AdManager, StartTakesBothSlotsThenInitialises) {
    start();
    const auto& r = ads().record();
    ASSERT_GE(r.size(), 2u);
    // rfind with position 0 is a prefix test, so whatever follows the word on that line does not
    // matter.
    EXPECT_EQ(r[0].rfind("initialise", 0), 0u);
    EXPECT_EQ(r[1], "initialised");
    EXPECT_TRUE(emp().MyinterstitialAd);
    EXPECT_EQ(emp().MyinterstitialAd->name(), "Interstitial Ad");
    EXPECT_EQ(emp().Walkthrough_RV_Ad->kind(), lk::AdKind::rewarded);
    EXPECT_TRUE(lk::log().contains("advertising service initialised"));
    EXPECT_TRUE(EMP_Script::Walthrough_Ad_Ready) << "the rewarded slot loaded by itself";
}

// Times count from the first ita_mid_call. The overlay is seen at 3.05 s and 5.95 s and is gone at
// 6.05 s, when the advertisement has been shown if there is one. The cooldown also runs from that
// call, not from the showing: a call at 239.95 s does nothing, and one at 240.15 s starts the next
// round.
TEST_F(AdManager, InterstitialOverlayLastsSixSecondsAndRunsOncePerCooldown) {
    for (const bool fills : {true, false}) {
        SCOPED_TRACE(fills ? "with fill" : "without fill");
        // Without fill the overlay and the cooldown must run just the same; only the count of
        // showings differs.
        script_slot("Interstitial Ad", [fills](lk::AdScript& s) { s.fills = fills; });
        start();
        emp().ita_mid_call();
        EXPECT_TRUE(active("Ad_Loader"));
        EXPECT_FALSE(EMP_Script::ad_value);
        runner->advance(3.05);
        EXPECT_TRUE(active("Ad_Loader")) << "still up after the first 3 s";
        // Must neither extend the overlay nor queue a second showing; the checks at 6.05 s would
        // catch both.
        emp().ita_mid_call();  // the next puzzle within the cooldown
        runner->advance(2.9);
        EXPECT_TRUE(active("Ad_Loader"));
        EXPECT_EQ(recorded("show Interstitial Ad"), 0u);
        runner->advance(0.1);
        EXPECT_FALSE(active("Ad_Loader"));
        EXPECT_EQ(recorded("show Interstitial Ad"), fills ? 1u : 0u);
        EXPECT_FALSE(EMP_Script::ad_value) << "the cooldown runs whether or not one was shown";

        // The steps so far add up to 6.05 s, so this one ends at 239.95 s, just inside the
        // cooldown.
        runner->advance(240 - 6.1);
        emp().ita_mid_call();
        EXPECT_FALSE(active("Ad_Loader")) << "still within 240 s of the first";
        runner->advance(0.2);
        EXPECT_TRUE(EMP_Script::ad_value);
        emp().ita_mid_call();
        EXPECT_TRUE(active("Ad_Loader"));
        runner->advance(6.1);
        EXPECT_EQ(recorded("show Interstitial Ad"), fills ? 2u : 0u);
    }
}

TEST_F(AdManager, WalkthroughOfferFollowsReadyAndUnlocked) {
    struct Row {
        bool ready, unlocked;
        const char* dialog;
    };
    // Only a loaded advertisement together with a locked walkthrough leads to the offer; the other
    // three combinations give the help dialog.
    const Row rows[] = {{false, false, "Need Help"},
                        {false, true, "Need Help"},
                        {true, true, "Need Help"},
                        {true, false, "Watch Walkthrough"}};
    start();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.ready ? "ready" : "not ready") + (row.unlocked ? ", unlocked" : ", locked"));
        // The flags are written directly, so each combination is tested without having to bring it
        // about through loads and rewards.
        EMP_Script::Walthrough_Ad_Ready = row.ready;
        EMP_Script::walkthrough_enabled = row.unlocked;
        emp().ShowRewardedAds();
        const lk::DialogRecord* d = dialogs().newest_open();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->alert.title, row.dialog);
        EXPECT_EQ(d->alert.message,
                  std::string(row.ready && !row.unlocked ? "Are you ready to watch an ad completely to see a video?"
                                                         : "Watch our Walkthrough for this Game"));
        // The empty label in the middle is a button of its own, which the next test presses.
        EXPECT_EQ(d->alert.buttons, (std::vector<std::string>{"Watch", "", "No, thanks"}));
        press("No, thanks");
        EXPECT_EQ(dialogs().open_count(), 0u);
    }
    // One refusal for each of the four rows, and none of them may open the video.
    EXPECT_EQ(lk::log().count("No Button pressed"), 4u);
    EXPECT_TRUE(urls().empty());
}

TEST_F(AdManager, HelpBeforeAnyLoadOpensTheVideoAtOnce) {
    // The load fails, so the ready flag stays false and the help dialog appears instead of the
    // offer.
    script_slot("Walkthrough Ad", [](lk::AdScript& s) { s.fills = false; });
    start();
    EXPECT_EQ(recorded("failed Walkthrough Ad"), 1u);
    emp().ShowRewardedAds();
    EXPECT_EQ(open_title(), "Need Help");
    press("");
    EXPECT_TRUE(lk::log().contains("Empty Button pressed"));
    emp().ShowRewardedAds();
    press("Watch");
    // Exactly one address: the empty button pressed before must not have opened the video.
    EXPECT_EQ(urls(), (std::vector<std::string>{kVideo}));
    EXPECT_TRUE(lk::log().contains("Watch Button pressed"));
    EXPECT_FALSE(EMP_Script::walkthrough_enabled) << "the help dialog unlocks nothing";
}

TEST_F(AdManager, WatchedToTheEndUnlocksOnceAndCloseChangesNothing) {
    start();
    emp().ShowRewardedAds();
    ASSERT_EQ(open_title(), "Watch Walkthrough");
    // Here Watch starts the advertisement; the video opens only with the reward, a few frames
    // later.
    press("Watch");
    EXPECT_TRUE(lk::log().contains("Walk_RV_Play"));
    EXPECT_TRUE(lk::log().contains("Watch Button pressed"));
    runner->frames(3);  // watched at once: the reward, then the close
    EXPECT_TRUE(EMP_Script::walkthrough_enabled);
    EXPECT_EQ(urls(), (std::vector<std::string>{kVideo}));
    EXPECT_EQ(recorded("closed Walkthrough Ad"), 1u);
    EXPECT_EQ(dialogs().open_count(), 0u) << "no Sorry after the reward";

    // The slot reloads by itself after the close; unlocked, it no longer makes an offer.
    runner->frames(3);
    // The first load is the one at the start, the second follows the close.
    EXPECT_EQ(recorded("loaded Walkthrough Ad"), 2u);
    // An advertisement is loaded again, yet the unlocked walkthrough decides. Asking twice shows
    // that the first help dialog changes nothing, and the count after the loop confirms that no
    // second advertisement ran.
    for (int i = 0; i < 2; ++i) {
        emp().ShowRewardedAds();
        EXPECT_EQ(open_title(), "Need Help");
        press("No, thanks");
    }
    EXPECT_EQ(recorded("show Walkthrough Ad"), 1u);
}

TEST_F(AdManager, ClosedEarlySaysSorryAndLoadsAnother) {
    // With both automatic steps off, the test decides when the slot loads and how the showing
    // ends.
    script_slot("Walkthrough Ad", [](lk::AdScript& s) {
        s.auto_finish = false;
        s.auto_load = false;
    });
    start();
    EXPECT_FALSE(EMP_Script::Walthrough_Ad_Ready);
    // The first recorded request comes from the test itself, so the second one counted below can
    // only be the manager's.
    emp().Walkthrough_RV_Ad->load();
    runner->frames(1);
    ASSERT_TRUE(EMP_Script::Walthrough_Ad_Ready);
    // Goes straight to the showing, past the offer dialog.
    emp().Show_Walkthrough_RewardedAds();
    ASSERT_TRUE(ads().showing_slot());
    // false ends the showing before its end, so no reward is given.
    ads().showing_slot()->finish(false);
    // Two frames bring the close and the dialog, but not yet the answer to the new load, which is
    // why the ready flag is still false below. The frames after Ok deliver it.
    runner->frames(2);
    EXPECT_FALSE(EMP_Script::walkthrough_enabled);
    EXPECT_EQ(recorded("load Walkthrough Ad"), 2u) << "the close asks for a new advertisement";
    EXPECT_FALSE(EMP_Script::Walthrough_Ad_Ready) << "until it has loaded";
    const lk::DialogRecord* d = dialogs().newest_open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->alert.title, "Sorry");
    EXPECT_EQ(d->alert.message, "Watch a ad complete to see walkthrough");
    EXPECT_EQ(d->alert.buttons, (std::vector<std::string>{"Ok"}));
    press("Ok");
    EXPECT_TRUE(lk::log().contains("OK Button pressed"));
    runner->frames(2);
    EXPECT_TRUE(EMP_Script::Walthrough_Ad_Ready) << "the new advertisement is offered again";
    EXPECT_TRUE(urls().empty());
}

TEST_F(AdManager, AnyRewardAmountUnlocks) {
    // What counts is that a reward arrives, not its size: zero and negative amounts unlock the
    // walkthrough as well.
    for (const double amount : {0.0, -3.0, 1e9}) {
        SCOPED_TRACE(amount);
        start();
        ads().script("Walkthrough Ad").reward = {"coins", amount};
        emp().Show_Walkthrough_RewardedAds();
        runner->frames(3);
        EXPECT_TRUE(EMP_Script::walkthrough_enabled);
    }
}

TEST_F(AdManager, RewardAfterTheManagerHasGoneIsStillThePlayers) {
    // Keeps the advertisement open until the test ends it, so the manager can be destroyed in the
    // meantime.
    script_slot("Walkthrough Ad", [](lk::AdScript& s) { s.auto_finish = false; });
    start();
    emp().Show_Walkthrough_RewardedAds();
    // Fetched while the showing runs and kept, because emp() has nothing to find once the node is
    // gone.
    auto slot = ads().showing_slot();
    ASSERT_TRUE(slot);
    find("ads")->destroy();
    runner->frames(1);
    slot->finish(true);
    runner->frames(3);
    // The unlock is a static flag, so it can be set and read without a living manager. No Sorry
    // may appear either, since the advertisement was watched to its end.
    EXPECT_TRUE(EMP_Script::walkthrough_enabled);
    EXPECT_EQ(dialogs().open_count(), 0u);
}

TEST_F(AdManager, OtherBuildsMakeNoOfferAndNoInterstitial) {
    for (const auto platform : {lk::PlatformKind::browser, lk::PlatformKind::desktop}) {
        SCOPED_TRACE(lk::platform_name(platform));
        start(platform);
        emp().ShowRewardedAds();
        emp().ita_mid_call();
        // Longer than the 6 s of the overlay, so an interstitial that was merely delayed would
        // have been recorded by now.
        runner->advance(7);
        EXPECT_TRUE(dialogs().asked().empty());
        EXPECT_FALSE(active("Ad_Loader"));
        // Still true, so the ignored call has not started a cooldown either.
        EXPECT_TRUE(EMP_Script::ad_value);
        EXPECT_EQ(recorded("show Interstitial Ad"), 0u);
    }
}

TEST_F(AdManager, WalkthroughButtonsReachTheOfferOnThePhone) {
    start();
    tap("Menu/setting_btn");
    // Gives the settings button time to act before the button in its menu is tapped.
    runner->advance(0.35);
    tap("Menu/Walkthrough");
    EXPECT_EQ(open_title(), "Watch Walkthrough");
}

TEST_F(AdManager, RatingDialogOpensTheStorePageOfThisApplication) {
    start();
    runner->world().settings().set("store_details_url", "https://store.example/details");
    // The space is there on purpose: it must reach the store address as %20.
    runner->world().settings().set("application_id", "com.example.latch key");
    emp().Rating_Game();
    const lk::DialogRecord* d = dialogs().newest_open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->alert.title, "Like this game?");
    EXPECT_EQ(d->alert.message, "Please rate to support future updates!");
    EXPECT_EQ(d->alert.buttons, (std::vector<std::string>{"Rate app", "later", "No, thanks"}));
    press("Rate app");
    EXPECT_EQ(urls(), (std::vector<std::string>{"https://store.example/details?id=com.example.latch%20key"}));
    EXPECT_TRUE(lk::log().contains("Rate Button pressed"));
    emp().Rating_Game();
    press("later");
    EXPECT_TRUE(lk::log().contains("Later Button pressed"));

    // Without a store address the dialog still appears, but Rate app only logs the missing
    // setting. The count of one below also shows that "later" opened nothing.
    runner->world().settings().set("store_details_url", "");
    emp().Rating_Game();
    press("Rate app");
    EXPECT_EQ(urls().size(), 1u);
    EXPECT_TRUE(lk::log().mentions("Rating_Game: the store page needs the settings store_details_url"));
}

// Each of the three buttons is pressed after a fresh back key, and only Yes may ask the program to
// quit. The empty button logs the "Later" line here, whereas in the help dialog it logs "Empty".
TEST_F(AdManager, BackKeyAsksToExitAndYesQuits) {
    start(lk::PlatformKind::desktop);
    pointer->back_key();
    const lk::DialogRecord* d = dialogs().newest_open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->alert.title, "Exit Game");
    EXPECT_EQ(d->alert.message, "Do you really want to exit?");
    EXPECT_EQ(d->alert.buttons, (std::vector<std::string>{"Yes", "", "No"}));
    press("No");
    EXPECT_TRUE(lk::log().contains("No Button pressed"));
    EXPECT_FALSE(runner->world().quit_requested());
    pointer->back_key();
    press("");
    EXPECT_TRUE(lk::log().contains("Later Button pressed"));
    pointer->back_key();
    press("Yes");
    EXPECT_TRUE(runner->world().quit_requested());
    EXPECT_TRUE(lk::log().contains("Yes Button pressed"));
}

TEST_F(AdManager, BrowserBackKeyShowsNoExitDialog) {
    start(lk::PlatformKind::browser);
    pointer->back_key();
    // Looks at the dialogs ever asked for, so one that opened and closed again would be noticed
    // too.
    EXPECT_TRUE(dialogs().asked().empty());
    EXPECT_TRUE(lk::log().contains("Quit_fun: a page cannot close itself; no exit dialog in the browser build"));
}

TEST_F(AdManager, MissingOverlayIsReportedAndTheScheduleGoesOn) {
    SceneParts parts = ad_scene();
    // Replaces the whole canvas part, which leaves the manager in place but takes the overlay
    // away.
    parts.canvas_extra = R"({"name": "ads", "components": [{"type": "EMP_Script"}]})";
    start(lk::PlatformKind::phone, parts);
    emp().ita_mid_call();
    runner->advance(6.1);
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::warning, "EMP_Script: no node 'Ad_Loader' under the canvas"));
    // The advertisement still comes after the usual 6 s, as the missing overlay costs only a
    // warning.
    EXPECT_EQ(recorded("show Interstitial Ad"), 1u);
}

// Uses a small scene of its own without the ad manager. The inventory banner starts hidden and the
// box visible, so each build has to change one of them: the phone hides the box, the browser shows
// the inventory banner.
TEST_F(AdManager, PhoneBannerHidesItselfOtherBuildsShowIt) {
    const std::string scene = R"({"nodes": {"name": "Canvas", "components": [{"type": "Global", "Canvas": "."}],
      "children": [
        {"name": "inventory", "children": [{"name": "Android_banner", "active": false}]},
        {"name": "banner_box", "components": [{"type": "Banner_Script"}]}]}})";
    for (const auto platform : {lk::PlatformKind::phone, lk::PlatformKind::browser}) {
        SCOPED_TRACE(lk::platform_name(platform));
        start_program(scene, platform);
        const bool phone = platform == lk::PlatformKind::phone;
        EXPECT_EQ(active("inventory/Android_banner"), !phone);
        EXPECT_EQ(active("banner_box"), !phone);
        if (!phone) {
            // Closing takes away only the box; the banner in the inventory stays.
            find("banner_box")->get<Banner_Script>()->close_title_banner();
            EXPECT_FALSE(active("banner_box"));
            EXPECT_TRUE(active("inventory/Android_banner"));
        }
    }
}

}  // namespace
}  // namespace puzzle_test
