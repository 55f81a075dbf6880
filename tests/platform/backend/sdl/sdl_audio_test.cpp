// SDL_mixer audio on SDL's dummy driver (mixed in real time, not heard;
// waits count the audio mixed, see MixerClock):
// one channel per name, ending, pause and resume, pitch by resampling, bad
// input, decoding on the worker, and the fallback when the asked-for driver
// cannot open.
#include "platform/backend/sdl/sdl_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/base/log.h"

namespace fs = std::filesystem;

namespace {

// A mono 16-bit PCM WAV file of a quiet tone.
void write_wav(const std::string& file, double seconds) {
    // The length is cut to whole frames: 0.1 seconds at 44100 gives 4410.
    const int rate = 44100;
    const auto frames = static_cast<std::uint32_t>(rate * seconds);
    std::vector<std::int16_t> data(frames);
    // A square wave that changes sign every 50 frames, so one period is 100 frames, or 441 Hz. The
    // level of 3000 is under a tenth of full scale.
    for (std::uint32_t i = 0; i < frames; ++i) data[i] = static_cast<std::int16_t>((i / 50) % 2 ? 3000 : -3000);
    std::ofstream out(file, std::ios::binary);
    // Both writers copy the number as it lies in memory, which is the order WAV wants on a
    // little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 bytes of remaining headers plus two bytes a
    // frame, so 8856 for 4410 frames.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes long: PCM, one channel, the rate, bytes per second, bytes per
    // frame and bits per sample. These must agree with the samples written below.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    out.write(reinterpret_cast<const char*>(data.data()), frames * 2);
}

// The mixer's own clock: the audio it has mixed, counted on SDL's audio
// thread at the end of each buffer (after the channels that ended in it have
// said so). Waits are counted in mixed audio, not in wall time: a busy
// machine mixes late, never less, so no deadline races the mixer.
class MixerClock {
public:
    MixerClock() {
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        bytes_per_second_ = static_cast<double>(frequency) * channels * SDL_AUDIO_BITSIZE(format) / 8;
        Mix_SetPostMix(&MixerClock::mixed, this);
    }
    ~MixerClock() { Mix_SetPostMix(nullptr, nullptr); }
    MixerClock(const MixerClock&) = delete;
    MixerClock& operator=(const MixerClock&) = delete;

