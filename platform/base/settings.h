// Settings of the build (a JSON object of values the code must not carry as
// literals: feed addresses, portal domains, store pages, service ids).
// Values named in `secret_keys` are never written to the log.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace lk {

class Settings {
public:
    // Reads a JSON object of text, number and boolean members. False with
    // `error` filled when the file is unreadable or not such an object.
    bool load_file(const std::string& file, std::string* error);
    bool load_text(const std::string& text, std::string* error);

    bool has(const std::string& key) const { return values_.count(key) > 0; }
    std::string text(const std::string& key, const std::string& fallback = "") const;
    // The stored text without a copy (for callers on every frame); null when absent.
    const std::string* find(const std::string& key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }
    double number(const std::string& key, double fallback = 0) const;
    bool flag(const std::string& key, bool fallback = false) const;
    void set(const std::string& key, std::string value) { values_[key] = std::move(value); }

    bool is_secret(const std::string& key) const { return secret_keys_.count(key) > 0; }
    // Code that knows a value is secret says so, whatever the file declares.
    void mark_secret(const std::string& key) { secret_keys_.insert(key); }
    // "key=value" for logs, with secrets masked.
    std::string describe(const std::string& key) const;
    // `text` (an address built from settings, say) with the value of every
    // secret setting replaced by "****", fit for a log line.
    std::string redact(std::string text) const;

private:
    std::map<std::string, std::string> values_;
    std::set<std::string> secret_keys_;
};

}  // namespace lk
