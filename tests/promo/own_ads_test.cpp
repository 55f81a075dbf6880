// My_Ads and the banner slots against a real HTTP server on 127.0.0.1: the
// status words per build, the account sheet (identifier, override), the own
// interstitial over the title, the banner chain, failures and links.
#include <set>

#include "promo/my_ads.h"
#include "promo/random_bta.h"
#include "tests/promo/promo_fixture.h"

namespace promo_test {
namespace {

// Serves an own-ads feed whose names, links and colours carry the sheet number, so a check on what
// is shown also tells which sheet it came from. The content has to be registered before
// launch_ads, since the program starts asking for it from then on.
class OwnAdsTest : public PromoTest {
protected:
    // Pictures: sheet k's icon has red k * 10, its large picture green k * 10;
    // banner icons blue.
    void serve_pictures() {
        // Seven sheets, because the override test selects sheets up to 7.
        for (int k = 1; k <= 7; ++k) {
            const auto c = static_cast<std::uint8_t>(k * 10);
            server().picture("/pic/ita" + std::to_string(k) + "_icon.png", feeds::png(2, 2, c, 0, 0));
            server().picture("/pic/ita" + std::to_string(k) + "_large.png", feeds::png(4, 2, 0, c, 0));
            // Blue is k * 10 + b, so sheet 1's third banner has 13 and no two banners share a
            // colour.
            for (int b = 1; b <= 3; ++b)
                server().picture("/pic/bta" + std::to_string(k) + std::to_string(b) + ".png",
                                 feeds::png(2, 2, 0, 0, static_cast<std::uint8_t>(k * 10 + b)));
        }
    }
    // Sheet k: a banner row, a row of another kind, one "Ita" row (or `itas`), two more banners.
    std::vector<Row> account_rows(int k, int itas = 1) {
        // Names join sheet and row numbers: Banner12 is sheet 1's second banner, and Inter1_0 is
        // its first interstitial row.
        const std::string n = std::to_string(k);
        const std::string pic = server().url("/pic/");
        // The heading row is part of the sheet. Its first cell, "Kind", matches neither "Bta" nor
        // "Ita", so it has to be passed over like the Note row further down.
        std::vector<Row> rows = {{"Kind", "Account", "Game", "Icon", "Large", "Link"},
                                 ad_row("Bta", "Acc" + n, "Banner" + n + "1", pic + "bta" + n + "1.png",
                                        pic + "ita" + n + "_large.png", "https://games.example/b" + n + "1")};
        for (int i = 0; i < itas; ++i)
            rows.push_back(ad_row("Ita", "Acc" + n, "Inter" + n + "_" + std::to_string(i),
                                  pic + "ita" + n + "_icon.png", pic + "ita" + n + "_large.png",
                                  "https://games.example/i" + n + "_" + std::to_string(i)));
        // A foreign kind between the wanted rows: the two banners after it must still be found, so
        // sorting may not stop at an unknown kind.
        rows.push_back(ad_row("Note", "skipped", "skipped", "", "", ""));
        for (int b = 2; b <= 3; ++b)
            rows.push_back(ad_row("Bta", "Acc" + n, "Banner" + n + std::to_string(b),
                                  pic + "bta" + n + std::to_string(b) + ".png", pic + "ita" + n + "_large.png",
                                  "https://games.example/b" + n + std::to_string(b)));
        return rows;
    }
    void serve_own_ads(const std::string& status, const std::string& packages = "", const Cell& account = "None") {
        // The pictures are registered again on each call, which also restores a picture that a
        // test had made slow or failing.
        serve_pictures();
        server().json(own_ads_path(),
                      own_ads_json(status, packages, account, [this](int k) { return account_rows(k); }));
    }
    // The seed fixes the random draws, so a given seed repeats the same choice of rows from run to
    // run.
    lk::HeadlessRunner& launch_ads(lk::PlatformKind platform = lk::PlatformKind::desktop, std::uint64_t seed = 1) {
        return launch(scene_with(own_ads_nodes()), platform, seed);
    }
    My_Ads& ads() { return *find("ads")->get<My_Ads>(); }
};

TEST_F(OwnAdsTest, StartShowsTheAccountSheetsInterstitialOverTheTitleAndFillsTheBanners) {
    serve_own_ads("Start");
    launch_ads(lk::PlatformKind::browser);
    settle();
    // My_Ads and the three banner slots all need this feed, and one request has to serve them.
    EXPECT_EQ(server().hits(own_ads_path()), 1) << "the feed is read once";
    std::string own_ads_request;
    for (const auto& r : server().requests())
        if (r.rfind(own_ads_path(), 0) == 0) own_ads_request = r;
    // The loop above picks the request that starts with the feed's path. The + 1 skips the
    // question mark, so the query must begin with includeGridData, directly followed by the key.
    EXPECT_EQ(own_ads_request.find("includeGridData=true&key=KeyKeyKey"), own_ads_path().size() + 1);
    EXPECT_TRUE(Global::my_ads_approved);
    EXPECT_EQ(My_Ads::sheet_num, 1) << "the identifier names TVL";
    EXPECT_EQ(ads().choose_ad, "None");
    EXPECT_TRUE(lk::log().contains("identy..com.example.TVL.quellmoorad...condtionNone"));
    // Rows of the TVL sheet, kinds sorted out in sheet order; the row of another kind is skipped.
    ASSERT_EQ(Random_Bta::my_bta_ad_arr.size(), 3u);
    ASSERT_EQ(My_Ads::my_ita_ad_arr.size(), 1u);
    EXPECT_EQ(Random_Bta::my_bta_ad_arr[2].name, "Banner13");
    // Six rows are stored: the heading, three Bta rows, the Ita row and the Note row. The two
    // arrays checked above hold just the rows of their own kind.
    EXPECT_EQ(My_Ads::myad_jdata_arr.size(), 6u);
    // The interstitial: on the browser build's title, both pictures in place.
    EXPECT_TRUE(Global::my_Ita_ads_loaded);
    EXPECT_TRUE(active("ads/My_Ita"));
    EXPECT_EQ(text_of("ads/My_Ita/Game_Name"), "Inter1_0");
    EXPECT_EQ(text_of("ads/My_Ita/Acc_Name"), "Acc1");
    EXPECT_EQ(colour_of("ads/My_Ita/Game_Icon"), 10u << 16);
    EXPECT_EQ(colour_of("ads/My_Ita/Game_Image"), 10u << 8);
    EXPECT_EQ(ads().Ita_Ad_Link, "https://games.example/i1_0");
    EXPECT_TRUE(lk::log().contains("..ad..status...True"));
    // Every banner slot got a TVL banner.
    for (const char* s : {"slot1", "slot2", "slot3"}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(text_of(std::string(s) + "/Acc_Name"), "Acc1");
        // Which of the sheet's banners a slot gets is random, so the name is compared by its
        // prefix: Banner1 plus a digit belongs to sheet 1.
        EXPECT_EQ(text_of(std::string(s) + "/Game_Name").rfind("Banner1", 0), 0u);
        // Shifting out the low byte leaves red and green. Both are zero for a banner icon, whereas
        // the interstitial's icon would leave red behind.
        EXPECT_EQ(colour_of(std::string(s) + "/Game_Icon") >> 8, 0u) << "a blue banner icon";
    }
    // Tapping the interstitial opens its link in a new tab and closes it.
    ads().ita_ad_click_fun();
    EXPECT_FALSE(active("ads/My_Ita"));
    ASSERT_FALSE(page().scripts().empty());
    EXPECT_EQ(page().scripts().back(), "window.open(\"https://games.example/i1_0\", \"_blank\");");
    // The service key never reaches the log.
    for (const auto& e : lk::log().entries()) EXPECT_EQ(e.text.find("KeyKeyKey"), std::string::npos) << e.text;
}

// ShowOnly approves the packages in its list and StopOnly approves those outside it. Both need the
// phone build: the browser row names this game's package and is still refused. An unknown word
// such as Paused counts as a refusal.
TEST_F(OwnAdsTest, StatusWordsPerBuild) {
    struct Case {
        lk::PlatformKind platform;
        std::string status;
        std::string packages;
        bool approved;
    } cases[] = {
        {lk::PlatformKind::desktop, "Start", "", true},
        {lk::PlatformKind::desktop, "Stop", "", false},
        {lk::PlatformKind::browser, "ShowOnly", "com.example.TVL.quellmoor", false},  // phone only
        {lk::PlatformKind::phone, "ShowOnly", "a, com.example.TVL.quellmoor, b", true},
        {lk::PlatformKind::phone, "ShowOnly", "com.other", false},
        {lk::PlatformKind::phone, "StopOnly", "com.example.TVL.quellmoor", false},
        {lk::PlatformKind::phone, "StopOnly", "com.other", true},
        {lk::PlatformKind::desktop, "Paused", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status + " on " + std::to_string(static_cast<int>(c.platform)) + " with " + c.packages);
        // "Start" somewhere in the text, as the phone build requires.
        serve_own_ads(c.status, c.packages, "None, Start");
        launch_ads(c.platform);
        settle();
        EXPECT_TRUE(lk::log().contains("g_packages..." + c.packages));
        // With a single Ita row and working pictures, approval is the one thing that decides
        // whether the interstitial loads, so the loaded flag can stand for it here.
        EXPECT_EQ(Global::my_Ita_ads_loaded, c.approved);
        EXPECT_EQ(active("ads"), c.approved);
        if (!c.approved) {
            EXPECT_TRUE(lk::log().contains(c.status + "..hide...ad"));
        }
        // The banner slots do not ask the status word.
        EXPECT_EQ(text_of("slot1/Acc_Name"), "Acc1");
    }
}

// The phone build searches the whole text of the feed for Start before using it. Without the word
// the banner slots go too, unlike a refusing status word, which leaves them alone.
TEST_F(OwnAdsTest, APhoneFeedWithoutStartAnywhereHidesEverything) {
    serve_pictures();
    server().json(own_ads_path(), own_ads_json("Begin", "", "None", [this](int k) { return account_rows(k); }));
    launch_ads(lk::PlatformKind::phone);
    settle();
    EXPECT_TRUE(My_Ads::hide_ads);
    EXPECT_FALSE(active("ads"));
    for (const char* s : {"slot1", "slot2", "slot3"}) EXPECT_FALSE(active(s)) << s;
    EXPECT_EQ(server().hits("/pic/bta11.png"), 0);
    // The same text on the browser build is read (and its status word hides the interstitial only).
    launch_ads(lk::PlatformKind::browser);
    settle();
    EXPECT_FALSE(active("ads"));
    EXPECT_TRUE(active("slot1"));
    EXPECT_EQ(text_of("slot1/Acc_Name"), "Acc1");
}

TEST_F(OwnAdsTest, TheOverrideCellPicksTheSheet) {
    struct Case {
        std::string id;
        Cell account;
        int sheet;
    } cases[] = {
        {"com.H7Q.game", "Morv", 4},                                             // the override beats the identifier
        {"com.H7Q.game", "None", 3},                                             // "None" keeps the identifier's sheet
        {"com.H7Q.game", std::nullopt, 3},                                       // so does a blank cell
        {"com.H7Q.game", "Random pick", 7}, {"com.H7Q.game", "TVL and QZX", 1},  // tested in the list's order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " / " + c.account.value_or("(blank)"));
        // Set before the launch, as the identifier decides the sheet whenever the override cell
        // does not name one.
        application_id = c.id;
        serve_own_ads("Start", "", c.account);
        launch_ads();
        settle();
        EXPECT_EQ(My_Ads::sheet_num, c.sheet);
        EXPECT_EQ(text_of("ads/My_Ita/Acc_Name"), "Acc" + std::to_string(c.sheet));
        // choose_ad keeps the cell's whole text, such as "Random pick", and not the matched part
        // of it. A blank cell becomes "None".
        EXPECT_EQ(ads().choose_ad, c.account.value_or("None"));
    }
}

TEST_F(OwnAdsTest, NoAccountLogsAndHidesTheSlotsButNotTheOwnAds) {
    application_id = "com.nobody.game";
    // The identifier names no account, but the default web_package names TVL and would select
    // sheet 1. It is replaced as the scene loads, ahead of the feed's arrival.
    on_loaded = [](lk::HeadlessRunner&) { Global::web_package = "Other"; };
    serve_own_ads("Start", "", "None");
    launch_ads();
    settle();
    EXPECT_EQ(My_Ads::sheet_num, -1);
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::error, "Package Id Wrong Please Check....Ad.."));
    // The status word is Start, so the ads object stays active even though there is no sheet to
    // fill it from.
    EXPECT_TRUE(active("ads"));
    for (const char* s : {"slot1", "slot2", "slot3"}) EXPECT_FALSE(active(s)) << s;
    // The single request is the feed itself.
    EXPECT_EQ(server().requests().size(), 1u) << "no picture is fetched";
}

