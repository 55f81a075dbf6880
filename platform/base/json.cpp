/*
 * Reads JSON text in two passes over the same bytes. RuleCheck first walks the parser's events and
 * refuses text that breaks the rules; then the tree is built, by the library's own parser or, when
 * arrays are capped, through CappedBuilder. The finished tree sits behind an untyped shared
 * pointer in JsonDocument, and a JsonValue is a bare pointer into it, so values stay usable just
 * as long as a document sharing that tree lives. Accessors answer a wrong kind or an absent node
 * with null, zero, false or empty instead of throwing.
 */
#include "platform/base/json.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

namespace lk {

using Json = nlohmann::ordered_json;

namespace {
// One shared null stands in for a missing node, so lookups can be chained: get("a").get("b") with
// no "a" ends in null, not in a null dereference.
const Json& null_json() {
    static const Json n;
    return n;
}
const Json& J(const void* p) { return p ? *static_cast<const Json*>(p) : null_json(); }
}  // namespace

// Signed and unsigned numbers are both reported as integer. The default also takes the library's
// types that have no Kind here, such as binary.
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
// Accepts floating-point values too and cuts off the fraction: 2.9 gives 2.
std::int64_t JsonValue::as_int() const { return is_number() ? J(node_).get<std::int64_t>() : 0; }
double JsonValue::as_number() const { return is_number() ? J(node_).get<double>() : 0.0; }
std::string JsonValue::as_string() const { return is_string() ? J(node_).get<std::string>() : std::string(); }

std::size_t JsonValue::size() const {
    const Json& j = J(node_);
    // The library reports size 1 for a string or a number, so without this test a scalar would
    // look like a container of one.
    return (j.is_array() || j.is_object()) ? j.size() : 0;
}

JsonValue JsonValue::at(std::size_t index) const {
    const Json& j = J(node_);
    // The library's const indexing does not check bounds, so the index must be tested before it is
    // used.
    if (!j.is_array() || index >= j.size()) return JsonValue();
    return JsonValue(&j[index]);
}

// Tells a member written as null from an absent one; get() gives a null value for both.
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

namespace {

// A first pass over the text that holds it to the rules before the library
// builds (and later copies and frees) a tree of it. Iterative: the depth is
// counted, never recursed into.
class RuleCheck {
public:
    // Keeps a reference to the rules, so they must outlive the check.
    explicit RuleCheck(const JsonRules& rules) : rules_(rules) {}

    JsonParseError error;

    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(Json::number_integer_t) { return value(); }
    bool number_unsigned(Json::number_unsigned_t) { return value(); }
    bool number_float(Json::number_float_t v, const std::string& text) {
        if (!std::isfinite(v)) return fail_here("number " + text + " is out of range");
        return value();
    }
    bool string(std::string&) { return value(); }
    bool binary(Json::binary_t&) { return value(); }
    bool start_object(std::size_t) { return open(true); }
    bool key(std::string& k) {
        Frame& f = frames_.back();
        // The set is filled just when unique keys are asked for. The repeated name is stored
        // before failing so that the path points at it: {"a":1,"b":2,"a":3} is refused at "/a",
        // not "/b".
        if (rules_.unique_keys && !f.keys.insert(k).second) {
            f.key = k;
            f.has_key = true;
            return fail_here("member \"" + k + "\" appears twice");
        }
        f.key = k;
        f.has_key = true;
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) {
        // A number too large for a double is no syntax error: it has a place.
        if (e.id == 406) return fail_here("number " + token + " is out of range");
        error.path.clear();
        error.reason = e.what();
        return false;
    }

private:
    // One open array or object. The stack of these serves both as the depth count and as the
    // source of the error path.
    struct Frame {
        bool object = false;
        std::size_t index = 0;  // arrays: the next element's index
        std::string key;        // objects: the member being read
        // Separates "no member read yet" from a member whose name is the empty string.
        bool has_key = false;
        std::set<std::string> keys;
    };

    // Runs after a value is complete, so during reading the index is still that value's own. In
    // [1,[2,1e999]] the outer index is 1 and the inner one is 1 when the number fails, which gives
    // "[1][1]".
    bool value() {
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
        return true;
    }
    bool open(bool object) {
        // Tested before the push: with a limit of 128, the 128th nested container is accepted and
        // the 129th refused.
        if (frames_.size() >= rules_.max_depth)
            return fail_here("nested deeper than " + std::to_string(rules_.max_depth) + " levels");
        Frame f;
        f.object = object;
        frames_.push_back(std::move(f));
        return true;
    }
    bool close() {
        // The pop comes first, so the finished container is counted as an element of its parent
        // and not of itself.
        frames_.pop_back();
        return value();
    }
    // The place of the value being read; a very deep one is shortened.
    std::string path() const {
        constexpr std::size_t kShown = 12;
        std::string out;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            // Shortens when at least one level is left out: 14 levels are written in full, while
            // 15 show the first 12, "/..." and the last two.
            if (i == kShown && frames_.size() > kShown + 2) {
                out += "/...";
                i = frames_.size() - 2;
            }
            const Frame& f = frames_[i];
            if (f.object) {
                if (f.has_key) out += "/" + f.key;
            } else {
                out += "[" + std::to_string(f.index) + "]";
            }
        }
        // An empty path means a syntax error to JsonParseError, so a refused top-level value is
        // placed at "/".
        return out.empty() ? "/" : out;
    }
    bool fail_here(std::string reason) {
        error.path = path();
        error.reason = std::move(reason);
        return false;
    }