    double seconds() {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<double>(bytes_) / bytes_per_second_;
    }
    // Blocks until the mixer has mixed one more buffer through.
    void next_buffer() {
        std::unique_lock<std::mutex> lock(mutex_);
        const std::uint64_t at = bytes_;
        mixed_one_.wait(lock, [&] { return bytes_ != at; });
    }
    // Blocks until `seconds` more of audio are mixed.
    void advance(double seconds) {
        const double until = this->seconds() + seconds;
        while (this->seconds() < until) next_buffer();
    }

private:
    static void SDLCALL mixed(void* self, Uint8*, int len) {
        auto* clock = static_cast<MixerClock*>(self);
        {
            std::lock_guard<std::mutex> lock(clock->mutex_);
            clock->bytes_ += static_cast<std::uint64_t>(len);
        }
        clock->mixed_one_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable mixed_one_;
    std::uint64_t bytes_ = 0;
    double bytes_per_second_ = 1;
};

// Whether `name` stops within `seconds` of mixed audio once every decode is
// in, polling as the loop does; true only once the buffer it ended in is
// mixed through (its end has been told by then).
bool ends_within(lk::SdlMixerAudio& audio, MixerClock& clock, const std::string& name, double seconds) {
    audio.wait_for_decodes();
    const double until = clock.seconds() + seconds;
    for (;;) {
        audio.poll();
        if (!audio.is_playing(name)) {
            clock.next_buffer();
            return true;
        }
        if (clock.seconds() >= until) return false;
        clock.next_buffer();
    }
}

// Gives each test a short clip that can run out and a long one that outlasts quick checks. The
// folder carries the process id, so test processes running side by side do not delete each other's
// files.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before a test builds its SdlMixerAudio, and overwriting whatever the environment
        // held, so the tests do not depend on a sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir_ = fs::temp_directory_path() / ("lk_sdl_audio_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        write_wav((dir_ / "short.wav").string(), 0.1);
        write_wav((dir_ / "long.wav").string(), 2.0);
        short_ = clip("short.wav", 0.1);
        long_ = clip("long.wav", 2.0);
        // Emptied last, so that a test searching the log finds only messages from its own run.
        lk::log().clear();
    }
    void TearDown() override {
        // The fallback test leaves an unusable driver name in the environment; this puts the
        // working one back for whatever runs next.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Only describes a file and does not check that it exists, which lets a test make a clip for a
    // missing one.
    lk::SoundClip clip(const std::string& name, double length) {
        auto s = std::make_shared<lk::SoundAsset>();
        s->name = name;
        s->file = (dir_ / name).string();
        s->length_seconds = length;
        return s;
    }

    fs::path dir_;
    lk::SoundClip short_, long_;
};

// The driver is also called dummy after a fallback, so fell_back is what tells the two cases
// apart.
TEST_F(SdlAudioTest, OpensTheDummyDriverAsAsked) {
    lk::SdlMixerAudio audio;
    EXPECT_TRUE(audio.output_open());
    EXPECT_EQ(audio.driver(), "dummy");
    EXPECT_FALSE(audio.fell_back());
}

// The clips last two seconds, so silence right after a stop comes from the stop and not from the
// sound running out. Had the second play taken a new channel, one stop would leave a door
// sounding.
TEST_F(SdlAudioTest, OneChannelPerNameSoASoundNeverOverlapsItself) {
    lk::SdlMixerAudio audio;
    audio.play("door", long_, 1, 1, false);
    audio.play("door", long_, 0.5f, 1, false);  // starts over on the same channel
    audio.play("music", long_, 1, 1, true);
    EXPECT_TRUE(audio.is_playing("door"));
    EXPECT_TRUE(audio.is_playing("music"));
    audio.stop("door");  // one stop ends the one player
    EXPECT_FALSE(audio.is_playing("door"));
    EXPECT_TRUE(audio.is_playing("music"));
    audio.stop("never played");
    audio.stop_all();
    EXPECT_FALSE(audio.is_playing("music"));
}

TEST_F(SdlAudioTest, ASoundEndsByItselfUnlessLooping) {
    lk::SdlMixerAudio audio;
    MixerClock clock;
    audio.play("click", short_, 1, 1, false);
    audio.play("loop", short_, 1, 1, true);
    EXPECT_TRUE(ends_within(audio, clock, "click", 3.0));
    EXPECT_TRUE(audio.is_playing("loop"));
}

TEST_F(SdlAudioTest, PausedSoundsAreHeldAndGoOnWhenResumed) {
    lk::SdlMixerAudio audio;
    MixerClock clock;
    audio.play("click", short_, 1, 1, false);
    audio.pause_all();
    EXPECT_TRUE(audio.paused());
    audio.play("late", short_, 1, 1, false);  // starts held
    audio.wait_for_decodes();                 // both started, held
    clock.advance(0.3);                       // three times the clip, mixed
    EXPECT_TRUE(audio.is_playing("click"));
    EXPECT_TRUE(audio.is_playing("late"));
    audio.resume_all();
    EXPECT_FALSE(audio.paused());
    EXPECT_TRUE(ends_within(audio, clock, "click", 3.0));
    EXPECT_TRUE(ends_within(audio, clock, "late", 3.0));
}

TEST_F(SdlAudioTest, PitchedSoundsPlay) {
    lk::SdlMixerAudio audio;
    MixerClock clock;
    audio.play("high", short_, 1, 2.0f, false);
    audio.play("low", short_, 1, 0.5f, false);
    EXPECT_TRUE(audio.is_playing("high"));
    EXPECT_TRUE(audio.is_playing("low"));
    EXPECT_TRUE(ends_within(audio, clock, "low", 3.0));
    EXPECT_FALSE(audio.is_playing("high"));
}

// The demo's sounds are Ogg Vorbis; WAV (every other case here) is still taken.
TEST_F(SdlAudioTest, OggVorbisPlaysAndEnds) {
    lk::SdlMixerAudio audio;
    MixerClock clock;
    auto ogg = std::make_shared<lk::SoundAsset>();
    ogg->name = "Clk_snd.ogg";
    ogg->file = std::string(LATCHKEY_SOURCE_DIR) + "/scenes/demo/sounds/Clk_snd.ogg";
    ogg->length_seconds = 0.1;
    audio.play("click", ogg, 1, 1, false);
    audio.wait_for_decodes();
    EXPECT_FALSE(lk::log().mentions("cannot play")) << "SDL_mixer decodes Ogg Vorbis";
    EXPECT_TRUE(audio.is_playing("click"));
    EXPECT_TRUE(ends_within(audio, clock, "click", 3.0));
}

// A sound played before its clip is decoded counts as playing and keeps the
// device open; once its decode is polled in it plays, unless it was stopped
// or played again meanwhile. A clip decoded once is not decoded again.
TEST_F(SdlAudioTest, ASoundWaitingForItsDecodeStartsWhenItIsIn) {
    lk::SdlMixerAudio audio;
    MixerClock clock;
    audio.play("music", long_, 1, 1, true);
    audio.play("stopped", short_, 1, 1, false);
    audio.stop("stopped");
    audio.play("again", short_, 1, 1, true);
    audio.play("again", short_, 1, 0.5f, false);  // the last settings hold
    EXPECT_TRUE(audio.is_playing("music"));
    EXPECT_FALSE(audio.is_playing("stopped"));
    audio.suspend_if_silent();
    EXPECT_FALSE(audio.suspended()) << "the device stays open for the sounds on their way";
    audio.wait_for_decodes();
    EXPECT_TRUE(audio.is_playing("music"));
    EXPECT_FALSE(audio.is_playing("stopped"));
    EXPECT_TRUE(ends_within(audio, clock, "again", 3.0)) << "played once at half speed, not looped";
    audio.play("stopped", short_, 1, 1, false);  // decoded already
    audio.stop_all();
    audio.suspend_if_silent();
    EXPECT_TRUE(audio.suspended());
    EXPECT_FALSE(lk::log().mentions("cannot play"));
}

// Music (a loop of 30 s or more at its own pitch) plays from its file through
// the one stream; pause holds it, a stop ends it, and silence still closes the
// device. Short loops, pitched ones and a second long one are decoded whole.
TEST_F(SdlAudioTest, LongLoopsStreamFromTheirFile) {
    write_wav((dir_ / "music.wav").string(), 31.0);
    const lk::SoundClip music = clip("music.wav", 31.0);
    lk::SdlMixerAudio audio;
    audio.play("Bg_snd", music, 0.8f, 1, true);
    EXPECT_EQ(audio.streamed(), "Bg_snd");
    EXPECT_TRUE(audio.is_playing("Bg_snd"));
    audio.play("other loop", music, 1, 1, true);
    audio.play("short loop", short_, 1, 1, true);
    audio.play("pitched", music, 1, 1.5f, true);
    audio.play("once", music, 1, 1, false);
    EXPECT_EQ(audio.streamed(), "Bg_snd") << "the stream stays with the music";
    audio.wait_for_decodes();
    for (const char* name : {"other loop", "short loop", "pitched", "once"})
        EXPECT_TRUE(audio.is_playing(name)) << name;
    audio.stop_all();

    audio.play("Bg_snd", music, 1, 1, true);
    audio.pause_all();
    EXPECT_TRUE(audio.is_playing("Bg_snd")) << "held, not ended";
    audio.suspend_if_silent();
    EXPECT_FALSE(audio.suspended());
    audio.resume_all();
    audio.play("Bg_snd", music, 1, 1, true);  // starts over, still streamed
    EXPECT_EQ(audio.streamed(), "Bg_snd");
    audio.stop("Bg_snd");
    EXPECT_FALSE(audio.is_playing("Bg_snd"));
    EXPECT_TRUE(audio.streamed().empty());
    audio.suspend_if_silent();
    EXPECT_TRUE(audio.suspended());
    audio.play("Bg_snd", music, 1, 1, true);  // the device and the stream open again
    EXPECT_EQ(audio.streamed(), "Bg_snd");
    EXPECT_TRUE(audio.is_playing("Bg_snd"));
    EXPECT_FALSE(lk::log().mentions("cannot play"));
}

// A loop waiting for events hears of an ended sound, so that it can close
// the device it kept open for that sound.
TEST_F(SdlAudioTest, AnEndedSoundWakesTheLoop) {
    lk::SdlMixerAudio audio;
    MixerClock clock;
    const Uint32 wake = lk::SdlMixerAudio::wake_event();
    audio.pause_all();  // held until the decode's own wake-up is gone
    audio.play("click", short_, 1, 1, false);
    audio.wait_for_decodes();
    SDL_FlushEvent(wake);
    audio.resume_all();
    ASSERT_TRUE(ends_within(audio, clock, "click", 3.0));
    SDL_PumpEvents();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, wake, wake), 1);
    audio.suspend_if_silent();
    EXPECT_TRUE(audio.suspended());
}

