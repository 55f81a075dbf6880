// The browser program: reads the saves back from lasting storage, then loads
// the bundled scene (preloaded at /scene) and hands the thread to the
// browser's frame loop.
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/game_registry.h"
#include "core/global.h"
#include "platform/backend/web/web_query.h"
#include "platform/backend/web/web_runner.h"
#include "platform/backend/web/web_storage.h"
#include "platform/base/log.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/dialogs.h"

namespace {

constexpr const char* kDataFolder = "/data";
constexpr const char* kScene = "/scene";
constexpr const char* kSettings = "/settings.json";

// Lives for the whole visit: the browser calls into it every frame.
std::unique_ptr<lk::WebRunner> runner;

// The game's flag tables, for the page's query hook lk_web_flag.
std::optional<bool> read_flag(const std::string& table, int index) {
    const FlagTable* t = table == "hit_arr"        ? &Global::hit_arr
                         : table == "obj_arr"      ? &Global::obj_arr
                         : table == "obj_eff_arr1" ? &Global::obj_eff_arr1
                         : table == "seen_arr"     ? &Global::seen_arr
                         : table == "code_arr"     ? &Global::code_arr
                         : table == "door_arr"     ? &Global::door_arr
                                                   : nullptr;
    if (!t || !valid_flag_index(index)) return std::nullopt;
    return (*t)[static_cast<std::size_t>(index)];
}

// Told once per visit, over the title, when nothing the game writes can last.
void tell_progress_not_kept(lk::World& world) {
    if (lk::Dialogs* dialogs = world.service<lk::Dialogs>())
        dialogs->one_button("Progress not kept",
                            "This browser does not let the game store anything on this site: "
                            "your progress will be lost when the page closes.",
                            "OK", nullptr);
}

void start_game(const lk::StorageResult& storage) {
    if (!storage.error.empty())
        lk::log_warning(storage.error + (storage.lasting() ? "; the saves are kept in localStorage"
                                                           : "; progress is kept only until the page is closed"));
    lk::WebRunOptions options;
    options.data_dir = kDataFolder;
    options.seed = std::random_device{}();
    std::string error;
    runner = lk::WebRunner::create(options, &error);
    if (!runner) {
        lk::tell_page_failure("webgl", "latchkey: " + error);
        return;
    }
    if (std::filesystem::exists(kSettings)) {
        std::string why;
        if (!runner->world().settings().load_file(kSettings, &why)) {
            lk::tell_page_failure("game", "latchkey: " + why);
            return;
        }
    }
    try {
        runner->load_folder(kScene);
    } catch (const lk::SceneError& e) {
        lk::tell_page_failure("game", std::string("latchkey: bad scene\n  ") + e.what());
        return;
    }
    lk::log_info("playing the bundled scene (browser)");
    if (!storage.lasting()) tell_progress_not_kept(runner->world());
    runner->run();
}

}  // namespace

int main() {
    lk::log_to_console();
    register_all_components(lk::component_registry());
    lk::set_web_flag_reader(read_flag);
    // Global reads the save file when it starts, so the scene waits for the
    // stored files.
    lk::mount_persistent_folder(kDataFolder, start_game);
    return 0;
}
