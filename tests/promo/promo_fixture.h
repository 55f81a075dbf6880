// Scene fixtures and feed fixtures for the cross-promotion tests: the game
// skeleton with the own-ads node, banner slots and the more-games popup,
// started on the headless backend with real HTTP to a FeedServer on
// 127.0.0.1, and builders for the spreadsheet service's version-4 answer.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/json.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/services/http.h"
#include "tests/core/core_fixture.h"
#include "tests/support/feed_server.h"

namespace promo_test {

// ---- spreadsheet answers ----------------------------------------------------

// A cell: text, a number (num("7")), or blank (std::nullopt).
using Cell = std::optional<std::string>;
// Marks the cell as numeric with a leading \x01 byte, which spreadsheet_json strips before writing
// the rest unquoted. The argument must therefore be a valid JSON number literal, and a text cell
// must not begin with that byte.
inline Cell num(const std::string& n) { return "\x01" + n; }
// A row; an empty row is a blank row.
using Row = std::vector<Cell>;
// A sheet's place in the vector becomes its sheetId, counted from 0, so the order of the sheets
// matters as well as their titles.
struct Sheet {
    std::string title;
    std::vector<Row> rows;
};

// Escapes the quote and the backslash and copies every other byte as it is, so the text must hold
// no line breaks or other control characters.
inline std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

inline std::string spreadsheet_json(const std::vector<Sheet>& sheets) {
    std::string out = R"({"spreadsheetId": "fixture", "sheets": [)";
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        out += (s ? "," : "") + std::string(R"({"properties": {"sheetId": )") + std::to_string(s) + R"(, "title": )" +
               json_string(sheets[s].title) + R"(}, "data": [{"rowData": [)";
        for (std::size_t r = 0; r < sheets[s].rows.size(); ++r) {
            const Row& row = sheets[s].rows[r];
            out += r ? "," : "";
            if (row.empty()) {
                out += "{}";
                continue;
            }
            out += R"({"values": [)";
            for (std::size_t c = 0; c < row.size(); ++c) {
                out += c ? "," : "";
                if (!row[c]) out += R"({"formattedValue": ""})";
                else if (!row[c]->empty() && (*row[c])[0] == '\x01')
                    out += R"({"userEnteredValue": {"numberValue": )" + row[c]->substr(1) + "}}";
                else out += R"({"userEnteredValue": {"stringValue": )" + json_string(*row[c]) + "}}";
            }
            out += "]}";
        }
        out += "]}]}";
    }
    return out + "]}";
}

// The order is part of the fixture: own_ads_json titles account sheet k with entry k - 1, so sheet
// 1 is "TVL" and sheet 7 is "Random".
inline const std::vector<std::string>& accounts() {
    static const std::vector<std::string> a = {"TVL", "Ressa", "H7Q", "Morv", "WDN", "QZX", "Random"};
    return a;
}

// An own-ads row: kind, account name, game name, icon, large picture, link.
inline Row ad_row(const std::string& kind, const std::string& account, const std::string& game, const std::string& icon,
                  const std::string& large, const std::string& link) {
    return {kind, account, game, icon, large, link};
}

// The own-ads spreadsheet: the control sheet (A1 status, B1 identifiers,
// A2 override) and the seven account sheets; `rows_of(k)` gives sheet k's rows.
inline std::string own_ads_json(const std::string& status, const std::string& packages, const Cell& account,
                                const std::function<std::vector<Row>(int)>& rows_of) {
    std::vector<Sheet> sheets;
    // The control sheet goes first and takes index 0, so account sheet k ends up at index k. With
    // account set to std::nullopt the second row still has one cell, so it is written as a blank
    // cell and not as a blank row.
    sheets.push_back({"Control", {{status, packages}, {account}}});
    for (int k = 1; k <= 7; ++k) sheets.push_back({accounts()[k - 1], rows_of(k)});
    return spreadsheet_json(sheets);
}

// ---- the scene ----------------------------------------------------------------

inline std::string slot(const std::string& name, const std::string& label = "Game Name") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Random_Bta"}], "children": [
        {"name": "Game_Icon", "components": [{"type": "Sprite"}]},
        {"name": "Game_Name", "components": [{"type": "TextLabel", "text": ")" +
           label + R"("}]},
        {"name": "Acc_Name", "components": [{"type": "TextLabel"}]}]})";
}

inline std::string popup_item(int i) {
    auto pic = [](const char* n, bool active = true) {
        return std::string(R"({"name": ")") + n + R"(", )" + (active ? "" : R"("active": false, )") +
               R"("components": [{"type": "Sprite"}]})";
    };
    return R"({"name": "game)" + std::to_string(i) + R"(", "position": [)" + std::to_string((i - 1) * 350) +
           R"(, 0, 0], "components": [{"type": "Property", "val": )" + std::to_string(i) +
           R"(}, {"type": "BoxCollider2D", "size": [300, 300]}, {"type": "Button", "on_click": [
             {"target": "/Game_Popup", "component": "Android_Game_Popup", "method": "ItemClicked", "argument": "."}]}],
           "children": [)" +
           pic("bg") + "," + pic("game_icon") + "," + pic("play_web", false) + "," + pic("playstore", false) + "]}";
}

