// latchkey check: every error and warning a scene shows before play.
#pragma once

#include <string>
#include <vector>

struct CheckFinding {
    bool error = false;
    std::string path;  // JSON path in the scene file ("/nodes/Canvas/Bg1/components/Bg_Enter/left_bg_num")
    std::string message;
};

struct CheckReport {
    std::vector<CheckFinding> findings;  // errors first, then warnings
    std::size_t nodes = 0;
    std::size_t components = 0;
    std::size_t errors() const;
    std::size_t warnings() const { return findings.size() - errors(); }
};

// Loads the scene in `dir` as a check (nothing runs) and gathers what it finds.
CheckReport check_scene_folder(const std::string& dir);

// The findings as a JSON list of {"path", "level", "message"} objects.
std::string check_report_json(const CheckReport& report);

// `latchkey check [SCENE_DIR] [--json] [--strict]`; args[0] is "check". Exit
// 0 without errors (warnings or not, unless --strict), 3 with errors (or with
// warnings under --strict), 2 on bad arguments.
int run_check_command(const std::vector<std::string>& args, const std::string& default_scene_dir);
