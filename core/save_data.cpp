/*
 * Turns a SaveData into CBOR bytes and back. Encoding builds a JSON tree and has nlohmann write
 * it; decoding walks the bytes once, front to back, with SaveReader and compares each item with
 * what the encoder writes. Both directions take the names and types from kMembers, so the order of
 * that table, of the values in encode_save_data and of the reads in decode_save_data must change
 * together.
 */
#include "core/save_data.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;  // one kind of JSON value in the whole program

// RFC 8746 tag of a typed array of signed 32-bit little-endian integers.
constexpr std::uint64_t kTagInt32LittleEndian = 78;

struct Member {
    const char* name;
    const char* type;
};
// Written into each save and compared on reading, so renaming, reordering or adding an entry makes
// earlier saves unreadable. The six flag tables must stay in front, since decode_save_data takes
// their names from here by index.
constexpr Member kMembers[] = {
    {"hit_arr", "bool[105]"},  {"obj_eff_arr1", "bool[105]"}, {"obj_arr", "bool[105]"}, {"seen_arr", "bool[105]"},
    {"code_arr", "bool[105]"}, {"door_arr", "bool[105]"},     {"inv_arr", "int32[]"},   {"resume", "bool"},
};

Json table_json(const FlagTable& t) {
    Json a = Json::array();
    for (bool b : t) a.push_back(b);
    return a;
}

