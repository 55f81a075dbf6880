// Opening a link that came from a feed (the feed settings themselves are
// core/feed_settings.h).
#pragma once

#include <string>

namespace lk {
class World;
}

namespace promo {

// Opens a link from a feed: http and https only (anything else is refused
// with a log line naming `who`); in a new tab through the hosting page on the
// browser build (as an escaped script string), by the system elsewhere.
// False when nothing was opened.
bool open_feed_link(lk::World& world, const std::string& url, const std::string& who);

}  // namespace promo
