/*
 * Fetches a games list, fills up to five popup items from it, and handles the taps and the closing
 * of the popup. start() begins GetGames(1), and from there each routine hands over by starting the
 * next one and returning. GetGames leaves its results in statics: the spreadsheet text and account
 * rows for GoogleSheetGamesIcones, or Popup_allGames for GetGamesIcones. Those two download the
 * icons one by one and set popup_loaded when they reach the last available item. The account rows
 * stay in use after loading, because ItemClicked takes its link from them.
 */
#include "promo/android_game_popup.h"

#include <optional>

#include "core/class_state.h"
#include "core/feed_settings.h"
#include "core/global.h"
#include "core/json_helper.h"
#include "core/scene_nodes.h"
#include "platform/base/log.h"
#include "platform/draw/sprite.h"
#include "platform/scene/world.h"
#include "platform/services/device.h"
#include "platform/services/http.h"
#include "platform/tween/tween.h"
#include "promo/feed_links.h"
#include "room/property.h"

namespace {
// The popup's working data sits in class statics, which outlive any one component, so the function
// that clears them is handed over here.
const ProgramStartReset popup_reset(&Android_Game_Popup::reset_class_state);

constexpr int kItems = 5;

// Case-sensitive substring test. An empty word is found in every text, so an empty entry in
// account_arr would match any sheet title.
bool contains(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }

// The Device service has priority; the setting is used only when the world has no such service.
std::string application_id(lk::World& w) {
    auto* device = w.service<lk::Device>();
    return device ? device->application_id() : w.settings().text("application_id");
}
}  // namespace

void Android_Game_Popup::reset_class_state() {
    // Within this class the plain name Global means the static pointer, so the statics of the
    // class Global have to be written ::Global.
    Global = nullptr;
    myjson_text.clear();
    sheet_num = -1;
    popup_jdata_arr.clear();
}

void Android_Game_Popup::describe(lk::Fields<Android_Game_Popup>& f) {
    f.field("Game_Container", &Android_Game_Popup::Game_Container,
            "the list node holding the five items \"game1\" ... \"game5\"");
    f.field("account_arr", &Android_Game_Popup::account_arr, "account word of each more-games sheet, by sheet index");
    f.method("ItemClicked", &Android_Game_Popup::ItemClicked, "opens the tapped item's game");
    f.method("popup_close_fun", &Android_Game_Popup::popup_close_fun, "slides the popup out");
}

// Falls back to the scene root when there is no Global or it has no Canvas, so callers get a
// usable node either way.
lk::Node& Android_Game_Popup::canvas() const {
    lk::Node* c = Global ? Global->Canvas.get() : nullptr;
    return c ? *c : node().root();
}

void Android_Game_Popup::start() {
    Global = find_global(node());
    if (!Global) {
        lk::log_error("Android_Game_Popup: the scene root has no Global");
        return;
    }
    // Reached only with a Global in the scene; without one nothing is fetched and the items stay
    // as the scene has them.
    start_routine(GetGames(1));
}

// Maps a GetGames step to its address: 1 to 4 are the fallback chain, and any other value takes
// the address from column 6 of the account sheet's row 0, or an empty string if no rows were read.
std::string Android_Game_Popup::address_for(int val) {
    lk::World& w = *world();
    const bool phone = w.platform() == lk::PlatformKind::phone;
    switch (val) {
        case 1: return feeds::spreadsheet_address(w, feeds::kMoreGamesSheet, "more-games popup");
        case 2:
            return feeds::setting_address(w, feeds::kDistributor, phone ? "/Android_Popup.json" : "/TVL_Popup.json",
                                          "more-games popup (distributor copy)");
        case 3:
            return feeds::setting_address(w, feeds::kHomePortal,
                                          phone ? "/Game_Popup/Android_Popup.json" : "/Game_Popup/TVL_Popup.json",
                                          "more-games popup (portal copy)");
        // GetGames stores each address before fetching it, so at step 4 this still holds the
        // address of step 3 and the same copy is asked a second time.
        case 4: lk::log_info("json..load..faileddddddddd"); return ::Global::popup_json_url;
        default: return popup_jdata_arr.empty() ? std::string() : promo::column(popup_jdata_arr[0], 6);
    }
}

