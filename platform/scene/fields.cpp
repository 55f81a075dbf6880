/*
 * Turns authored JSON values into typed members and reports whatever does not fit as a SceneError
 * carrying the path of the value. A record is walked key by key through its RecordInfo, and the
 * matching field's reader checks the JSON kind before it converts. Node and component paths need
 * the finished tree, so their readers queue the lookup with LoadContext::defer. LoadContext::fail
 * throws, so code after a check can rely on it having passed. The lenient reader drives the same
 * field readers with a context that refuses references and assets, and collects messages instead
 * of stopping.
 */
#include "platform/scene/fields.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace lk {

namespace detail {

void wrong_type(LoadContext& ctx, const char* expected, const JsonValue& j) {
    ctx.fail(std::string("expected ") + expected + ", found " + JsonValue::kind_name(j.kind()));
}

// The count is checked before the first write, so `out` needs room for `max_n` floats and no more.
// Slots beyond a shorter list keep what the caller put there: with a range of 2 to 3, [4, 5]
// leaves out[2] untouched.
void read_floats(LoadContext& ctx, const JsonValue& j, float* out, std::size_t min_n, std::size_t max_n,
                 const char* what) {
    if (!j.is_array()) wrong_type(ctx, what, j);
    // "found array" alone does not tell an author that the count is what is wrong.
    if (j.size() < min_n || j.size() > max_n)
        ctx.fail(std::string("expected ") + what + ", found " + std::to_string(j.size()) +
                 (j.size() == 1 ? " value" : " values"));
    for (std::size_t i = 0; i < j.size(); ++i) {
        const JsonValue e = j.at(i);
        ctx.push(std::to_string(i));
        out[i] = read_float(ctx, e);
        ctx.pop();
    }
}

float read_float(LoadContext& ctx, const JsonValue& j) {
    if (!j.is_number()) wrong_type(ctx, "number", j);
    const double d = j.as_number();
    // Tested as a double, before the cast: 1e39 is finite here but does not fit a float.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        ctx.fail("number " + j.dump() + " is out of range");
    return static_cast<float>(d);
}

void read_component_path(const JsonValue& j, LoadContext& ctx, const char* type_name, void* target,
                         bool (*assign)(void* target, Node* n)) {
    if (j.is_null()) return;
    if (!j.is_string()) wrong_type(ctx, "node path", j);
    const std::string path = j.as_string();
    Node* from = ctx.current_node();
    // Runs after this function has returned, so the path is captured by value, while `ctx` and
    // `target` must still be at the same address by then. The list codec meets this by resizing
    // the vector before it reads the entries.
    ctx.defer([&ctx, path, from, type_name, target, assign] {
        Node* n = ctx.resolve_node(path, from);
        if (!n) ctx.fail("no node at path '" + path + "'");
        if (!assign(target, n)) ctx.fail("node '" + path + "' has no " + type_name + " component");
    });
}

// %g keeps six significant digits, so a float holding 0.1 shows as 0.1 and not as the longer
// double it widens to; 1234567 becomes 1.23457e+06.
std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string quoted_text(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace detail

void FieldCodec<int>::read(const JsonValue& j, int& v, LoadContext& ctx) {
    if (!j.is_number()) detail::wrong_type(ctx, "int", j);
    const double d = j.as_number();
    // A whole number written as a real is accepted: 3.0 equals its floor and is stored as 3, while
    // 3.5 fails.
    if (!j.is_integer() && d != std::floor(d)) ctx.fail("expected int, found " + j.dump());
    // Has to come before the casts: converting a double too large for int64 is undefined, and a
    // wider integer would lose its value on the way to int.
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        ctx.fail("int out of range: " + j.dump());
    v = static_cast<int>(j.is_integer() ? j.as_int() : static_cast<std::int64_t>(d));
}

void FieldCodec<Color>::read(const JsonValue& j, Color& v, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.as_string();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The length is tested too, because sscanf alone would ignore trailing text and accept a
        // last pair with one digit. "#ff8000" gives 255, 128, 0 and leaves alpha at 255, so the
        // colour is about {1, 0.502, 0, 1}.
        const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
                        (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
        if (!ok) ctx.fail("colour '" + s + "' is not #rrggbb or #rrggbbaa");
        v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return;
    }
    // Preset to 1 so that a list of three numbers gives an opaque colour.
    float f[4] = {1, 1, 1, 1};
    detail::read_floats(ctx, j, f, 3, 4, "colour [r, g, b, a] or \"#rrggbb\"");
    v = {f[0], f[1], f[2], f[3]};
}

void FieldCodec<NodeRef>::read(const JsonValue& j, NodeRef& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = NodeRef();
        return;
    }
    if (!j.is_string()) detail::wrong_type(ctx, "node path", j);
    const std::string path = j.as_string();
    Node* from = ctx.current_node();
    NodeRef* target = &v;
    // Null clears the reference at once, but a path leaves `v` as it was until the deferred lookup
    // runs.
    ctx.defer([&ctx, path, from, target] {
        Node* n = ctx.resolve_node(path, from);
        if (!n) ctx.fail("no node at path '" + path + "'");
        *target = NodeRef(n);
    });
}

void FieldCodec<Picture>::read(const JsonValue& j, Picture& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) detail::wrong_type(ctx, "picture file", j);
    v = ctx.picture(j.as_string());
}

