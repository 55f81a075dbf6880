// Runs the latchkey program as a user would, through the shell, and keeps
// its exit code and what it printed (the tests of the commands).
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct ProgramRun {
    int code = -1;
    std::string output;

    // The last line printed (a run's "state hash ..." closing line, say).
    std::string last_line() const {
        std::string text = output;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.rfind('\n') + 1);
    }
};

enum class Printed { everything, standard_output };

// `args` follow the program's name; with Printed::standard_output the
// diagnostics on standard error are left out (a JSON answer alone).
inline ProgramRun run_latchkey(const std::string& args, Printed printed = Printed::everything) {
    ProgramRun r;
    const char* err = printed == Printed::everything ? " 2>&1" : " 2>/dev/null";
    FILE* p = ::popen((std::string(LATCHKEY_BINARY) + " " + args + err).c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
