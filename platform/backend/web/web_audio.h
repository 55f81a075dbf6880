// Audio on WebAudio, one player (buffer source and gain) per name.
//
// Each file is read from the preloaded file system and decoded once; a sound
// asked for while its file is still decoding starts when the decoding ends
// (unless it was stopped or played again meanwhile) and counts as playing
// from the moment it was asked for; a file the page is still downloading
// (web_stream.h) is waited for the same way, with one console line. Pitch is
// the source's playback rate.
// Pausing suspends the audio context, which holds every source at once;
// sources started while it is suspended start held.
//
// The context is suspended while nothing plays, while the page is hidden and
// while the page holds the output (an advertisement over the game), and runs
// again when a sound starts and nothing holds it. Browsers keep it suspended
// until the user interacts with the page: a resume refused before that is
// asked again on the first tap, click or key. A browser without WebAudio
// plays nothing.
#pragma once

#include <string>

#include "platform/services/audio.h"

namespace lk {

class WebAudio final : public Audio {
public:
    WebAudio();
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    void play(const std::string& name, const SoundClip& clip, float volume, float pitch, bool loop) override;
    void stop(const std::string& name) override;
    void stop_all() override;
    bool is_playing(const std::string& name) const override;
    void pause_all() override;
    void resume_all() override;
    bool paused() const override { return paused_; }

    bool available() const { return available_; }

private:
    bool available_ = false;
    bool paused_ = false;
};

}  // namespace lk
