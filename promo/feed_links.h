// What the cross-promotion parts share: the feed addresses built from the
// build's settings, and opening a link that came from a feed.
#pragma once

#include <cstddef>
#include <string>

namespace lk {
class World;
}

namespace promo {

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

// Opens a link from a feed: http and https only (anything else is refused
// with a log line naming `who`); in a new tab through the hosting page on the
// browser build (as an escaped script string), by the system elsewhere.
// False when nothing was opened.
bool open_feed_link(lk::World& world, const std::string& url, const std::string& who);

}  // namespace promo
