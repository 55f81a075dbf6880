// The browser build's web portal against a real HTTP server on 127.0.0.1:
// the ad-controller JSON read at start-up (distributor copy, else the
// portal's copy), the site the page reports through portal_call, and the
// provider every advertisement request picks for the site of that moment.
#include <set>

#include "puzzles/puzzle_frame.h"
#include "tests/promo/promo_fixture.h"

namespace promo_test {
namespace {

// The distributor's copy is asked first; a hit on the portal's copy therefore means that the first
// read failed.
constexpr const char* kDistributorCopy = "/gd/Ad_Controller.json";
constexpr const char* kPortalCopy = "/portal/JSON/Ad_Controller.json";

// The first four members are texts holding sites. others holds names of those lists instead, such
// as "cpm_websites", and applies to a site found in none of them.
struct Lists {
    std::string gd, cpm, a4g, adinplay, others;
};

// Adds an unknown key and a second entry on purpose: reading must put up with both, and only the
// first entry's lists may count.
std::string controller(const Lists& l) {
    return R"([{"gd_websites": )" + json_string(l.gd) + R"(, "cpm_websites": )" + json_string(l.cpm) +
           R"(, "a4g_websites": )" + json_string(l.a4g) + R"(, "adinplay_websites": )" + json_string(l.adinplay) +
           R"(, "others_ad": )" + json_string(l.others) + R"(, "extra": 3}, {"gd_websites": "second.example"}])";
}

// Every line play_web_ad logs for the row it takes.
const std::set<std::string>& row_lines() {
    // These are compared as whole lines, so the start-up's "apply_run_cpm" is not taken for the
    // row "run_cpm".
    static const std::set<std::string> lines = {"run_gd_ad",
                                                "run_cpm",
                                                "run_a4g_ad",
                                                "run_adinplay_ad",
                                                "other_gd_ad",
                                                "other_run_cpm",
                                                "other_run_a4g_ad",
                                                "other_run_adinplay_ad",
                                                "other_run_error_a4g_ad",
                                                "json_fail_run_gd_ad"};
    return lines;
}

class WebPortalTest : public PromoTest {
protected:
    void settings(lk::Settings& s) override {
        // The base settings go first, so the two home domains are added on top of them.
        PromoTest::settings(s);
        s.set("home_portal_domain1", "home.example");
        s.set("home_portal_domain2", "www.home.example");
    }
    // The room's walkthrough button beside the skeleton.
    static std::string walkthrough_button() {
        return R"({"name": "Walkthrough", "position": [600, 50, 0], "components": [
            {"type": "BoxCollider2D", "size": [60, 60]}, {"type": "Click_fun"}]})";
    }
    // A browser start; returns once the ad-controller reads have ended.
    void start_browser() {
        launch(scene_with(walkthrough_button()), lk::PlatformKind::browser);
        settle(0.5);
    }
    void portal_call(const std::string& domain) {
        // Takes the way a message from the real page takes: node name, operation, argument. Global
        // sits on "Canvas", and the frame afterwards lets the message be handled.
        page().post_message({"Canvas", "portal_call", domain});
        runner->frames(1);
    }
    // Counts since the latest launch, so a test that starts several times begins each case at
    // zero.
    std::size_t calls(const std::string& function) {
        std::size_t n = 0;
        for (const auto& c : page().calls())
            if (c.function == function) ++n;
        return n;
    }
    // Compared with the count of a single function, this total shows that no other provider was
    // called as well.
    std::size_t ad_calls() {
        return calls("gd_ad_fun") + calls("cpm_ad_fun") + calls("a4g_ad_fun") + calls("adinplay_ad_fun");
    }
    // The row lines logged since the log was last cleared.
    std::vector<std::string> rows_logged() {
        // Keeps order and repeats, so comparing with a one-element list proves that exactly one
        // row was taken.
        std::vector<std::string> out;
        for (const auto& e : lk::log().entries())
            if (row_lines().count(e.text)) out.push_back(e.text);
        return out;
    }
};

