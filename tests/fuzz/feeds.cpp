// The feed readers on any text: the more-games list (the lenient record
// reader) and the spreadsheet feeds of the own ads.
#include "core/feed_records.h"
#include "core/json_helper.h"
#include "promo/sheet_feed.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_log();
    const std::string text = fuzz::text_of(data, size);
    std::string why;
    std::vector<std::string> problems;
    JsonHelper::GetArray<Popup_Game>(text, &why, &problems);
    if (auto sheet = promo::Spreadsheet::parse(text, &why)) {
        for (std::size_t s = 0; s < sheet->sheet_count() && s < 8; ++s) {
            sheet->title(s);
            promo::RowTable rows;
            sheet->read_rows(s, 20, rows);
        }
    }
    return 0;
}
