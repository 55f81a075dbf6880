// Headless audio: plays nothing, records every call and keeps track of what
// would be heard, on the world's virtual clock.
// Implements: the Audio interface, a record of events for tests, positions
// of playing sounds. A non-looping sound ends by itself after
// SoundAsset::length_seconds / pitch of unpaused time when the length is
// known (> 0); with an unknown length it plays until stopped.
// Lacks: decoding and output of any sound.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/audio.h"

namespace lk {

struct AudioEvent {
    enum class Kind { play, stop, stop_all, pause_all, resume_all };
    Kind kind = Kind::play;
    std::string name;  // play and stop
    std::string clip;  // play: the clip's name, empty for a null clip
    float volume = 0;
    float pitch = 0;
    bool loop = false;
    double time = 0;  // virtual time of the call
};
const char* audio_event_name(AudioEvent::Kind k);

class HeadlessAudio final : public Audio {
public:
    // `clock` gives the current virtual time (usually World::time).
    explicit HeadlessAudio(std::function<double()> clock);

    void play(const std::string& name, const SoundClip& clip, float volume, float pitch, bool loop) override;
    void stop(const std::string& name) override;
    void stop_all() override;
    bool is_playing(const std::string& name) const override;
    void pause_all() override;
    void resume_all() override;
    bool paused() const override { return paused_; }

    const std::vector<AudioEvent>& events() const { return events_; }
    void clear_events() { events_.clear(); }
    // Play requests for `name` so far.
    std::size_t play_count(const std::string& name) const;
    // Names playing (or held) now, sorted.
    std::vector<std::string> playing() const;
    // Seconds of the clip played so far (pitch applied, looping wrapped);
    // empty when `name` is not playing.
    std::optional<double> position(const std::string& name) const;
    // Settings of the sound playing under `name`.
    std::optional<AudioEvent> current(const std::string& name) const;

private:
    struct Player {
        AudioEvent started;
        double length = 0;      // of the clip; 0 when unknown
        double run_before = 0;  // unpaused seconds before the current run
        double run_since = 0;   // start of the current unpaused run
    };
    double now() const { return clock_ ? clock_() : 0.0; }
    double played_seconds(const Player& p) const;  // unpaused wall seconds
    bool finished(const Player& p) const;
    void record(AudioEvent e);

    std::function<double()> clock_;
    std::map<std::string, Player> players_;
    std::vector<AudioEvent> events_;
    bool paused_ = false;
};

}  // namespace lk
