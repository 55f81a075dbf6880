/*
 * Loads a flat JSON object into a map of strings and converts each value when it is asked for.
 * Loading adds to what is already held, replacing values of the same key, and a member of an
 * unsupported type stops it with the earlier members kept. The set of secret keys filled on the
 * way decides what describe and redact mask.
 */
#include "platform/base/settings.h"

#include "platform/base/files.h"
#include "platform/base/json.h"

namespace lk {

bool Settings::load_file(const std::string& file, std::string* error) {
    const FileResult<Bytes> bytes = read_whole_file(file, kSettingsFile);
    if (!bytes.value) {
        if (error) *error = bytes.error;
        return false;
    }
    std::string why;
    if (!load_text(std::string(bytes.value->begin(), bytes.value->end()), &why)) {
        if (error) *error = file + ": " + why;
        return false;
    }
    return true;
}

bool Settings::load_text(const std::string& text, std::string* error) {
    JsonRules rules;
    rules.unique_keys = true;  // a setting written twice is a mistake, not a choice of the last
    JsonParseError e;
    auto doc = JsonDocument::parse(text, rules, &e);
    if (!doc) {
        if (error) *error = e.path.empty() ? "not JSON: " + e.reason : e.text();
        return false;
    }
    const JsonValue root = doc->root();
    if (!root.is_object()) {
        if (error) *error = "settings must be a JSON object";
        return false;
    }
    for (const auto& key : root.keys()) {
        const JsonValue v = root.get(key);
        // Handled ahead of the type checks below, which would refuse a list; the names join the
        // secret set and are not stored as a setting.
        if (key == "secret_keys") {
            for (std::size_t i = 0; i < v.size(); ++i) secret_keys_.insert(v.at(i).as_string());
            continue;
        }
        if (v.is_string()) values_[key] = v.as_string();
        else if (v.is_bool()) values_[key] = v.as_bool() ? "true" : "false";
        else if (v.is_number()) values_[key] = v.dump();
        else {
            if (error) *error = "setting '" + key + "' must be text, a number or a boolean";
            return false;
        }
    }
    return true;
}

std::string Settings::text(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

double Settings::number(const std::string& key, double fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    try {
        // stod takes a leading number and ignores the rest, so "12px" gives 12; text such as
        // "true" makes it throw, which yields the fallback.
        return std::stod(it->second);
    } catch (...) {
        return fallback;
    }
}

bool Settings::flag(const std::string& key, bool fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // The fallback serves only an absent key: a present value such as "yes" reads as false.
    return it->second == "true" || it->second == "1";
}

std::string Settings::describe(const std::string& key) const {
    if (!has(key)) return key + " (unset)";
    return key + "=" + (is_secret(key) ? std::string("****") : text(key));
}

std::string Settings::redact(std::string text) const {
    for (const auto& key : secret_keys_) {
        auto it = values_.find(key);
        // An empty secret would match at every position, and the loop below would insert asterisks
        // without end.
        if (it == values_.end() || it->second.empty()) continue;
        const std::string& secret = it->second;
        // The search resumes after the four asterisks, so a secret made of asterisks cannot match
        // its own mask. With secret "ab", "x=ab&y=ab" is masked at 2, then searched from 6.
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 4))
            text.replace(at, secret.size(), "****");
    }
    return text;
}

}  // namespace lk
