/*
 * Checks a feed link's scheme, then hands it to the hosting page on the browser build or to the
 * device service elsewhere.
 */
#include "promo/feed_links.h"

#include "platform/base/log.h"
#include "platform/scene/world.h"
#include "platform/services/device.h"
#include "platform/services/host_page.h"
#include "platform/services/http.h"

namespace promo {

bool open_feed_link(lk::World& world, const std::string& url, const std::string& who) {
    // The scheme test comes before either service is looked up, so a refused address reaches
    // neither of them.
    if (!lk::is_http_url(url)) {
        lk::log_warning(who + ": refused to open '" + url + "': only http and https links are opened");
        return false;
    }
    if (world.platform() == lk::PlatformKind::browser) {
        auto* page = world.service<lk::HostPage>();
        if (!page) {
            lk::log_warning(who + ": no hosting page to open " + url);
            return false;
        }
        page->open_in_new_tab(url);
        return true;
    }
    auto* device = world.service<lk::Device>();
    if (!device) {
        lk::log_warning(who + ": no device service to open " + url);
        return false;
    }
    device->open_url(url);
    // True says only that the address was handed over; neither branch learns whether a page
    // opened.
    return true;
}

}  // namespace promo