// Whatever goes wrong, the outcome must be the same: the ads object and the slots hidden, and
// nothing approved. The cases cover missing or unusable settings, a refused connection, an error
// status, malformed or cut-off text, and the client's time and size limits.
TEST_F(OwnAdsTest, AFeedThatFailsHidesTheOwnAdsAndTheSlots) {
    feeds::RefusingPort refusing;
    struct Case {
        const char* what;
        std::function<void()> serve;
        std::map<std::string, std::string> settings;
        lk::HttpOptions http;
    };
    // Limits low enough to hit quickly: the 1.5 s reply exceeds 0.3 s, and the 5000 characters in
    // the packages cell alone exceed 4096 bytes. The rows with {} use the client's default
    // options.
    lk::HttpOptions tight;
    tight.total_timeout_seconds = 0.3;
    tight.max_body_bytes = 4096;
    const std::string big =
        own_ads_json("Start", std::string(5000, 'x'), "None", [](int) { return std::vector<Row>{}; });
    const Case cases[] = {
        {"connection refused", [] {}, {{"sheets_service_url", refusing.url("/sheets")}}, {}},
        {"no address", [] {}, {{"sheets_service_url", ""}}, {}},
        {"no key", [] {}, {{"sheets_api_key", ""}}, {}},
        {"a key that would reshape the address", [] {}, {{"sheets_api_key", "abc&x=1"}}, {}},
        {"status 500, not JSON", [this] { server().status(own_ads_path(), 500, "Start of an error page"); }, {}, {}},
        {"not JSON", [this] { server().json(own_ads_path(), "<html>Start</html>"); }, {}, {}},
        {"truncated",
         [this] {
             server().truncated(own_ads_path(),
                                own_ads_json("Start", "", "None", [](int) { return std::vector<Row>{}; }));
         },
         {},
         {}},
        {"too slow", [this] { server().slow(own_ads_path(), 1500, "{}"); }, {}, tight},
        {"over the size cap", [&] { server().json(own_ads_path(), big); }, {}, tight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the routes of the previous case, so a reply left over from it cannot answer this
        // one. The settings are replaced as a whole below for the same reason.
        server().clear();
        c.serve();
        overrides = c.settings;
        // Copied into a local so that the callback can hold its own copy. It runs when the scene
        // has loaded, before the feed is settled.
        const lk::HttpOptions options = c.http;
        on_loaded = [options](lk::HeadlessRunner& r) { r.services().http->set_options(options); };
        launch_ads(lk::PlatformKind::browser);
        settle();
        EXPECT_FALSE(active("ads"));
        for (const char* s : {"slot1", "slot2", "slot3"}) EXPECT_FALSE(active(s)) << s;
        EXPECT_FALSE(Global::my_ads_approved);
        // A failure is where a message could quote the requested address, and the key is part of
        // that address.
        for (const auto& e : lk::log().entries()) EXPECT_EQ(e.text.find("KeyKeyKey"), std::string::npos) << e.text;
    }
}

// Combines both: the feed's address redirects, and the target answers after 300 ms.
TEST_F(OwnAdsTest, SlowAndRedirectedFeedsStillArrive) {
    serve_pictures();
    const std::string text = own_ads_json("Start", "", "None", [this](int k) { return account_rows(k); });
    server().slow("/elsewhere/own.json", 300, text);
    server().redirect(own_ads_path(), server().url("/elsewhere/own.json"));
    launch_ads();
    settle();
    EXPECT_TRUE(Global::my_ads_approved);
    EXPECT_EQ(text_of("slot1/Acc_Name"), "Acc1");
}

TEST_F(OwnAdsTest, TheInterstitialWaitsForItsLargePictureAndOnlyShowsOverTheTitle) {
    serve_own_ads("Start");
    // Has to come after serve_own_ads, which registers the same path with a prompt reply. The
    // delay opens a gap between the icon step and the large picture for the checks below to look
    // into.
    server().slow("/pic/ita1_large.png", 400, feeds::png(4, 2, 0, 10, 0), "image/png");
    // Phone build: shown while the title's progress bar is up.
    launch_ads(lk::PlatformKind::phone);
    // The game name is filled in together with the icon, so its appearance marks the moment when
    // the large picture is the one thing still outstanding.
    ASSERT_TRUE(pump_until([this] { return text_of("ads/My_Ita/Game_Name") == "Inter1_0"; }));
    EXPECT_FALSE(active("ads/My_Ita")) << "the icon step has filled it, but it waits for the large picture";
    settle();
    EXPECT_TRUE(active("ads/My_Ita"));
    // Closing it hides the progress bar too.
    ads().ita_ad_close_fun();
    EXPECT_FALSE(active("ads/My_Ita"));
    EXPECT_FALSE(active("Title/ProgressBar"));
    // The progress bar is hidden by now, so this call does not ask for the title again: a loaded
    // interstitial is enough.
    ads().my_ita_ad_call();
    EXPECT_TRUE(active("ads/My_Ita")) << "the scene can show it again";

    // The title left before the picture arrived: never shown, but loaded.
    launch_ads(lk::PlatformKind::browser);
    // The large picture is still the slow one, so the title is left while it is on its way. The
    // title is checked when the picture arrives, not when the request is sent.
    press_play();
    settle();
    EXPECT_FALSE(active("ads/My_Ita"));
    EXPECT_TRUE(Global::my_Ita_ads_loaded);

    // Desktop: no progress bar, and the title only counts on the browser build.
    launch_ads(lk::PlatformKind::desktop);
    settle();
    EXPECT_FALSE(active("ads/My_Ita"));

    // The large picture fails: not loaded, and my_ita_ad_call shows nothing.
    server().status("/pic/ita1_large.png", 404);
    // The failing reply replaced the slow one just above. Because my_ita_ad_call depends on the
    // loaded flag, it must do nothing here, where it reopened the interstitial on the phone.
    launch_ads(lk::PlatformKind::browser);
    settle();
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::error, "error_image_load"));
    EXPECT_FALSE(Global::my_Ita_ads_loaded);
    ads().my_ita_ad_call();
    EXPECT_FALSE(active("ads/My_Ita"));

    // A picture that does not decode fails the same way.
    server().picture("/pic/ita1_large.png", "GIF89a not really");
    launch_ads(lk::PlatformKind::browser);
    settle();
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::error, "error_image_load"));
    EXPECT_FALSE(Global::my_Ita_ads_loaded);
}

