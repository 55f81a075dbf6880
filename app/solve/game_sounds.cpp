/*
 * Answers which named sounds a component can play by adding up three sources: a table keyed by
 * type name, the puzzle and swap-board base classes, and a few configuration fields. The parts are
 * appended without a check for repeats. The returned views point at string literals, so they stay
 * valid after the call.
 */
#include "app/solve/game_sounds.h"

#include <map>
#include <string>

#include "core/conditions.h"
#include "platform/scene/component.h"
#include "puzzles/puzzle_frame.h"
#include "puzzles/swap_board.h"
#include "room/hit_script.h"
#include "room/object_collect.h"
#include "room/zoom_touch.h"

const std::vector<std::string_view>& game_sound_names() {
    // Clk_snd and clk_snd are two separate names that differ only in case.
    static const std::vector<std::string_view> names = {
        "Bg_snd",       "Clk_snd",     "clk_snd",         "Bgmove_snd",   "Dooropen_snd", "Objhit_snd",
        "Gameover_snd", "objtake_snd", "iobj_remove_snd", "move_btn_snd", "wrong_clk_snd"};
    return names;
}

std::vector<std::string_view> sounds_played_by(const lk::Component& c) {
    // By type: what each plays whatever its fields say.
    static const std::map<std::string, std::vector<std::string_view>, std::less<>> by_type = {
        {"Title", {"Bg_snd"}},
        {"Menu_Script", {"Bg_snd", "Clk_snd"}},
        {"Bgmove", {"Bgmove_snd"}},
        {"Click_fun", {"Clk_snd"}},
        {"Door_script", {"Dooropen_snd"}},
        {"HitScript", {"Dooropen_snd"}},
        {"Inventory_Script", {"Gameover_snd"}},
        {"Object_Collect", {"objtake_snd"}},
        {"NumberLock", {"Clk_snd"}},
        {"Btn_Move", {"clk_snd"}},
        {"FindSame", {"clk_snd"}},
        {"count_puzzle", {"clk_snd", "move_btn_snd"}},
        {"Count_Equal_Swap", {"clk_snd", "move_btn_snd", "wrong_clk_snd"}},
    };
    std::vector<std::string_view> out;
    // The match is on the exact type name, so a derived type does not get its base's row; the
    // casts below do cover derived types.
    if (const auto it = by_type.find(c.type_name()); it != by_type.end()) out = it->second;
    const auto* puzzle = dynamic_cast<const PuzzleFrame*>(&c);
    // Every puzzle sounds its solution; the swap boards (move_puzzle1 and
    // Swap_Move among them) their selections, moves and refusals.
    if (puzzle) out.push_back("Dooropen_snd");
    if (dynamic_cast<const SwapBoard*>(&c)) out.insert(out.end(), {"clk_snd", "move_btn_snd", "wrong_clk_snd"});
    // A target with a single entry in hit_arr adds nothing here and keeps just the Dooropen_snd
    // from the table.
    if (const auto* h = dynamic_cast<const HitScript*>(&c); h && h->hit_arr.size() > 1) out.push_back("Objhit_snd");
    if (const auto* z = dynamic_cast<const Zoom_Touch*>(&c); z && z->char_scale != 0) out.push_back("Gameover_snd");
    const auto* o = dynamic_cast<const Object_Collect*>(&c);
    if ((o && !list_absent(o->iobj_remove)) || (puzzle && !list_absent(puzzle->iobj_remove)))
        out.push_back("iobj_remove_snd");
    return out;
}
