/*
 * Works out which folder a game's save lives in and reserves it. The game name read from the scene
 * becomes both the folder under the base and the stem of the save's file name, so
 * per_game_data_dir asks scene_game_name first and then moves an older save into place. Claiming
 * is a separate step on the finished path.
 */
#include "app/game_data_dir.h"

#include <cstdio>
#include <filesystem>

#include "core/global.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

std::string scene_game_name(const std::string& scene_dir) {
    std::string name = Global::kDefaultGameName;
    const lk::FileResult<lk::Bytes> text = lk::read_whole_file(scene_dir + "/scene.json", lk::kSceneFile);
    // A scene that does not read is reported when it loads; its folder is the default one.
    const std::string_view json =
        text.value ? std::string_view(reinterpret_cast<const char*>(text.value->data()), text.value->size()) : "";
    if (auto doc = lk::JsonDocument::parse(json, nullptr)) {
        const lk::JsonValue components = doc->root().get("nodes").get("components");
        for (std::size_t i = 0; components.is_array() && i < components.size(); ++i) {
            const lk::JsonValue c = components.at(i);
            // The loop does not stop at a match, so the last Global with a text game_name wins.
            if (c.get("type").is_string() && c.get("type").as_string() == "Global" && c.get("game_name").is_string())
                name = c.get("game_name").as_string();
        }
    }
    return lk::DataFolder::check_name(name + ".txt").empty() ? name : Global::kDefaultGameName;
}

std::string per_game_data_dir(const std::string& base, const std::string& scene_dir) {
    namespace fs = std::filesystem;
    const std::string game = scene_game_name(scene_dir);
    const fs::path dir = fs::path(base) / game;
    const fs::path earlier = fs::path(base) / (game + ".txt");
    const fs::path save = dir / (game + ".txt");
    std::error_code ec;
    // A save already in the game's folder is never replaced: with both files present the older one
    // stays where it is.
    if (fs::is_regular_file(earlier, ec) && !fs::exists(save, ec)) {
        fs::create_directories(dir, ec);
        fs::rename(earlier, save, ec);
        // Only the rename's result is left in ec; a folder that could not be made shows up here as
        // a failed rename.
        if (ec)
            lk::log_warning("could not move the save " + earlier.string() + " to " + save.string() + ": " +
                            ec.message());
        else lk::log_info("moved the save " + earlier.string() + " to " + save.string());
    }
    return dir.string();
}

std::shared_ptr<lk::DataFolder> claim_data_dir(const std::string& dir) {
    auto folder = std::make_shared<lk::DataFolder>(dir);
    // A folder that cannot be made is reported when the game starts on it.
    if (const lk::FileStatus st = folder->prepare(); st.in_use) {
        std::fprintf(stderr, "latchkey: %s\n", st.error.c_str());
        return nullptr;
    }
    return folder;
}
