// Records read from the studio's JSON feeds that Global keeps for the parts
// that use them (JsonHelper reads them; members are matched by exact name).
#pragma once

#include <string>

#include "platform/base/assets.h"
#include "platform/scene/fields.h"

// One entry of the more-games JSON.
struct Popup_Game {
    std::string No;
    std::string Account;
    std::string Name;
    std::string Play_Type;
    std::string Gameurl;
    std::string IconUrl;
    lk::Picture Icon;  // the downloaded icon; never read from the feed

    static void describe(lk::Fields<Popup_Game>& f) {
        f.field("No", &Popup_Game::No);
        f.field("Account", &Popup_Game::Account);
        f.field("Name", &Popup_Game::Name);
        f.field("Play_Type", &Popup_Game::Play_Type);
        f.field("Gameurl", &Popup_Game::Gameurl);
        f.field("IconUrl", &Popup_Game::IconUrl);
    }
};

// One entry of the ad-controller JSON: which sites each advertising provider
// serves (free text; a site belongs to a list that contains its name), and in
// `others_ad` the provider of every other site, named by its list's name.
struct WebNames {
    std::string gd_websites;
    std::string a4g_websites;
    std::string adinplay_websites;
    std::string cpm_websites;
    std::string others_ad;

    static void describe(lk::Fields<WebNames>& f) {
        f.field("gd_websites", &WebNames::gd_websites);
        f.field("a4g_websites", &WebNames::a4g_websites);
        f.field("adinplay_websites", &WebNames::adinplay_websites);
        f.field("cpm_websites", &WebNames::cpm_websites);
        f.field("others_ad", &WebNames::others_ad);
    }
};