TEST_F(SdlAudioTest, BadInputIsLoggedAndPlaysNothing) {
    lk::SdlMixerAudio audio;
    audio.play("none", nullptr, 1, 1, false);
    EXPECT_FALSE(audio.is_playing("none"));
    audio.play("zero pitch", short_, 1, 0, false);
    EXPECT_FALSE(audio.is_playing("zero pitch"));
    EXPECT_TRUE(lk::log().mentions("pitch of 'zero pitch' must be positive"));
    audio.play("missing", clip("missing.wav", 1), 1, 1, false);
    audio.wait_for_decodes();
    EXPECT_FALSE(audio.is_playing("missing"));
    EXPECT_TRUE(lk::log().mentions("cannot play 'missing.wav'"));
    audio.play("loud", short_, 7.0f, 1, true);  // volume is clamped, not refused
    EXPECT_TRUE(audio.is_playing("loud"));
}

TEST_F(SdlAudioTest, AnUnusableDriverFallsBackToTheDummyOneAndSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    std::size_t warnings = 0;
    // The player is built anew on each pass, so falling back must work every time while the
    // warning is not repeated.
    for (int i = 0; i < 2; ++i) {
        lk::SdlMixerAudio audio;
        EXPECT_TRUE(audio.fell_back());
        EXPECT_TRUE(audio.output_open());
        EXPECT_EQ(audio.driver(), "dummy");
        audio.play("click", long_, 1, 1, false);
        EXPECT_TRUE(audio.is_playing("click"));
    }
    // SetUp emptied the log, so the count is 0 when an earlier test drew the warning and 1 when
    // this one did.
    for (const auto& e : lk::log().entries())
        if (e.text.find("falling back to the dummy driver") != std::string::npos) ++warnings;
    // Said at most once for the program (an earlier test may already have said it).
    EXPECT_LE(warnings, 1u);
}

