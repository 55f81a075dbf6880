// My_Ads: the studio's own advertisements. When it first starts it reads
// the own-ads spreadsheet (promo/sheet_feed.h): the control sheet's status
// word decides whether own ads show at all, the application identifier (or
// the control sheet's account override) picks the account sheet, whose
// "Bta" rows feed the banner slots (Random_Bta) and whose "Ita" rows feed the
// own interstitial "My_Ita" shown over the title once both its pictures
// have arrived.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "promo/own_ad_row.h"
#include "promo/sheet_feed.h"

class Global;

class My_Ads : public lk::Component {
    LK_COMPONENT(My_Ads)
public:
    std::vector<std::string> account_arr = {"None", "TVL", "Ressa", "H7Q", "Morv", "WDN", "QZX", "Random"};
    std::string Ita_Ad_Link;
    std::string Bta_Ad_Link;
    std::string choose_ad;
    std::vector<lk::NodeRef> Bta_clip_arr;
    lk::Picture Icon;

    static inline ::Global* Global = nullptr;
    static inline std::string myadjson_text;
    static inline int sheet_num = -1;
    static inline bool hide_ads = false;
    static inline promo::RowTable myad_jdata_arr;
    // The "Ita" rows of the chosen account sheet, in sheet order (the "Bta"
    // rows go to the banner slots, Random_Bta::my_bta_ad_arr).
    static inline std::vector<OwnAdRow> my_ita_ad_arr;
    static void reset_class_state();

    void my_ita_ad_call();
    void ita_ad_click_fun();
    void ita_ad_close_fun();
    void bta_ad_click_fun();
    void ad_hide_fun();

    static void describe(lk::Fields<My_Ads>& f);

protected:
    void start() override;

private:
    lk::Routine feed_routine();
    // The own interstitial's steps before its first download; the index of
    // the row to show in my_ita_ad_arr, or -1 when the interstitial ends here.
    int ita_choose_row(const promo::Spreadsheet& sheet);
    lk::Routine ita_routine(int index);
    lk::Node& canvas() const;
    bool shown(const char* path) const;
};
