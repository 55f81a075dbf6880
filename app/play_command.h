// latchkey play: its options, read from one table, and its four modes (a
// window, a headless run, a script, the monkey).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"

// Reads `latchkey play`'s arguments (args[0] is the command) into `options`,
// the scene folder defaulting to `default_scene_dir`. An exit code when the
// command ends here: 0 after --help, 2 after a usage error (both written out).
std::optional<int> parse_play_options(const std::vector<std::string>& args, const std::string& default_scene_dir,
                                      PlayOptions& options);

// The options' part of the usage: one block per option, in the table's order.
std::string play_options_usage();

// `latchkey play [SCENE_DIR] [options]`; args[0] is "play". Exit codes as run_cli's.
int run_play_command(const std::vector<std::string>& args, const std::string& default_scene_dir);
