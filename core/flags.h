// The saved progress: six flag tables of 105 entries and the inventory list.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

constexpr int kFlagCount = 105;
using FlagTable = std::array<bool, kFlagCount>;

inline FlagTable empty_table() {
    FlagTable t{};
    t.fill(false);
    return t;
}

inline bool valid_flag_index(long n) { return n >= 0 && n < kFlagCount; }
