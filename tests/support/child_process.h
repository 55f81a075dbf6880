#pragma once
// Waits on a child process for what it does, never for a length of time: a
// busy machine may take any time to get a program to where a test needs it.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Blocks until process `pid` runs `program` and has a handler for `sig` (its
// SigCgt in /proc), so that a signal sent next meets the handler rather than
// the default action. False when the process ended first.
inline bool wait_until_catching(pid_t pid, const std::string& program, int sig) {
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    const std::filesystem::path wanted = std::filesystem::canonical(program, ec);
    for (;;) {
        std::ifstream in(proc / "status");
        if (!in) return false;
        bool caught = false;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return false;
            if (line.rfind("SigCgt:", 0) == 0) caught = (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
        }
        // Before its exec the child is still a copy of the test.
        if (caught && std::filesystem::read_symlink(proc / "exe", ec) == wanted) return true;
        ::usleep(1000);
    }
}

// The exit status of child `pid` once it has ended (a hang is left to the
// test's own timeout in CTest); -1 when it is no child of this process.
inline int wait_until_ended(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}
