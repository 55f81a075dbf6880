/*
 * Downloads the own-ads spreadsheet, picks one account sheet and sorts its rows into interstitial
 * and banner lists. The path runs from start to feed_routine, which fills the static lists, then
 * starts ita_routine for one drawn "Ita" row and the first slot's Random_Bta for the banners. A
 * failed download or an unreadable sheet hides the ads. The flags my_ads_approved and
 * my_Ita_ads_loaded in Global carry the outcome to my_ita_ad_call, which can show the interstitial
 * later.
 */
#include "promo/my_ads.h"

#include "core/class_state.h"
#include "core/feed_settings.h"
#include "core/global.h"
#include "core/room_cover.h"
#include "platform/base/log.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/scene/world.h"
#include "platform/services/device.h"
#include "platform/services/http.h"
#include "promo/feed_links.h"
#include "promo/random_bta.h"

namespace {
const ProgramStartReset my_ads_reset(&My_Ads::reset_class_state);

// Cells of the control sheet (sheet 0).
struct ControlCell {
    std::size_t row, column;
};
constexpr ControlCell kStatusWord{0, 0};       // A1: "Start", "Stop", "ShowOnly", "StopOnly"
constexpr ControlCell kIdentifierList{0, 1};   // B1: application identifiers, by containment
constexpr ControlCell kAccountOverride{1, 0};  // A2: an account word, or "None"

// An empty word is found in any text, so an empty second argument gives true.
bool contains(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }

// The device service's answer wins; the "application_id" setting stands in only where there is no
// such service.
std::string application_id(lk::World& w) {
    auto* device = w.service<lk::Device>();
    return device ? device->application_id() : w.settings().text("application_id");
}

void show_picture(lk::Node* at, const lk::Picture& pic) {
    if (auto* s = at ? at->get<lk::Sprite>() : nullptr) s->set_picture(pic);
}

// The own interstitial shows over the room.
void show_ita(lk::Node& ita) {
    if (lk::World* w = ita.world()) cover_room(*w);
    ita.set_active(true);
}
}  // namespace

// Statics keep their values from one scene to the next, so they are put back here. The banner rows
// are not among them: Random_Bta::reset_class_state clears those.
void My_Ads::reset_class_state() {
    Global = nullptr;
    myadjson_text.clear();
    sheet_num = -1;
    hide_ads = false;
    myad_jdata_arr.clear();
    my_ita_ad_arr.clear();
}

void My_Ads::describe(lk::Fields<My_Ads>& f) {
    f.field("account_arr", &My_Ads::account_arr, "account words of the own-ads sheet; the position is the sheet index");
    f.field("Ita_Ad_Link", &My_Ads::Ita_Ad_Link, "link of the own interstitial on show");
    f.field("Bta_Ad_Link", &My_Ads::Bta_Ad_Link, "link of the own banner on show");
    f.field("Bta_clip_arr", &My_Ads::Bta_clip_arr, "the banner slot nodes the random banners fill");
    f.method("my_ita_ad_call", &My_Ads::my_ita_ad_call, "shows the own interstitial when one is loaded");
    f.method("ita_ad_click_fun", &My_Ads::ita_ad_click_fun, "opens the own interstitial's link");
    f.method("ita_ad_close_fun", &My_Ads::ita_ad_close_fun, "closes the own interstitial");
    f.method("bta_ad_click_fun", &My_Ads::bta_ad_click_fun, "opens the own banner's link");
    f.method("ad_hide_fun", &My_Ads::ad_hide_fun, "hides the own advertisements");
}

// Falls back to the root of this node's tree while Global is unset or its Canvas is gone, so
// callers can search from the result without a null check.
lk::Node& My_Ads::canvas() const {
    lk::Node* c = Global ? Global->Canvas.get() : nullptr;
    return c ? *c : node().root();
}

bool My_Ads::shown(const char* path) const {
    lk::Node* n = canvas().find(path);
    return n && n->active_in_hierarchy();
}

void My_Ads::start() {
    Global = find_global(node());
    if (!Global) {
        lk::log_error("My_Ads: the scene root has no Global");
        return;
    }
    start_routine(feed_routine());
}

