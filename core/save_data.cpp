#include "core/save_data.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// RFC 8746 tag of a typed array of signed 32-bit little-endian integers.
constexpr std::uint64_t kTagInt32LittleEndian = 78;

struct Member {
    const char* name;
    const char* type;
};
constexpr Member kMembers[] = {
    {"hit_arr", "bool[105]"}, {"obj_eff_arr1", "bool[105]"}, {"obj_arr", "bool[105]"},
    {"seen_arr", "bool[105]"}, {"code_arr", "bool[105]"},    {"door_arr", "bool[105]"},
    {"inv_arr", "int32[]"},   {"resume", "bool"},
};

Json table_json(const FlagTable& t) {
    Json a = Json::array();
    for (bool b : t) a.push_back(b);
    return a;
}

bool read_table(const Json& j, FlagTable& t, const char* name, std::string* error) {
    if (!j.is_array() || j.size() != static_cast<std::size_t>(kFlagCount)) {
        if (error) *error = std::string(name) + " is not an array of 105 booleans";
        return false;
    }
    for (int i = 0; i < kFlagCount; ++i) {
        if (!j[i].is_boolean()) {
            if (error) *error = std::string(name) + " entry " + std::to_string(i) + " is not a boolean";
            return false;
        }
        t[i] = j[i].get<bool>();
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> encode_save_data(const SaveData& d) {
    Json members = Json::array();
    for (const auto& m : kMembers) members.push_back(Json::array({m.name, m.type}));

    std::vector<std::uint8_t> inv(d.inv_arr.size() * 4);
    for (std::size_t i = 0; i < d.inv_arr.size(); ++i) {
        const auto v = static_cast<std::uint32_t>(d.inv_arr[i]);
        for (int b = 0; b < 4; ++b) inv[i * 4 + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }

    Json values = Json::array({table_json(d.hit_arr), table_json(d.obj_eff_arr1), table_json(d.obj_arr),
                               table_json(d.seen_arr), table_json(d.code_arr), table_json(d.door_arr),
                               Json::binary(std::move(inv), kTagInt32LittleEndian), d.resume});
    return Json::to_cbor(Json::array({"SaveData", members, values}));
}

bool decode_save_data(const std::vector<std::uint8_t>& bytes, SaveData& out, std::string* error) {
    // strict, no exceptions: a bad stream comes back discarded
    const Json j = Json::from_cbor(bytes, true, false, Json::cbor_tag_handler_t::store);
    if (j.is_discarded()) {
        if (error) *error = "not a CBOR record";
        return false;
    }
    if (!j.is_array() || j.size() != 3 || !j[0].is_string() || j[0].get<std::string>() != "SaveData") {
        if (error) *error = "not a SaveData record";
        return false;
    }
    const Json& members = j[1];
    const Json& values = j[2];
    constexpr std::size_t n = sizeof kMembers / sizeof kMembers[0];
    if (!members.is_array() || members.size() != n || !values.is_array() || values.size() != n) {
        if (error) *error = "SaveData has other members than expected";
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Json& m = members[i];
        if (!m.is_array() || m.size() != 2 || m[0] != kMembers[i].name || m[1] != kMembers[i].type) {
            if (error) *error = std::string("member ") + std::to_string(i + 1) + " is not " + kMembers[i].name + " (" +
                                kMembers[i].type + ")";
            return false;
        }
    }
    SaveData d;
    FlagTable* tables[] = {&d.hit_arr, &d.obj_eff_arr1, &d.obj_arr, &d.seen_arr, &d.code_arr, &d.door_arr};
    for (std::size_t i = 0; i < 6; ++i)
        if (!read_table(values[i], *tables[i], kMembers[i].name, error)) return false;
    const Json& inv = values[6];
    if (!inv.is_binary() || !inv.get_binary().has_subtype() ||
        inv.get_binary().subtype() != kTagInt32LittleEndian || inv.get_binary().size() % 4 != 0) {
        if (error) *error = "inv_arr is not a typed array of 32-bit integers";
        return false;
    }
    const auto& raw = inv.get_binary();
    d.inv_arr.clear();
    for (std::size_t i = 0; i < raw.size(); i += 4) {
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b) v |= static_cast<std::uint32_t>(raw[i + b]) << (8 * b);
        d.inv_arr.push_back(static_cast<std::int32_t>(v));
    }
    if (!values[7].is_boolean()) {
        if (error) *error = "resume is not a boolean";
        return false;
    }
    d.resume = values[7].get<bool>();
    out = std::move(d);
    return true;
}
