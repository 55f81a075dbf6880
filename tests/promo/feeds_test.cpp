// The feed readers on their own: JsonHelper's lenient array of records, the
// spreadsheet's cells and row table, and the account-sheet choice.
#include <gtest/gtest.h>

#include "core/feed_records.h"
#include "core/json_helper.h"
#include "promo/sheet_feed.h"
#include "tests/promo/promo_fixture.h"

namespace promo_test {
namespace {

// Four elements cover a normal record, one with a near-miss member name, one with a wrong type and
// one that is no record at all. The array as a whole is still accepted.
TEST(JsonHelper, ReadsAnArrayOfRecordsMatchingMembersByExactName) {
    std::string error;
    std::vector<std::string> problems;
    const auto games = JsonHelper::GetArray<Popup_Game>(
        R"([{"No": "0", "Name": "Stop", "Extra": {"deep": [1, 2]}},
            {"Name": "Moor", "IconUrl": "http://x/i.png", "Play_Type": "Android", "name": "lowercase is another member"},
            {"Name": 7, "Gameurl": "http://x/g"},
            "not an object"])",
        &error, &problems);
    ASSERT_TRUE(games) << error;
    // An element that is not an object still yields an empty record, so indices in the result
    // match those in the feed.
    ASSERT_EQ(games->size(), 4u);
    EXPECT_EQ((*games)[0].No, "0");
    EXPECT_EQ((*games)[0].Name, "Stop");
    EXPECT_EQ((*games)[0].IconUrl, "");  // missing: empty
    EXPECT_EQ((*games)[1].Name, "Moor");
    EXPECT_EQ((*games)[1].Play_Type, "Android");
    EXPECT_EQ((*games)[2].Name, "") << "a member of the wrong type leaves its field empty";
    EXPECT_EQ((*games)[2].Gameurl, "http://x/g") << "and the other members are still read";
    EXPECT_EQ((*games)[3].Name, "");
    // Unknown members such as Extra and the lowercase name are not reported; just the wrong type
    // and the non-object are. Entries are numbered from 0 in these messages.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("entry 2: /Name: expected text, found integer"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("entry 3: expected an object"), std::string::npos) << problems[1];