TEST_F(WebPortalTest, EachRequestPicksTheProviderOfTheSiteInTheTablesOrder) {
    struct Case {
        const char* what;
        Lists lists;
        const char* site;
        const char* row;
        const char* function;  // called at once; "gd_ad_fun" comes 10 s later
    } cases[] = {
        {"gd list", {"a.example, gd.example", "", "", "", ""}, "gd.example", "run_gd_ad", "gd_ad_fun"},
        {"gd before cpm", {"both.example", "both.example", "", "", ""}, "both.example", "run_gd_ad", "gd_ad_fun"},
        {"cpm before a4g", {"", "both.example", "both.example", "", ""}, "both.example", "run_cpm", "cpm_ad_fun"},
        {"a4g before adinplay",
         {"", "", "both.example", "both.example", ""},
         "both.example",
         "run_a4g_ad",
         "a4g_ad_fun"},
        {"adinplay list",
         {"x.example", "y.example", "z.example", "ap.example", ""},
         "ap.example",
         "run_adinplay_ad",
         "adinplay_ad_fun"},
        {"containment, not equality",
         {"", "", "www.games.example.net/play", "", ""},
         "games.example",
         "run_a4g_ad",
         "a4g_ad_fun"},
        {"an empty site matches the first list",
         {"gd.example", "cpm.example", "", "", ""},
         "",
         "run_gd_ad",
         "gd_ad_fun"},
        {"others: cpm", {"gd.example", "", "", "", "cpm_websites"}, "elsewhere.example", "other_run_cpm", "cpm_ad_fun"},
        {"others: a4g", {"", "", "", "", "a4g_websites"}, "elsewhere.example", "other_run_a4g_ad", "a4g_ad_fun"},
        {"others: adinplay",
         {"", "", "", "", "adinplay_websites"},
         "elsewhere.example",
         "other_run_adinplay_ad",
         "adinplay_ad_fun"},
        {"others: cpm before a4g",
         {"", "", "", "", "a4g_websites cpm_websites"},
         "elsewhere.example",
         "other_run_cpm",
         "cpm_ad_fun"},
        {"others empty: a4g",
         {"gd.example", "", "", "", ""},
         "elsewhere.example",
         "other_run_error_a4g_ad",
         "a4g_ad_fun"},
        {"others unknown word: a4g",
         {"", "", "", "", "everyone"},
         "elsewhere.example",
         "other_run_error_a4g_ad",
         "a4g_ad_fun"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the answers and hit counts of the case before.
        server().clear();
        server().json(kDistributorCopy, controller(c.lists));
        start_browser();
        ASSERT_TRUE(Global::ad_json);
        EXPECT_EQ(server().hits(kPortalCopy), 0) << "the portal's copy is read only when the distributor's fails";
        portal_call(c.site);
        EXPECT_EQ(Global::website_name, c.site);
        // Leaves only the lines of the request that follows for the row check.
        lk::log().clear();
        global().play_web_ad();
        EXPECT_TRUE(lk::log().contains(std::string("web_name...") + c.site));
        EXPECT_EQ(rows_logged(), std::vector<std::string>{c.row});
        // The distributor's advertisement is the only delayed one. Right after the request its
        // cases must show no call at all, the others exactly one.
        const bool gd = std::string(c.function) == "gd_ad_fun";
        EXPECT_EQ(ad_calls(), gd ? 0u : 1u);
        EXPECT_EQ(calls(c.function), gd ? 0u : 1u);
        if (!gd) continue;
        // Checks either side of the 10 s delay, at 9.9 s and at 10.1 s.
        runner->advance(9.9);
        EXPECT_EQ(calls("gd_ad_fun"), 0u);
        runner->advance(0.2);
        EXPECT_EQ(calls("gd_ad_fun"), 1u) << "the distributor's ad 10 s after the request";
        EXPECT_TRUE(lk::log().contains("gd...playing"));
        // Longer than the 300 s at which the repeating schedule of the "others" row comes round,
        // so a repeat would show up here.
        runner->advance(400);
        EXPECT_EQ(ad_calls(), 1u) << "once, not repeating";
    }
}

TEST_F(WebPortalTest, BeforeThePageReportsItsSiteTheGameIsOnTheHomePortalsFirstDomain) {
    // The home domain lies inside the cpm text and equals the a4g text. The cpm list is tested
    // first, so it wins although the a4g entry is the exact match.
    server().json(kDistributorCopy, controller({"gd.example", "www.home.example", "home.example", "", ""}));
    start_browser();
    EXPECT_EQ(Global::website_name, "home.example");
    EXPECT_TRUE(lk::log().contains("json_loaded"));
    // The start-up's note of the provider the site would get: "home.example"
    // lies inside the cpm list's "www.home.example".
    EXPECT_TRUE(lk::log().contains("apply_run_cpm"));
    EXPECT_FALSE(lk::log().contains("apply_run_a4g_ad"));

    // The title's play button asks for the advertisement of that site.
    find("Title")->get<Title>()->play_fun();
    // No portal_call has been made yet, so this is the default site taken from the
    // home_portal_domain1 setting.
    EXPECT_TRUE(lk::log().contains("web_name...home.example"));
    EXPECT_EQ(calls("cpm_ad_fun"), 1u);

    // Later calls of portal_call replace the site; the next request follows.
    portal_call("gd.example");
    EXPECT_TRUE(lk::log().contains("domain_namegd.example"));
    // The second report replaces the first; the site is not collected into a list.
    portal_call("elsewhere.example");
    EXPECT_EQ(Global::website_name, "elsewhere.example");
    // A message for another node, or another operation, changes nothing.
    page().post_message({"Title", "portal_call", "cpm.example"});
    // Right node but unknown operation, which earns a warning; the message before it has a known
    // operation but the wrong node.
    page().post_message({"Canvas", "no_such_operation", "cpm.example"});
    runner->frames(1);
    EXPECT_EQ(Global::website_name, "elsewhere.example");
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::warning, "page message: Global has no operation 'no_such_operation'"));
    lk::log().clear();
    // Resuming asks for an advertisement just as playing does. The site is in no list and others
    // is empty, so the request falls through to a4g.
    find("Title")->get<Title>()->resume_fun();
    EXPECT_EQ(rows_logged(), std::vector<std::string>{"other_run_error_a4g_ad"});
    EXPECT_EQ(calls("a4g_ad_fun"), 1u);
}