// The draw's upper end is one short of the last row: of three rows, 0 and 1 can come up, and of
// two just row 0. A single row is still drawn. Banners follow the same rule, so Banner13 never
// appears.
TEST_F(OwnAdsTest, TheDrawLeavesOutTheLastOfTwoOrMoreRowsAndNoRowShowsNothing) {
    serve_pictures();
    // Interstitial rows in the sheet -> the rows drawn over a dozen seeds.
    const std::vector<std::pair<int, std::set<std::string>>> cases = {
        {1, {"Inter1_0"}}, {2, {"Inter1_0"}}, {3, {"Inter1_0", "Inter1_1"}}};
    for (const auto& [itas, expected] : cases) {
        // `itas` is a structured binding, which a C++17 lambda cannot capture by name, hence the
        // copy into n.
        server().json(own_ads_path(),
                      own_ads_json("Start", "", "None", [this, n = itas](int k) { return account_rows(k, n); }));
        std::set<std::string> drawn, banners;
        // The set must equal the expected one, so the twelve seeds together have to reach both
        // candidates when there are two. As the seeds are fixed, the result does not vary between
        // runs.
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            launch_ads(lk::PlatformKind::browser, seed);
            settle(0.2);
            drawn.insert(text_of("ads/My_Ita/Game_Name"));
            banners.insert(text_of("slot1/Game_Name"));
        }
        EXPECT_EQ(drawn, expected) << itas << " Ita rows";
        EXPECT_EQ(banners, (std::set<std::string>{"Banner11", "Banner12"})) << "of three Bta rows";
    }

    server().json(own_ads_path(), own_ads_json("Start", "", "None", [this](int k) { return account_rows(k, 0); }));
    launch_ads(lk::PlatformKind::browser);
    settle();
    EXPECT_TRUE(Global::my_ads_approved);
    EXPECT_FALSE(active("ads/My_Ita"));
    // An empty kind is reported once and is not treated as a failed feed: the ads stay approved
    // and the banners go on.
    EXPECT_EQ(lk::log().count("My_Ads: the account sheet has no Ita row; no own interstitial"), 1u);
    EXPECT_EQ(text_of("slot1/Acc_Name"), "Acc1") << "the banners still fill";
}