    // Faults that reject the whole text: nothing at all, an object at the top, text after the
    // closing bracket, and an array that is never closed.
    struct Bad {
        const char* text;
        const char* why;
    } bad[] = {{"", "not JSON"},
               {R"({"data": []})", "expected a JSON array, found object"},
               {R"([{"Name": "x"}], "data": [])", "not JSON"},
               {R"([{"Name": "x"})", "not JSON"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        // Cleared so that the text checked below comes from this call and not from the previous
        // row.
        error.clear();
        EXPECT_FALSE(JsonHelper::GetArray<Popup_Game>(b.text, &error));
        EXPECT_NE(error.find(b.why), std::string::npos) << error;
    }
}

TEST(JsonHelper, AFeedOfMillionsOfElementsIsReadOnlyAsFarAsTheGameNeeds) {
    std::string zeros = "[0";
    for (int i = 1; i < 7000000; ++i) zeros += ",0";
    zeros += "]";
    std::string error;
    std::vector<std::string> problems;
    const auto games = JsonHelper::GetArray<Popup_Game>(zeros, &error, &problems, 50);
    ASSERT_TRUE(games) << error;
    EXPECT_EQ(games->size(), 50u);
    // 50 kept elements are numbers and give one problem apiece, plus one summary line for the
    // remaining 7,000,000 - 50 = 6,999,950. The problem list stays bounded by the limit, not by
    // the size of the feed.
    ASSERT_EQ(problems.size(), 51u);  // each kept element is not a record, and one line for the rest
    EXPECT_EQ(problems.back(), "6999950 more elements past the first 50 of an array: not read");

    std::vector<Row> rows;
    for (int r = 0; r < 300; ++r) rows.push_back({"Bta", "row" + std::to_string(r)});
    // The limit of 100 also applies to the rows of a sheet: of 300 rows, 0 to 99 are kept. TVL is
    // sheet 1 because Control comes first.
    const auto sheet = promo::Spreadsheet::parse(spreadsheet_json({{"Control", {}}, {"TVL", rows}}), &error, 100);
    ASSERT_TRUE(sheet) << error;
    EXPECT_TRUE(sheet->has_row(1, 99));
    EXPECT_FALSE(sheet->has_row(1, 100));
}

TEST(Spreadsheet, CellsRowsAndTheRowTable) {
    const std::string text = spreadsheet_json({
        {"Control", {{"Start", num("42")}, {}}},
        {"TVL",
         {{"Bta", "Acc", std::nullopt, "after a blank"},  // a blank cell ends the row
          {"Ita", "Acc", "Game", num("2.5")},
          {},  // a blank row ends the sheet
          {"Bta", "never read"}}},
    });
    std::string error;
    const auto sheet = promo::Spreadsheet::parse(text, &error);
    ASSERT_TRUE(sheet) << error;
    EXPECT_EQ(sheet->sheet_count(), 2u);
    EXPECT_EQ(sheet->title(1), "TVL");
    EXPECT_EQ(sheet->text(0, 0, 0), "Start");
    EXPECT_EQ(sheet->text(0, 0, 1), "42") << "a number cell reads as its number";
    EXPECT_FALSE(sheet->cell(0, 1, 0)) << "a blank row has no cells";
    EXPECT_FALSE(sheet->cell(5, 0, 0)) << "a sheet that is not there";
    EXPECT_EQ(sheet->title(9), "");

    promo::RowTable table;
    std::vector<std::string> kinds;
    // 50 is the last row wanted, but reading stops at the blank row 2, so the fourth row reaches
    // neither the table nor the callback. The callback sees a row's cells in sheet order.
    sheet->read_rows(1, 50, table,
                     [&](const std::vector<std::string>& row) { kinds.push_back(promo::column(row, 0)); });
    ASSERT_EQ(table.size(), 2u);
    // Two cells, not four: the text after the blank cell is dropped, and column() gives an empty
    // string for an index past the end.
    EXPECT_EQ(table[0], (std::vector<std::string>{"Bta", "Acc"}));
    EXPECT_EQ(table[1], (std::vector<std::string>{"Ita", "Acc", "Game", "2.5"}));
    EXPECT_EQ(kinds, (std::vector<std::string>{"Bta", "Ita"}));
    EXPECT_EQ(promo::column(table[0], 5), "");

    // A sheet longer than 22 rows: the table grows with it, up to the last row asked for.
    std::vector<Row> rows;
    for (int r = 0; r < 40; ++r) rows.push_back({"Bta", "row" + std::to_string(r)});
    const auto tall = promo::Spreadsheet::parse(spreadsheet_json({{"Control", {}}, {"TVL", rows}}), &error);
    promo::RowTable big;
    // The last row is inclusive: asking for 30 gives rows 0 to 30, which makes 31 of the 40.
    tall->read_rows(1, 30, big);
    ASSERT_EQ(big.size(), 31u);
    EXPECT_EQ(big[30][1], "row30");

    EXPECT_FALSE(promo::Spreadsheet::parse("[1, 2]", &error));
    EXPECT_FALSE(promo::Spreadsheet::parse("{\"sheets\": ", &error));
    // Well-formed JSON with an object where the list of sheets belongs still parses, with no
    // sheets in it. The two texts above fail: one is an array at the top, the other is cut short.
    const auto odd = promo::Spreadsheet::parse(R"({"sheets": {"0": 1}})", &error);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->sheet_count(), 0u);
    EXPECT_FALSE(odd->cell(0, 0, 0)) << "a spreadsheet of the wrong shape reads as empty";
}

// The identifier is searched before web_package, so com.QZX.TVL gives 6 although both strings also
// name TVL. When neither string has a known name the result is -1.
TEST(AccountSheet, IdentifierThenWebPackageFirstMatchWins) {
    struct Case {
        const char* id;
        const char* web_package;
        int own_ads;
    } cases[] = {
        {"com.H7Q.game", "TVL_Tavlo", 3},
        {"com.Morv.game", "TVL_Tavlo", 4},
        {"com.WDN.game", "TVL_Tavlo", 5},
        {"com.QZX.game", "TVL_Tavlo", 6},
        {"com.H7Q.Morv", "TVL_Tavlo", 3},  // first match wins
        {"com.QZX.TVL", "TVL_Tavlo", 6},
        {"com.other.game", "TVL_Tavlo", 1},  // the default web_package names TVL
        {"com.TVL.game", "Other", 1},
        {"com.ressa.game", "Other", 2},
        {"com.Ressa.game", "Other", 2},
        {"com.other.game", "ressa_pack", 2},
        {"com.other.game", "Other", -1},
        {"com.h7q.game", "Other", -1},  // case-sensitive
        {"", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " / " + c.web_package);
        EXPECT_EQ(promo::own_ads_sheet_for(c.id, c.web_package), c.own_ads);
        // The more-games numbering is one lower than the own-ads numbering, so 3 becomes 2. The
        // "no sheet" value must stay -1 and not become -2.
        EXPECT_EQ(promo::more_games_sheet_for(c.id, c.web_package), c.own_ads < 0 ? -1 : c.own_ads - 1);
    }
}

}  // namespace
}  // namespace promo_test
