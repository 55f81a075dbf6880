#include "app/cli.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>

#include "app/assets_command.h"
#include "app/check_command.h"
#include "app/game_data_dir.h"
#include "app/game_registry.h"
#include "app/monkey.h"
#include "app/script_player.h"
#include "app/script_window.h"
#include "app/solve_command.h"
#include "app/window_run.h"
#include "platform/backend/headless/headless.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/base/stop_signal.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/screenshots.h"

#ifndef LATCHKEY_SOURCE_SCENES
#define LATCHKEY_SOURCE_SCENES "scenes"
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitBadScene = 3;

std::string default_scene_dir() {
    for (const char* name : {"demo", "sample"}) {
        for (const std::string& base : {std::string("scenes"), std::string(LATCHKEY_SOURCE_SCENES)}) {
            const std::string dir = base + "/" + name;
            if (std::filesystem::exists(dir + "/scene.json")) return dir;
        }
    }
    return "scenes/demo";
}

// The user's data folder when no --data-dir is given; each game has its own
// folder inside it.
std::string default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/latchkey";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/latchkey";
    return "latchkey-data";
}

// A run ended by a signal: the shell's code for it.
int stopped_by(int sig) {
    std::fprintf(stderr, "latchkey: stopped by signal %d\n", sig);
    return 128 + sig;
}

int usage_error(const std::string& message) {
    std::fprintf(stderr, "latchkey: %s\n\n%s", message.c_str(), usage_text().c_str());
    return kExitUsage;
}

// A whole number from 0 to `max`, written as digits only.
bool parse_count(const std::string& s, long long max, long long& out) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    try {
        std::size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size() && out <= max;
    } catch (...) {
        return false;
    }
}

}  // namespace

// One block per component type: each field with its kind, its default (the
// value a new component has) and its meaning, then each method and what it
// does.
std::string component_reference(const lk::ComponentRegistry& registry) {
    std::string out;
    for (const auto& name : registry.names()) {
        const lk::ComponentClass* c = registry.find(name);
        out += name + "\n";
        const std::shared_ptr<lk::Component> fresh = c->create ? c->create() : nullptr;
        const void* obj = fresh ? c->object_of(*fresh) : nullptr;
        for (const auto& f : c->fields) {
            out += "  " + f.name + ": " + f.type_text;
            const std::string shown = obj && f.show ? f.show(obj) : "";
            if (f.required) out += ", required";
            else if (!shown.empty()) out += " = " + shown;
            out += "\n";
            if (!f.meaning.empty()) out += "      " + f.meaning + "\n";
        }
        if (!c->methods.empty()) {
            out += "  methods:\n";
            for (const auto& m : c->methods) {
                out += "    " + m.name + (m.call_with_node ? "(node)" : "");
                out += m.meaning.empty() ? "\n" : ": " + m.meaning + "\n";
            }
        }
    }
    return out;
}

std::string usage_text() {
    return "usage: latchkey play [SCENE_DIR] [options]\n"
           "       latchkey check [SCENE_DIR] [--json]\n"
           "                                    load a scene, running nothing, and report every error, then\n"
           "                                    every warning, each with its path (exit 3 on errors only)\n"
           "       latchkey solve [SCENE_DIR] [--view N] [--json] [--script FILE] [--max-states N]\n"
           "                                    prove every puzzle solvable: fewest moves and a shortest solution\n"
           "       latchkey assets [SCENE_DIR] [--settings FILE] [--platform P] [--seconds S]\n"
           "                                    the scene's pictures with their sizes and those its first S seconds\n"
           "                                    draw (JSON; the browser build's packaging reads it)\n"
           "       latchkey components          the component types a scene can use, their fields and methods\n"
           "       latchkey --help\n"
           "\n"
           "Plays the scene in SCENE_DIR (a folder with scene.json, its pictures and sounds);\n"
           "without SCENE_DIR, the bundled demo scene.\n"
           "\n"
           "options:\n"
           "  --platform desktop|phone|browser  run the code paths of that build (default desktop)\n"
           "  --headless          no window: a virtual clock at 60 frames a second\n"
           "  --frames N          stop after N frames (in a window: after N/60 s of real time)\n"
           "  --data-dir DIR      folder for the save file (default: a folder named by the game in the user's data folder)\n"
           "  --settings FILE     settings of the build (JSON)\n"
           "  --shots DIR         folder for screenshots (default: \"screenshots\" in the data folder)\n"
           "  --script FILE       play a script of taps, drags, waits and expectations;\n"
           "                      docs/scripts.md lists every action with an example\n"
           "  --seed N            seed of the random source (default: random)\n"
           "  --monkey N          headless: N random taps and drags, quitting and resuming now and then,\n"
           "                      with the inventory checked every frame (the same --seed plays the same game;\n"
           "                      without --data-dir the saves go to a temporary folder)\n"
           "  --first-frame-report  in a window: log when the first frame was shown and its pictures\n"
           "\n"
           "In a window: Escape is the back key, F12 saves a screenshot (to --shots DIR, else the data folder).\n"
           "\n"
           "exit codes: 0 done, 1 a failed run or expectation, 2 bad arguments, 3 a bad scene,\n"
           "            128 + the signal when SIGINT or SIGTERM ended the run\n";
}