// Reads the one shape of the save file straight from its bytes: every length
// is checked against what is left before anything is made of it, nothing
// recurses, and no declared size is ever allocated, so a damaged file can
// only be refused.
class SaveReader {
public:
    explicit SaveReader(const std::vector<std::uint8_t>& bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    bool at_end() const { return p_ == end_; }

    // One data item's head: its major type and argument. Indefinite lengths
    // and the reserved argument forms are refused.
    bool head(int& major, std::uint64_t& arg) {
        if (p_ == end_) return false;
        const std::uint8_t b = *p_++;
        // The top three bits are the major type, the low five the argument or its width: 0x83
        // gives major 4 (an array) and argument 3.
        major = b >> 5;
        const int info = b & 0x1f;
        if (info < 24) {
            arg = static_cast<std::uint64_t>(info);
            return true;
        }
        if (info > 27) return false;
        // 24 to 27 announce 1, 2, 4 or 8 argument bytes, highest first. The head of a 105-entry
        // array is 0x98 0x69: info 24, one byte, 0x69 = 105.
        const std::size_t n = std::size_t{1} << (info - 24);
        if (static_cast<std::size_t>(end_ - p_) < n) return false;
        arg = 0;
        for (std::size_t i = 0; i < n; ++i) arg = (arg << 8) | *p_++;
        return true;
    }

    bool array(std::uint64_t expected) {
        int major = 0;
        std::uint64_t n = 0;
        return head(major, n) && major == 4 && n == expected;
    }

    // A text or byte string (major 3 or 2) whose bytes lie inside the input.
    bool string(int want_major, const std::uint8_t*& data, std::size_t& size) {
        int major = 0;
        std::uint64_t n = 0;
        // The length is compared in 64 bits before it is narrowed, so a huge declared size can
        // neither wrap nor carry p_ past end_.
        if (!head(major, n) || major != want_major || n > static_cast<std::uint64_t>(end_ - p_)) return false;
        data = p_;
        size = static_cast<std::size_t>(n);
        p_ += size;
        return true;
    }

    bool text_equals(const char* want) {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        // The lengths are compared first, so memcmp stays inside both strings.
        return string(3, data, size) && size == std::strlen(want) && std::memcmp(data, want, size) == 0;
    }

    bool boolean(bool& out) {
        // CBOR's false and true are the single bytes 0xf4 and 0xf5; another byte is refused
        // without being consumed.
        if (p_ == end_ || (*p_ != 0xf4 && *p_ != 0xf5)) return false;
        out = *p_++ == 0xf5;
        return true;
    }

    bool tag(std::uint64_t expected) {
        int major = 0;
        std::uint64_t n = 0;
        return head(major, n) && major == 6 && n == expected;
    }

private:
    // Both pointers look into the caller's vector, which must outlive the reader and stay
    // unchanged meanwhile.
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// text.
bool refuse(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

std::vector<std::uint8_t> encode_save_data(const SaveData& d) {
    Json members = Json::array();
    for (const auto& m : kMembers) members.push_back(Json::array({m.name, m.type}));

    std::vector<std::uint8_t> inv(d.inv_arr.size() * 4);
    for (std::size_t i = 0; i < d.inv_arr.size(); ++i) {
        // Low byte first, as the tag promises: item 104 becomes the bytes 0x68, 0, 0, 0.
        const auto v = static_cast<std::uint32_t>(d.inv_arr[i]);
        for (int b = 0; b < 4; ++b) inv[i * 4 + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }

    // The binary's subtype comes out as a CBOR tag in front of the byte string, which is why the
    // decoder reads a tag and then a string.
    Json values = Json::array({table_json(d.hit_arr), table_json(d.obj_eff_arr1), table_json(d.obj_arr),
                               table_json(d.seen_arr), table_json(d.code_arr), table_json(d.door_arr),
                               Json::binary(std::move(inv), kTagInt32LittleEndian), d.resume});
    return Json::to_cbor(Json::array({"SaveData", members, values}));
}

bool decode_save_data(const std::vector<std::uint8_t>& bytes, SaveData& out, std::string* error) {
    SaveReader r(bytes);
    constexpr std::size_t n = sizeof kMembers / sizeof kMembers[0];
    if (!r.array(3) || !r.text_equals("SaveData")) return refuse(error, "not a SaveData record");
    if (!r.array(n)) return refuse(error, "SaveData has other members than expected");
    for (std::size_t i = 0; i < n; ++i) {
        if (!r.array(2) || !r.text_equals(kMembers[i].name) || !r.text_equals(kMembers[i].type))
            return refuse(error, std::string("member ") + std::to_string(i + 1) + " is not " + kMembers[i].name + " (" +
                                     kMembers[i].type + ")");
    }
    if (!r.array(n)) return refuse(error, "SaveData has other values than members");
    // Filled apart from `out`, so a record refused halfway leaves the caller's data untouched.
    SaveData d;
    FlagTable* tables[] = {&d.hit_arr, &d.obj_eff_arr1, &d.obj_arr, &d.seen_arr, &d.code_arr, &d.door_arr};
    for (std::size_t t = 0; t < 6; ++t) {
        if (!r.array(kFlagCount))
            return refuse(error, std::string(kMembers[t].name) + " is not an array of 105 booleans");
        for (int i = 0; i < kFlagCount; ++i)
            if (!r.boolean((*tables[t])[i]))
                return refuse(error,
                              std::string(kMembers[t].name) + " entry " + std::to_string(i) + " is not a boolean");
    }
    const std::uint8_t* raw = nullptr;
    std::size_t size = 0;
    // An empty inventory is valid: size 0 passes the check and the loop below adds nothing.
    if (!r.tag(kTagInt32LittleEndian) || !r.string(2, raw, size) || size % 4 != 0)
        return refuse(error, "inv_arr is not a typed array of 32-bit integers");
    // More entries than any game holds, or numbers no item has: not a save
    // this game wrote.
    if (size / 4 > kMaxInventoryEntries)
        return refuse(error, "inv_arr has " + std::to_string(size / 4) + " entries (at most " +
                                 std::to_string(kMaxInventoryEntries) + ")");
    // A fresh SaveData starts with four zeros here, which would otherwise stay in front of the
    // decoded entries.
    d.inv_arr.clear();
    for (std::size_t i = 0; i < size; i += 4) {
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b) v |= static_cast<std::uint32_t>(raw[i + b]) << (8 * b);
        // Back to signed, so the bytes 0xff 0xff 0xff 0xff read as -1 and fail the range check.
        const auto item = static_cast<std::int32_t>(v);
        if (!valid_flag_index(item))
            return refuse(error, "inv_arr entry " + std::to_string(i / 4) + " is " + std::to_string(item) +
                                     ", not an item number 0 to 104");
        d.inv_arr.push_back(item);
    }
    if (!r.boolean(d.resume)) return refuse(error, "resume is not a boolean");
    if (!r.at_end()) return refuse(error, "bytes after the SaveData record");
    out = std::move(d);
    return true;
}
