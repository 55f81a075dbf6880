// The platform log: levelled lines to stderr and to an in-memory record that
// tests and the scripted player can query.
//
// Bounded whatever the game is fed: a line longer than kMaxLineBytes is cut,
// the record keeps the last kMaxKeptEntries lines, and a run of more than
// kFoldAfter consecutive lines of one shape (the same text but for its
// numbers, at one level) is folded into one line "... and N more like it".
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace lk {

enum class LogLevel { info, warning, error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static constexpr std::size_t kMaxLineBytes = 2000;
    static constexpr std::size_t kMaxKeptEntries = 20000;
    static constexpr std::size_t kFoldAfter = 10;

    ~Log();

    void write(LogLevel level, std::string text);
    // Writes the line that closes a run being folded, if one is.
    void flush();

    const std::deque<LogEntry>& entries() const { return entries_; }
    // How many lines were ever recorded: a mark that stays valid after the
    // oldest lines are dropped (see entries_since).
    std::size_t written() const { return dropped_ + entries_.size(); }
    // The index in entries() of the line recorded as number `mark`.
    std::size_t index_of(std::size_t mark) const { return mark > dropped_ ? mark - dropped_ : 0; }
    void clear();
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
    void record(LogLevel level, std::string text);

    std::deque<LogEntry> entries_;
    std::size_t dropped_ = 0;
    // The run of same-shaped lines in progress.
    std::string run_shape_;
    LogLevel run_level_ = LogLevel::info;
    std::size_t run_length_ = 0;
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
