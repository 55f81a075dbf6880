// The command line of the latchkey program (kept apart from main so tests
// can run it in-process).
#pragma once

#include <string>
#include <vector>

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
    long monkey = 0;  // random actions to play (0: none)
};

// Exit codes: 0 ok, 1 a failed run, 2 bad arguments, 3 a bad scene.
int run_cli(const std::vector<std::string>& args);
std::string usage_text();

namespace lk {
class ComponentRegistry;
}
// The component types, fields (with their kinds) and methods a scene can use.
std::string component_reference(const lk::ComponentRegistry& registry);
