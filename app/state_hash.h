// The state hash: one number for the state of a game that matters to its
// player, so that two runs that should end alike can be compared by one line.
//
// It covers Global's saved fields (hit_arr, obj_eff_arr1, obj_arr, seen_arr,
// code_arr, door_arr), the inventory (inv_arr), and every node of the scene
// in tree order: its name, its own active flag, its local position rounded
// to hundredths and its z rotation to whole degrees, and the values of its
// piece (Property: val, pro, pos, row, col, have_box), which hold each
// puzzle's board. What only shows (opacity, scale, sounds) and the clock are
// left out, so the same play at another frame rate gives the same hash.
#pragma once

#include <cstdint>
#include <string>

namespace lk {
class World;
}

std::uint64_t state_hash(lk::World& world);
// "state hash " and the hash in 16 hex digits.
std::string state_hash_line(lk::World& world);