void FieldCodec<SoundClip>::read(const JsonValue& j, SoundClip& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) detail::wrong_type(ctx, "sound file", j);
    v = ctx.sound(j.as_string());
}

std::string known_fields(const RecordInfo& info) {
    if (info.fields.empty()) return " (this type has no fields)";
    std::string out = " (known:";
    for (std::size_t i = 0; i < info.fields.size(); ++i) out += (i ? ", " : " ") + info.fields[i].name;
    return out + ")";
}

// Members absent from the JSON keep the value the object already has.
void read_record(const RecordInfo& info, void* object, const JsonValue& json, LoadContext& ctx) {
    for (const auto& key : json.keys()) {
        const FieldInfo* f = info.field(key);
        // Pushed before the check, so the error for an unknown key has that key in its path.
        ctx.push(key);
        if (!f) ctx.fail("unknown field" + known_fields(info));
        f->read(object, json.get(key), ctx);
        ctx.pop();
    }
}

namespace {

// Outside data names no nodes or assets: anything that would need them is
// reported as a problem of that member.
class LenientContext : public LoadContext {
public:
    std::string path_text() const override {
        std::string out;
        for (const auto& s : path_) out += "/" + s;
        return out.empty() ? "/" : out;
    }
    void push(std::string segment) override { path_.push_back(std::move(segment)); }
    void pop() override {
        if (!path_.empty()) path_.pop_back();
    }
    Node* current_node() override { return nullptr; }
    // Throws at once instead of queueing, so a node path fails inside its own field's read and
    // costs only that member. The codecs handle null before they defer, so a null reference does
    // not end up here.
    void defer(std::function<void()>) override { fail("references are not read from outside data"); }
    Node* resolve_node(std::string_view, Node*) override { return nullptr; }
    Picture picture(const std::string&) override { fail("pictures are not read from outside data"); }
    SoundClip sound(const std::string&) override { fail("sounds are not read from outside data"); }
    std::size_t depth() const { return path_.size(); }
    void truncate(std::size_t n) { path_.resize(n); }

private:
    std::vector<std::string> path_;
};

}  // namespace

void read_record_lenient(const RecordInfo& info, void* object, const JsonValue& json,
                         std::vector<std::string>* problems) {
    if (!json.is_object()) {
        if (problems)
            problems->push_back(std::string("expected an object, found ") + JsonValue::kind_name(json.kind()));
        return;
    }
    LenientContext ctx;
    for (const auto& key : json.keys()) {
        const FieldInfo* f = info.field(key);
        if (!f) continue;
        ctx.push(key);
        try {
            // Nested records still go through the strict read_record, so an unknown member inside
            // one fails the whole outer member.
            f->read(object, json.get(key), ctx);
        } catch (const SceneError& e) {
            if (problems) problems->push_back(e.what());
        }
        // A throw skips the pops of the nested readers. Without this reset the next member's
        // message would start with their leftover segments.
        ctx.truncate(0);
    }
}

}  // namespace lk