// An incomplete row that is drawn is dropped, and no other row is drawn in its place. The complete
// second row of each kind is there to show this: it must not turn up in the interstitial or in a
// slot.
TEST_F(OwnAdsTest, ARowWithoutItsNameIconOrLinkIsNeverShown) {
    serve_pictures();
    const std::string pic = server().url("/pic/");
    // Which cell the first row of each kind lacks; of two rows only the first is drawn.
    for (const char* missing : {"name", "icon", "link"}) {
        // Blanks the cell under test and leaves the others whole, so each pass has exactly one
        // thing missing from the drawn row.
        auto row = [&](const std::string& kind, const std::string& name, const std::string& icon) {
            const std::string m = missing;
            return ad_row(kind, "Acc1", m == "name" ? "" : name, m == "icon" ? "" : pic + icon, pic + "ita1_large.png",
                          m == "link" ? "" : "https://games.example/" + name);
        };
        server().json(own_ads_path(), own_ads_json("Start", "", "None", [&](int) {
                          return std::vector<Row>{{"Kind", "Account", "Game", "Icon", "Large", "Link"},
                                                  row("Ita", "Inter", "ita1_icon.png"),
                                                  ad_row("Ita", "Acc1", "Whole", pic + "ita1_icon.png",
                                                         pic + "ita1_large.png", "https://games.example/whole"),
                                                  row("Bta", "Banner", "bta11.png"),
                                                  ad_row("Bta", "Acc1", "WholeBanner", pic + "bta12.png",
                                                         pic + "ita1_large.png", "https://games.example/wb")};
                      }));
        launch_ads(lk::PlatformKind::browser);
        // The slots follow one another at least a second apart, so the third needs more than two
        // seconds before its log line can be checked.
        settle(2.5);
        EXPECT_FALSE(active("ads/My_Ita")) << missing;
        EXPECT_FALSE(Global::my_Ita_ads_loaded) << missing;
        // Rows are numbered from 1 within their own kind: the incomplete Bta row is also called
        // row 1, although it is the fourth row of the sheet.
        EXPECT_EQ(lk::log().count("My_Ads: Ita row 1 lacks its game name, icon or link; no own interstitial"), 1u)
            << missing;
        // Every slot drew the half-filled row: each keeps this game's promotion, and the chain still ran.
        for (const char* s : {"slot1", "slot2", "slot3"}) {
            EXPECT_EQ(text_of(std::string(s) + "/Game_Name"), "Quellmoor") << missing << " " << s;
            EXPECT_EQ(lk::log().count(std::string("Random_Bta: Bta row 1 lacks its game name, icon or link; ") + s +
                                      " keeps its promotion"),
                      1u)
                << missing << " " << s;
        }
        // The counter reaches 3 although no slot was filled, so an unusable row passes the turn
        // on, unlike a failed large picture.
        EXPECT_EQ(Random_Bta::current_bta_ads, 3) << missing;
    }
}

