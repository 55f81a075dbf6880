// SIGINT and SIGTERM as a request to stop: every loop that runs the game
// checks World::quit_requested(), which includes them, so a run ends at its
// next frame however it was started (a window, headless, a script with shots).
#pragma once

namespace lk {

// Installs the handlers; a second signal ends the process at once.
void install_stop_signals();
// The signal received (SIGINT or SIGTERM), 0 while none has come.
int stop_signal();
// Blocks until a stop signal arrives (for a thread that wakes a loop waiting
// on something else); false at once when the handlers are not installed.
bool wait_for_stop_signal();

}  // namespace lk
