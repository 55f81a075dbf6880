// AudioManager: the scene's table of named sounds.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"

struct Sound {
    std::string name;  // compared exactly, case included
    lk::SoundClip clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    // Left out of describe, so a scene cannot set it; awake fills it from name.
    std::string source;  // the player made for this entry at creation

    static void describe(lk::Fields<Sound>& f) {
        f.field("name", &Sound::name);
        f.field("clip", &Sound::clip);
        f.field("volume", &Sound::volume);
        f.field("pitch", &Sound::pitch);
        f.field("loop", &Sound::loop);
    }
};

// Both calls look the entry up by name and pass its source to the audio service as the player's
// key. An unknown name logs a warning and does nothing else.
class AudioManager : public lk::Component {
    LK_COMPONENT(AudioManager)
public:
    std::vector<Sound> sounds;

    void Play_Sound(const std::string& name);
    void Stop_Sound(const std::string& name);

    static void describe(lk::Fields<AudioManager>& f) {
        f.field("sounds", &AudioManager::sounds,
                "the sound table: one entry per sound name the game plays (\"Bg_snd\", \"Clk_snd\", ...)");
    }

protected:
    void awake() override;

private:
    // The pointer goes into sounds, so it holds only until that vector changes; null when no name
    // matches.
    Sound* find(const std::string& name);
};
