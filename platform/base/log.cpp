/*
 * Appends each line to an in-memory record, echoes it to stderr when echoing is on and its level
 * is high enough, then hands it to the listener if one is set. The queries scan that record
 * linearly.
 */
#include "platform/base/log.h"

#include <cstdio>

namespace lk {

// Built on first use, so code running during static initialisation can already log.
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

void Log::write(LogLevel level, std::string text) {
    if (echo_ && level >= echo_level_) {
        std::fprintf(stderr, "[%s] %s\n", level_name(level), text.c_str());
    }
    entries_.push_back({level, std::move(text)});
    // The listener gets a reference into entries_, which holds only until the next write or clear.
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

std::size_t Log::count(std::string_view text) const {
    std::size_t n = 0;
    for (const auto& e : entries_)
        if (e.text == text) ++n;
    return n;
}

}  // namespace lk
