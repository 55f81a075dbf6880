// latchkey assets: a scene's picture files with their sizes, and those its
// first frames draw, as the browser build's packaging needs them (what must
// come with the engine, what may follow after the title shows).
#pragma once

#include <string>
#include <vector>

// `latchkey assets [SCENE_DIR] [--settings FILE] [--platform P] [--seconds S]`;
// args[0] is "assets". Plays the first S seconds (1 by default) headless on
// platform P (browser by default) as a first visit, and prints JSON:
//   {"first_frames": [paths drawn in them],
//    "title": [those, and the pictures of every node beside a drawn one under
//              the same parent below the root: what the same screen may show
//              on another visit],
//    "pictures": {path: [width, height]}}
// Exit 0, 2 on bad arguments, 3 on a bad scene.
int run_assets_command(const std::vector<std::string>& args, const std::string& default_scene_dir);
