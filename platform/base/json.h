// A light read-only view of parsed JSON, so headers need not carry the JSON
// library. Keyed and positional access; member order is kept as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk {

class JsonValue {
public:
    enum class Kind { null, boolean, integer, number, string, array, object };

    JsonValue() = default;  // a null value
    Kind kind() const;
    bool is_null() const { return kind() == Kind::null; }
    bool is_bool() const { return kind() == Kind::boolean; }
    bool is_integer() const { return kind() == Kind::integer; }
    bool is_number() const { return kind() == Kind::integer || kind() == Kind::number; }
    bool is_string() const { return kind() == Kind::string; }
    bool is_array() const { return kind() == Kind::array; }
    bool is_object() const { return kind() == Kind::object; }

    bool as_bool() const;
    std::int64_t as_int() const;
    double as_number() const;
    std::string as_string() const;

    std::size_t size() const;  // array elements or object members
    JsonValue at(std::size_t index) const;
    bool has(std::string_view key) const;
    JsonValue get(std::string_view key) const;  // null when absent
    std::vector<std::string> keys() const;      // in document order

    std::string dump() const;
    static const char* kind_name(Kind kind);

private:
    friend class JsonDocument;
    explicit JsonValue(const void* node) : node_(node) {}
    const void* node_ = nullptr;
};

// What a document must satisfy beyond being JSON. Every document is held to
// a nesting depth (deeper values would exhaust the stack of whatever walks
// or copies them) and to finite numbers.
struct JsonRules {
    static constexpr std::size_t kMaxDepth = 128;
    std::size_t max_depth = kMaxDepth;
    // A member named twice in one object is an error (else the last wins).
    bool unique_keys = false;
    // Elements of any array past this many are dropped while reading, never
    // built (JsonDocument::dropped_elements counts them): a reader of outside
    // data that needs a few rows sets it, so a feed of millions holds a few.
    std::size_t max_array_elements = SIZE_MAX;
};

// Where a document was refused: `path` like "/nodes/children[2]/name" (empty
// for a syntax error, whose reason gives the byte offset).
struct JsonParseError {
    std::string path;
    std::string reason;
    std::string text() const { return path.empty() ? reason : path + ": " + reason; }
};

class JsonDocument {
public:
    // Parses `text`; on failure returns nothing and fills `error`.
    static std::optional<JsonDocument> parse(std::string_view text, std::string* error);
    static std::optional<JsonDocument> parse(std::string_view text, const JsonRules& rules, JsonParseError* error);
    JsonValue root() const;
    // How many array elements the rules' max_array_elements dropped.
    std::size_t dropped_elements() const { return dropped_; }

private:
    std::shared_ptr<const void> doc_;
    std::size_t dropped_ = 0;
};

}  // namespace lk
