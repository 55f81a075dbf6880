// One row of an own-ads account sheet (columns B to F; column A, "Bta" or
// "Ita", says which list it joins), read once from its cells and handed on
// as it is: My_Ads shows an "Ita" row in its own interstitial and gives the
// "Bta" rows to the banner slots (Random_Bta).
#pragma once

#include <string>
#include <vector>

namespace lk {
class Node;
class Random;
}  // namespace lk

struct OwnAdRow {
    std::string account;  // B: the account's display name
    std::string name;     // C: the game's name
    std::string icon;     // D: address of the icon picture
    std::string picture;  // E: address of the large picture
    std::string link;     // F: opened when the advertisement is tapped

    // A row list of the sheet; a cell past its end reads as empty.
    static OwnAdRow from_cells(const std::vector<std::string>& cells);
    // Whether the row can be shown: it has the game's name, its icon and its link.
    bool complete() const { return !name.empty() && !icon.empty() && !link.empty(); }
};

// The row a draw takes from `rows`: a whole number from 0 up to but not
// including the count less one, so that of two or more rows the last is
// never drawn (the studios' sheets end with a row not meant to be shown);
// of a single row, that row. -1 when there is none.
int draw_own_ad_row(lk::Random& random, const std::vector<OwnAdRow>& rows);

// Row `index` of `rows`, or an empty row when there is none (the list is
// reset at program start, so a routine looks its row up again after each wait).
const OwnAdRow& own_ad_row(const std::vector<OwnAdRow>& rows, int index);

// Puts the row's game and account names on the labels "Game_Name" and
// "Acc_Name" under `panel` (the interstitial or a banner slot), where they are.
void show_own_ad_names(lk::Node* panel, const OwnAdRow& row);
