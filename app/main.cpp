// latchkey: plays a scene folder.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/game_registry.h"
#include "platform/backend/headless/headless.h"
#include "platform/base/log.h"
#include "platform/scene/scene_loader.h"

int main(int argc, char** argv) {
    // Skips argv[0], the program's own name; run_cli gets only the real arguments, and its result
    // becomes the exit code.
    std::vector<std::string> args(argv + 1, argv + argc);
    return run_cli(args);
}
