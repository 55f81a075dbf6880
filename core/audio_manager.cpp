#include "core/audio_manager.h"

#include "platform/base/log.h"
#include "platform/scene/world.h"
#include "platform/services/audio.h"

void AudioManager::awake() {
    // One player per entry, keyed by the entry's exact name: only the first
    // entry of a name is ever found, so the name is a unique key.
    for (auto& s : sounds) s.source = s.name;
}

Sound* AudioManager::find(const std::string& name) {
    for (auto& s : sounds)
        if (s.name == name) return &s;
    lk::log_warning("Sound:" + name + "not found!");
    return nullptr;
}

void AudioManager::Play_Sound(const std::string& name) {
    Sound* s = find(name);
    if (!s) return;
    if (auto* audio = world()->service<lk::Audio>()) audio->play(s->source, s->clip, s->volume, s->pitch, s->loop);
}

void AudioManager::Stop_Sound(const std::string& name) {
    Sound* s = find(name);
    if (!s) return;
    if (auto* audio = world()->service<lk::Audio>()) audio->stop(s->source);
}