TEST(SdlAudioResample, LinearInterpolationAtEveryPitch) {
    const std::vector<std::int16_t> mono = {0, 100, 200, 300};
    EXPECT_EQ(lk::resample_frames(mono.data(), 4, 1, 1.0), mono);
    EXPECT_EQ(lk::resample_frames(mono.data(), 4, 1, 2.0), (std::vector<std::int16_t>{0, 200}));
    EXPECT_EQ(lk::resample_frames(mono.data(), 4, 1, 0.5),
              (std::vector<std::int16_t>{0, 50, 100, 150, 200, 250, 300, 300}));
    const std::vector<std::int16_t> stereo = {0, -10, 100, -20};  // two frames, two channels
    EXPECT_EQ(lk::resample_frames(stereo.data(), 2, 2, 0.5),
              (std::vector<std::int16_t>{0, -10, 50, -15, 100, -20, 100, -20}));
    EXPECT_TRUE(lk::resample_frames(mono.data(), 4, 1, 0).empty());
    EXPECT_TRUE(lk::resample_frames(mono.data(), 0, 1, 1).empty());
    const std::vector<std::int16_t> loud = {32767, 32767};
    EXPECT_EQ(lk::resample_frames(loud.data(), 2, 1, 0.5), (std::vector<std::int16_t>{32767, 32767, 32767, 32767}));
}

}  // namespace
