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
