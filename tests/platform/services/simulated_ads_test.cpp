// The simulated advertising service: per-slot settings, loads after their
// delay on the game clock, the countdown card, and how a view ends.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_device_services.h"
#include "platform/base/log.h"
#include "platform/services/ad_card.h"

namespace {

// Runs the simulated ads on a headless phone and writes slot notifications into `events_` as
// "what@second", so a test reads as a short timeline. A test first puts its settings into the
// world, then calls `watch` and `initialise`, and advances the clock. `initialise` must come after
// the settings, since the service applies them when it starts.
class SimulatedAds : public ::testing::Test {
protected:
    void SetUp() override {
        lk::log().clear();
        restart();
    }
    // A fresh program with the simulated service as a player meets it.
    void restart() {
        runner_ptr_ = std::make_unique<lk::HeadlessRunner>(lk::PlatformKind::phone);
        lk::use_simulated_ads(runner().device_services(), runner().world());
        events_.clear();
    }
    lk::HeadlessRunner& runner() const { return *runner_ptr_; }
    lk::HeadlessAds& ads() { return *runner().device_services().ads; }
    // A slot of `kind` whose notifications are written into events_.
    std::shared_ptr<lk::AdSlot> watch(const std::string& name, lk::AdKind kind) {
        auto slot = kind == lk::AdKind::rewarded ? ads().rewarded_slot(name) : ads().interstitial_slot(name);
        lk::AdEvents ev;
        ev.on_loaded = [this] { events_.push_back("loaded@" + when()); };
        ev.on_failed_to_load = [this](const std::string&) { events_.push_back("failed@" + when()); };
        ev.on_reward_earned = [this](const lk::AdReward&) { events_.push_back("reward@" + when()); };
        ev.on_closed = [this] { events_.push_back("closed@" + when()); };
        slot->set_events(ev);
        return slot;
    }
    // Rounds to the nearest second, so the few extra frames around each step do not matter: 3.1 s
    // gives "3".
    std::string when() const { return std::to_string(static_cast<int>(runner().time() + 0.5)); }
    std::string joined() const {
        std::string s;
        for (const auto& e : events_) s += (s.empty() ? "" : " ") + e;
        return s;
    }
    void initialise() {
        ads().initialise("app", nullptr);
        // Two short frames cover the start itself; the loads take game time, which the tests
        // advance separately.
        runner().frames(2);
    }

    std::unique_ptr<lk::HeadlessRunner> runner_ptr_;
    std::vector<std::string> events_;
};

// Keys have the form "ads.<slot name>.<setting>". A bad value keeps the default and logs one
// warning, so four bad values give four.
TEST(SimulatedAdSettings, EachSlotReadsItsOwnKeysAndBadValuesAreReported) {
    lk::log().clear();
    lk::Settings s;
    std::string err;
    ASSERT_TRUE(s.load_text(R"({"ads.Walkthrough Ad.fills": false, "ads.Walkthrough Ad.load_seconds": 30,
        "ads.Walkthrough Ad.ends": "closed", "ads.Walkthrough Ad.seconds": 2.5,
        "ads.Interstitial Ad.fills": "maybe", "ads.Interstitial Ad.seconds": -1,
        "ads.Interstitial Ad.ends": "never", "ads.Interstitial Ad.load_seconds": "soon"})",
                            &err))
        << err;
    lk::AdScript walk, inter;
    lk::apply_ad_settings(s, "Walkthrough Ad", walk);
    EXPECT_FALSE(walk.fills);
    EXPECT_DOUBLE_EQ(walk.load_seconds, 30);
    EXPECT_DOUBLE_EQ(walk.view_seconds, 2.5);
    // "closed" means the view ends by itself but not by being watched: `auto_finish` is on and
    // `watch_to_end` is off.
    EXPECT_TRUE(walk.auto_finish);
    EXPECT_FALSE(walk.watch_to_end);

    lk::apply_ad_settings(s, "Interstitial Ad", inter);
    // Compared with a default script instead of literals, so the test survives a change of the
    // defaults.
    const lk::AdScript untouched;
    EXPECT_EQ(inter.fills, untouched.fills);
    EXPECT_EQ(inter.view_seconds, untouched.view_seconds);
    EXPECT_EQ(inter.load_seconds, untouched.load_seconds);
    EXPECT_EQ(inter.auto_finish, untouched.auto_finish);
    std::size_t warnings = 0;
    for (const auto& e : lk::log().entries())
        if (e.level == lk::LogLevel::warning && e.text.find("setting ads.Interstitial Ad.") == 0) ++warnings;
    EXPECT_EQ(warnings, 4u);
}