// One step of the chain. A failed step starts val + 1 as a new routine; a good one parses the body
// and starts the routine that fills the items.
lk::Routine Android_Game_Popup::GetGames(int val) {
    lk::World& w = *world();
    auto* http = w.service<lk::HttpClient>();
    if (!http) {
        lk::log_warning("more-games popup: no HTTP client");
        co_return;
    }
    // address_for must run before popup_json_url is overwritten, because step 4 reads the previous
    // value.
    const std::string address = address_for(val);
    ::Global::popup_json_url = address;
    const lk::HttpResponse r = co_await http->get_text(address);
    // An error page (404, 500) is no more use than no answer: the next copy is asked.
    bool failed = !r.ok();
    std::optional<promo::Spreadsheet> sheet;
    if (!failed && val == 1) {
        std::string why;
        sheet = promo::Spreadsheet::parse(r.body, &why, feeds::feed_max_elements(w));
        // An unreadable spreadsheet is no more use than none: go on down the chain.
        if (!sheet) {
            lk::log_error("more-games popup: the spreadsheet cannot be read (" + why + ")");
            failed = true;
        }
    }
    if (failed) {
        // Only a failed fetch is logged here; an unreadable spreadsheet has r.ok() true and was
        // logged above.
        if (!r.ok()) lk::log_info("more-games popup: " + feeds::loggable(w, r.message));
        // Steps 4 and 5 have no successor. A failure at 2 goes on to 3 and then 4, while a failure
        // at 5, the account's own address, ends at once.
        if (val > 3) co_return;
        start_routine(GetGames(val + 1));
        co_return;
    }
    std::string why;
    std::vector<std::string> problems;
    ::Global::Popup_allGames = JsonHelper::GetArray<Popup_Game>(r.body, &why, &problems, feeds::feed_max_elements(w))
                                   .value_or(std::vector<Popup_Game>{});
    if (val != 1) {
        if (!why.empty()) lk::log_warning("more-games popup: the games list cannot be read (" + why + ")");
        for (const auto& p : problems) lk::log_warning("more-games popup: " + p);
        // Started even when the list came out empty; GetGamesIcones then hides all five items.
        start_routine(GetGamesIcones());
        co_return;
    }
    // The parsed sheet is local to this routine, so the raw text is kept for
    // GoogleSheetGamesIcones to parse again.
    myjson_text = r.body;
    const std::string id = application_id(w);
    lk::log_info("identy.." + id);
    sheet_num = promo::more_games_sheet_for(id, ::Global::web_package);
    if (sheet_num < 0) {
        lk::log_error("Package Id Wrong Please Check....Popup...");
        co_return;
    }
    const auto s = static_cast<std::size_t>(sheet_num);
    // The chosen sheet's title must contain the account word at the same index: sheet 2 needs
    // "H7Q" in its title. On a mismatch the routine ends and no item is filled.
    if (s >= account_arr.size() || !contains(sheet->title(s), account_arr[s])) co_return;
    // The rows must be in place before the next routine starts: it counts games from them, and
    // GetGames(5) reads its address from row 0.
    sheet->read_rows(s, 10, popup_jdata_arr);
    start_routine(GoogleSheetGamesIcones());
}

// Items are numbered from 1. The result is null when the container is unset or has no such child,
// so callers check it.
lk::Node* Android_Game_Popup::item(int i) const {
    lk::Node* list = Game_Container.get();
    return list ? list->find_child("game" + std::to_string(i)) : nullptr;
}

// `game` ends up in the Property's pro, which ItemClicked uses as a row index into
// popup_jdata_arr. Only the marker that applies is switched on; the other one is left as it was.
void Android_Game_Popup::fill_item(int i, const lk::Picture& icon, int game, bool store_game) {
    lk::Node* it = item(i);
    if (!it) {
        lk::log_warning("more-games popup: no item game" + std::to_string(i));
        return;
    }
    if (lk::Node* pic = it->find_child("game_icon"))
        if (auto* s = pic->get<lk::Sprite>()) s->set_picture(icon);
    if (auto* p = it->get<Property>()) p->pro = game;
    set_optional_active(it, store_game ? "playstore" : "play_web", true);
}

