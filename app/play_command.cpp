#include "app/play_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <random>
#include <string_view>
#include <unistd.h>

#include "app/game_data_dir.h"
#include "app/game_registry.h"
#include "app/monkey.h"
#include "app/replay/run_record.h"
#include "app/script_player.h"
#include "app/script_window.h"
#include "app/state_hash.h"
#include "app/window_run.h"
#include "platform/backend/headless/headless.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/base/stop_signal.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/screenshots.h"

namespace {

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

// Takes an option's value (null when the arguments ended first; always null
// for a flag) into the options. Empty when taken; otherwise what the option
// takes, for the usage error "OPTION takes ...".
using TakeFn = std::string (*)(PlayOptions& o, const std::string* value);

template <bool PlayOptions::*Flag>
std::string take_flag(PlayOptions& o, const std::string*) {
    o.*Flag = true;
    return "";
}

template <std::string PlayOptions::*Field>
std::string take_text(PlayOptions& o, const std::string* value) {
    if (!value) return "a value";
    // An empty value would quietly mean the default (the user's own data folder).
    if (value->empty()) return "a value, not an empty text";
    o.*Field = *value;
    return "";
}

std::string take_platform(PlayOptions& o, const std::string* value) {
    if (!value || !lk::parse_platform(*value)) return "desktop, phone or browser";
    o.platform = *value;
    return "";
}

std::string take_frames(PlayOptions& o, const std::string* value) {
    long long n = 0;
    if (!value || !parse_count(*value, std::numeric_limits<int>::max(), n))
        return "a whole number from 0 to " + std::to_string(std::numeric_limits<int>::max());
    o.frames = static_cast<long>(n);
    return "";
}

std::string take_monkey(PlayOptions& o, const std::string* value) {
    long long n = 0;
    if (!value || !parse_count(*value, 1000000000LL, n) || n == 0) return "a number of actions from 1 to 1000000000";
    o.monkey = static_cast<long>(n);
    return "";
}

std::string take_seed(PlayOptions& o, const std::string* value) {
    long long s = 0;
    if (!value || !parse_count(*value, std::numeric_limits<long long>::max(), s)) return "a whole number";
    o.seed = static_cast<unsigned long long>(s);
    o.seed_given = true;
    return "";
}

std::string take_window(PlayOptions& o, const std::string* value) {
    const std::size_t x = value ? value->find('x') : std::string::npos;
    long long w = 0, h = 0;
    if (x == std::string::npos || !parse_count(value->substr(0, x), 16384, w) ||
        !parse_count(value->substr(x + 1), 16384, h) || w < 64 || h < 64)
        return "WIDTHxHEIGHT in pixels, each 64 to 16384";
    o.window_width = static_cast<int>(w);
    o.window_height = static_cast<int>(h);
    return "";
}

std::string take_frame_rate(PlayOptions& o, const std::string* value) {
    long long n = 0;
    if (!value || !parse_count(*value, 1000, n) || n == 0) return "a number of frames a second from 1 to 1000";
    o.frame_rate = static_cast<int>(n);
    return "";
}

std::string take_hitches(PlayOptions& o, const std::string* value) {
    long long s = 0;
    if (!value || !parse_count(*value, std::numeric_limits<long long>::max(), s)) return "a whole number (a seed)";
    o.hitches = true;
    o.hitch_seed = static_cast<unsigned long long>(s);
    return "";
}

// One option of `latchkey play`: a new option is one row here (and its field
// in PlayOptions).
struct PlayOption {
    std::string_view name;
    std::string_view value;    // the value's name in the usage; empty for a flag
    std::string_view meaning;  // the usage's lines for it
    TakeFn take;
};

// In the usage's order.
constexpr PlayOption kPlayOptions[] = {
    {"--platform", "desktop|phone|browser", "run the code paths of that build (default desktop)", take_platform},
    {"--headless", "", "no window: a virtual clock (60 frames a second unless --frame-rate says otherwise)",
     take_flag<&PlayOptions::headless>},
    {"--frames", "N", "stop after N frames (in a window: after N/60 s of real time)", take_frames},
    {"--data-dir", "DIR", "folder for the save file (default: a folder named by the game in the user's data folder)",
     take_text<&PlayOptions::data_dir>},
    {"--settings", "FILE", "settings of the build (JSON)", take_text<&PlayOptions::settings_file>},
    {"--shots", "DIR", "folder for screenshots (default: \"screenshots\" in the data folder)",
     take_text<&PlayOptions::shots_dir>},
    {"--script", "FILE",
     "play a script of taps, drags, waits and expectations;\n"
     "docs/scripts.md lists every action with an example",
     take_text<&PlayOptions::script_file>},
    {"--seed", "N", "seed of the random source (default: random)", take_seed},
    {"--monkey", "N",
     "headless: N random taps and drags, quitting and resuming now and then,\n"
     "with the inventory checked every frame (the same --seed plays the same game;\n"
     "without --data-dir the saves go to a temporary folder)",
     take_monkey},
    {"--window", "WxH", "in a window: its size in pixels (default 1280x720); any shape shows the whole game",
     take_window},
    {"--frame-rate", "N", "headless, script, monkey: N virtual frames a second (default 60)", take_frame_rate},
    {"--hitches", "SEED",
     "headless, script, monkey: long frames of 0.1 to 0.5 s mixed in, about one in 30,\n"
     "the same ones for the same SEED",
     take_hitches},
    {"--state-hash", "",
     "headless, script, monkey: end with the line \"state hash \" and 16 hex digits,\n"
     "one hash of the state that matters to the player (docs/scripts.md)",
     take_flag<&PlayOptions::state_hash>},
    {"--record", "FILE",
     "write what the run takes from outside (input, frame steps) to FILE as it goes;\n"
     "latchkey replay FILE plays it again (docs/replay.md)",
     take_text<&PlayOptions::record_file>},
    {"--first-frame-report", "", "in a window: log when the first frame was shown and its pictures",
     take_flag<&PlayOptions::first_frame_report>},
};

const PlayOption* find_option(const std::string& name) {
    for (const PlayOption& option : kPlayOptions)
        if (option.name == name) return &option;
    return nullptr;
}

// A run ended by a signal: the shell's code for it.
int stopped_by(int sig) {
    std::fprintf(stderr, "latchkey: stopped by signal %d\n", sig);
    return 128 + sig;
}

// The error handling every headless mode shares: runs the mode, which
// returns its exit code; a scene that does not load ends it with its error,
// a signal that came meanwhile with the shell's code.
int play_mode(const PlayOptions& o, const std::function<int()>& mode) {
    int rc = kExitFailed;
    try {
        rc = mode();
    } catch (const lk::SceneError& e) {
        std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", o.scene_dir.c_str(), e.what());
        return kExitBadScene;
    }
    if (const int sig = lk::stop_signal()) return stopped_by(sig);
    return rc;
}

// The run's last line, when asked for.
void print_state_hash(const PlayOptions& o, lk::HeadlessRunner& runner) {
    if (!o.state_hash) return;
    std::cout << state_hash_line(runner.world()) << std::endl;
}

// The user's data folder when no --data-dir is given; each game has its own
// folder inside it.
std::string default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/latchkey";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/latchkey";
    return "latchkey-data";
}

