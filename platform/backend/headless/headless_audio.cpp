/*
 * Simulates playback by bookkeeping: calls are logged as events, and players_ holds the latest
 * started sound for a name together with its timing. Nothing is updated per frame; whether a sound
 * has ended and where it stands are worked out from the clock when asked. Ended sounds therefore
 * stay in players_ until replaced or stopped, and queries have to filter them through finished().
 */
#include "platform/backend/headless/headless_audio.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"

namespace lk {

const char* audio_event_name(AudioEvent::Kind k) {
    switch (k) {
        case AudioEvent::Kind::play: return "play";
        case AudioEvent::Kind::stop: return "stop";
        case AudioEvent::Kind::stop_all: return "stop_all";
        case AudioEvent::Kind::pause_all: return "pause_all";
        case AudioEvent::Kind::resume_all: return "resume_all";
    }
    return "play";
}

namespace {
AudioEvent event_of(AudioEvent::Kind kind, const std::string& name = {}) {
    AudioEvent e;
    e.kind = kind;
    e.name = name;
    return e;
}
}  // namespace

HeadlessAudio::HeadlessAudio(std::function<double()> clock) : clock_(std::move(clock)) {}

void HeadlessAudio::record(AudioEvent e) {
    e.time = now();
    events_.push_back(std::move(e));
}

// A sound started at 2 and paused at 5 has run_before 3; resumed at 9, it has played 3 + (10 - 9)
// = 4 seconds at time 10. While paused, run_before alone counts.
double HeadlessAudio::played_seconds(const Player& p) const {
    return p.run_before + (paused_ ? 0.0 : now() - p.run_since);
}

bool HeadlessAudio::finished(const Player& p) const {
    if (p.started.loop || p.length <= 0 || p.started.pitch <= 0) return false;
    // A 3 second clip at pitch 1.5 ends after 2 seconds. The tiny margin keeps rounding in the
    // summed frame times from delaying the end by a frame.
    return played_seconds(p) * p.started.pitch + 1e-9 >= p.length;
}

void HeadlessAudio::play(const std::string& name, const SoundClip& clip, float volume, float pitch, bool loop) {
    AudioEvent e = event_of(AudioEvent::Kind::play, name);
    e.clip = clip ? clip->name : std::string();
    e.volume = std::clamp(volume, 0.0f, 1.0f);
    e.pitch = pitch;
    e.loop = loop;
    record(std::move(e));
    // Starting a name again replaces its player, so it restarts from zero. This comes before the
    // clip check, so a null clip also silences what was playing under that name.
    players_.erase(name);
    if (!clip) {
        log_warning("audio: sound '" + name + "' has no clip");
        return;
    }
    if (!(pitch > 0)) log_warning("audio: sound '" + name + "' has pitch " + std::to_string(pitch));
    Player p;
    // Copied after record() has stamped the time, so current() reports the start time and
    // clear_events() does not affect the player.
    p.started = events_.back();
    p.length = clip->length_seconds;
    p.run_since = now();
    players_.emplace(name, std::move(p));
}

void HeadlessAudio::stop(const std::string& name) {
    record(event_of(AudioEvent::Kind::stop, name));
    players_.erase(name);
}

void HeadlessAudio::stop_all() {
    record(event_of(AudioEvent::Kind::stop_all));
    players_.clear();
}

bool HeadlessAudio::is_playing(const std::string& name) const {
    auto it = players_.find(name);
    return it != players_.end() && !finished(it->second);
}

void HeadlessAudio::pause_all() {
    record(event_of(AudioEvent::Kind::pause_all));
    // The call is logged even when already paused, but the sums must not run twice: run_since has
    // not moved, so the same stretch would be added again.
    if (paused_) return;
    const double t = now();
    for (auto& [name, p] : players_) p.run_before += t - p.run_since;
    paused_ = true;
}

void HeadlessAudio::resume_all() {
    record(event_of(AudioEvent::Kind::resume_all));
    if (!paused_) return;
    const double t = now();
    // Moving the start of the run to now leaves the paused time out. This also covers sounds
    // started during the pause, which have played nothing yet.
    for (auto& [name, p] : players_) p.run_since = t;
    paused_ = false;
}

std::size_t HeadlessAudio::play_count(const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(), [&name](const AudioEvent& e) {
        return e.kind == AudioEvent::Kind::play && e.name == name;
    }));
}

std::vector<std::string> HeadlessAudio::playing() const {
    std::vector<std::string> names;
    for (const auto& [name, p] : players_)
        if (!finished(p)) names.push_back(name);
    return names;
}

std::optional<double> HeadlessAudio::position(const std::string& name) const {
    auto it = players_.find(name);
    if (it == players_.end() || finished(it->second)) return std::nullopt;
    const Player& p = it->second;
    double pos = played_seconds(p) * std::max(0.0f, p.started.pitch);
    // A looping 3 second clip that has run for 7 seconds is at position 1. With an unknown length
    // there is nothing to wrap by, and the position keeps growing.
    if (p.started.loop && p.length > 0) pos = std::fmod(pos, p.length);
    return pos;
}

std::optional<AudioEvent> HeadlessAudio::current(const std::string& name) const {
    auto it = players_.find(name);
    if (it == players_.end() || finished(it->second)) return std::nullopt;
    return it->second.started;
}

}  // namespace lk