inline std::string tab(int i) {
    // The five tabs are centred on x 0: tab 1 at -100, tab 3 at 0, tab 5 at 100. Their 40-wide
    // colliders leave 10 between them.
    return R"({"name": "tab)" + std::to_string(i) + R"(", "position": [)" + std::to_string(-100 + 50 * (i - 1)) +
           R"(, -300, 0], "components": [{"type": "Sprite"}, {"type": "BoxCollider2D", "size": [40, 40]},
             {"type": "Button", "on_click": [{"target": "/Game_Popup/Scroll View/Viewport/Content",
             "component": "swipe", "method": "WhichBtnClicked", "argument": "."}]}]})";
}

// The popup under the canvas: panel, list of five items, caption, tabs.
inline std::string popup_nodes() {
    std::string items, tabs;
    for (int i = 1; i <= 5; ++i) {
        items += (i > 1 ? "," : "") + popup_item(i);
        tabs += (i > 1 ? "," : "") + tab(i);
    }
    return R"({"name": "Game_Popup", "active": false, "components": [{"type": "Android_Game_Popup",
        "Game_Container": "Scroll View/Viewport/Content"}], "children": [
      {"name": "Scroll View", "children": [
        {"name": "Viewport", "components": [{"type": "BoxCollider2D", "size": [1280, 400]},
            {"type": "ScrollView", "content": "Content"}], "children": [
          {"name": "Content", "components": [{"type": "swipe", "colors": ["#808080", "#ffffff"],
              "scrollbar": "..", "imageContent": "/Game_Popup/tabs", "starting_Button": "/Game_Popup/tabs/tab3"}],
           "children": [)" +
           items + R"(]}]}]},
      {"name": "Game_Type", "components": [{"type": "TextLabel"}]},
      {"name": "tabs", "children": [)" +
           tabs + R"(]},
      {"name": "close", "position": [600, 320, 0], "components": [{"type": "BoxCollider2D", "size": [60, 60]},
        {"type": "Button", "on_click": [{"target": "/Game_Popup", "component": "Android_Game_Popup",
        "method": "popup_close_fun"}]}]}]})";
}

// The skeleton with `extra` nodes (a comma-separated list) under the canvas;
// the skeleton's empty "Game_Popup" gives way to one in `extra`.
inline std::string scene_with(const std::string& extra) {
    std::string text = core_test::skeleton_scene();
    // Must match the skeleton's text character by character, spaces included. If it is not found,
    // at is npos and replace throws std::out_of_range, which ends the test at once instead of
    // running a scene without the extra nodes.
    const std::string anchor = R"({"name": "Game_Popup", "active": false})";
    const auto at = text.find(anchor);
    // Looks for the name field, not the bare word, so a button whose target is "/Game_Popup" does
    // not count as a popup. Without a popup of its own, extra is added after the skeleton's node
    // and a comma, so it must hold at least one node.
    const bool own_popup = extra.find(R"("name": "Game_Popup")") != std::string::npos;
    text.replace(at, anchor.size(), own_popup ? extra : anchor + ", " + extra);
    return text;
}

inline std::string own_ads_nodes(int slots = 3) {
    std::string list, slot_nodes;
    for (int i = 1; i <= slots; ++i) {
        list += (i > 1 ? ", " : "") + std::string("\"/slot") + std::to_string(i) + "\"";
        slot_nodes += ", " + slot("slot" + std::to_string(i));
    }
    return R"({"name": "ads", "components": [{"type": "My_Ads", "Bta_clip_arr": [)" + list + R"(]}], "children": [
        {"name": "My_Ita", "active": false, "children": [
          {"name": "Game_Icon", "components": [{"type": "Sprite"}]},
          {"name": "Game_Image", "components": [{"type": "Sprite"}]},
          {"name": "Game_Name", "components": [{"type": "TextLabel"}]},
          {"name": "Acc_Name", "components": [{"type": "TextLabel"}]}]}]})" +
           slot_nodes;
}

// ---- the test base --------------------------------------------------------------

class PromoTest : public GameTest {
protected:
    // One server serves all tests of a suite, which saves starting one for each test.
    static void SetUpTestSuite() { server_ = new feeds::FeedServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        GameTest::SetUp();
        // The server outlives the single test, so it is cleared here to keep one test's feeds out
        // of the next.
        server().clear();
    }
    static feeds::FeedServer& server() { return *server_; }

