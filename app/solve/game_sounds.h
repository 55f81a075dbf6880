// The sound names the game plays and which components play them, for
// latchkey check: a name missing from the scene's AudioManager is silence
// (and a log line) where the author expected a sound.
#pragma once

#include <string_view>
#include <vector>

namespace lk {
class Component;
}

// Every name the game plays, in the order the authors' guide lists them.
const std::vector<std::string_view>& game_sound_names();

// The names `c` plays with its configuration (a final goal's completion, a
// removal list's item leaving); none for a silent component.
std::vector<std::string_view> sounds_played_by(const lk::Component& c);