// Each early exit comes before the rows are read, so the lists are filled only from a sheet that
// parsed and has a known account.
lk::Routine My_Ads::feed_routine() {
    lk::World& w = *world();
    const bool phone = w.platform() == lk::PlatformKind::phone;
    const std::string address = feeds::spreadsheet_address(w, feeds::kOwnAdsSheet, "My_Ads");
    auto* http = w.service<lk::HttpClient>();
    if (address.empty() || !http) {
        if (!http) lk::log_warning("My_Ads: no HTTP client; own ads hidden");
        ad_hide_fun();
        co_return;
    }
    ::Global::myad_json_url = address;
    const lk::HttpResponse r = co_await http->get_text(address);
    // Only a network error ends the routine here. Any other outcome passes its body on, and the
    // parse below rejects it if it is not a JSON object.
    if (r.error == lk::HttpError::network) {
        lk::log_info("My_Ads: " + feeds::loggable(w, r.message));
        ad_hide_fun();
        co_return;
    }
    myadjson_text = r.body;
    lk::log_info("my_jsontext.." + myadjson_text);
    // On a phone the raw text is searched before it is parsed: without the word "Start" anywhere
    // in it, hide_ads is set and the check below ends the routine. Other platforms go straight on
    // to the parse.
    if (!contains(myadjson_text, "Start") && phone) {
        hide_ads = true;
        ad_hide_fun();
    }
    if (hide_ads) co_return;

    std::string why;
    const std::optional<promo::Spreadsheet> sheet = promo::Spreadsheet::parse(myadjson_text, &why);
    if (!sheet) {
        // Unreadable remote data hides what depends on it, like no data at all.
        lk::log_error("My_Ads: the own-ads spreadsheet cannot be read (" + why + "); own ads hidden");
        ad_hide_fun();
        co_return;
    }
    choose_ad = sheet->text(0, kAccountOverride.row, kAccountOverride.column);
    if (choose_ad.empty()) choose_ad = "None";  // a blank override keeps the identifier's sheet
    const std::string id = application_id(w);
    lk::log_info("identy.." + id + "ad...condtion" + choose_ad);
    sheet_num = promo::own_ads_sheet_for(id, ::Global::web_package);
    // The override beats the identifier's sheet, and the first account word found in it wins.
    // Entry 0, "None", is passed over because sheet 0 is the control sheet. With the default list,
    // "WDN" in A2 stops at i = 5 and reads sheet 5, whatever own_ads_sheet_for returned; "None"
    // matches no entry and keeps that result.
    for (int i = 1; i <= 7 && i < static_cast<int>(account_arr.size()); ++i)
        if (contains(choose_ad, account_arr[static_cast<std::size_t>(i)])) {
            sheet_num = i;
            break;
        }
    if (sheet_num < 0) {
        lk::log_error("Package Id Wrong Please Check....Ad..");
        for (const lk::NodeRef& slot : Bta_clip_arr)
            if (lk::Node* n = slot.get()) n->set_active(false);
        co_return;
    }
    // The limit is inclusive, so rows 0 to 50 are read, 51 at most. The lambda sorts each row by
    // column A as it arrives; a row with other text there stays in myad_jdata_arr but joins
    // neither list.
    sheet->read_rows(static_cast<std::size_t>(sheet_num), 50, myad_jdata_arr,
                     [](const std::vector<std::string>& cells) {
                         const std::string& kind = promo::column(cells, 0);
                         if (kind == "Bta") Random_Bta::my_bta_ad_arr.push_back(OwnAdRow::from_cells(cells));
                         else if (kind == "Ita") my_ita_ad_arr.push_back(OwnAdRow::from_cells(cells));
                     });
    if (const int row = ita_choose_row(*sheet); row >= 0) start_routine(ita_routine(row));
    if (!Bta_clip_arr.empty()) {
        lk::Node* first = Bta_clip_arr.front().get();
        // Only the first slot is called. Its Random_Bta then works through the remaining slots by
        // itself.
        if (Random_Bta* bta = first ? first->get<Random_Bta>() : nullptr) bta->call_bta_ad_fun();
        else lk::log_warning("My_Ads: the first banner slot has no Random_Bta");
    }
}