// With 3 games available, game4 and game5 are switched off. Items 1 to 3 are not touched, so this
// never brings an item back.
void Android_Game_Popup::hide_missing_items(int available) {
    for (int i = available + 1; i <= kItems; ++i)
        if (lk::Node* it = item(i)) it->set_active(false);
}

lk::Routine Android_Game_Popup::GoogleSheetGamesIcones() {
    std::string why;
    const std::optional<promo::Spreadsheet> sheet =
        promo::Spreadsheet::parse(myjson_text, &why, feeds::feed_max_elements(*world()));
    // An unreadable text gives an empty mode, which matches none of the words below and so hides
    // the popup.
    const std::string mode = sheet ? sheet->text(0, 0, 1) : std::string();
    if (mode == "CustomJson") {
        start_routine(GetGames(5));
        co_return;
    }
    if (mode == "GdJson") {
        // Joins the chain at step 2, so a failed fetch still falls through to steps 3 and 4.
        start_routine(GetGames(2));
        co_return;
    }
    if (mode == "TVLJson") {
        start_routine(GetGames(3));
        co_return;
    }
    if (mode != "GoogleJson") {
        lk::log_info(mode + "..hide...popup");
        ::Global::popup_loaded = false;
        node().set_active(false);
        co_return;
    }
    auto* http = world()->service<lk::HttpClient>();
    if (!http) co_return;
    // Rows 1 to 5 hold the games; a row without its icon column is no game.
    int available = 0;
    while (available < kItems && static_cast<std::size_t>(available + 1) < popup_jdata_arr.size() &&
           popup_jdata_arr[static_cast<std::size_t>(available + 1)].size() > 5)
        ++available;
    // Counting stops at the first short row. With good rows 1, 2 and 4 but a short row 3,
    // available is 2 and items 3 to 5 are hidden.
    hide_missing_items(available);
    if (available == 0) lk::log_warning("more-games popup: the account sheet lists no game");
    for (int i = 1; i <= available; ++i) {
        // Copied, not referenced, because the static table could change while the routine waits
        // for the icon.
        const std::vector<std::string> row = popup_jdata_arr[static_cast<std::size_t>(i)];
        const lk::PictureResponse icon = co_await http->get_picture(promo::column(row, 5), lk::kIconPictureMaxSide);
        if (!icon.ok()) {
            lk::log_error("error_json_load");
            // The last game counts as handled even without its icon when fewer than five are
            // listed: with 3 games, a failed third icon still sets popup_loaded. With five games
            // the fifth icon has to arrive.
            if (i == available && available < kItems) ::Global::popup_loaded = true;
            else if (i == kItems)
                lk::log_warning("more-games popup: the fifth icon failed; the popup stays closed for this run");
            continue;
        }
        if (i == available) ::Global::popup_loaded = true;
        // Items count from 1 and game_type from 0, hence i - 1; entries beyond its size are
        // skipped.
        if (Global && static_cast<std::size_t>(i - 1) < Global->game_type.size())
            Global->game_type[static_cast<std::size_t>(i - 1)] = promo::column(row, 2);
        Icon = icon.picture;
        fill_item(i, Icon, i, promo::column(row, 0) == "Android");
    }
}

