#include "ads/web_portal.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/feed_settings.h"
#include "core/global.h"
#include "core/json_helper.h"
#include "core/room_cover.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/scene/world.h"
#include "platform/services/host_page.h"
#include "platform/services/http.h"

namespace {

// Site lists are free text: a site belongs to a list that contains its name
// anywhere (so an empty name belongs to every list).
bool contains(const std::string& list, const std::string& site) { return list.find(site) != std::string::npos; }

// The providers in the order a site is looked up, each with its list in the
// controller, the lines logged when it is chosen by the site and by
// `others_ad`, and its page function (none for the distributor, whose
// advertisement comes through Global's gd_ads_calling).
struct Provider {
    std::string WebNames::*sites;
    const char* list_name;
    const char* applies;
    const char* by_site;
    const char* by_others;
    const char* page_function;
};
constexpr Provider kProviders[] = {
    {&WebNames::gd_websites, "gd_websites", "apply_run_gd_ad", "run_gd_ad", "other_gd_ad", nullptr},
    {&WebNames::cpm_websites, "cpm_websites", "apply_run_cpm", "run_cpm", "other_run_cpm", "cpm_ad_fun"},
    {&WebNames::a4g_websites, "a4g_websites", "apply_run_a4g_ad", "run_a4g_ad", "other_run_a4g_ad", "a4g_ad_fun"},
    {&WebNames::adinplay_websites, "adinplay_websites", "apply_run_adinplay_ad", "run_adinplay_ad",
     "other_run_adinplay_ad", "adinplay_ad_fun"},
};

// The first provider whose list holds the site, or null.
const Provider* provider_of(const WebNames& n, const std::string& site) {
    for (const Provider& p : kProviders)
        if (contains(n.*p.sites, site)) return &p;
    return nullptr;
}

// The first provider that `others_ad` names, or null.
const Provider* other_provider(const WebNames& n) {
    for (const Provider& p : kProviders)
        if (contains(n.others_ad, p.list_name)) return &p;
    return nullptr;
}

std::string controller_address(lk::World& w, int val) {
    if (val == 0)
        return feeds::setting_address(w, feeds::kDistributor, "/Ad_Controller.json",
                                      "ad controller (distributor copy)");
    return feeds::setting_address(w, feeds::kHomePortal, "/JSON/Ad_Controller.json", "ad controller (portal copy)");
}

// The page's advertisement shows over the room.
void show_page_ad(lk::World& w, const char* function) {
    cover_room(w);
    if (auto* page = w.service<lk::HostPage>()) page->call(function);
    else lk::log_warning(std::string(function) + ": no hosting page");
}

}  // namespace

int WebAdPortal::start(Global& global) {
    lk::World& w = *global.world();
    Global::website_name = w.settings().text(feeds::kHomePortalDomain1);
    if (Global::website_name.empty())
        lk::log_info(std::string("web portal: the setting ") + feeds::kHomePortalDomain1 +
                     " is unset; the site counts as unnamed until the page reports it");
    int handler = 0;
    if (auto* page = w.service<lk::HostPage>()) {
        handler = page->add_message_handler([&global](const lk::HostMessage& m) {
            if (m.target != global.node().name()) return;
            if (m.method == "portal_call") portal_call(m.text);
            else lk::log_warning("page message: Global has no operation '" + m.method + "'");
        });
    } else {
        lk::log_warning("web portal: no hosting page; the site cannot be reported");
    }
    global.start_routine(check_website(global, 0));
    return handler;
}

lk::Routine WebAdPortal::check_website(Global& global, int val) {
    lk::World& w = *global.world();
    auto* http = w.service<lk::HttpClient>();
    if (!http) {
        lk::log_warning("check_website: no HTTP client");
        Global::ad_json = false;
        co_return;
    }
    const lk::HttpResponse r = co_await http->get_text(controller_address(w, val));
    if (r.error == lk::HttpError::network) {
        lk::log_info("not_load_json");
        lk::log_info("ad controller: " + feeds::loggable(w, r.message));
        if (val == 0) global.start_routine(check_website(global, 1));
        Global::ad_json = false;
        co_return;
    }
    std::string why;
    std::vector<std::string> problems;
    std::optional<std::vector<WebNames>> names = JsonHelper::GetArray<WebNames>(r.body, &why, &problems);
    for (const auto& p : problems) lk::log_warning("ad controller: " + p);
    // Without a first entry there is nothing to choose by: read as failed,
    // so advertisements go to the game distributor.
    if (!names || names->empty()) {
        lk::log_warning(names ? std::string("ad controller: the list is empty; it must hold at least one entry")
                              : "ad controller: cannot be read (" + why + ")");
        if (val == 0) global.start_routine(check_website(global, 1));
        Global::ad_json = false;
        co_return;
    }
    Global::ad_json = true;
    global.web_names = std::move(*names);
    lk::log_info("json_loaded");
    if (const Provider* p = provider_of(global.web_names[0], Global::website_name)) lk::log_info(p->applies);
}

void WebAdPortal::portal_call(const std::string& domain) {
    lk::log_info("domain_name" + domain);
    Global::website_name = domain;
}

void WebAdPortal::play_web_ad(Global& global) {
    lk::World& w = *global.world();
    if (w.platform() != lk::PlatformKind::browser) return;
    lk::log_info("web_name..." + Global::website_name);
    if (!Global::ad_json || global.web_names.empty()) {
        lk::log_info("json_fail_run_gd_ad");
        global.invoke("gd_ads_calling", 10);
        return;
    }
    const WebNames& n = global.web_names[0];
    if (const Provider* p = provider_of(n, Global::website_name)) {
        lk::log_info(p->by_site);
        if (p->page_function) show_page_ad(w, p->page_function);
        else global.invoke("gd_ads_calling", 10);
    } else if (const Provider* o = other_provider(n)) {
        lk::log_info(o->by_others);
        if (o->page_function) show_page_ad(w, o->page_function);
        else global.invoke_repeating("gd_ads_calling", 20, 300);  // every such request adds a schedule
    } else {
        lk::log_info("other_run_error_a4g_ad");
        show_page_ad(w, "a4g_ad_fun");
    }
}

void WebAdPortal::gd_ads_calling(Global& global) {
    lk::log_info("gd...playing");
    show_page_ad(*global.world(), "gd_ad_fun");
}
