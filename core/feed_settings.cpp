/*
 * Builds feed addresses from the world's settings and parses feed bodies under a size limit. The
 * address functions log the reason and return an empty string when they cannot build one, so a
 * caller must test for empty before it sends a request. The key setting is marked secret ahead of
 * reading or masking it.
 */
#include "core/feed_settings.h"

#include <cctype>

#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/scene/world.h"

namespace feeds {

namespace {
bool plain_token(const std::string& s) {
    if (s.empty()) return false;
    // The unsigned type matters: std::isalnum is undefined for negative values, which bytes above
    // 127 would be as signed char.
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}
}  // namespace

std::string spreadsheet_address(lk::World& world, const char* id_setting, const char* who) {
    lk::Settings& s = world.settings();
    s.mark_secret(kSheetsKey);
    const std::string base = s.text(kSheetsService);
    const std::string id = s.text(id_setting);
    const std::string key = s.text(kSheetsKey);
    if (base.empty() || id.empty() || key.empty()) {
        lk::log_info(std::string(who) + ": no spreadsheet address (" + s.describe(kSheetsService) + ", " +
                     s.describe(id_setting) + ", " + s.describe(kSheetsKey) + "); hidden");
        return "";
    }
    if (!plain_token(id) || !plain_token(key)) {
        lk::log_warning(std::string(who) + ": the setting " + id_setting + " or " + kSheetsKey +
                        " holds more than letters, digits, '-' and '_'; hidden");
        return "";
    }
    return base + "/v4/spreadsheets/" + id + "?includeGridData=true&key=" + key;
}

std::string setting_address(lk::World& world, const char* base_setting, const std::string& path, const char* who) {
    const std::string base = world.settings().text(base_setting);
    if (base.empty()) {
        lk::log_info(std::string(who) + ": no address (setting " + base_setting + " is unset)");
        return "";
    }
    return base + path;
}

std::string loggable(lk::World& world, const std::string& address) {
    // Marked here as well, since an address may be logged before spreadsheet_address has run for
    // this world.
    world.settings().mark_secret(kSheetsKey);
    return world.settings().redact(address);
}

std::size_t feed_max_elements(lk::World& world) {
    // Fractions are cut, so 12.7 gives 12, while 0 and 2000000 both fall back to 200.
    const double n = world.settings().number(kFeedMaxElements, static_cast<double>(kDefaultFeedMaxElements));
    // A setting of nonsense keeps the default rather than reading everything.
    return n >= 1 && n <= 1e6 ? static_cast<std::size_t>(n) : kDefaultFeedMaxElements;
}

std::optional<lk::JsonDocument> parse_feed_json(const std::string& text, std::size_t max_elements, std::string* error) {
    lk::JsonRules rules;
    rules.max_array_elements = max_elements;
    lk::JsonParseError why;
    std::optional<lk::JsonDocument> doc = lk::JsonDocument::parse(text, rules, &why);
    // `error` may be null, and it is written only on failure.
    if (!doc && error) *error = "not JSON: " + why.text();
    return doc;
}

}  // namespace feeds
