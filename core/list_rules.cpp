/*
 * Checks the text lists that authors write by cutting them at commas, trimming each piece and
 * testing its number against the flag range. The checkers return the text of the first problem
 * they meet, or an empty string for a usable list. The helpers keep no state between calls.
 */
#include "core/list_rules.h"

#include <cctype>
#include <vector>

#include "core/flags.h"

namespace {

std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

// Empty pieces are kept, so "4," gives "4" and "", and the empty one is then reported as a bad
// entry.
std::vector<std::string> tokens_of(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == ',') {
            out.push_back(trimmed(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(trimmed(cur));
    return out;
}

// A decimal number 0-104, or -1.
long flag_number(const std::string& s) {
    // At most three digits keep std::stol from overflowing; "007" still reads as 7, while "105"
    // passes this test and fails the range check.
    if (s.empty() || s.size() > 3) return -1;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    const long v = std::stol(s);
    return valid_flag_index(v) ? v : -1;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

std::string condition_list_problem(const std::string& text) {
    if (text.empty() || text == "0") return "";
    for (const std::string& tok : tokens_of(text)) {
        std::size_t i = 0;
        while (i < tok.size() && std::isalpha(static_cast<unsigned char>(tok[i]))) ++i;
        const std::string word = tok.substr(0, i);
        // "obj 5" splits into "obj" and "5"; a bare "5" has an empty word and is refused as an
        // unknown kind.
        const std::string number = trimmed(tok.substr(i));
        const bool known = word == "obj" || word == "seen" || word == "code" || word == "door";
        if (!known)
            return "condition " + quoted(tok) + " does not start with a kind word (obj, seen, code, door): it never " +
                   "holds, so the list never holds";
        if (flag_number(number) < 0)
            return "condition " + quoted(tok) + " needs one number 0-104 after '" + word + "': the list never holds";
    }
    return "";
}

std::string removal_list_problem(const std::string& text) {
    if (text.empty() || text == "0") return "";
    const std::vector<std::string> items = tokens_of(text);
    for (const std::string& tok : items)
        if (flag_number(tok) < 0)
            return "item " + quoted(tok) + " is not an item number 0-104: the list removes nothing";
    // Tested after the items, so "4,x,12" reports x and "4,9,12" reports the length.
    if (items.size() > 2) return "only the first two items of a removal list leave the bar; the rest stay";
    return "";
}

std::string number_list_problem(const std::string& text) {
    // Unlike in the two lists above, "0" is an ordinary entry here.
    if (text.empty()) return "";
    for (const std::string& tok : tokens_of(text))
        if (flag_number(tok) < 0) return "entry " + quoted(tok) + " is not a number 0-104";
    return "";
}
