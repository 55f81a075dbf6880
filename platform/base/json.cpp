#include "platform/base/json.h"

#include <nlohmann/json.hpp>

namespace lk {

using Json = nlohmann::ordered_json;

namespace {
const Json& null_json() {
    static const Json n;
    return n;
}
const Json& J(const void* p) { return p ? *static_cast<const Json*>(p) : null_json(); }
}  // namespace

JsonValue::Kind JsonValue::kind() const {
    const Json& j = J(node_);
    switch (j.type()) {
        case Json::value_t::boolean: return Kind::boolean;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return Kind::integer;
        case Json::value_t::number_float: return Kind::number;
        case Json::value_t::string: return Kind::string;
        case Json::value_t::array: return Kind::array;
        case Json::value_t::object: return Kind::object;
        default: return Kind::null;
    }
}

const char* JsonValue::kind_name(Kind kind) {
    switch (kind) {
        case Kind::null: return "null";
        case Kind::boolean: return "boolean";
        case Kind::integer: return "integer";
        case Kind::number: return "number";
        case Kind::string: return "string";
        case Kind::array: return "array";
        case Kind::object: return "object";
    }
    return "?";
}

bool JsonValue::as_bool() const { return is_bool() && J(node_).get<bool>(); }
std::int64_t JsonValue::as_int() const { return is_number() ? J(node_).get<std::int64_t>() : 0; }
double JsonValue::as_number() const { return is_number() ? J(node_).get<double>() : 0.0; }
std::string JsonValue::as_string() const { return is_string() ? J(node_).get<std::string>() : std::string(); }

std::size_t JsonValue::size() const {
    const Json& j = J(node_);
    return (j.is_array() || j.is_object()) ? j.size() : 0;
}

JsonValue JsonValue::at(std::size_t index) const {
    const Json& j = J(node_);
    if (!j.is_array() || index >= j.size()) return JsonValue();
    return JsonValue(&j[index]);
}

bool JsonValue::has(std::string_view key) const {
    const Json& j = J(node_);
    return j.is_object() && j.find(std::string(key)) != j.end();
}

JsonValue JsonValue::get(std::string_view key) const {
    const Json& j = J(node_);
    if (!j.is_object()) return JsonValue();
    auto it = j.find(std::string(key));
    return it == j.end() ? JsonValue() : JsonValue(&*it);
}

std::vector<std::string> JsonValue::keys() const {
    std::vector<std::string> out;
    const Json& j = J(node_);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

std::string JsonValue::dump() const { return J(node_).dump(); }

std::optional<JsonDocument> JsonDocument::parse(std::string_view text, std::string* error) {
    try {
        auto doc = std::make_shared<Json>(Json::parse(text.begin(), text.end()));
        JsonDocument d;
        d.doc_ = std::shared_ptr<const void>(doc, doc.get());
        return d;
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

JsonValue JsonDocument::root() const { return JsonValue(doc_.get()); }

}  // namespace lk
