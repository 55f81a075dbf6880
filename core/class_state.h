// Class-wide fields of the game start from their initial values at every
// program start. Each class registers its reset here; Global (the first
// component a scene makes) runs them all when it is created.
#pragma once

struct ProgramStartReset {
    explicit ProgramStartReset(void (*reset)());
};

void run_program_start_resets();
