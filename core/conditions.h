// Condition lists ("obj5,seen12,door3") and removal lists ("7,9") that scene
// authors write on components.
#pragma once

#include <optional>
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

// A token of a condition list: the kind words it holds (a token holds when
// any of their tables has its number set) and its number.
struct ConditionToken {
    std::string text;
    std::vector<std::string> kinds;  // of "obj", "seen", "code", "door"
    int number = 0;
};
extern const char* const kConditionKinds[4];

// The tokens of a list as condition_list_holds reads them, or nothing (with
// `bad` set to the offending token) when the list breaks the shape.
std::optional<std::vector<ConditionToken>> condition_tokens(const std::string& text, std::string* bad = nullptr);

// The item numbers of a removal list (at most the first two are used by
// callers); spaces around each number are allowed. Empty on "0", "" or a
// malformed list (reported).
std::vector<int> parse_removal_list(const std::string& text);
