// latchkey replay FILE [--scene DIR] [--data-dir DIR] [--state-hash]: plays
// a run's record (app/replay/run_record.h) headless, checking the state
// hashes it holds; the first that differs names the frame where the runs part.
#pragma once

#include <string>
#include <vector>

// args[0] is "replay". Exit codes as run_cli's: 0 replayed alike (also a
// record cut short, with a message), 1 the state parted from the record,
// 2 bad arguments or a file that is no record, 3 a bad scene.
int run_replay_command(const std::vector<std::string>& args, const std::string& default_scene_dir);
