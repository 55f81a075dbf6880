// latchkey chart SCENE_DIR [--out FILE.svg|FILE.dot|FILE.json]: the room's
// puzzle dependency chart, drawn from the walk that proves the room winnable.
#pragma once

#include <string>
#include <vector>

// Exit code: 0 the chart is written and every goal is reached, 4 written
// with goals that cannot be reached, 5 an SVG was asked for and Graphviz's
// dot is missing or failed (the DOT and JSON are written beside it instead),
// 3 a bad scene, 2 bad arguments or an unwritable file.
int run_chart(const std::vector<std::string>& args, const std::string& default_scene);
