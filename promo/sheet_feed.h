// The spreadsheets behind the own ads and the more-games popup, as the
// sheets service's version-4 read of a whole spreadsheet with its cell data
// returns them. Only sheet titles and cell values are read:
//   sheets[s].properties.title
//   sheets[s].data[0].rowData[r].values[c].userEnteredValue  (its first member, as text)
// A row without cell values, a cell without a value, anything not there,
// counts as absent: a blank row ends a sheet and a blank cell ends a row.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/feed_settings.h"
#include "platform/base/json.h"

namespace promo {

// One list of cell texts per sheet row, growing with the sheet that fills it.
using RowTable = std::vector<std::vector<std::string>>;

class Spreadsheet {
public:
    // Nothing (with `error` filled) when the text is not a JSON object. Only
    // the first `max_elements` of any array (sheets, rows, cells) are read.
    static std::optional<Spreadsheet> parse(const std::string& text, std::string* error,
                                            std::size_t max_elements = feeds::kDefaultFeedMaxElements);

    std::size_t sheet_count() const;
    std::string title(std::size_t sheet) const;
    bool has_row(std::size_t sheet, std::size_t row) const;
    std::optional<std::string> cell(std::size_t sheet, std::size_t row, std::size_t column) const;
    // The cell's text, or "" when it is absent.
    std::string text(std::size_t sheet, std::size_t row, std::size_t column) const;

    // The row-table parse: rows 0 to `last_row` of `sheet`, each row's cells
    // from column 0 to 10 appended to its own list of `table`, until an
    // absent row (or, within a row, an absent cell). `after_row` sees each
    // row's list once it is read.
    void read_rows(std::size_t sheet, std::size_t last_row, RowTable& table,
                   const std::function<void(const std::vector<std::string>&)>& after_row = nullptr) const;

private:
    lk::JsonValue row(std::size_t sheet, std::size_t row) const;
    lk::JsonDocument doc_;
};

// The account sheet of an application: by containment in its identifier
// (first match wins: "H7Q", "Morv", "WDN", "QZX", then "TVL" and
// "Ressa"/"ressa", these two also in `web_package`). The own-ads sheet index
// (1 to 6), or -1 when no account matches.
int own_ads_sheet_for(const std::string& identifier, const std::string& web_package);
// The more-games sheet index (0 to 5), or -1.
int more_games_sheet_for(const std::string& identifier, const std::string& web_package);

// Cell `column` of a row list, or "" when the row is shorter.
const std::string& column(const std::vector<std::string>& row, std::size_t column);

}  // namespace promo
