// `latchkey play` in a window (the SDL desktop backend).
#pragma once

#include "app/cli.h"

// Exit codes as run_cli's; 2 when there is no display (with a hint to use --headless).
int run_windowed(const PlayOptions& options);
