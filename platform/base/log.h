// The platform log: levelled lines to stderr and to an in-memory record that
// tests and the scripted player can query.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lk {

enum class LogLevel { info, warning, error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    void write(LogLevel level, std::string text);

    const std::vector<LogEntry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }
    // True when some line equals `text` exactly (at any level).
    bool contains(std::string_view text) const;
    bool contains(LogLevel level, std::string_view text) const;
    // True when some line contains `fragment`.
    bool mentions(std::string_view fragment) const;
    std::size_t count(std::string_view text) const;

    // Lines below this level are kept in memory but not echoed.
    void set_echo_level(LogLevel level) { echo_level_ = level; }
    void set_echo(bool on) { echo_ = on; }
    // An extra receiver of every line (the scripted player prints through it).
    void set_listener(std::function<void(const LogEntry&)> listener) { listener_ = std::move(listener); }

private:
    std::vector<LogEntry> entries_;
    LogLevel echo_level_ = LogLevel::info;
    bool echo_ = true;
    std::function<void(const LogEntry&)> listener_;
};

Log& log();

inline void log_info(std::string text) { log().write(LogLevel::info, std::move(text)); }
inline void log_warning(std::string text) { log().write(LogLevel::warning, std::move(text)); }
inline void log_error(std::string text) { log().write(LogLevel::error, std::move(text)); }

// Booleans in log lines and labels are written "True" / "False".
inline const char* bool_text(bool v) { return v ? "True" : "False"; }

const char* level_name(LogLevel level);

}  // namespace lk
