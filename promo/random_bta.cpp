/*
 * Fills the banner slots one at a time from the "Bta" rows that My_Ads has read. call_bta_ad_fun
 * picks the slot and draws a row, GoogleSheetGamesIcones downloads its pictures, and a delayed
 * call moves on to the next slot. The whole chain runs on the component that was called first,
 * while the static current_bta_ads and current_bta_mc say how far it has come. My_Ads must
 * therefore fill my_bta_ad_arr before it makes that first call.
 */
#include "promo/random_bta.h"

#include "core/class_state.h"
#include "core/feed_settings.h"
#include "core/global.h"
#include "core/scene_calls.h"
#include "platform/base/log.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/scene/world.h"
#include "platform/services/http.h"
#include "promo/feed_links.h"
#include "promo/my_ads.h"
#include "promo/sheet_feed.h"

namespace {
const ProgramStartReset random_bta_reset(&Random_Bta::reset_class_state);

lk::TextLabel* label_of(lk::Node* slot, const char* child) {
    lk::Node* n = slot ? slot->find_child(child) : nullptr;
    return n ? n->get<lk::TextLabel>() : nullptr;
}
}  // namespace

void Random_Bta::reset_class_state() {
    Global = nullptr;
    current_bta_ads = 0;
    current_bta_mc = lk::NodeRef();
    my_bta_ad_arr.clear();
}

void Random_Bta::describe(lk::Fields<Random_Bta>& f) {
    f.field("Bta_Ad_Link", &Random_Bta::Bta_Ad_Link, "link of the banner this slot shows");
    f.method("call_bta_ad_fun", &Random_Bta::call_bta_ad_fun, "fills the next banner slot");
    f.method("clk_link_fun", &Random_Bta::clk_link_fun, "opens the slot's link");
    f.method("close_fun", &Random_Bta::close_fun, "hides the slot");
}

void Random_Bta::start() {
    lk::TextLabel* name = label_of(&node(), "Game_Name");
    // The built-in promotion is written only while the label still holds its placeholder text, so
    // names already put there by the chain are not overwritten.
    if (!name || name->text() != "Game Name") return;
    name->set_text("Quellmoor");
    Bta_Ad_Link = world()->settings().text(feeds::kStorePage);
    if (lk::TextLabel* acc = label_of(&node(), "Acc_Name")) acc->set_text("Morv Games");
}

// Returns a copy of the slot list, or an empty list when the scene has no My_Ads, which makes
// call_bta_ad_fun stop at once.
std::vector<lk::NodeRef> Random_Bta::slots() const {
    auto* ads = dynamic_cast<My_Ads*>(find_component_by_type(node().root(), "My_Ads"));
    return ads ? ads->Bta_clip_arr : std::vector<lk::NodeRef>{};
}

void Random_Bta::call_bta_ad_fun() {
    Global = find_global(node());
    const std::vector<lk::NodeRef> all = slots();
    lk::log_info(std::to_string(all.size()));
    // The chain ends here once each slot has had its turn. With three slots, the calls at counts
    // 0, 1 and 2 go on and the call at 3 returns.
    if (current_bta_ads >= static_cast<int>(all.size())) return;
    current_bta_mc = all[static_cast<std::size_t>(current_bta_ads)];
    lk::Node* slot = current_bta_mc.get();
    lk::log_info("Bta..ad...call..." + (slot ? slot->name() : std::string("(gone)")));
    const std::vector<OwnAdRow>& rows = my_bta_ad_arr;
    if (rows.empty()) {
        lk::log_info("Random_Bta: the account sheet has no Bta row; the slots keep their promotion");
        return;
    }
    bta_num = draw_own_ad_row(world()->random(), rows);
    if (!rows[static_cast<std::size_t>(bta_num)].complete()) {
        // A half-filled banner is never shown; the chain goes on as after a filled slot.
        lk::log_warning("Random_Bta: Bta row " + std::to_string(bta_num + 1) + " lacks its game name, icon or link; " +
                        (slot ? slot->name() : std::string("the slot")) + " keeps its promotion");
        ++current_bta_ads;
        // The method is named by a string, so the compiler will not notice if it is renamed.
        invoke("call_bta_ad_fun", 1);
        return;
    }
    start_routine(GoogleSheetGamesIcones());
    ++current_bta_ads;
}

lk::Routine Random_Bta::GoogleSheetGamesIcones() {
    ::Global::my_ads_approved = true;
    auto* http = world()->service<lk::HttpClient>();
    if (!http || bta_num >= static_cast<int>(my_bta_ad_arr.size())) co_return;
    // The index and the slot are copied before the first wait, because the members they come from
    // are overwritten by the next call_bta_ad_fun.
    const int index = bta_num;
    const lk::NodeRef target = current_bta_mc;

    const lk::PictureResponse icon =
        co_await http->get_picture(own_ad_row(my_bta_ad_arr, index).icon, lk::kIconPictureMaxSide);
    // The slot is resolved only after the wait, as its node may have gone in the meantime; the
    // null checks below cover that case.
    lk::Node* slot = target.get();
    if (!icon.ok()) {
        lk::log_error("error_json_load");
    } else {
        Icon = icon.picture;
        lk::Node* pic = slot ? slot->find_child("Game_Icon") : nullptr;
        if (auto* s = pic ? pic->get<lk::Sprite>() : nullptr) s->set_picture(Icon);
    }
    // A slot whose icon failed still takes the row's texts and link.
    const OwnAdRow& row = own_ad_row(my_bta_ad_arr, index);
    show_own_ad_names(slot, row);
    // The link goes to the Random_Bta on the slot being filled, not to this one, because
    // clk_link_fun opens the link of its own component.
    if (Random_Bta* bta = slot ? slot->get<Random_Bta>() : nullptr) bta->Bta_Ad_Link = row.link;

    lk::log_info("acc..name" + row.account);
    const lk::PictureResponse large = co_await http->get_picture(row.picture);
    if (!large.ok()) {
        lk::log_error("error_json_load");
    } else {
        // The next slot is scheduled only when the large picture has arrived. If it fails, the
        // chain ends and the slots not yet reached keep what they show.
        invoke("call_bta_ad_fun", 1);
        Icon = large.picture;
    }
    lk::log_info(std::string("..ad..status...") + lk::bool_text(::Global::my_ads_approved));
}

void Random_Bta::clk_link_fun() {
    promo::open_feed_link(*world(), Bta_Ad_Link, "Random_Bta");
    lk::log_info("game_link..." + Bta_Ad_Link);
}

// A closed slot stays in Bta_clip_arr, so the positions counted by current_bta_ads do not shift.
void Random_Bta::close_fun() { node().set_active(false); }
