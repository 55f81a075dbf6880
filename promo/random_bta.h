// Random_Bta: one own banner slot. Until the own-ads spreadsheet is read a
// slot shows this game's own promotion; then the first slot drives a chain
// that fills every slot in turn with a "Bta" row drawn at random, the next
// slot about a second after the previous slot's large picture arrived.
#pragma once

#include <string>
#include <vector>

#include "platform/base/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "promo/own_ad_row.h"

class Global;

class Random_Bta : public lk::Component {
    LK_COMPONENT(Random_Bta)
public:
    std::string Bta_Ad_Link;
    int bta_num = 0;
    lk::Picture Icon;

    static inline ::Global* Global = nullptr;
    static inline int current_bta_ads = 0;
    static inline lk::NodeRef current_bta_mc;
    // The "Bta" rows of the chosen account sheet, in sheet order, as My_Ads
    // read them; bta_num indexes them.
    static inline std::vector<OwnAdRow> my_bta_ad_arr;
    static void reset_class_state();

    void call_bta_ad_fun();
    void clk_link_fun();
    void close_fun();

    static void describe(lk::Fields<Random_Bta>& f);

protected:
    void start() override;

private:
    lk::Routine GoogleSheetGamesIcones();
    // The banner slots of the scene's My_Ads, in order.
    std::vector<lk::NodeRef> slots() const;
};
