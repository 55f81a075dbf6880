/*
 * Picks the command named by the first argument and runs it, and builds the program's help texts.
 * The kCommands table drives both: run_cli searches it for the function to call, and
 * commands_usage prints its rows in order, so a row added there is at once callable and
 * documented. Commands share one signature, taking the full argument list and a fallback scene
 * folder, and return the exit code. The component reference is made from the registry, which has
 * to be filled first.
 */
#include "app/cli.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "app/assets_command.h"
#include "app/chart_command.h"
#include "app/check_command.h"
#include "app/game_registry.h"
#include "app/new_command.h"
#include "app/play_command.h"
#include "app/replay/replay_command.h"
#include "app/schema_command.h"
#include "app/solve_command.h"
#include "platform/scene/scene_loader.h"
#include "puzzles/puzzle_frame.h"

#ifndef LATCHKEY_SOURCE_SCENES
// Used when the build defines no path. Being relative, it makes both bases in default_scene_dir
// the same folder under the working directory.
#define LATCHKEY_SOURCE_SCENES "scenes"
#endif

namespace {

// The name is the outer loop, so "demo" in either base wins over "sample" in the working
// directory's scenes. If none exists, the demo path is returned anyway and the command meets the
// missing scene itself.
std::string default_scene_dir() {
    for (const char* name : {"demo", "sample"}) {
        for (const std::string& base : {std::string("scenes"), std::string(LATCHKEY_SOURCE_SCENES)}) {
            const std::string dir = base + "/" + name;
            if (std::filesystem::exists(dir + "/scene.json")) return dir;
        }
    }
    return "scenes/demo";
}

// Both parameters are ignored; they are there to fit Command::run. Registration comes first, as
// the reference lists just what the registry holds.
int run_components_command(const std::vector<std::string>&, const std::string&) {
    register_all_components(lk::component_registry());
    std::printf("%s", component_reference(lk::component_registry()).c_str());
    return kExitOk;
}

// One command of the program: a new command is one row here.
struct Command {
    // Compared whole with args[0], so abbreviations do not match.
    std::string_view name;
    std::string_view arguments;  // after the name in the usage
    std::string_view meaning;    // the usage's lines beside or under them; empty for none
    // args[0] is the command's name.
    int (*run)(const std::vector<std::string>& args, const std::string& default_scene_dir);
};

// In the usage's order.
constexpr Command kCommands[] = {
    {"play", "[SCENE_DIR] [options]", "", run_play_command},
    {"replay", "FILE [--scene DIR] [--data-dir DIR] [--state-hash]",
     "play a run's record (play --record FILE) headless, exactly as it went,\n"
     "and name the first frame where its state parts from the record",
     run_replay_command},
    {"check", "[SCENE_DIR] [--json] [--strict]",
     "load a scene, running nothing, and report every error, then\n"
     "every warning, each with its path (exit 3 on errors, and on\n"
     "warnings too with --strict)",
     run_check_command},
    {"solve", "[SCENE_DIR] [--view N] [--json] [--script FILE] [--max-states N] [--max-memory MIB]",
     "prove every puzzle solvable (fewest moves, a shortest solution)\n"
     "and the room winnable: a walk from the title to the completion\n"
     "screen, or why none can reach it",
     run_solve},
    {"chart", "[SCENE_DIR] [--out FILE.svg|FILE.dot|FILE.json]",
     "the room's puzzle dependency chart from the same walk: each goal\n"
     "below what it needs, the unreachable apart with why, the critical\n"
     "path marked (DOT on standard output without --out; SVG through\n"
     "Graphviz's dot)",
     run_chart},
    {"assets", "[SCENE_DIR] [--settings FILE] [--platform P] [--seconds S]",
     "the scene's pictures with their sizes and those its first S seconds\n"
     "draw (JSON; the browser build's packaging reads it)",
     run_assets_command},
    {"components", "", "the component types a scene can use, their fields and methods", run_components_command},
    {"schema", "", "a JSON Schema of the scene format and its components, for editors", run_schema_command},
    {"new", "DIR",
     "write a room to start from in DIR (a new or empty folder): title,\n"
     "one wall, a puzzle, an item, its target and the completion screen",
     run_new_command},
};

// Tested on the first argument only; "check --help" goes to the check command.
bool is_help(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "help"; }

// The commands' part of the usage: each with its arguments, and its meaning
// in a column beside them or, when they are too long, under them.
std::string commands_usage() {
    // Beside the command, a meaning needs a gap of two spaces, so the text may be at most 34
    // characters long. "components" after the 16-character prefix makes 26 and is padded to 36;
    // check with its arguments makes 53, so its meaning goes underneath.
    constexpr std::size_t kMeaningColumn = 36;
    const std::string indent(kMeaningColumn, ' ');
    std::string out;
    const auto line = [&](std::string_view name, std::string_view arguments, std::string_view meaning) {
        // Both prefixes are 16 characters long, which lines the names up; an empty out marks the
        // first line.
        std::string text = (out.empty() ? "usage: latchkey " : "       latchkey ") + std::string(name);
        if (!arguments.empty()) text += " " + std::string(arguments);
        if (!meaning.empty()) {
            if (text.size() + 2 <= kMeaningColumn) text.resize(kMeaningColumn, ' ');
            else text += "\n" + indent;
            // Line breaks inside a meaning are indented as well, to stay in the column.
            for (const char c : meaning) text += c == '\n' ? "\n" + indent : std::string(1, c);
        }
        out += text + "\n";
    };
    for (const Command& command : kCommands) line(command.name, command.arguments, command.meaning);
    // Added by hand because help has no row in the table: run_cli answers it before searching.
    line("--help", "", "");
    return out;
}

}  // namespace

