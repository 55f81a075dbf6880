// Headless audio: one player per name, restart, end of clip, output pause.
#include "platform/services/audio.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_audio.h"
#include "platform/backend/headless/headless_services.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace {

using Kind = lk::AudioEvent::Kind;

// Only the name and the length are set, since nothing here plays real samples: the name is what a
// play event reports as its clip, and the length decides when the clip ends or wraps. A length of
// 0 stands for an unknown one.
lk::SoundClip clip(const std::string& name, double length) {
    auto s = std::make_shared<lk::SoundAsset>();
    s->name = name;
    s->length_seconds = length;
    return s;
}

class Audio : public ::testing::Test {
protected:
    // HTTP is left out because these tests make no requests. The last check matters most: the
    // service the world hands out must be the very object held in headless_, or sounds played
    // through audio() would not show up in what rec() reports.
    void SetUp() override {
        lk::HeadlessServiceOptions o;
        o.http = false;
        headless_ = lk::install_headless_services(runner_.world(), o).audio;
        ASSERT_TRUE(headless_);
        ASSERT_EQ(runner_.world().service<lk::Audio>(), headless_.get());
    }
    lk::Audio& audio() { return *runner_.world().service<lk::Audio>(); }
    lk::HeadlessAudio& rec() { return *headless_; }
    // A name without a player gives -1, which no expected position is near, so a missing player
    // fails the comparison instead of reading an empty optional.
    double pos(const std::string& name) { return rec().position(name).value_or(-1); }
    // Flattens each event to "kind:name" so that a whole sequence can be compared at once. Events
    // that concern no single player have an empty name and end in the colon, as in "pause_all:".
    std::vector<std::string> kinds() const {
        std::vector<std::string> k;
        for (const auto& e : headless_->events()) k.push_back(std::string(lk::audio_event_name(e.kind)) + ":" + e.name);
        return k;
    }

    lk::HeadlessRunner runner_;
    std::shared_ptr<lk::HeadlessAudio> headless_;
    const lk::SoundClip music_ = clip("music.ogg", 10);
    const lk::SoundClip click_ = clip("click.wav", 1);
};

TEST_F(Audio, PlayRecordsSettingsAndRestartsFromTheBeginning) {
    runner_.advance(0.5);
    audio().play("Bg_snd", music_, 0.8f, 1.0f, true);
    // A copy, so the second play further down cannot change what was captured here.
    const lk::AudioEvent first = rec().events().at(0);
    EXPECT_EQ(first.kind, Kind::play);
    EXPECT_EQ(first.name, "Bg_snd");
    EXPECT_EQ(first.clip, "music.ogg");
    EXPECT_FLOAT_EQ(first.volume, 0.8f);
    EXPECT_TRUE(first.loop);
    // Events are stamped with the runner's time, which stood at 0.5 when play was called.
    EXPECT_NEAR(first.time, 0.5, 1e-3);

    runner_.advance(1.0);
    EXPECT_NEAR(pos("Bg_snd"), 1.0, 1e-3);
    // Asked again: the one player starts over with the new settings.
    audio().play("Bg_snd", music_, 3.0f, 1.0f, false);
    EXPECT_NEAR(pos("Bg_snd"), 0.0, 1e-9);
    EXPECT_EQ(rec().playing(), (std::vector<std::string>{"Bg_snd"}));
    EXPECT_EQ(rec().play_count("Bg_snd"), 2u);
    EXPECT_FLOAT_EQ(rec().current("Bg_snd")->volume, 1.0f);  // clamped
    EXPECT_FALSE(rec().current("Bg_snd")->loop);

    // Names are exact: a different case is another player.
    EXPECT_FALSE(audio().is_playing("bg_snd"));
}