    const JsonRules& rules_;
    std::vector<Frame> frames_;
};

// Builds the tree as the library's own reader does, but skips every array
// element past the limit, with all it holds, before any of it is built.
class CappedBuilder {
public:
    CappedBuilder(Json& root, std::size_t max_elements) : dom_(root, false), max_(max_elements) {}

    // Counts a dropped container once, whatever it holds. With a limit of 2, [1,2,[3,4],5] gives
    // 2: the inner array and the 5.
    std::size_t dropped = 0;

    bool null() { return keep() ? dom_.null() : true; }
    bool boolean(bool v) { return keep() ? dom_.boolean(v) : true; }
    bool number_integer(Json::number_integer_t v) { return keep() ? dom_.number_integer(v) : true; }
    bool number_unsigned(Json::number_unsigned_t v) { return keep() ? dom_.number_unsigned(v) : true; }
    bool number_float(Json::number_float_t v, const std::string& t) { return keep() ? dom_.number_float(v, t) : true; }
    bool string(std::string& v) { return keep() ? dom_.string(v) : true; }
    bool binary(Json::binary_t& v) { return keep() ? dom_.binary(v) : true; }
    bool start_object(std::size_t n) { return open(false) ? dom_.start_object(n) : true; }
    // Members of a kept object are themselves kept, so a key passed on is followed by its value.
    bool key(std::string& k) { return skip_depth_ == 0 ? dom_.key(k) : true; }
    bool end_object() { return close() ? dom_.end_object() : true; }
    bool start_array(std::size_t n) { return open(true) ? dom_.start_array(n) : true; }
    bool end_array() { return close() ? dom_.end_array() : true; }
    bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& e) {
        return dom_.parse_error(at, token, e);
    }

private:
    // Counts a value of the innermost array; false when it is to be dropped.
    bool keep() {
        // Inside a dropped element nothing is counted again. Object members and the top-level
        // value have no limit.
        if (skip_depth_ > 0) return false;
        if (arrays_.empty() || !arrays_.back().is_array) return true;
        if (arrays_.back().count++ < max_) return true;
        ++dropped;
        return false;
    }
    // Start and end events must reach the builder in pairs. A dropped container raises
    // skip_depth_, as do those nested in it, and close() lowers it again before touching arrays_.
    bool open(bool is_array) {
        if (skip_depth_ > 0 || !keep()) {
            ++skip_depth_;
            return false;
        }
        arrays_.push_back({is_array, 0});
        return true;
    }
    bool close() {
        if (skip_depth_ > 0) {
            --skip_depth_;
            return false;
        }
        arrays_.pop_back();
        return true;
    }

    // Objects get a level as well, which keeps their members from being counted against an array
    // around them.
    struct Level {
        bool is_array;
        std::size_t count;
    };
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t max_;
    std::vector<Level> arrays_;
    std::size_t skip_depth_ = 0;
};

}  // namespace

std::optional<JsonDocument> JsonDocument::parse(std::string_view text, std::string* error) {
    JsonParseError e;
    auto doc = parse(text, JsonRules{}, &e);
    if (!doc && error) *error = e.text();
    return doc;
}

std::optional<JsonDocument> JsonDocument::parse(std::string_view text, const JsonRules& rules, JsonParseError* error) {
    // This pass must come first: it bounds the nesting before a tree exists whose copying or
    // freeing could recurse that deep.
    RuleCheck check(rules);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &check);
    } catch (const std::exception& e) {
        // An exception has no known place, so the path stays empty and the reason is its text.
        check.error = {{}, e.what()};
    }
    if (!ok) {
        if (error) *error = check.error;
        return std::nullopt;
    }
    try {
        JsonDocument d;
        std::shared_ptr<Json> doc;
        // SIZE_MAX stands for no cap, and the library's plain parser is enough.
        if (rules.max_array_elements == SIZE_MAX) {
            doc = std::make_shared<Json>(Json::parse(text.begin(), text.end()));
        } else {
            doc = std::make_shared<Json>();
            CappedBuilder build(*doc, rules.max_array_elements);
            Json::sax_parse(text.begin(), text.end(), &build);
            d.dropped_ = build.dropped;
        }
        // Hides the type from the header while sharing ownership with doc, so the last owner still
        // destroys a Json.
        d.doc_ = std::shared_ptr<const void>(doc, doc.get());
        return d;
    } catch (const std::exception& e) {
        if (error) *error = {{}, e.what()};
        return std::nullopt;
    }
}

// The value owns nothing; keep the document or a copy of it while using it.
JsonValue JsonDocument::root() const { return JsonValue(doc_.get()); }

}  // namespace lk
