// SaveData: the one record of the save file, and its byte form.
//
// The file is CBOR (RFC 8949), self-describing: an array of three items —
// the class name "SaveData", the member list (name and type of each member,
// in order), and the values. See docs/save-format.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/flags.h"

struct SaveData {
    FlagTable hit_arr = empty_table();
    FlagTable obj_eff_arr1 = empty_table();
    FlagTable obj_arr = empty_table();
    FlagTable seen_arr = empty_table();
    FlagTable code_arr = empty_table();
    FlagTable door_arr = empty_table();
    std::vector<std::int32_t> inv_arr = {0, 0, 0, 0};
    bool resume = false;

    friend bool operator==(const SaveData&, const SaveData&) = default;
};

// A save whose inventory is longer than this (far beyond any game) is not one
// this game wrote.
constexpr std::size_t kMaxInventoryEntries = 1000;

std::vector<std::uint8_t> encode_save_data(const SaveData& data);
// Accepts only a SaveData record with exactly the members and types written by
// encode_save_data, item numbers 0 to 104 and at most kMaxInventoryEntries of
// them; otherwise false with `error` saying what is wrong. Never throws.
bool decode_save_data(const std::vector<std::uint8_t>& bytes, SaveData& out, std::string* error);