// The first request gives calls at 20, 320 and 620 s. The second, made at 400 s, gives its own at
// 420 and 720 s. Neither replaces the other, so five calls have been made by 720 s.
TEST_F(WebPortalTest, OthersGdStartsARepeatingAdAndEveryFurtherRequestAddsOne) {
    // cpm is written first in the text, but the order of the tests decides, not the order of the
    // words, so gd is taken.
    server().json(kDistributorCopy, controller({"gd.example", "", "", "", "cpm_websites gd_websites"}));
    start_browser();
    portal_call("elsewhere.example");
    find("Title")->get<Title>()->play_fun();
    runner->frames(2);
    EXPECT_TRUE(lk::log().contains("other_gd_ad"));
    EXPECT_EQ(calls("cpm_ad_fun"), 0u) << "gd is tested first among the others";
    // The checks fall at 19.9 and 20.1 s, then at 319.9 and 320.1 s, on either side of each due
    // time.
    runner->advance(19.9);
    EXPECT_EQ(calls("gd_ad_fun"), 0u);
    runner->advance(0.2);
    EXPECT_EQ(calls("gd_ad_fun"), 1u) << "first after 20 s";
    runner->advance(299.8);
    EXPECT_EQ(calls("gd_ad_fun"), 1u);
    runner->advance(0.2);
    EXPECT_EQ(calls("gd_ad_fun"), 2u) << "then every 300 s";

    // At 400 s the room's walkthrough button starts a second schedule beside the first.
    runner->advance(400 - 320.1);
    tap("Walkthrough");
    EXPECT_TRUE(lk::log().contains("w_ad_calling"));
    EXPECT_EQ(lk::log().count("other_gd_ad"), 2u);
    // Half a second more than needed, which carries through the checks below: they fall at 420.5,
    // 620.5 and 720.5 s.
    runner->advance(20.5);  // 420: the second schedule's first
    EXPECT_EQ(calls("gd_ad_fun"), 3u);
    runner->advance(200);  // 620: the first schedule's third
    EXPECT_EQ(calls("gd_ad_fun"), 4u);
    runner->advance(100);  // 720: the second schedule's second
    EXPECT_EQ(calls("gd_ad_fun"), 5u);
    // The total equals the gd count, so neither request reached another provider.
    EXPECT_EQ(ad_calls(), 5u);
}

TEST_F(WebPortalTest, ASkipCallsTheDistributorsAdAtOnceWhateverTheSite) {
    // The site is in the cpm list and others names gd, so an ordinary request would take the cpm
    // row. A skip must follow neither.
    server().json(kDistributorCopy, controller({"gd.example", "cpm.example", "", "", "gd_websites"}));
    start_browser();
    portal_call("cpm.example");
    skip_ads::skip_adfun(global());
    // Checked without advancing the clock: the 10 s delay of an ordinary gd request does not
    // apply.
    EXPECT_EQ(calls("gd_ad_fun"), 1u);
    EXPECT_EQ(ad_calls(), 1u);
    EXPECT_TRUE(lk::log().contains("gd...playing"));
    EXPECT_TRUE(rows_logged().empty()) << "no provider is chosen for a skip";
}