TEST_F(SimulatedAds, SettingsOfTheBuildApplyWhenTheServiceStarts) {
    std::string err;
    ASSERT_TRUE(runner().world().settings().load_text(
        R"({"ads.Interstitial Ad.fills": false, "ads.Walkthrough Ad.load_seconds": 3})", &err));
    auto inter = watch("Interstitial Ad", lk::AdKind::interstitial);
    initialise();
    // `inter` existed before the start and `walk` did not, yet both follow the settings: one fails
    // after the default second, the other loads at 3.
    auto walk = watch("Walkthrough Ad", lk::AdKind::rewarded);  // made after the start: configured too
    runner().advance(1.1);
    EXPECT_EQ(joined(), "failed@1");
    runner().advance(2);
    EXPECT_EQ(joined(), "failed@1 loaded@3");
    EXPECT_TRUE(walk->is_loaded());
    EXPECT_FALSE(inter->is_loaded());
}

TEST_F(SimulatedAds, RewardOnlyWhenTheCountdownEndsThenTheCardWaitsForClose) {
    auto walk = watch("Walkthrough Ad", lk::AdKind::rewarded);
    initialise();
    runner().advance(1.1);
    ASSERT_TRUE(walk->is_loaded());
    // The same card serves every view, so this reference is kept across both shows.
    lk::AdCard& card = *ads().card();

    // Left after 2 s: closed, no reward.
    walk->show();
    EXPECT_TRUE(card.is_open());
    EXPECT_EQ(card.countdown_text(), "Reward in 5 s");
    runner().advance(2);
    EXPECT_EQ(card.countdown_text(), "Reward in 3 s");
    ASSERT_TRUE(card.press_close());
    EXPECT_FALSE(card.is_open());
    runner().advance(0.1);
    EXPECT_EQ(joined(), "loaded@1 closed@3");

    // The next one loads by itself after its close; watched through the countdown.
    runner().advance(1.1);
    ASSERT_TRUE(walk->is_loaded());
    events_.clear();
    walk->show();
    // Just past the five-second countdown. The show happens at about 4.3 s, so the reward falls at
    // about 9.3 s and is written as "reward@9".
    runner().advance(5.05);
    EXPECT_EQ(joined(), "reward@9");
    EXPECT_TRUE(card.is_open()) << "it stays up until the player closes it";
    EXPECT_EQ(card.countdown_text(), "Reward earned: close to go back");
    // Waiting on after the reward must not earn another one or close the card.
    runner().advance(2);
    card.press_close();
    runner().advance(0.1);
    EXPECT_EQ(joined(), "reward@9 closed@11") << "no second reward";
}

TEST_F(SimulatedAds, HowAViewEndsBySetting) {
    struct Case {
        const char* ends;
        std::string want;  // events after show at 1 s and 6 s of watching
        bool open_at_end;
    };
    const Case cases[] = {
        {"watched", "reward@6 closed@6", false}, {"closed", "closed@1 loaded@2", false}, {"player", "reward@6", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ends);
        // Each case needs a new program, because its setting has to be in place before the service
        // starts.
        restart();
        runner().world().settings().set("ads.Walkthrough Ad.ends", c.ends);
        auto walk = watch("Walkthrough Ad", lk::AdKind::rewarded);
        initialise();
        runner().advance(1.0);
        walk->show();
        runner().advance(5.1);
        // Shown at about 1 s: "watched" ends after five seconds with reward and close, "closed"
        // ends at once and has reloaded by 2, and "player" earns the reward but leaves the card
        // up.
        EXPECT_EQ(joined(), "loaded@1 " + c.want);
        EXPECT_EQ(ads().card()->is_open(), c.open_at_end);
    }
}

TEST_F(SimulatedAds, FinishingByHandEarnsTheRewardAtOnce) {
    auto walk = watch("Walkthrough Ad", lk::AdKind::rewarded);
    auto inter = watch("Interstitial Ad", lk::AdKind::interstitial);
    initialise();
    runner().advance(1.1);
    events_.clear();
    inter->show();
    EXPECT_EQ(ads().card()->countdown_text(), "Ends in 5 s");
    EXPECT_EQ(ads().showing_slot(), ads().find_slot("Interstitial Ad"));
    // Skips the countdown. An interstitial has no reward, so only its close is recorded, while the
    // rewarded slot below gives reward and then close.
    ads().showing_slot()->finish(true);
    // Lets the close be delivered before the other slot is shown.
    runner().frames(3);
    walk->show();
    ads().showing_slot()->finish(true);
    runner().frames(3);
    EXPECT_EQ(joined(), "closed@1 reward@1 closed@1");
    EXPECT_FALSE(ads().showing_slot());
}

}  // namespace