TEST_F(OwnAdsTest, BannersFillOneAfterAnotherAndTheChainStopsAtAFailedLargePicture) {
    serve_own_ads("Start");
    launch_ads(lk::PlatformKind::browser);
    // Before the feed: this game's own promotion.
    EXPECT_EQ(text_of("slot2/Game_Name"), "Quellmoor");
    EXPECT_EQ(text_of("slot2/Acc_Name"), "Morv Games");
    find("slot2")->get<Random_Bta>()->clk_link_fun();
    EXPECT_EQ(device().opened_urls().size(), 0u) << "the browser build opens links through the page";
    EXPECT_EQ(page().scripts().back(), "window.open(\"https://store.example/quellmoor\", \"_blank\");");
    // Closed before its turn has come: the chain still has to reach slot3 and fill it without
    // opening it again.
    find("slot3")->get<Random_Bta>()->close_fun();

    // Records when each slot received its account name. The slots are awaited in chain order, so
    // the differences below are the pauses between neighbours.
    std::vector<double> filled;
    for (const char* s : {"slot1", "slot2", "slot3"}) {
        ASSERT_TRUE(pump_until([&] { return text_of(std::string(s) + "/Acc_Name") == "Acc1"; })) << s;
        filled.push_back(runner->time());
    }
    EXPECT_GE(filled[1] - filled[0], 1.0);
    EXPECT_GE(filled[2] - filled[1], 1.0);
    EXPECT_FALSE(active("slot3")) << "a closed slot is filled but stays closed";
    EXPECT_EQ(Random_Bta::current_bta_ads, 3);
    settle();
    EXPECT_TRUE(lk::log().contains("Bta..ad...call...slot3"));
    const std::string link = find("slot1")->get<Random_Bta>()->Bta_Ad_Link;
    EXPECT_EQ(link.rfind("https://games.example/b1", 0), 0u);

    // The large picture fails: the first slot is filled, the chain stops there.
    server().status("/pic/ita1_large.png", 500);
    launch_ads(lk::PlatformKind::browser);
    // Long enough for three slots at one-second steps, so slot2 still showing the promotion means
    // that the chain stopped, not that it was late.
    settle(2.5);
    EXPECT_EQ(text_of("slot1/Acc_Name"), "Acc1");
    EXPECT_EQ(text_of("slot2/Game_Name"), "Quellmoor");
    // The slot's icon and texts are set before the large picture is needed, and the next slot's
    // turn comes after it. A failure there therefore leaves one filled slot and a count of 1.
    EXPECT_EQ(Random_Bta::current_bta_ads, 1);
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::error, "error_json_load"));

    // A failed icon: the slot keeps its picture but takes the texts and the link.
    serve_own_ads("Start");
    // serve_own_ads has just put the large picture back in order, so the icons are the one thing
    // failing. All three are made to fail because the draw may pick different ones.
    for (int b = 1; b <= 3; ++b) server().status("/pic/bta1" + std::to_string(b) + ".png", 404);
    launch_ads(lk::PlatformKind::browser);
    settle();
    // Null because the slot had no picture of its own before. That slot3 is filled as well shows
    // that a failed icon does not break the chain.
    EXPECT_EQ(picture_of("slot1/Game_Icon"), nullptr);
    EXPECT_EQ(text_of("slot1/Acc_Name"), "Acc1");
    EXPECT_EQ(text_of("slot3/Acc_Name"), "Acc1");
}