TEST_F(WebPortalTest, FailedReadsFallBackToThePortalsCopyThenToTheDistributorsAds) {
    // Declared outside the table because the lambdas refer to it and it has to last through all
    // the cases.
    feeds::RefusingPort refused;
    struct Case {
        const char* what;
        std::function<void()> serve;  // the distributor's and the portal's copies
        bool ad_json;
        int portal_reads;
        const char* line;  // a fragment of the line that says why
    } cases[] = {
        {"distributor unreachable, portal's copy read",
         [&] {
             // Only the distributor's address is turned away; the portal's copy still comes from
             // the test server.
             overrides["distributor_url"] = refused.url("/gd");
             server().json(kPortalCopy, controller({"", "home.example", "", "", ""}));
         },
         true, 1, "not_load_json"},
        {"both unreachable",
         [&] {
             overrides["distributor_url"] = refused.url("/gd");
             // The portal's read goes to the refusing port too, so the test server counts 0 reads
             // although one was tried.
             overrides["home_portal_url"] = refused.url("/portal");
         },
         false, 0, "not_load_json"},
        {"an empty list at both",
         [&] {
             // Valid JSON without an entry counts as a failed read, so the portal's copy is tried,
             // and it fails for the same reason. The blanks in that copy must not matter.
             server().json(kDistributorCopy, "[]");
             server().json(kPortalCopy, " [ ] ");
         },
         false, 1, "ad controller: the list is empty; it must hold at least one entry"},
        {"not JSON at the distributor, portal's copy read",
         [&] {
             // The server does answer here, but with an error page instead of JSON; that has to
             // lead to the portal's copy as well.
             server().status(kDistributorCopy, 500, "<html>down</html>");
             server().json(kPortalCopy, controller({"", "home.example", "", "", ""}));
         },
         true, 1, "ad controller: cannot be read (not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server().clear();
        // Cleared before serve, or the refused addresses of an earlier case would still apply;
        // serve in turn has to run before the start, which does the reading.
        overrides.clear();
        c.serve();
        start_browser();
        EXPECT_EQ(Global::ad_json, c.ad_json);
        EXPECT_EQ(server().hits(kPortalCopy), c.portal_reads);
        EXPECT_TRUE(lk::log().mentions(c.line)) << c.line;
        lk::log().clear();
        global().play_web_ad();
        if (c.ad_json) {
            // No site has been reported, so the home domain applies, and the portal's copy lists
            // it under cpm.
            EXPECT_EQ(rows_logged(), std::vector<std::string>{"run_cpm"});
            continue;
        }
        // With no lists at all the site plays no part: the distributor's advertisement is used,
        // with its usual 10 s delay.
        EXPECT_EQ(rows_logged(), std::vector<std::string>{"json_fail_run_gd_ad"});
        EXPECT_EQ(ad_calls(), 0u);
        runner->advance(10.1);
        EXPECT_EQ(calls("gd_ad_fun"), 1u) << "the distributor's ad 10 s later";
        EXPECT_EQ(ad_calls(), 1u);
    }
}

TEST_F(WebPortalTest, OtherBuildsReadNoControllerAndAskForNoAdvertisement) {
    // The home domain is in the gd list, so a build that did read the controller would have a
    // provider to call.
    server().json(kDistributorCopy, controller({"home.example", "", "", "", ""}));
    for (const auto platform : {lk::PlatformKind::desktop, lk::PlatformKind::phone}) {
        launch(scene_with(walkthrough_button()), platform);
        settle(0.5);
        global().play_web_ad();
        find("Title")->get<Title>()->play_fun();
        // Well past the 10 s delay and the 20 s start of the repeating schedule, so a delayed call
        // would have been made by now.
        runner->advance(30);
        // The server is not cleared between the two builds, so this holds for both together.
        EXPECT_EQ(server().hits(kDistributorCopy), 0);
        EXPECT_FALSE(lk::log().mentions("web_name..."));
        EXPECT_TRUE(page().calls().empty());
    }
}

}  // namespace
}  // namespace promo_test