// What every program start of a headless play is made from.
struct HeadlessPlay {
    const PlayOptions& o;
    lk::HeadlessOptions options;
    lk::Settings settings;
    ScriptWindow* window = nullptr;   // draws the screenshots (and shows the run) when there is one
    RunRecorder* recorder = nullptr;  // records every start when the run is recorded

    // One program start: a fresh runner with the scene loaded.
    std::unique_ptr<lk::HeadlessRunner> start() const {
        lk::HeadlessOptions each = options;
        each.check_drawn_pictures = window == nullptr;
        auto runner = std::make_unique<lk::HeadlessRunner>(each);
        runner->world().settings() = settings;
        if (auto* shots = runner->world().service<lk::Screenshots>(); shots && !o.shots_dir.empty())
            shots->set_folder(o.shots_dir);
        if (window) window->attach(*runner);
        runner->load_folder(o.scene_dir);
        if (recorder) recorder->start(runner->world());
        return runner;
    }
    std::function<std::unique_ptr<lk::HeadlessRunner>()> starter() const {
        return [this] { return start(); };
    }
};

// The options and settings of `o`'s headless starts; an exit code when the
// settings file does not load.
std::optional<int> prepare_headless(HeadlessPlay& play) {
    const PlayOptions& o = play.o;
    register_all_components(lk::component_registry());
    play.options.platform = *lk::parse_platform(o.platform);
    play.options.seed = o.seed_given ? o.seed : std::random_device{}();
    play.options.data_dir = o.data_dir.empty() ? per_game_data_dir(default_data_dir(), o.scene_dir) : o.data_dir;
    play.options.frame_rate = o.frame_rate;
    play.options.hitches = o.hitches;
    play.options.hitch_seed = o.hitch_seed;
    if (!o.settings_file.empty()) {
        std::string why;
        if (!play.settings.load_file(o.settings_file, &why)) {
            std::fprintf(stderr, "latchkey: %s\n", why.c_str());
            return kExitUsage;
        }
    }
    return std::nullopt;
}

