/*
 * Reads the two kinds of text list that scene authors write and turns them into answers for the
 * game. A condition list goes through condition_tokens, which checks the whole shape before a
 * number is used as an index, and condition_list_holds then looks each token up in the tables that
 * its kind words name. Removal lists take a path of their own through parse_removal_list, which
 * gives plain item numbers. On a malformed text the evaluation answers false and the removal
 * parser an empty list, each with a log line.
 */
#include "core/conditions.h"

#include <cctype>

#include "platform/base/log.h"

namespace {

// Empty pieces are kept: "a,,b" gives "a", "" and "b". An empty text gives one empty piece, so the
// result has at least one entry and callers may read tokens[0] unchecked.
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
    // The length test comes before std::stol so that the conversion cannot overflow. "105" passes
    // it and is then refused by valid_flag_index.
    if (digits.empty() || digits.size() > 4) return -1;
    const long v = std::stol(digits);
    return valid_flag_index(v) ? v : -1;
}

}  // namespace

bool list_absent(const std::string& text) { return text.empty() || text == "0"; }

const char* const kConditionKinds[4] = {"obj", "seen", "code", "door"};

std::optional<std::vector<ConditionToken>> condition_tokens(const std::string& text, std::string* bad) {
    const std::vector<std::string> tokens = split(text, ',');
    const std::vector<std::string> numbers = digit_runs(text);
    // The i-th token takes the i-th number of the whole text, so the shape
    // must be checked before any number indexes a table.
    bool well_formed = !text.empty() && !std::isdigit(static_cast<unsigned char>(text[0]));
    // A text that is empty or starts with a digit blames its first token and skips the loop:
    // "5obj" fails here although it holds exactly one number.
    std::string offending = well_formed ? "" : tokens[0];
    for (const auto& tok : tokens) {
        if (!well_formed) break;
        const auto runs = digit_runs(tok);
        if (runs.size() != 1 || index_of(runs[0]) < 0) {
            well_formed = false;
            offending = tok;
        }
    }
    if (!well_formed || numbers.size() != tokens.size()) {
        if (bad) *bad = offending;
        return std::nullopt;
    }
    std::vector<ConditionToken> out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        ConditionToken t{tokens[i], {}, static_cast<int>(index_of(numbers[i]))};
        // A token may collect several kinds, because the words are searched anywhere in it:
        // "objdoor7" gets "obj" and "door".
        for (const char* word : kConditionKinds)
            if (tokens[i].find(word) != std::string::npos) t.kinds.emplace_back(word);
        out.push_back(std::move(t));
    }
    return out;
}

bool condition_list_holds(const std::string& text, const ProgressTables& tables) {
    const std::vector<std::string> tokens = split(text, ',');
    const std::vector<std::string> numbers = digit_runs(text);
    const std::string first_number = numbers.empty() ? "" : numbers[0];
    lk::log_info(first_number + "...remove...." + std::to_string(tokens.size()) + "...." + tokens[0]);

    std::string bad;
    const std::optional<std::vector<ConditionToken>> parsed = condition_tokens(text, &bad);
    if (!parsed) {
        lk::log_error("condition list '" + text + "': bad token '" + bad +
                      "' (each token is a kind word and one number 0-104)");
        return false;
    }

    // Same order as kConditionKinds: index k pairs a word with its table, so the two arrays must
    // change together.
    const FlagTable* tables_of[4] = {&tables.obj_arr, &tables.seen_arr, &tables.code_arr, &tables.door_arr};
    std::size_t holding = 0;
    for (std::size_t i = 0; i < parsed->size(); ++i) {
        const ConditionToken& t = (*parsed)[i];
        bool holds = false;
        for (int k = 0; k < 4; ++k)
            if (t.text.find(kConditionKinds[k]) != std::string::npos && (*tables_of[k])[t.number]) holds = true;
        if (holds) ++holding;
        lk::log_info(t.text + "..." + std::to_string(i) + "...true..." + numbers[i]);
    }
    // Tokens are counted, not kinds, so one that holds in two tables counts once. A token without
    // a known kind word keeps the whole list from holding.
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
        // Nine digits at most keep std::stoi below within an int.
        bool digits = !part.empty() && part.size() <= 9;
        for (char c : part) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (!digits) {
            lk::log_error("removal list '" + text + "': '" + piece + "' is not an item number");
            // One bad piece drops the numbers already read too: "7,x" gives nothing, not 7.
            return {};
        }
        out.push_back(std::stoi(part));
    }
    return out;
}
