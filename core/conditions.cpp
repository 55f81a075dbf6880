#include "core/conditions.h"

#include <cctype>

#include "platform/base/log.h"

namespace {

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// The runs of digits of `text`, in order.
std::vector<std::string> digit_runs(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            cur += c;
        } else if (!cur.empty()) {
            out.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// A decimal run as a table index, or -1 when it cannot be one.
long index_of(const std::string& digits) {
    if (digits.empty() || digits.size() > 4) return -1;
    const long v = std::stol(digits);
    return valid_flag_index(v) ? v : -1;
}

bool token_holds(const std::string& token, long n, const ProgressTables& t) {
    const std::pair<const char*, const FlagTable*> kinds[] = {
        {"obj", &t.obj_arr}, {"seen", &t.seen_arr}, {"code", &t.code_arr}, {"door", &t.door_arr}};
    for (const auto& [word, table] : kinds)
        if (token.find(word) != std::string::npos && (*table)[n]) return true;
    return false;
}

}  // namespace

bool list_absent(const std::string& text) { return text.empty() || text == "0"; }

bool condition_list_holds(const std::string& text, const ProgressTables& tables) {
    const std::vector<std::string> tokens = split(text, ',');
    const std::vector<std::string> numbers = digit_runs(text);
    const std::string first_number = numbers.empty() ? "" : numbers[0];
    lk::log_info(first_number + "...remove...." + std::to_string(tokens.size()) + "...." + tokens[0]);

    // The i-th token takes the i-th number of the whole text, so the shape
    // must be checked before any number indexes a table.
    bool well_formed = !text.empty() && !std::isdigit(static_cast<unsigned char>(text[0]));
    std::string bad = well_formed ? "" : tokens[0];
    for (const auto& tok : tokens) {
        if (!well_formed) break;
        const auto runs = digit_runs(tok);
        if (runs.size() != 1 || index_of(runs[0]) < 0) {
            well_formed = false;
            bad = tok;
        }
    }
    if (!well_formed || numbers.size() != tokens.size()) {
        lk::log_error("condition list '" + text + "': bad token '" + bad +
                      "' (each token is a kind word and one number 0-104)");
        return false;
    }

    std::size_t holding = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const long n = index_of(numbers[i]);
        if (token_holds(tokens[i], n, tables)) ++holding;
        lk::log_info(tokens[i] + "..." + std::to_string(i) + "...true..." + numbers[i]);
    }
    return holding == tokens.size();
}

std::vector<int> parse_removal_list(const std::string& text) {
    if (list_absent(text)) return {};
    std::vector<int> out;
    for (const auto& piece : split(text, ',')) {
        // Spaces around a number are allowed, as in the seen lists.
        const std::size_t from = piece.find_first_not_of(" \t");
        const std::size_t to = piece.find_last_not_of(" \t");
        const std::string part = from == std::string::npos ? "" : piece.substr(from, to - from + 1);
        bool digits = !part.empty() && part.size() <= 9;
        for (char c : part) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (!digits) {
            lk::log_error("removal list '" + text + "': '" + piece + "' is not an item number");
            return {};
        }
        out.push_back(std::stoi(part));
    }
    return out;
}
