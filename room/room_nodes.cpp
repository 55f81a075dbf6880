/*
 * Node lookups, number reading and clue marking for the room's components. Numbers from names and
 * comma lists go through parse_int, which gives nothing for unusable text, so mark_seen can log a
 * bad piece and carry on with the next one.
 */
#include "room/room_nodes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/flags.h"
#include "core/global.h"
#include "platform/base/log.h"
#include "platform/input/collider.h"
#include "platform/scene/component.h"

namespace room {

lk::Node& canvas_of(const Global& g) {
    if (lk::Node* c = g.Canvas.get()) return *c;
    return g.node().root();
}

lk::Node* zoom_container_of(const Global& g, const char* who) {
    lk::Node* z = g.zoom_container.get();
    if (!z) lk::log_warning(std::string(who) + ": Global has no zoom_container");
    return z;
}

std::optional<int> parse_int(std::string_view text) {
    std::string s(text);
    const char* begin = s.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an ERANGE left by an earlier call
    // would refuse a good number.
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    // long can be wider than int, so the range is tested before the cast; text without digits
    // stops here too.
    if (end == begin || errno == ERANGE || v < -2147483647L || v > 2147483647L) return std::nullopt;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return std::nullopt;
    return static_cast<int>(v);
}

std::optional<int> number_after(std::string_view name, std::size_t cut) {
    // With cut 4, "lock12" gives 12, while a name of four characters or fewer gives nothing.
    if (name.size() <= cut) return std::nullopt;
    return parse_int(name.substr(cut));
}

std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        // Empty pieces are kept: "3,,12" gives "3", "" and "12", and parse_int refuses the middle
        // one.
        out.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

void mark_seen(Global& g, const std::string& list, const char* who) {
    for (const std::string& piece : split_commas(list)) {
        const std::optional<int> n = parse_int(piece);
        if (!n || !valid_flag_index(*n)) {
            lk::log_warning(std::string(who) + ": seen_true piece '" + piece + "' is not a clue number 0..104");
            continue;
        }
        Global::seen_arr[static_cast<std::size_t>(*n)] = true;
        g.SaveGame();
    }
}

void disable_collider(lk::Node& node) {
    if (auto* c = node.get<lk::BoxCollider2D>()) c->set_enabled(false);
}

std::string num_text(float v) {
    // As a stream writes a float: six significant digits.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace room
