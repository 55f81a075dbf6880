/*
 * Turns arbitrary bytes into JavaScript source for the page. js_string_literal walks the text one
 * UTF-8 sequence at a time and copies, escapes or replaces it; new_tab_script puts the literal
 * into a window.open call, which open_in_new_tab passes to the backend's evaluate.
 */
#include "platform/services/host_page.h"

#include <cstdint>
#include <cstdio>

namespace lk {

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at `i` (with its code point), or 0.
std::size_t utf8_sequence(const std::string& s, std::size_t i, std::uint32_t& cp) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    // Checked before each later byte is read, so a sequence cut off by the end of the text returns
    // 0. `i` must be inside the text.
    const std::size_t left = s.size() - i;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // Leads C0 and C1 are excluded because they could only form overlong codes. The bytes C3 A9
    // give 3 << 6 | 0x29 = 0xE9.
    if (c >= 0xC2 && c <= 0xDF && left >= 2 && continuation(at(i + 1))) {
        cp = (c & 0x1Fu) << 6 | (at(i + 1) & 0x3Fu);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF && left >= 3 && continuation(at(i + 1)) && continuation(at(i + 2))) {
        cp = (c & 0x0Fu) << 12 | (at(i + 1) & 0x3Fu) << 6 | (at(i + 2) & 0x3Fu);
        // Overlong forms and UTF-16 surrogates are not well-formed.
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4 && left >= 4 && continuation(at(i + 1)) && continuation(at(i + 2)) &&
        continuation(at(i + 3))) {
        cp = (c & 0x07u) << 18 | (at(i + 1) & 0x3Fu) << 12 | (at(i + 2) & 0x3Fu) << 6 | (at(i + 3) & 0x3Fu);
        // Lead F0 can still be overlong and F4 can still exceed the Unicode range.
        if (cp < 0x10000 || cp > 0x10FFFF) return 0;
        return 4;
    }
    return 0;
}

void append_u_escape(std::string& out, std::uint32_t cp) {
    char buf[8];
    // Four digits suffice because callers pass no code point above FFFF; six characters and the
    // terminator fit the buffer.
    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
    out += buf;
}

}  // namespace

std::string js_string_literal(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t n = utf8_sequence(text, i, cp);
        if (n == 0) {
            // Skips a single byte so that decoding can resume at the next one; a lone E2 82 at the
            // end becomes two replacement characters.
            append_u_escape(out, 0xFFFD);
            ++i;
            continue;
        }
        switch (cp) {
            case '"': out += "\\\""; break;
            case '\'': out += "\\'"; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            // '<' and '>' keep "</script>" and "<!--" from ending or hiding the
            // script element; '&' keeps the text inert in XHTML pages.
            case '<':
            case '>':
            case '&':
            case 0x2028:
            case 0x2029: append_u_escape(out, cp); break;
            default:
                if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) append_u_escape(out, cp);
                else out.append(text, i, n);
        }
        i += n;
    }
    out += '"';
    return out;
}

std::string new_tab_script(const std::string& url) {
    return "window.open(" + js_string_literal(url) + ", \"_blank\");";
}

void HostPage::open_in_new_tab(const std::string& url) { evaluate(new_tab_script(url)); }

}  // namespace lk
