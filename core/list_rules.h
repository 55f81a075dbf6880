// The rules of the condition and removal lists authors write, for scene
// checks (lk::FieldNote rules): "" when the text is well formed, else what
// is wrong with it and what the game will do.
#pragma once

#include <string>

// "obj5,seen12,door3": kind words obj, seen, code, door, each followed by a
// number 0-104; "" or "0" is no list.
std::string condition_list_problem(const std::string& text);
// "4" or "4,9": one or two item numbers 0-104; "" or "0" is no list.
std::string removal_list_problem(const std::string& text);
// "3,12": numbers 0-104 (the clues a component marks as seen); "" is none.
std::string number_list_problem(const std::string& text);
