#pragma once
// A temporary path of this test process's own: several checkouts may run
// their suites at the same time on one machine.

#include <filesystem>
#include <string>
#include <unistd.h>

inline std::filesystem::path test_temp_path(const std::string& stem) {
    return std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()));
}
