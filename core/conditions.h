// Condition lists ("obj5,seen12,door3") and removal lists ("7,9") that scene
// authors write on components.
#pragma once

#include <string>
#include <vector>

#include "core/flags.h"

struct ProgressTables {
    const FlagTable& obj_arr;
    const FlagTable& seen_arr;
    const FlagTable& code_arr;
    const FlagTable& door_arr;
};

// Empty or "0": no list at all.
bool list_absent(const std::string& text);

// True when every token holds. Logs the lines of the evaluation. A list that
// breaks the shape (a token without exactly one number, a number outside
// 0..104, a text not starting with a kind word) is reported with the
// offending token and does not hold.
bool condition_list_holds(const std::string& text, const ProgressTables& tables);

// The item numbers of a removal list (at most the first two are used by
// callers); spaces around each number are allowed. Empty on "0", "" or a
// malformed list (reported).
std::vector<int> parse_removal_list(const std::string& text);
