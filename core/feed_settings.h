// The studio's feeds as the build's settings give them: the setting names,
// the addresses built from them, the size a feed reader reads up to, and
// addresses fit for a log line. The web portal (ads/) and the
// cross-promotion (promo/) read their feeds through these.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/base/json.h"

namespace lk {
class World;
}

namespace feeds {

// Setting names.
inline constexpr const char* kSheetsService = "sheets_service_url";
inline constexpr const char* kSheetsKey = "sheets_api_key";  // a secret
inline constexpr const char* kOwnAdsSheet = "own_ads_sheet_id";
inline constexpr const char* kMoreGamesSheet = "more_games_sheet_id";
inline constexpr const char* kDistributor = "distributor_url";
inline constexpr const char* kHomePortal = "home_portal_url";
inline constexpr const char* kStorePage = "store_page_url";
inline constexpr const char* kSocialPage = "social_page_url";
inline constexpr const char* kCompletionGames = "completion_games_url";
// How many elements of any array a feed reader builds (the game shows a few
// dozen rows at most); the setting overrides the default.
inline constexpr const char* kFeedMaxElements = "feed_max_elements";
inline constexpr std::size_t kDefaultFeedMaxElements = 200;
std::size_t feed_max_elements(lk::World& world);
// A feed's body as JSON, building at most `max_elements` of any array;
// nothing, with `error` ("not JSON: ..."), when it is not JSON.
std::optional<lk::JsonDocument> parse_feed_json(const std::string& text, std::size_t max_elements, std::string* error);
// The home portal's first domain: the site assumed until the hosting page
// reports its own.
inline constexpr const char* kHomePortalDomain1 = "home_portal_domain1";

// The read address of the spreadsheet whose id is the setting `id_setting`:
// the service base, "/v4/spreadsheets/", the id, then
// "?includeGridData=true&key=" and the key. Empty, with one log line naming
// `who`, when a setting is missing or holds more than letters, digits, '-'
// and '_' (the key could otherwise reshape the address).
std::string spreadsheet_address(lk::World& world, const char* id_setting, const char* who);
// `base` + `path` when the setting `base_setting` is set; else empty, with
// one log line naming `who`.
std::string setting_address(lk::World& world, const char* base_setting, const std::string& path, const char* who);
// An address fit for a log line: secret settings masked.
std::string loggable(lk::World& world, const std::string& address);

}  // namespace feeds
