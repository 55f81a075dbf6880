/*
 * Collects reset functions in a list made on first use, so they can register during static
 * initialisation in any order of files, and runs them in registration order.
 */
#include "core/class_state.h"

#include <vector>

namespace {
std::vector<void (*)()>& resets() {
    static std::vector<void (*)()> r;
    return r;
}
}  // namespace

ProgramStartReset::ProgramStartReset(void (*reset)()) { resets().push_back(reset); }

void run_program_start_resets() {
    for (auto* r : resets()) r();
}
