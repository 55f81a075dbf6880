/*
 * Reads cell texts out of a spreadsheet's JSON and maps an application to its account sheet. parse
 * keeps the document, and the other readers walk it again on each call through row and cell, with
 * no cache. read_rows builds on has_row and cell to copy a sheet into a table, stopping at the
 * first gap.
 */
#include "promo/sheet_feed.h"

namespace promo {

std::optional<Spreadsheet> Spreadsheet::parse(const std::string& text, std::string* error, std::size_t max_elements) {
    std::optional<lk::JsonDocument> doc = feeds::parse_feed_json(text, max_elements, error);
    if (!doc) return std::nullopt;
    // Valid JSON is not enough: an array or a bare value at the top is refused here, with the kind
    // found written to error if the caller gave one.
    if (!doc->root().is_object()) {
        if (error)
            *error = std::string("expected a JSON object, found ") + lk::JsonValue::kind_name(doc->root().kind());
        return std::nullopt;
    }
    Spreadsheet s;
    s.doc_ = std::move(*doc);
    return s;
}

std::size_t Spreadsheet::sheet_count() const {
    const lk::JsonValue sheets = doc_.root().get("sheets");
    return sheets.is_array() ? sheets.size() : 0;
}

std::string Spreadsheet::title(std::size_t sheet) const {
    return doc_.root().get("sheets").at(sheet).get("properties").get("title").as_string();
}

lk::JsonValue Spreadsheet::row(std::size_t sheet, std::size_t r) const {
    // Only the first data block of a sheet is looked at; further blocks are ignored.
    return doc_.root().get("sheets").at(sheet).get("data").at(0).get("rowData").at(r);
}

bool Spreadsheet::has_row(std::size_t sheet, std::size_t r) const {
    const lk::JsonValue values = row(sheet, r).get("values");
    return values.is_array() && values.size() > 0;
}

std::optional<std::string> Spreadsheet::cell(std::size_t sheet, std::size_t r, std::size_t c) const {
    const lk::JsonValue value = row(sheet, r).get("values").at(c).get("userEnteredValue");
    if (!value.is_object() || value.size() == 0) return std::nullopt;
    // The member's name tells the value's type and is not needed, so the first one is taken
    // whatever it is called. {"stringValue": "Bta"} gives Bta, without quotes, because strings
    // skip the dump below.
    const lk::JsonValue first = value.get(value.keys().front());
    if (first.is_string()) return first.as_string();
    if (first.is_null()) return std::nullopt;
    return first.dump();  // a number cell yields its number as text
}

std::string Spreadsheet::text(std::size_t sheet, std::size_t r, std::size_t c) const {
    return cell(sheet, r, c).value_or("");
}

void Spreadsheet::read_rows(std::size_t sheet, std::size_t last_row, RowTable& table,
                            const std::function<void(const std::vector<std::string>&)>& after_row) const {
    // Both bounds are inclusive: last_row 50 allows 51 rows, and columns 0 to 10 allow 11 cells.
    for (std::size_t r = 0; r <= last_row; ++r) {
        if (!has_row(sheet, r)) return;
        if (table.size() <= r) table.resize(r + 1);
        for (std::size_t c = 0; c <= 10; ++c) {
            std::optional<std::string> v = cell(sheet, r, c);
            if (!v) break;
            // Cells are appended, so a row's list matches the sheet only if it was empty before. A
            // blank cell cuts the row short: "Ita", "A", blank, "x" leaves two entries, and column
            // then returns "" for the rest.
            table[r].push_back(std::move(*v));
        }
        if (after_row) after_row(table[r]);
    }
}

namespace {
bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }
}  // namespace

// The order of the tests matters when an identifier holds two words: one with both "Morv" and
// "TVL" gives 4. Matching is case-sensitive, and the results agree with the positions in
// My_Ads::account_arr.
int own_ads_sheet_for(const std::string& id, const std::string& web_package) {
    if (contains(id, "H7Q")) return 3;
    if (contains(id, "Morv")) return 4;
    if (contains(id, "WDN")) return 5;
    if (contains(id, "QZX")) return 6;
    if (contains(id, "TVL") || contains(web_package, "TVL")) return 1;
    if (contains(id, "Ressa") || contains(id, "ressa") || contains(web_package, "Ressa") ||
        contains(web_package, "ressa"))
        return 2;
    return -1;
}

int more_games_sheet_for(const std::string& id, const std::string& web_package) {
    const int own = own_ads_sheet_for(id, web_package);
    // The more-games index is one lower, so own sheet 5 becomes 4. The check keeps "no account" at
    // -1 instead of letting it become -2.
    return own < 0 ? -1 : own - 1;
}

const std::string& column(const std::vector<std::string>& row, std::size_t c) {
    static const std::string none;
    return c < row.size() ? row[c] : none;
}

}  // namespace promo
