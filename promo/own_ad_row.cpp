/*
 * Turns a sheet row's cells into an OwnAdRow, draws one row of a list and writes its names on a
 * panel. Missing cells, rows, nodes and labels are tolerated throughout.
 */
#include "promo/own_ad_row.h"

#include "platform/base/random.h"
#include "platform/draw/text.h"
#include "platform/scene/node.h"
#include "promo/sheet_feed.h"

OwnAdRow OwnAdRow::from_cells(const std::vector<std::string>& cells) {
    using promo::column;
    // The values must stay in the order in which OwnAdRow declares its fields, since they are
    // matched by position.
    return {column(cells, 1), column(cells, 2), column(cells, 3), column(cells, 4), column(cells, 5)};
}

namespace {
void show_text(lk::Node* panel, const char* child, const std::string& text) {
    lk::Node* n = panel ? panel->find_child(child) : nullptr;
    if (auto* label = n ? n->get<lk::TextLabel>() : nullptr) label->set_text(text);
}
}  // namespace

void show_own_ad_names(lk::Node* panel, const OwnAdRow& row) {
    show_text(panel, "Game_Name", row.name);
    show_text(panel, "Acc_Name", row.account);
}

const OwnAdRow& own_ad_row(const std::vector<OwnAdRow>& rows, int index) {
    static const OwnAdRow none;
    // The result is a reference into the list or to one shared empty row, so it must not be kept
    // across a change of the list.
    return index >= 0 && static_cast<std::size_t>(index) < rows.size() ? rows[static_cast<std::size_t>(index)] : none;
}

int draw_own_ad_row(lk::Random& random, const std::vector<OwnAdRow>& rows) {
    if (rows.empty()) return -1;
    if (rows.size() == 1) return 0;
    // With four rows the call is range(0, 3), which yields 0, 1 or 2; with two rows it can only
    // yield 0.
    return random.range(0, static_cast<int>(rows.size()) - 1);
}