// Opens the run's record in `file` (none when empty); false when it cannot.
bool open_run_record(HeadlessPlay& play, RunRecorder& recorder, const std::string& file, const char* mode) {
    if (file.empty()) return true;
    const PlayOptions& o = play.o;
    const RecordedRun run{o.scene_dir,
                          o.platform,
                          mode,
                          play.options.seed,
                          static_cast<double>(o.frame_rate),
                          o.hitches,
                          o.hitch_seed,
                          o.settings_file,
                          play.options.data_dir};
    std::string why;
    if (!open_record(recorder, file, run, &why)) {
        std::fprintf(stderr, "latchkey: --record: %s\n", why.c_str());
        return false;
    }
    play.recorder = &recorder;
    return true;
}

// Where a monkey run without --record keeps its record, for a failure's replay.
std::string monkey_record_file(std::uint64_t seed) {
    return (std::filesystem::temp_directory_path() /
            ("latchkey-monkey-" + std::to_string(seed) + "-" + std::to_string(::getpid()) + ".record"))
        .string();
}

int play_monkey(HeadlessPlay& play) {
    const PlayOptions& o = play.o;
    // The monkey never plays on the player's own saves.
    std::string temporary;
    if (o.data_dir.empty()) {
        std::string why;
        temporary = make_monkey_data_dir(&why);
        if (temporary.empty()) {
            std::fprintf(stderr, "latchkey: no temporary folder for the monkey's saves (%s)\n", why.c_str());
            return kExitFailed;
        }
        play.options.data_dir = temporary;
    }
    const auto claim = claim_data_dir(play.options.data_dir);
    if (!claim) return kExitFailed;
    // Every monkey run is recorded, so that a failure is one command to reproduce.
    RunRecorder recorder;
    const std::string record = o.record_file.empty() ? monkey_record_file(play.options.seed) : o.record_file;
    if (!open_run_record(play, recorder, record, "monkey")) return kExitFailed;
    const int rc = play_mode(o, [&] {
        MonkeyPlayer monkey(play.starter(), play.options.seed, std::cout);
        const bool ok = monkey.run(o.monkey);
        recorder.end();
        print_state_hash(o, monkey.runner());
        return ok ? kExitOk : kExitFailed;
    });
    if (rc == kExitFailed && !lk::stop_signal()) std::cout << "replay it: latchkey replay " << record << std::endl;
    else if (o.record_file.empty()) std::filesystem::remove(record);
    if (!temporary.empty()) std::filesystem::remove_all(temporary);
    return rc;
}

// The steps of the --script file; an exit code when it cannot be read or parsed.
std::optional<int> read_script(const std::string& file, std::vector<ScriptStep>& steps) {
    const lk::FileResult<lk::Bytes> text = lk::read_whole_file(file, lk::kScriptFile);
    if (!text.value) return usage_error("--script: " + text.error);
    std::string why;
    if (!parse_script(std::string(text.value->begin(), text.value->end()), steps, &why))
        return usage_error(file + ": " + why);
    return std::nullopt;
}

