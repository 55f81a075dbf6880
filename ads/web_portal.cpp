// Global's web portal (browser build). The ad-controller JSON says which
// advertising provider serves which site; the hosting page reports the site
// through portal_call, and every advertisement request looks the site of that
// moment up in the controller's first entry and calls the page function of
// the provider it finds. Nothing comes back from an advertisement.
#include <optional>
#include <string>
#include <vector>

#include "core/global.h"
#include "core/room_cover.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/scene/world.h"
#include "platform/services/host_page.h"
#include "platform/services/http.h"
#include "promo/feed_links.h"
#include "promo/json_helper.h"

namespace {

// Site lists are free text: a site belongs to a list that contains its name
// anywhere (so an empty name belongs to every list).
bool contains(const std::string& list, const std::string& site) { return list.find(site) != std::string::npos; }

std::string controller_address(lk::World& w, int val) {
    if (val == 0)
        return promo::setting_address(w, promo::kDistributor, "/Ad_Controller.json",
                                      "ad controller (distributor copy)");
    return promo::setting_address(w, promo::kHomePortal, "/JSON/Ad_Controller.json", "ad controller (portal copy)");
}

// The page's advertisement shows over the room.
void show_page_ad(lk::World& w, const char* function) {
    cover_room(w);
    if (auto* page = w.service<lk::HostPage>()) page->call(function);
    else lk::log_warning(std::string(function) + ": no hosting page");
}

}  // namespace

void Global::start_web_portal() {
    lk::World& w = *world();
    website_name = w.settings().text(promo::kHomePortalDomain1);
    if (website_name.empty())
        lk::log_info(std::string("web portal: the setting ") + promo::kHomePortalDomain1 +
                     " is unset; the site counts as unnamed until the page reports it");
    if (auto* page = w.service<lk::HostPage>()) {
        page_handler_ = page->add_message_handler([this](const lk::HostMessage& m) {
            if (m.target != node().name()) return;
            if (m.method == "portal_call") portal_call(m.text);
            else lk::log_warning("page message: Global has no operation '" + m.method + "'");
        });
    } else {
        lk::log_warning("web portal: no hosting page; the site cannot be reported");
    }
    start_routine(check_website(0));
}

void Global::stop_web_portal() {
    if (!page_handler_) return;
    if (auto* page = world() ? world()->service<lk::HostPage>() : nullptr) page->remove_message_handler(page_handler_);
    page_handler_ = 0;
}

lk::Routine Global::check_website(int val) {
    lk::World& w = *world();
    auto* http = w.service<lk::HttpClient>();
    if (!http) {
        lk::log_warning("check_website: no HTTP client");
        ad_json = false;
        co_return;
    }
    const lk::HttpResponse r = co_await http->get_text(controller_address(w, val));
    if (r.error == lk::HttpError::network) {
        lk::log_info("not_load_json");
        lk::log_info("ad controller: " + promo::loggable(w, r.message));
        if (val == 0) start_routine(check_website(1));
        ad_json = false;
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
        if (val == 0) start_routine(check_website(1));
        ad_json = false;
        co_return;
    }
    ad_json = true;
    web_names = std::move(*names);
    lk::log_info("json_loaded");
    const WebNames& n = web_names[0];
    if (contains(n.gd_websites, website_name)) lk::log_info("apply_run_gd_ad");
    else if (contains(n.cpm_websites, website_name)) lk::log_info("apply_run_cpm");
    else if (contains(n.a4g_websites, website_name)) lk::log_info("apply_run_a4g_ad");
    else if (contains(n.adinplay_websites, website_name)) lk::log_info("apply_run_adinplay_ad");
}

void Global::portal_call(const std::string& domain) {
    lk::log_info("domain_name" + domain);
    website_name = domain;
}

void Global::play_web_ad() {
    lk::World& w = *world();
    if (w.platform() != lk::PlatformKind::browser) return;
    lk::log_info("web_name..." + website_name);
    if (!ad_json || web_names.empty()) {
        lk::log_info("json_fail_run_gd_ad");
        invoke("gd_ads_calling", 10);
        return;
    }
    const WebNames& n = web_names[0];
    const std::string& site = website_name;
    if (contains(n.gd_websites, site)) {
        lk::log_info("run_gd_ad");
        invoke("gd_ads_calling", 10);
    } else if (contains(n.cpm_websites, site)) {
        lk::log_info("run_cpm");
        show_page_ad(w, "cpm_ad_fun");
    } else if (contains(n.a4g_websites, site)) {
        lk::log_info("run_a4g_ad");
        show_page_ad(w, "a4g_ad_fun");
    } else if (contains(n.adinplay_websites, site)) {
        lk::log_info("run_adinplay_ad");
        show_page_ad(w, "adinplay_ad_fun");
    } else if (contains(n.others_ad, "gd_websites")) {
        // Each request that lands here adds a schedule of its own.
        lk::log_info("other_gd_ad");
        invoke_repeating("gd_ads_calling", 20, 300);
    } else if (contains(n.others_ad, "cpm_websites")) {
        lk::log_info("other_run_cpm");
        show_page_ad(w, "cpm_ad_fun");
    } else if (contains(n.others_ad, "a4g_websites")) {
        lk::log_info("other_run_a4g_ad");
        show_page_ad(w, "a4g_ad_fun");
    } else if (contains(n.others_ad, "adinplay_websites")) {
        lk::log_info("other_run_adinplay_ad");
        show_page_ad(w, "adinplay_ad_fun");
    } else {
        lk::log_info("other_run_error_a4g_ad");
        show_page_ad(w, "a4g_ad_fun");
    }
}

void Global::gd_ads_calling() {
    lk::log_info("gd...playing");
    show_page_ad(*world(), "gd_ad_fun");
}
