// Sound output: one player per name.
//
// Each name owns one player, so a sound never overlaps itself: playing a
// name that is already playing starts it again from the beginning with the
// new settings. Pausing holds every player, music included; resuming lets
// each go on where it was held. A sound started while output is paused
// starts held at its beginning. A held sound still counts as playing.
//
// Volume is clamped to [0, 1]; pitch scales the playback speed (and with it
// the length) and must be positive. A name whose clip is null plays nothing.
#pragma once

#include <string>

#include "platform/base/assets.h"

namespace lk {

class Audio {
public:
    virtual ~Audio() = default;

    virtual void play(const std::string& name, const SoundClip& clip, float volume, float pitch, bool loop) = 0;
    // Stopping a name that is not playing does nothing.
    virtual void stop(const std::string& name) = 0;
    virtual void stop_all() = 0;
    virtual bool is_playing(const std::string& name) const = 0;

    virtual void pause_all() = 0;
    virtual void resume_all() = 0;
    virtual bool paused() const = 0;
};

}  // namespace lk