    // The settings every test starts from: the feeds on the loopback server.
    virtual void settings(lk::Settings& s) {
        s.set("sheets_service_url", server().base() + "/sheets");
        s.set("own_ads_sheet_id", "OwnAdsSheet0123456789abcdefghijABCDEFGHIJ-_xy");
        s.set("more_games_sheet_id", "MoreGamesSheet456789abcdefghijABCDEFGHIJ-_xy");
        s.set("sheets_api_key", "KeyKeyKey0123456789abcdefghijABCDEFG-_q");
        s.set("distributor_url", server().base() + "/gd");
        s.set("home_portal_url", server().base() + "/portal");
        s.set("store_page_url", "https://store.example/quellmoor");
        s.set("application_id", application_id);
        // Overrides come last so that they win over the defaults above. They are read at each
        // launch, so a change made after launch has no effect until the next one.
        for (const auto& [k, v] : overrides) {
            if (v.empty()) s = with_out(s, k);
            else s.set(k, v);
        }
    }
    // Removes a key by copying the others into fresh settings. Keys outside this list are lost in
    // the copy, so a new setting has to be added here to survive the removal of another.
    static lk::Settings with_out(const lk::Settings& from, const std::string& key) {
        lk::Settings out;
        for (const char* k : {"sheets_service_url", "own_ads_sheet_id", "more_games_sheet_id", "sheets_api_key",
                              "distributor_url", "home_portal_url", "store_page_url", "application_id",
                              "completion_games_url", "social_page_url", "home_portal_domain1", "home_portal_domain2"})
            if (key != k && from.has(k)) out.set(k, from.text(k));
        return out;
    }
    // The request path below the server's base address: the "/sheets" prefix and the sheet id must
    // stay the same as in settings().
    std::string own_ads_path() const { return "/sheets/v4/spreadsheets/OwnAdsSheet0123456789abcdefghijABCDEFGHIJ-_xy"; }
    std::string more_games_path() const {
        return "/sheets/v4/spreadsheets/MoreGamesSheet456789abcdefghijABCDEFGHIJ-_xy";
    }

    // A program start with real HTTP; runs the first frames.
    lk::HeadlessRunner& launch(const std::string& scene, lk::PlatformKind platform = lk::PlatformKind::desktop,
                               std::uint64_t seed = 1) {
        pointer.reset();
        runner.reset();
        lk::log().clear();
        lk::HeadlessOptions o;
        o.platform = platform;
        o.data_dir = data_dir.string();
        o.seed = seed;
        o.frame_rate = frame_rate;
        runner = std::make_unique<lk::HeadlessRunner>(o);
        settings(runner->world().settings());
        runner->load_text(scene, scene_dir.string());
        if (on_loaded) on_loaded(*runner);
        runner->frames(2);
        pointer = std::make_unique<lk::ScriptedPointer>(*runner);
        return *runner;
    }

    // Steps frames (with short real pauses, so answers can arrive) until
    // `done`, for at most `seconds` of real time. False on a timeout.
    bool pump_until(const std::function<bool()>& done, double seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            runner->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Until no request is in flight, no picture is being decoded and nothing
    // more is due within `quiet` s.
    void settle(double quiet = 1.5) {
        auto* http = runner->world().service<lk::HttpClient>();
        double idle_since = runner->time();
        pump_until([&] {
            if (http && (http->pending() > 0 || http->pictures_pending() > 0)) idle_since = runner->time();
            return runner->time() - idle_since >= quiet;
        });
    }

    // A missing node or label gives a marker text, so a failed comparison can be told from a label
    // that is empty.
    std::string text_of(const std::string& path) {
        lk::Node* n = find(path);
        auto* t = n ? n->get<lk::TextLabel>() : nullptr;
        return t ? t->text() : "<no label>";
    }
    // The pointer is borrowed from the sprite's picture, so use it before the picture can change
    // or the scene goes away.
    const lk::Image* picture_of(const std::string& path) {
        lk::Node* n = find(path);
        auto* s = n ? n->get<lk::Sprite>() : nullptr;
        return s && s->picture() ? s->picture()->image.get() : nullptr;
    }
    // The colour of a downloaded picture shown at `path` (first pixel), or 0.
    std::uint32_t colour_of(const std::string& path) {
        // Packs red, green and blue as 0xRRGGBB and ignores alpha: bytes 255, 128, 0 give
        // 0xFF8000. A black pixel also gives 0, so feed pictures need another colour to be told
        // from a missing one.
        const lk::Image* i = picture_of(path);
        if (!i || i->rgba.size() < 4) return 0;
        return (std::uint32_t{i->rgba[0]} << 16) | (std::uint32_t{i->rgba[1]} << 8) | i->rgba[2];
    }
    lk::HeadlessDevice& device() { return *runner->device_services().device; }

    std::string application_id = "com.example.TVL.quellmoor";
    // Virtual frames a second of the next launch.
    double frame_rate = 60;
    // Settings to change ("" removes one), and work between loading the scene
    // and its first frame (class-wide values, HTTP options).
    std::map<std::string, std::string> overrides;
    std::function<void(lk::HeadlessRunner&)> on_loaded;

private:
    // Shared by all fixtures derived from this class; the suite set-up and tear-down own it.
    static inline feeds::FeedServer* server_ = nullptr;
};

}  // namespace promo_test