// Must run after read_rows, since it draws from my_ita_ad_arr. It returns -1 when ads are not
// approved, when there is no "Ita" row, and when the drawn row is incomplete; there is no second
// draw.
int My_Ads::ita_choose_row(const promo::Spreadsheet& sheet) {
    const bool phone = world()->platform() == lk::PlatformKind::phone;
    const std::string status = sheet.text(0, kStatusWord.row, kStatusWord.column);
    const std::string packages = sheet.text(0, kIdentifierList.row, kIdentifierList.column);
    lk::log_info("g_packages..." + packages);
    const std::string id = application_id(*world());
    // A status that fits no branch leaves my_ads_approved as it was, and so do "ShowOnly" and
    // "StopOnly" off the phone. On a phone whose identifier is listed in B1, "ShowOnly" gives true
    // and "StopOnly" gives false.
    if (status == "Start") ::Global::my_ads_approved = true;
    else if (status == "Stop") ::Global::my_ads_approved = false;
    else if (phone && status == "ShowOnly") ::Global::my_ads_approved = contains(packages, id);
    else if (phone && status == "StopOnly") ::Global::my_ads_approved = !contains(packages, id);
    if (!::Global::my_ads_approved) {
        lk::log_info(status + "..hide...ad");
        node().set_active(false);
        lk::log_info(std::string("..ad..status...") + lk::bool_text(::Global::my_ads_approved));
        return -1;
    }
    if (my_ita_ad_arr.empty()) {
        lk::log_info("My_Ads: the account sheet has no Ita row; no own interstitial");
        return -1;
    }
    // The list is known to have a row here, so the draw cannot return -1 and the index is valid
    // for the lookup below. The log counts from 1 among the "Ita" rows, not among the sheet's
    // rows.
    const int index = draw_own_ad_row(world()->random(), my_ita_ad_arr);
    if (!my_ita_ad_arr[static_cast<std::size_t>(index)].complete()) {
        lk::log_warning("My_Ads: Ita row " + std::to_string(index + 1) +
                        " lacks its game name, icon or link; no own interstitial");
        return -1;
    }
    return index;
}

// Downloads the icon, then the large picture, one after the other. A failed icon leaves the
// picture, names and link as they were but does not stop the second download, and that one alone
// decides whether the interstitial counts as loaded.
lk::Routine My_Ads::ita_routine(int index) {
    auto* http = world()->service<lk::HttpClient>();
    if (!http) co_return;
    lk::Node* ita = node().find_child("My_Ita");
    const lk::PictureResponse icon =
        co_await http->get_picture(own_ad_row(my_ita_ad_arr, index).icon, lk::kIconPictureMaxSide);
    if (!icon.ok()) {
        lk::log_error("error_image_load");
    } else {
        Icon = icon.picture;
        show_picture(ita ? ita->find_child("Game_Icon") : nullptr, Icon);
        const OwnAdRow& row = own_ad_row(my_ita_ad_arr, index);
        show_own_ad_names(ita, row);
        Ita_Ad_Link = row.link;
    }
    const lk::PictureResponse large = co_await http->get_picture(own_ad_row(my_ita_ad_arr, index).picture);
    if (!large.ok()) {
        lk::log_error("error_image_load");
    } else {
        const bool browser = world()->platform() == lk::PlatformKind::browser;
        // Shown at once only while the title's progress bar is visible, or on the browser while
        // the title itself is. Otherwise the flag set below lets my_ita_ad_call show it later. No
        // wait lies between showing the node and setting its picture.
        if (ita && (shown("Title/ProgressBar") || (browser && shown("Title")))) show_ita(*ita);
        ::Global::my_Ita_ads_loaded = true;
        Icon = large.picture;
        show_picture(ita ? ita->find_child("Game_Image") : nullptr, Icon);
    }
    lk::log_info(std::string("..ad..status...") + lk::bool_text(::Global::my_ads_approved));
}

void My_Ads::my_ita_ad_call() {
    if (!::Global::my_ads_approved || !::Global::my_Ita_ads_loaded) return;
    if (lk::Node* ita = node().find_child("My_Ita")) show_ita(*ita);
}

// The result of open_feed_link is ignored on purpose of control flow: the interstitial closes
// whether or not the link was opened.
void My_Ads::ita_ad_click_fun() {
    promo::open_feed_link(*world(), Ita_Ad_Link, "My_Ita");
    ita_ad_close_fun();
}

void My_Ads::ita_ad_close_fun() {
    // The progress bar is switched off together with the interstitial, and its visibility is also
    // what ita_routine tests before showing the ad by itself.
    if (lk::Node* bar = canvas().find("Title/ProgressBar"); bar && bar->active_self()) bar->set_active(false);
    if (lk::Node* ita = node().find_child("My_Ita")) ita->set_active(false);
}

void My_Ads::bta_ad_click_fun() { promo::open_feed_link(*world(), Bta_Ad_Link, "My_Ads"); }

// The banner slots are switched off one by one through their references, so they are hidden
// wherever they sit in the scene; a slot that no longer exists is skipped.
void My_Ads::ad_hide_fun() {
    node().set_active(false);
    for (const lk::NodeRef& slot : Bta_clip_arr)
        if (lk::Node* n = slot.get()) n->set_active(false);
}
