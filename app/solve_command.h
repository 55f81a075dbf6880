// latchkey solve SCENE_DIR [--view N] [--json] [--script FILE] [--max-states N]:
// proves each puzzle of a scene solvable (or names why not) by a
// breadth-first search over its states, and can write the shortest
// solutions as a scripted-player walkthrough.
#pragma once

#include <string>
#include <vector>

// Exit code: 0 every puzzle solvable, 4 one is not (or was not decided),
// 3 a bad scene, 2 bad arguments.
int run_solve(const std::vector<std::string>& args, const std::string& default_scene);
