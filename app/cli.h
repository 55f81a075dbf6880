// The command line of the latchkey program (kept apart from main so tests
// can run it in-process).
#pragma once

#include <string>
#include <vector>

// What `latchkey play`'s options ask for; each option is a row of the table
// in play_command.cpp that sets its field here.
struct PlayOptions {
    std::string scene_dir;
    std::string platform = "desktop";
    bool headless = false;
    std::string data_dir;
    std::string settings_file;
    std::string shots_dir;
    long frames = -1;  // -1: until quit
    std::string script_file;
    unsigned long long seed = 0;
    bool seed_given = false;
    bool first_frame_report = false;
    long monkey = 0;          // random actions to play (0: none)
    int window_width = 1280;  // the window's size in pixels
    int window_height = 720;
    int frame_rate = 60;   // virtual frames a second of a headless run
    bool hitches = false;  // long frames mixed in, from hitch_seed
    unsigned long long hitch_seed = 0;
    bool state_hash = false;  // end with the line "state hash " and 16 hex digits
    std::string record_file;  // write what the run took from outside here (app/replay)
};

// Exit codes of every command; a run ended by SIGINT or SIGTERM exits with 128 + the signal.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitBadScene = 3;

int run_cli(const std::vector<std::string>& args);
std::string usage_text();
// Writes "latchkey: MESSAGE" and the usage to stderr; returns kExitUsage.
int usage_error(const std::string& message);

namespace lk {
class ComponentRegistry;
}
// The component types, fields (with their kinds) and methods a scene can use.
std::string component_reference(const lk::ComponentRegistry& registry);