TEST_F(Audio, NonLoopingClipEndsAfterItsLength) {
    struct Case {
        const char* what;
        lk::SoundClip clip;
        float pitch;
        bool loop;
        double still_at, gone_at;  // gone_at < 0: never ends by itself
    };
    const std::vector<Case> cases = {
        {"one second", click_, 1.0f, false, 0.9, 1.05},
        {"pitch 2 plays twice as fast", click_, 2.0f, false, 0.45, 0.55},
        {"a loop goes on", click_, 1.0f, true, 2.5, -1},
        {"unknown length plays until stopped", clip("x.wav", 0), 1.0f, false, 5.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The runner's clock runs on from case to case, so each case measures from its own start.
        const double t0 = runner_.time();
        audio().play("s", c.clip, 1.0f, c.pitch, c.loop);
        runner_.advance(c.still_at);
        EXPECT_TRUE(audio().is_playing("s"));
        if (c.gone_at > 0) {
            // Advances only by what is left, counted from the time that has really passed. With
            // pitch 2 the one-second clip lasts 0.5 s: it is seen alive at about 0.45, then some
            // 0.10 more leads to 0.55, where it must be gone.
            runner_.advance(c.gone_at - (runner_.time() - t0));
            EXPECT_FALSE(audio().is_playing("s"));
            EXPECT_TRUE(rec().playing().empty());
            EXPECT_FALSE(rec().position("s"));
        }
        // The looping and unknown-length cases never end by themselves, so they are ended here;
        // for the others the player is already gone and the call has nothing to stop.
        audio().stop("s");
    }
    // A looping clip's position wraps around its length.
    audio().play("loop", click_, 1.0f, 1.0f, true);
    runner_.advance(2.25);
    // 2.25 s into a clip of 1 s is two full rounds and 0.25 s of the third.
    EXPECT_NEAR(pos("loop"), 0.25, 1e-3);
}

TEST_F(Audio, PauseHoldsEverythingAndResumeGoesOn) {
    audio().play("Bg_snd", music_, 1.0f, 1.0f, true);
    audio().play("Clk_snd", click_, 1.0f, 1.0f, false);
    runner_.advance(0.5);
    audio().pause_all();
    EXPECT_TRUE(audio().paused());
    runner_.advance(2.0);
    // Held, not stopped: the short click has not run out while paused.
    EXPECT_TRUE(audio().is_playing("Clk_snd"));
    EXPECT_NEAR(pos("Bg_snd"), 0.5, 1e-3);
    EXPECT_NEAR(pos("Clk_snd"), 0.5, 1e-3);
    // Started while paused: held at its beginning.
    audio().play("Dooropen_snd", click_, 1.0f, 1.0f, false);
    runner_.advance(0.3);
    EXPECT_NEAR(pos("Dooropen_snd"), 0.0, 1e-9);
    // A second pause changes nothing.
    audio().pause_all();

    audio().resume_all();
    EXPECT_FALSE(audio().paused());
    runner_.advance(0.25);
    // 0.5 s before the pause plus 0.25 s after it; the 2.3 s spent paused do not count.
    EXPECT_NEAR(pos("Bg_snd"), 0.75, 1e-3);
    EXPECT_NEAR(pos("Dooropen_snd"), 0.25, 1e-3);
    // The click has now played 0.5 + 0.25 + 0.3 = 1.05 s, just past its length of 1 s.
    runner_.advance(0.3);
    EXPECT_FALSE(audio().is_playing("Clk_snd"));
    EXPECT_TRUE(audio().is_playing("Bg_snd"));

    // Calls are recorded even when they change nothing, such as the second pause_all. The click
    // running out by itself leaves no event.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"play:Bg_snd", "play:Clk_snd", "pause_all:", "play:Dooropen_snd",
                                                 "pause_all:", "resume_all:"}));
}

TEST_F(Audio, StopAndClipless) {
    audio().play("a", music_, 1.0f, 1.0f, true);
    audio().play("b", music_, 1.0f, 1.0f, true);
    audio().stop("a");
    audio().stop("never_played");
    EXPECT_FALSE(audio().is_playing("a"));
    EXPECT_TRUE(audio().is_playing("b"));
    audio().stop_all();
    EXPECT_TRUE(rec().playing().empty());

    // Emptied first, so that the message looked for below can only come from the two plays that
    // follow.
    lk::log().clear();
    audio().play("b", music_, 1.0f, 1.0f, true);
    audio().play("b", nullptr, 1.0f, 1.0f, true);  // replaces the playing sound with silence
    EXPECT_FALSE(audio().is_playing("b"));
    EXPECT_TRUE(lk::log().mentions("'b' has no clip"));
    EXPECT_EQ(rec().events().back().clip, "");

    // Stopping a name that was never played is harmless but still recorded, and the play without a
    // clip counts as a play as well.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"play:a", "play:b", "stop:a", "stop:never_played",
                                                 "stop_all:", "play:b", "play:b"}));
    rec().clear_events();
    EXPECT_TRUE(rec().events().empty());
}

}  // namespace
