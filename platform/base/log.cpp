/*
 * Takes each line through write(), which cuts it, compares its shape with the run in progress and
 * either swallows it or hands it to record(). record() echoes to stderr, stores the line and calls
 * the listener, so folded lines reach none of the three. flush() closes a folded run with a
 * summary line.
 */
#include "platform/base/log.h"

#include <cstdio>

namespace lk {

// Built on first use, so static initialisers elsewhere can already log.
Log& log() {
    static Log instance;
    return instance;
}

const char* level_name(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "info";
        case LogLevel::warning: return "warning";
        case LogLevel::error: return "error";
    }
    return "?";
}

namespace {
// The line with every run of digits as one '#': lines that differ only in
// their numbers (an element's index, a count) have one shape.
std::string shape_of(std::string_view text) {
    // "node 12 has 3 children" becomes "node # has # children".
    std::string s;
    s.reserve(text.size());
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!digit(i)) s += text[i];
        else if (i == 0 || !digit(i - 1)) s += '#';
    }
    return s;
}

std::string with_thousands(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: 1234567 gives 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

void cut_long(std::string& text) {
    if (text.size() <= Log::kMaxLineBytes) return;
    // text[keep] is the first byte cut; while it is a continuation byte the cut moves back. The
    // note is added after the cut, so the result can exceed the limit slightly.
    std::size_t keep = Log::kMaxLineBytes;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;  // whole UTF-8 characters
    const std::size_t more = text.size() - keep;
    text.resize(keep);
    text += "\u2026 (" + with_thousands(more) + " bytes more)";
}
}  // namespace

Log::~Log() {
    // Only the stream is still there at the process's end.
    listener_ = nullptr;
    flush();
}

// Also forgets a run being folded, without its summary, and restarts written() at 0, so earlier
// marks no longer apply.
void Log::clear() {
    entries_.clear();
    dropped_ = 0;
    run_shape_.clear();
    run_length_ = 0;
}

void Log::flush() {
    // A run not yet folded goes on across a flush. After 25 like lines, 10 were recorded and the
    // summary says 15.
    if (run_length_ <= kFoldAfter) return;
    const std::size_t folded = run_length_ - kFoldAfter;
    run_length_ = 0;
    record(run_level_, "\u2026 and " + with_thousands(folded) + " more like it");
}

void Log::write(LogLevel level, std::string text) {
    cut_long(text);
    std::string shape = shape_of(text);
    if (run_length_ > 0 && level == run_level_ && shape == run_shape_) {
        if (++run_length_ > kFoldAfter) return;
    } else {
        // Must precede the new run's fields: the summary needs the old level and belongs before
        // the new line.
        flush();
        run_shape_ = std::move(shape);
        run_level_ = level;
        run_length_ = 1;
    }
    record(level, std::move(text));
}

void Log::record(LogLevel level, std::string text) {
    if (echo_ && level >= echo_level_) {
        std::fprintf(stderr, "[%s] %s\n", level_name(level), text.c_str());
    }
    if (entries_.size() == kMaxKeptEntries) {
        entries_.pop_front();
        // Keeps written() growing although the record's size stays the same.
        ++dropped_;
    }
    entries_.push_back({level, std::move(text)});
    if (listener_) listener_(entries_.back());
}

bool Log::contains(std::string_view text) const {
    for (const auto& e : entries_)
        if (e.text == text) return true;
    return false;
}

bool Log::contains(LogLevel level, std::string_view text) const {
    for (const auto& e : entries_)
        if (e.level == level && e.text == text) return true;
    return false;
}

bool Log::mentions(std::string_view fragment) const {
    for (const auto& e : entries_)
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}

// Counts recorded lines only: one text written 25 times in a row counts 10.
std::size_t Log::count(std::string_view text) const {
    std::size_t n = 0;
    for (const auto& e : entries_)
        if (e.text == text) ++n;
    return n;
}

}  // namespace lk
