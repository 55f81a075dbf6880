// The default data folder of a game: one folder per game name under the
// user's data folder, so that two games never share a save.
#pragma once

#include <memory>
#include <string>

namespace lk {
class DataFolder;
}

// The game name the scene in `scene_dir` gives Global ("game_name"), or the
// name every scene had before it was a setting; "" when the name cannot be a
// file name (the game then logs it and keeps the earlier name).
std::string scene_game_name(const std::string& scene_dir);

// `base` + "/" + the game's name. A save that an earlier version left
// directly in `base` under this game's name is moved in, so it still loads.
std::string per_game_data_dir(const std::string& base, const std::string& scene_dir);

// Claims `dir` for this run (DataFolder::prepare), held while the result
// lives; null, with the reason printed, when another program is playing on
// it: the second start stops rather than touching the first one's files.
std::shared_ptr<lk::DataFolder> claim_data_dir(const std::string& dir);