// Returns the exit code so that a caller can report and leave in one return statement.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "latchkey: %s\n\n%s", message.c_str(), usage_text().c_str());
    return kExitUsage;
}

// One block per component type: each field with its kind, its default (the
// value a new component has) and its meaning, then each method and what it
// does.
std::string component_reference(const lk::ComponentRegistry& registry) {
    std::string out;
    for (const auto& name : registry.names()) {
        const lk::ComponentClass* c = registry.find(name);
        out += name + "\n";
        // A type without a create function has no instance to read, so its fields are listed
        // without defaults. obj refers to the component that fresh owns, so fresh must live until
        // the fields are done.
        const std::shared_ptr<lk::Component> fresh = c->create ? c->create() : nullptr;
        const void* obj = fresh ? c->object_of(*fresh) : nullptr;
        // A null fresh casts to null, so types without an instance skip this. The answer is that
        // of a new component, before any scene has set its fields.
        if (const auto* puzzle = dynamic_cast<const PuzzleFrame*>(fresh.get()))
            out += puzzle->needs_clue()
                       ? "  (a puzzle: it completes, and offers its skip, only once its view's clue is seen: seen_arr "
                         "entry n of view \"zoom\" + n; mark it where the player learns the answer)\n"
                       : "  (a puzzle: it completes without a clue)\n";
        for (const auto& f : c->fields) {
            out += "  " + f.name + ": " + f.type_text;
            const std::string shown = obj && f.show ? f.show(obj) : "";
            // A required field shows no default, even when the new component has a value to show.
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
    // The command list comes from the table and the options from play_options_usage; only the text
    // between and after them is kept here.
    return commands_usage() +
           "\n"
           "Plays the scene in SCENE_DIR (a folder with scene.json, its pictures and sounds);\n"
           "without SCENE_DIR, the bundled demo scene.\n"
           "\n"
           "options:\n" +
           play_options_usage() +
           "\n"
           "In a window: Escape is the back key, F12 saves a screenshot (to --shots DIR, else the data folder).\n"
           "\n"
           "exit codes: 0 done, 1 a failed run or expectation, 2 bad arguments, 3 a bad scene,\n"
           "            128 + the signal when SIGINT or SIGTERM ended the run\n";
}

// args starts at the command, without the program's name. The empty test has to stay ahead of the
// reads of args[0].
int run_cli(const std::vector<std::string>& args) {
    if (args.empty()) return usage_error("no command given");
    if (is_help(args[0])) {
        // Help that was asked for goes to standard output with success; usage_error sends the same
        // text to standard error.
        std::printf("%s", usage_text().c_str());
        return kExitOk;
    }
    // The default folder is looked up on disk only once a row matches, and args is passed on
    // whole, its name still in args[0].
    for (const Command& command : kCommands)
        if (command.name == args[0]) return command.run(args, default_scene_dir());
    return usage_error("unknown command '" + args[0] + "'");
}