int run_cli(const std::vector<std::string>& args) {
    if (args.empty()) return usage_error("no command given");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::printf("%s", usage_text().c_str());
        return kExitOk;
    }
    if (args[0] == "check") return run_check_command(args, default_scene_dir());
    if (args[0] == "assets") return run_assets_command(args, default_scene_dir());
    if (args[0] == "solve") return run_solve(args, default_scene_dir());
    if (args[0] == "components") {
        register_all_components(lk::component_registry());
        std::printf("%s", component_reference(lk::component_registry()).c_str());
        return kExitOk;
    }
    if (args[0] != "play") return usage_error("unknown command '" + args[0] + "'");
    // Every run ends on SIGINT or SIGTERM, whatever else (a hidden GL window) listens.
    lk::install_stop_signals();

    PlayOptions o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The option's value, or null when the arguments end first.
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (a == "--help" || a == "-h") {
            std::printf("%s", usage_text().c_str());
            return kExitOk;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--first-frame-report") {
            o.first_frame_report = true;
        } else if (a == "--platform") {
            const std::string* v = value();
            if (!v || !lk::parse_platform(*v)) return usage_error("--platform takes desktop, phone or browser");
            o.platform = *v;
        } else if (a == "--frames") {
            long long n = 0;
            const std::string* v = value();
            if (!v || !parse_count(*v, std::numeric_limits<int>::max(), n))
                return usage_error("--frames takes a whole number from 0 to " +
                                   std::to_string(std::numeric_limits<int>::max()));
            o.frames = static_cast<long>(n);
        } else if (a == "--monkey") {
            long long n = 0;
            const std::string* v = value();
            if (!v || !parse_count(*v, 1000000000LL, n) || n == 0)
                return usage_error("--monkey takes a number of actions from 1 to 1000000000");
            o.monkey = static_cast<long>(n);
        } else if (a == "--seed") {
            long long s = 0;
            const std::string* v = value();
            if (!v || !parse_count(*v, std::numeric_limits<long long>::max(), s))
                return usage_error("--seed takes a whole number");
            o.seed = static_cast<unsigned long long>(s);
            o.seed_given = true;
        } else if (a == "--data-dir" || a == "--settings" || a == "--shots" || a == "--script") {
            const std::string* v = value();
            if (!v) return usage_error(a + " takes a value");
            // An empty value would quietly mean the default (the user's own data folder).
            if (v->empty()) return usage_error(a + " takes a value, not an empty text");
            if (a == "--data-dir") o.data_dir = *v;
            else if (a == "--settings") o.settings_file = *v;
            else if (a == "--shots") o.shots_dir = *v;
            else o.script_file = *v;
        } else if (!a.empty() && a[0] == '-') {
            return usage_error("unknown option '" + a + "'");
        } else if (o.scene_dir.empty()) {
            o.scene_dir = a;
        } else {
            return usage_error("more than one scene folder given");
        }
    }
    if (o.scene_dir.empty()) o.scene_dir = default_scene_dir();
    if (o.monkey > 0 && !o.script_file.empty()) return usage_error("--monkey and --script do not go together");
    if (!o.headless && o.script_file.empty() && o.monkey == 0) return run_windowed(o);

    register_all_components(lk::component_registry());
    lk::HeadlessOptions ho;
    ho.platform = *lk::parse_platform(o.platform);
    ho.seed = o.seed_given ? o.seed : std::random_device{}();
    ho.data_dir = o.data_dir.empty() ? per_game_data_dir(default_data_dir(), o.scene_dir) : o.data_dir;
    // The monkey never plays on the player's own saves.
    const bool monkey_folder = o.monkey > 0 && o.data_dir.empty();
    if (monkey_folder) {
        std::string why;
        ho.data_dir = make_monkey_data_dir(&why);
        if (ho.data_dir.empty()) {
            std::fprintf(stderr, "latchkey: no temporary folder for the monkey's saves (%s)\n", why.c_str());
            return kExitFailed;
        }
    }
    lk::Settings settings;
    if (!o.settings_file.empty()) {
        std::string why;
        if (!settings.load_file(o.settings_file, &why)) {
            std::fprintf(stderr, "latchkey: %s\n", why.c_str());
            return kExitUsage;
        }
    }
    // A scripted run in a window shows itself at real speed; a headless one
    // with --shots still draws its screenshots with GL when it can.
    std::unique_ptr<ScriptWindow> window;
    if (!o.script_file.empty() && (!o.headless || !o.shots_dir.empty())) {
        std::string why;
        bool no_display = false;
        window = ScriptWindow::open(!o.headless, &why, &no_display, o.first_frame_report);
        if (!window && !o.headless) {
            std::fprintf(stderr, "latchkey: no display to open a window on (%s)\n  run with --headless instead\n",
                         why.c_str());
            return kExitUsage;
        }
        if (!window) lk::log_warning("screenshots will be plain pictures: no GL to draw them (" + why + ")");
    }
    // One program start: a fresh runner with the scene loaded.
    auto start = [&]() {
        auto runner = std::make_unique<lk::HeadlessRunner>(ho);
        runner->world().settings() = settings;
        if (auto* shots = runner->world().service<lk::Screenshots>(); shots && !o.shots_dir.empty())
            shots->set_folder(o.shots_dir);
        if (window) window->attach(*runner);
        runner->load_folder(o.scene_dir);
        return runner;
    };

    if (o.monkey > 0) {
        int rc = kExitFailed;
        try {
            rc = MonkeyPlayer(start, ho.seed, std::cout).run(o.monkey) ? kExitOk : kExitFailed;
        } catch (const lk::SceneError& e) {
            std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", o.scene_dir.c_str(), e.what());
            rc = kExitBadScene;
        }
        if (monkey_folder) std::filesystem::remove_all(ho.data_dir);
        if (const int sig = lk::stop_signal()) return stopped_by(sig);
        return rc;
    }

    if (!o.script_file.empty()) {
        // A folder opens as a stream that reads nothing: it would pass as a script of no steps.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(o.script_file, ec))
            return usage_error("--script: '" + o.script_file + "' is not a script file");
        std::ifstream in(o.script_file, std::ios::binary);
        if (!in) return usage_error("cannot open script '" + o.script_file + "'");
        std::stringstream text;
        text << in.rdbuf();
        if (in.bad()) return usage_error("cannot read script '" + o.script_file + "'");
        std::vector<ScriptStep> steps;
        std::string why;
        if (!parse_script(text.str(), steps, &why)) return usage_error(o.script_file + ": " + why);
        try {
            ScriptPlayer player(start, std::cout);
            const ScriptResult r = player.run(steps);
            if (const int sig = lk::stop_signal()) return stopped_by(sig);
            return r.ok ? kExitOk : kExitFailed;
        } catch (const lk::SceneError& e) {
            std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", o.scene_dir.c_str(), e.what());
            return kExitBadScene;
        }
    }

    std::unique_ptr<lk::HeadlessRunner> runner_ptr;
    try {
        runner_ptr = start();
    } catch (const lk::SceneError& e) {
        std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", o.scene_dir.c_str(), e.what());
        return kExitBadScene;
    }
    lk::HeadlessRunner& runner = *runner_ptr;
    lk::log_info("playing " + o.scene_dir + " (" + o.platform + ", headless)");
    if (o.frames >= 0) {
        runner.frames(static_cast<int>(o.frames));
    } else {
        while (!runner.world().quit_requested()) runner.frames(1);
    }
    lk::log_info("stopped after " + std::to_string(runner.world().frame()) + " frames");
    if (const int sig = lk::stop_signal()) return stopped_by(sig);
    return kExitOk;
}
