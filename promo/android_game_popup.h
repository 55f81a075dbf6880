// Android_Game_Popup: fills the more-games popup once per run. It reads the
// more-games spreadsheet; the spreadsheet's mode word either lists the
// account sheet's five games or sends the popup to one of the more-games
// JSON feeds. When a feed cannot be fetched the next one in the chain is
// tried: spreadsheet, distributor copy, portal copy, portal copy again.
#pragma once

#include <string>
#include <vector>

#include "platform/base/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "promo/sheet_feed.h"

class Global;

class Android_Game_Popup : public lk::Component {
    LK_COMPONENT(Android_Game_Popup)
public:
    lk::NodeRef Game_Container;
    lk::Picture Icon;
    std::vector<std::string> account_arr = {"TVL", "Ressa", "H7Q", "Morv", "WDN", "QZX"};

    static inline ::Global* Global = nullptr;
    static inline std::string myjson_text;
    static inline int sheet_num = -1;
    static inline promo::RowTable popup_jdata_arr;
    static void reset_class_state();

    void ItemClicked(lk::Node& item);
    void popup_close_fun();

    static void describe(lk::Fields<Android_Game_Popup>& f);

protected:
    void start() override;

private:
    lk::Routine GetGames(int val);
    lk::Routine GoogleSheetGamesIcones();
    lk::Routine GetGamesIcones();
    std::string address_for(int val);
    lk::Node* item(int i) const;
    // The item's Property takes the game index; its marker says store or web game.
    void fill_item(int i, const lk::Picture& icon, int game, bool store_game);
    void hide_missing_items(int available);
    lk::Node& canvas() const;
};