int play_script(HeadlessPlay& play) {
    const PlayOptions& o = play.o;
    const auto claim = claim_data_dir(play.options.data_dir);
    if (!claim) return kExitFailed;
    // A scripted run in a window shows itself at real speed; a headless one
    // with --shots still draws its screenshots with GL when it can.
    std::unique_ptr<ScriptWindow> window;
    if (!o.headless || !o.shots_dir.empty()) {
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
    play.window = window.get();
    std::vector<ScriptStep> steps;
    if (const std::optional<int> rc = read_script(o.script_file, steps)) return *rc;
    RunRecorder recorder;
    if (!open_run_record(play, recorder, o.record_file, "script")) return kExitFailed;
    return play_mode(o, [&] {
        ScriptPlayer player(play.starter(), std::cout);
        const bool ok = player.run(steps).ok;
        recorder.end();
        print_state_hash(o, player.runner());
        return ok ? kExitOk : kExitFailed;
    });
}

int play_headless(HeadlessPlay& play) {
    const PlayOptions& o = play.o;
    const auto claim = claim_data_dir(play.options.data_dir);
    if (!claim) return kExitFailed;
    RunRecorder recorder;
    if (!open_run_record(play, recorder, o.record_file, "headless")) return kExitFailed;
    return play_mode(o, [&] {
        const std::unique_ptr<lk::HeadlessRunner> runner = play.start();
        lk::log_info("playing " + o.scene_dir + " (" + o.platform + ", headless)");
        if (o.frames >= 0) {
            runner->frames(static_cast<int>(o.frames));
        } else {
            while (!runner->world().quit_requested()) runner->frames(1);
        }
        lk::log_info("stopped after " + std::to_string(runner->world().frame()) + " frames");
        recorder.end();
        print_state_hash(o, *runner);
        return kExitOk;
    });
}

}  // namespace

std::optional<int> parse_play_options(const std::vector<std::string>& args, const std::string& default_scene_dir,
                                      PlayOptions& o) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s", usage_text().c_str());
            return kExitOk;
        }
        if (const PlayOption* option = find_option(a)) {
            const std::string* value = nullptr;
            if (!option->value.empty() && i + 1 < args.size()) value = &args[++i];
            if (const std::string takes = option->take(o, value); !takes.empty())
                return usage_error(a + " takes " + takes);
        } else if (!a.empty() && a[0] == '-') {
            return usage_error("unknown option '" + a + "'");
        } else if (o.scene_dir.empty()) {
            o.scene_dir = a;
        } else {
            return usage_error("more than one scene folder given");
        }
    }
    if (o.scene_dir.empty()) o.scene_dir = default_scene_dir;
    if (o.monkey > 0 && !o.script_file.empty()) return usage_error("--monkey and --script do not go together");
    const bool virtual_clock = o.headless || !o.script_file.empty() || o.monkey > 0;
    if (!virtual_clock && (o.frame_rate != 60 || o.hitches || o.state_hash))
        return usage_error("--frame-rate, --hitches and --state-hash need --headless, --script or --monkey");
    return std::nullopt;
}

std::string play_options_usage() {
    // The meanings start in one column; a name longer than its room pushes
    // only its own first line along.
    constexpr std::size_t kNameWidth = 18;
    const std::string indent(2 + kNameWidth + 2, ' ');
    std::string out;
    for (const PlayOption& option : kPlayOptions) {
        std::string shown(option.name);
        if (!option.value.empty()) shown += " " + std::string(option.value);
        if (shown.size() < kNameWidth) shown.resize(kNameWidth, ' ');
        out += "  " + shown + "  ";
        for (const char c : option.meaning) out += c == '\n' ? "\n" + indent : std::string(1, c);
        out += "\n";
    }
    return out;
}

int run_play_command(const std::vector<std::string>& args, const std::string& default_scene_dir) {
    // Every run ends on SIGINT or SIGTERM, whatever else (a hidden GL window) listens.
    lk::install_stop_signals();
    PlayOptions o;
    if (const std::optional<int> rc = parse_play_options(args, default_scene_dir, o)) return *rc;
    if (!o.headless && o.script_file.empty() && o.monkey == 0) return run_windowed(o);

    HeadlessPlay play{o, {}, {}};
    if (const std::optional<int> rc = prepare_headless(play)) return *rc;
    if (o.monkey > 0) return play_monkey(play);
    if (!o.script_file.empty()) return play_script(play);
    return play_headless(play);
}