// The links are a script URL, a bare word, a file URL and an https address with a quote and a
// closing tag in it. The first three must be refused and logged when tapped.
TEST_F(OwnAdsTest, OnlyWebLinksFromTheFeedAreOpened) {
    serve_pictures();
    const std::string pic = server().url("/pic/");
    const std::vector<std::string> links = {"javascript:alert(1)", "games", "file:///etc/passwd",
                                            "https://games.example/a\"b</script>"};
    std::vector<Row> rows;
    // The rows differ in their link alone, with name, icon and large picture present, so no row
    // can be turned away for a missing cell.
    for (const auto& l : links) rows.push_back(ad_row("Bta", "Acc", "G", pic + "bta11.png", pic + "ita1_large.png", l));
    server().json(own_ads_path(), own_ads_json("Start", "", "None", [&](int) { return rows; }));
    overrides = {{"store_page_url", "https://store.example/q"}};
    launch(scene_with(own_ads_nodes(4)), lk::PlatformKind::desktop);
    settle();
    std::size_t refused = 0;
    for (int s = 1; s <= 4; ++s) find("slot" + std::to_string(s))->get<Random_Bta>()->clk_link_fun();
    // Adds 1 for each log entry that reports a refusal, since the comparison gives a bool.
    for (const auto& e : lk::log().entries())
        refused += e.text.find("only http and https links are opened") != std::string::npos;
    // Each slot drew one of the rows; only the https one may open.
    for (const auto& url : device().opened_urls()) EXPECT_EQ(url, links[3]);
    // Which rows are drawn is random, so the test checks the sum: each of the four taps has to end
    // either in a refusal or in an opened URL, and none may vanish silently.
    EXPECT_EQ(refused + device().opened_urls().size(), 4u);

    // On the browser build the link reaches the page as an escaped string.
    launch(scene_with(own_ads_nodes(1)), lk::PlatformKind::browser);
    settle();
    // The link is put into the slot directly, so the escaping is tested with this exact text
    // whichever row was drawn.
    find("slot1")->get<Random_Bta>()->Bta_Ad_Link = links[3];
    find("slot1")->get<Random_Bta>()->clk_link_fun();
    EXPECT_EQ(page().scripts().back(),
              "window.open(\"https://games.example/a\\\"b\\u003C/script\\u003E\", \"_blank\");");
}

}  // namespace
}  // namespace promo_test
