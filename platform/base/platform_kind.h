// The running build: decided at start (desktop can pose as the others, so
// their code paths run and are tested on a computer).
#pragma once

#include <optional>
#include <string_view>

namespace lk {

enum class PlatformKind { desktop, phone, browser };

inline const char* platform_name(PlatformKind p) {
    switch (p) {
        case PlatformKind::desktop: return "desktop";
        case PlatformKind::phone: return "phone";
        case PlatformKind::browser: return "browser";
    }
    return "desktop";
}

inline std::optional<PlatformKind> parse_platform(std::string_view s) {
    if (s == "desktop") return PlatformKind::desktop;
    if (s == "phone") return PlatformKind::phone;
    if (s == "browser") return PlatformKind::browser;
    return std::nullopt;
}

}  // namespace lk