lk::Routine Android_Game_Popup::GetGamesIcones() {
    auto& games = ::Global::Popup_allGames;
    // Entry 0 is never shown as a game, but its Name can switch the popup off. The empty() test
    // has to come first, as games[0] needs an entry.
    if (!games.empty() && games[0].Name == "Stop") {
        ::Global::popup_loaded = false;
        node().set_active(false);
        co_return;
    }
    lk::World& w = *world();
    const bool phone = w.platform() == lk::PlatformKind::phone;
    const std::string id = application_id(w);
    // Shifts the block of entries shown. With offset 5 the items take entries 6 to 10, so all five
    // need a list of at least 11; a list of 9 gives entries 6, 7 and 8 and hides two items.
    int offset = 0;
    if (phone && !contains(id, "H7Q")) {
        if (contains(id, "Morv")) offset = 5;
        else if (contains(id, "WDN")) offset = 10;
    }
    int available = 0;
    while (available < kItems && static_cast<std::size_t>(available + 1 + offset) < games.size()) ++available;
    hide_missing_items(available);
    if (available == 0) lk::log_warning("more-games popup: the games list has no game to show");
    auto* http = w.service<lk::HttpClient>();
    if (!http) co_return;
    for (int i = 1; i <= available; ++i) {
        const int g = i + offset;
        const auto at = static_cast<std::size_t>(g);
        // Copied before the wait, since the name is logged again after the list may have been
        // replaced.
        const std::string name = games[at].Name;
        lk::log_info(name);
        if (Global && static_cast<std::size_t>(i - 1) < Global->game_type.size())
            Global->game_type[static_cast<std::size_t>(i - 1)] = name;
        const lk::PictureResponse icon = co_await http->get_picture(games[at].IconUrl, lk::kIconPictureMaxSide);
        // The list may have been replaced meanwhile only by this routine's own chain.
        if (at >= ::Global::Popup_allGames.size()) co_return;
        // Icons are awaited in order, so this can be true only in the final pass, after every
        // earlier icon has been tried.
        const bool loaded_now = i == available && (icon.ok() || available < kItems);
        if (!icon.ok()) {
            lk::log_error("error_json_load");
            if (i == kItems)
                lk::log_warning("more-games popup: the fifth icon failed; the popup stays closed for this run");
        } else {
            lk::log_error("loading...");
        }
        if (loaded_now) {
            ::Global::popup_loaded = true;
            // Off the phone the popup opens at once; on the phone only while Bg_Entered is false.
            if ((!phone || !::Global::Bg_Entered) && Global) Global->popup_open();
        }
        if (!icon.ok()) continue;
        ::Global::Popup_allGames[at].Icon = icon.picture;
        lk::log_info(std::to_string(g) + "...image_changed.." + name);
        fill_item(i, icon.picture, g, ::Global::Popup_allGames[at].Play_Type == "Android");
    }
}

void Android_Game_Popup::ItemClicked(lk::Node& clicked) {
    auto* p = clicked.get<Property>();
    if (!p) {
        lk::log_warning("ItemClicked: " + clicked.name() + " has no Property");
        return;
    }
    // Only the item whose val is one above the current level opens its link: at level 2 that is
    // the item with val 3. Other taps are just logged.
    if (::Global::popup_current_level + 1 == p->val) {
        const std::string link = p->pro >= 0 && static_cast<std::size_t>(p->pro) < popup_jdata_arr.size()
                                     ? promo::column(popup_jdata_arr[static_cast<std::size_t>(p->pro)], 4)
                                     : std::string();
        if (link.empty()) lk::log_info("ItemClicked: the game has no link");
        else promo::open_feed_link(*world(), link, "more-games popup");
    }
    lk::log_info(std::to_string(::Global::popup_current_level) + "index..." + std::to_string(p->val));
}

void Android_Game_Popup::popup_close_fun() {
    lk::Node& c = canvas();
    if (!::Global::Bg_Entered) {
        set_optional_active(&c, "Title", true);
    } else {
        lk::Node* gc = c.find("GameComplete");
        lk::Node* ac = c.find("AndroidComplete");
        // Either completion screen counts, and only if it is visible through all its parents. This
        // decides whether the room's nodes or the screen's popup button come back.
        const bool complete = (gc && gc->active_in_hierarchy()) || (ac && ac->active_in_hierarchy());
        if (!complete) {
            set_optional_active(&c, "Bg" + std::to_string(::Global::current_bg), true);
            set_optional_active(&c, "inventory", true);
            set_optional_active(&c, "black", true);
        } else {
            set_optional_active(&c, "GameComplete/pop_up_btn", true);
            set_optional_active(&c, "AndroidComplete/pop_up_btn", true);
        }
    }
    if (lk::Node* popup = c.find("Game_Popup")) {
        // A slide-in still running would carry the panel back up.
        lk::kill_tweens(*popup);
        // x and z are kept; only the height changes, to 800.
        const lk::Vec3 p = popup->local_position();
        lk::tween_local_position(*popup, {p.x, 800, p.z}, 0);
    }
}
