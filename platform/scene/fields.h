// Field and method tables of component classes, declared once per class:
//
//   struct Door_script : lk::Component {
//       LK_COMPONENT(Door_script)
//   public:
//       int door_num = 0;
//       lk::NodeRef panel;
//       static void describe(lk::Fields<Door_script>& f) {
//           f.field("door_num", &Door_script::door_num);
//           f.field("panel", &Door_script::panel);
//           f.method("hide_show_fun", &Door_script::hide_show_fun);
//       }
//   };
//
// The scene loader reads authored values through these tables, the template
// copy copies them, and delayed calls and scene-bound controls find methods
// by name in them. Nested records (a struct with its own static `describe`)
// and lists of records are fields too. Class-wide (static) members may be
// declared as fields: the scene then sets the class-wide value.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/assets.h"
#include "platform/base/json.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "platform/scene/plain_function.h"

namespace lk {

// An error in a scene file: where (a JSON path) and why.
class SceneError : public std::runtime_error {
public:
    SceneError(std::string path, std::string reason)
        : std::runtime_error(path + ": " + reason), path_(std::move(path)), reason_(std::move(reason)) {}
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// What a field reader may ask of the loader.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Throws a SceneError for the current path.
    [[noreturn]] void fail(const std::string& reason) { throw SceneError(path_text(), reason); }
    virtual std::string path_text() const = 0;
    virtual void push(std::string segment) = 0;
    virtual void pop() = 0;
    // The node whose component is being read (relative paths start there).
    virtual Node* current_node() = 0;
    // Runs `fn` once every node exists, with the current path restored.
    virtual void defer(std::function<void()> fn) = 0;
    // "/a/b" from the scene root, "a/b" or "../a" from `from`, "." for `from`.
    virtual Node* resolve_node(std::string_view path, Node* from) = 0;
    virtual Picture picture(const std::string& relative_path) = 0;
    virtual SoundClip sound(const std::string& relative_path) = 0;
    // The folder that relative asset paths (fonts, ...) resolve in.
    virtual std::string asset_root() const { return "."; }
};

// Maps the originals of a copied subtree to their copies.
struct CloneMap {
    std::unordered_map<const Node*, Node*> nodes;
    std::unordered_map<const Component*, Component*> components;
    Node* map(Node* n) const {
        auto it = nodes.find(n);
        return it == nodes.end() ? n : it->second;
    }
    Component* map(Component* c) const {
        auto it = components.find(c);
        return it == components.end() ? c : it->second;
    }
};

struct FieldInfo {
    std::string name;
    std::string type_text;  // "int", "list of text", ... for messages and the schema
    PlainFunction<void(void* object, const JsonValue&, LoadContext&)> read;
    PlainFunction<void(const void* from, void* to, const CloneMap&)> copy;
    // What the field table says beside the field (FieldNote).
    std::string meaning;
    bool required = false;
    // The value as a scene would write it ("" when it has no short form).
    PlainFunction<std::string(const void* object)> show;
    // False while nothing is authored: a null reference, an empty text or list.
    PlainFunction<bool(const void* object)> is_set;
    // "" or what is wrong with the authored value (a text field's rule).
    PlainFunction<std::string(const void* object)> check;
    // What the functions above point into, when they need more than their
    // captures (an enumeration's names).
    std::shared_ptr<const void> state;
};

// Whether a component can work with the field left unset; a scene check
// reports a required field left unset as an error.
enum class Need { optional, required };
// A text field's syntax, for scene checks: "" or what is wrong with `value`.
using TextRule = std::string (*)(const std::string& value);

// The one-line meanings of fields and methods are read only by the desktop
// tools (the components listing, scene checks); the browser build keeps them
// out of its download.
#if defined(__EMSCRIPTEN__)
constexpr bool kKeepMeanings = false;
#else
constexpr bool kKeepMeanings = true;
#endif
constexpr const char* kept_meaning(const char* text) { return kKeepMeanings ? text : ""; }

// What a field table says beside a field: a one-line meaning, whether the
// component needs it, and a text field's rule.
struct FieldNote {
    FieldNote(const char* meaning_text = "") : meaning(kept_meaning(meaning_text)) {}
    FieldNote(const char* meaning_text, Need need_value, TextRule rule_fn = nullptr)
        : meaning(kept_meaning(meaning_text)), need(need_value), rule(rule_fn) {}
    const char* meaning;
    Need need = Need::optional;
    TextRule rule = nullptr;
};

struct RecordInfo {
    std::vector<FieldInfo> fields;
    const FieldInfo* field(std::string_view name) const {
        for (const auto& f : fields)
            if (f.name == name) return &f;
        return nullptr;
    }
};

struct MethodInfo {
    std::string name;
    std::string meaning;  // what it does, one line
    // Exactly one is set: a method without an argument, or one that takes a
    // node (the tapped item, the pressed tab button).
    PlainFunction<void(Component&)> call;
    PlainFunction<void(Component&, Node&)> call_with_node;
};

struct ComponentClass : RecordInfo {
    std::string name;
    PlainFunction<std::shared_ptr<Component>()> create;
    PlainFunction<void*(Component&)> object_of;
    std::vector<MethodInfo> methods;
    const MethodInfo* method(std::string_view method_name) const {
        for (const auto& m : methods)
            if (m.name == method_name) return &m;
        return nullptr;
    }
};

// Reads one JSON object into a record through its table; unknown members are errors.
void read_record(const RecordInfo& info, void* object, const JsonValue& json, LoadContext& ctx);
// The lenient form, for data from outside (feeds): members are matched to
// fields by exact name, members without a field are ignored, fields without
// a member keep their value, and a member that cannot be read (wrong type,
// a reference) is skipped and described in `problems`.
void read_record_lenient(const RecordInfo& info, void* object, const JsonValue& json,
                         std::vector<std::string>* problems);
// " (known: a, b, c)" for error messages.
std::string known_fields(const RecordInfo& info);

// A reference to a component of type T on some node; null once either is gone.
// T is a component class, or an interface a component class implements (so a
// lower layer can hold a component of a layer above it without including it).
template <class T>
class ComponentRef {
public:
    ComponentRef() = default;
    explicit ComponentRef(T* c) { set(c); }
    T* get() const {
        auto sp = component_.lock();
        if (!sp || sp->destroyed() || !node_) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(sp.get());
        else return dynamic_cast<T*>(sp.get());
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void set(T* c) {
        Component* component = as_component(c);
        if (!component) {
            component_.reset();
            node_ = NodeRef();
            return;
        }
        node_ = NodeRef(&component->node());
        component_ = component->node().shared_component(component);
    }
    static Component* as_component(T* c) {
        if constexpr (std::is_base_of_v<Component, T>) return c;
        else return dynamic_cast<Component*>(c);
    }

private:
    std::weak_ptr<Component> component_;
    NodeRef node_;
};

// How one value type is read from JSON and copied along with a template.
template <class V, class Enable = void>
struct FieldCodec;

namespace detail {
[[noreturn]] void wrong_type(LoadContext& ctx, const char* expected, const JsonValue& j);
void read_floats(LoadContext& ctx, const JsonValue& j, float* out, std::size_t min_n, std::size_t max_n,
                 const char* what);
// A number as a float; one beyond the float range is an error, not infinity.
float read_float(LoadContext& ctx, const JsonValue& j);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static std::string type_text() { return "bool"; }
    static void read(const JsonValue& j, bool& v, LoadContext& ctx) {
        if (!j.is_bool()) detail::wrong_type(ctx, "bool", j);
        v = j.as_bool();
    }
    static void copy(const bool& a, bool& b, const CloneMap&) { b = a; }
};

template <>
struct FieldCodec<int> {
    static std::string type_text() { return "int"; }
    static void read(const JsonValue& j, int& v, LoadContext& ctx);
    static void copy(const int& a, int& b, const CloneMap&) { b = a; }
};

template <>
struct FieldCodec<float> {
    static std::string type_text() { return "float"; }
    static void read(const JsonValue& j, float& v, LoadContext& ctx) { v = detail::read_float(ctx, j); }
    static void copy(const float& a, float& b, const CloneMap&) { b = a; }
};

template <>
struct FieldCodec<double> {
    static std::string type_text() { return "float"; }
    static void read(const JsonValue& j, double& v, LoadContext& ctx) {
        if (!j.is_number()) detail::wrong_type(ctx, "number", j);
        v = j.as_number();
    }
    static void copy(const double& a, double& b, const CloneMap&) { b = a; }
};

template <>
struct FieldCodec<std::string> {
    static std::string type_text() { return "text"; }
    static void read(const JsonValue& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) detail::wrong_type(ctx, "text", j);
        v = j.as_string();
    }
    static void copy(const std::string& a, std::string& b, const CloneMap&) { b = a; }
};

template <>
struct FieldCodec<Vec2> {
    static std::string type_text() { return "2D vector"; }
    static void read(const JsonValue& j, Vec2& v, LoadContext& ctx) {
        float f[2] = {0, 0};
        detail::read_floats(ctx, j, f, 2, 2, "2D vector [x, y]");
        v = {f[0], f[1]};
    }
    static void copy(const Vec2& a, Vec2& b, const CloneMap&) { b = a; }
};

template <>
struct FieldCodec<Vec3> {
    static std::string type_text() { return "3D vector"; }
    static void read(const JsonValue& j, Vec3& v, LoadContext& ctx) {
        float f[3] = {0, 0, 0};
        detail::read_floats(ctx, j, f, 2, 3, "3D vector [x, y, z]");
        v = {f[0], f[1], f[2]};
    }
    static void copy(const Vec3& a, Vec3& b, const CloneMap&) { b = a; }
};

template <>
struct FieldCodec<Color> {
    static std::string type_text() { return "colour"; }
    // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
    static void read(const JsonValue& j, Color& v, LoadContext& ctx);
    static void copy(const Color& a, Color& b, const CloneMap&) { b = a; }
};

template <>
struct FieldCodec<NodeRef> {
    static std::string type_text() { return "node path"; }
    static void read(const JsonValue& j, NodeRef& v, LoadContext& ctx);
    static void copy(const NodeRef& a, NodeRef& b, const CloneMap& m) { b = NodeRef(m.map(a.get())); }
};

template <>
struct FieldCodec<Picture> {
    static std::string type_text() { return "picture"; }
    static void read(const JsonValue& j, Picture& v, LoadContext& ctx);
    static void copy(const Picture& a, Picture& b, const CloneMap&) { b = a; }
};

template <>
struct FieldCodec<SoundClip> {
    static std::string type_text() { return "sound"; }
    static void read(const JsonValue& j, SoundClip& v, LoadContext& ctx);
    static void copy(const SoundClip& a, SoundClip& b, const CloneMap&) { b = a; }
};

namespace detail {
// Resolves a component path after the tree exists; `assign` sets `target` to
// the named node's component and tells whether it had one.
void read_component_path(const JsonValue& j, LoadContext& ctx, const char* type_name, void* target,
                         bool (*assign)(void* target, Node* n));
}  // namespace detail

template <class T>
struct FieldCodec<ComponentRef<T>> {
    static std::string type_text() { return std::string("reference to ") + T::component_type_name; }
    static void read(const JsonValue& j, ComponentRef<T>& v, LoadContext& ctx) {
        detail::read_component_path(j, ctx, T::component_type_name, &v, [](void* target, Node* n) {
            T* c = n->get<T>();
            static_cast<ComponentRef<T>*>(target)->set(c);
            return c != nullptr;
        });
    }
    static void copy(const ComponentRef<T>& a, ComponentRef<T>& b, const CloneMap& m) {
        T* c = a.get();
        Component* copy = c ? m.map(ComponentRef<T>::as_component(c)) : nullptr;
        if constexpr (std::is_base_of_v<Component, T>) b.set(static_cast<T*>(copy));
        else b.set(dynamic_cast<T*>(copy));
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static std::string type_text() { return "list of " + FieldCodec<E>::type_text(); }
    static void read(const JsonValue& j, std::vector<E>& v, LoadContext& ctx) {
        if (!j.is_array()) detail::wrong_type(ctx, "list", j);
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.push(std::to_string(i));
            FieldCodec<E>::read(j.at(i), v[i], ctx);
            ctx.pop();
        }
    }
    static void copy(const std::vector<E>& a, std::vector<E>& b, const CloneMap& m) {
        b.resize(a.size());
        for (std::size_t i = 0; i < a.size(); ++i) FieldCodec<E>::copy(a[i], b[i], m);
    }
};

template <class T>
class Fields;

template <class R>
const RecordInfo& record_info_of();

namespace detail {
template <class T>
struct is_vector : std::false_type {};
template <class E, class A>
struct is_vector<std::vector<E, A>> : std::true_type {};
template <class T>
struct is_shared_ptr : std::false_type {};
template <class E>
struct is_shared_ptr<std::shared_ptr<E>> : std::true_type {};
std::string number_text(double v);
std::string quoted_text(const std::string& s);
}  // namespace detail

// A field's value as scene text, for the components listing ("" when it has
// no short form).
template <class V>
std::string show_value(const V& v) {
    if constexpr (std::is_same_v<V, bool>) {
        return v ? "true" : "false";
    } else if constexpr (std::is_integral_v<V>) {
        return std::to_string(v);
    } else if constexpr (std::is_floating_point_v<V>) {
        return detail::number_text(v);
    } else if constexpr (std::is_same_v<V, std::string>) {
        return detail::quoted_text(v);
    } else if constexpr (std::is_same_v<V, Vec2>) {
        return "[" + detail::number_text(v.x) + ", " + detail::number_text(v.y) + "]";
    } else if constexpr (std::is_same_v<V, Vec3>) {
        return "[" + detail::number_text(v.x) + ", " + detail::number_text(v.y) + ", " + detail::number_text(v.z) + "]";
    } else if constexpr (std::is_same_v<V, Color>) {
        return "[" + detail::number_text(v.r) + ", " + detail::number_text(v.g) + ", " + detail::number_text(v.b) +
               ", " + detail::number_text(v.a) + "]";
    } else if constexpr (detail::is_shared_ptr<V>::value) {
        return v ? "set" : "none";
    } else if constexpr (detail::is_vector<V>::value) {
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + show_value(v[i]);
        return out + "]";
    } else if constexpr (requires { v.get(); }) {
        return v.get() ? "set" : "none";
    } else if constexpr (requires(Fields<V> & f) { V::describe(f); }) {
        std::string out = "{";
        const auto& fields = record_info_of<V>().fields;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string shown = fields[i].show ? fields[i].show(&v) : "";
            out += (i ? ", " : "") + fields[i].name + (shown.empty() ? "" : ": " + shown);
        }
        return out + "}";
    } else {
        return "";
    }
}

// Whether anything is authored in a value (null references and empty texts
// and lists count as unset).
template <class V>
bool value_is_set(const V& v) {
    if constexpr (std::is_same_v<V, std::string> || detail::is_vector<V>::value) return !v.empty();
    else if constexpr (detail::is_shared_ptr<V>::value) return v != nullptr;
    else if constexpr (requires { v.get(); }) return v.get() != nullptr;
    else return true;
}

// A record: a plain struct with `static void describe(lk::Fields<R>&)`.
template <class R>
struct FieldCodec<R, std::enable_if_t<std::is_class_v<R> && !std::is_base_of_v<Component, R> &&
                                      std::is_invocable_v<decltype(&R::describe), Fields<R>&>>> {
    static std::string type_text() {
        std::string out = "record {";
        const auto& fields = record_info_of<R>().fields;
        for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? ", " : "") + fields[i].name;
        return out + "}";
    }
    static void read(const JsonValue& j, R& v, LoadContext& ctx) {
        if (!j.is_object()) detail::wrong_type(ctx, "object", j);
        read_record(record_info_of<R>(), &v, j, ctx);
    }
    static void copy(const R& a, R& b, const CloneMap& m) {
        for (const auto& f : record_info_of<R>().fields) f.copy(&a, &b, m);
    }
};

template <class T>
class Fields {
public:
    explicit Fields(RecordInfo& info, ComponentClass* cls = nullptr) : info_(info), class_(cls) {}

    template <class V, class B>
    void field(const char* name, V B::*member, FieldNote note = {}) {
        static_assert(std::is_base_of_v<B, T> || std::is_same_v<B, T>);
        FieldInfo f;
        f.name = name;
        f.type_text = FieldCodec<V>::type_text();
        f.read = [member](void* o, const JsonValue& j, LoadContext& ctx) {
            FieldCodec<V>::read(j, static_cast<T*>(o)->*member, ctx);
        };
        f.copy = [member](const void* a, void* b, const CloneMap& m) {
            FieldCodec<V>::copy(static_cast<const T*>(a)->*member, static_cast<T*>(b)->*member, m);
        };
        add(std::move(f), note, [member](const void* o) -> const V& { return static_cast<const T*>(o)->*member; });
    }

    // A class-wide value set by the scene; copies leave it alone.
    template <class V>
    void field(const char* name, V* class_wide, FieldNote note = {}) {
        FieldInfo f;
        f.name = name;
        f.type_text = FieldCodec<V>::type_text();
        f.read = [class_wide](void*, const JsonValue& j, LoadContext& ctx) {
            FieldCodec<V>::read(j, *class_wide, ctx);
        };
        f.copy = [](const void*, void*, const CloneMap&) {};
        add(std::move(f), note, [class_wide](const void*) -> const V& { return *class_wide; });
    }

    // An enumeration written in the scene by the names given here.
    template <class E, class B>
    void enum_field(const char* name, E B::*member, std::initializer_list<std::pair<const char*, E>> names,
                    FieldNote note = {}) {
        struct Names {
            std::vector<std::pair<std::string, E>> table;
            std::string text = "one of";
        };
        auto state = std::make_shared<Names>();
        state->table.assign(names.begin(), names.end());
        for (const auto& [n, e] : state->table) state->text += " '" + n + "'";
        const Names* known = state.get();
        FieldInfo f;
        f.name = name;
        f.type_text = state->text;
        f.read = [member, known](void* o, const JsonValue& j, LoadContext& ctx) {
            if (!j.is_string()) detail::wrong_type(ctx, "text", j);
            const std::string s = j.as_string();
            for (const auto& [n, e] : known->table)
                if (n == s) {
                    static_cast<T*>(o)->*member = e;
                    return;
                }
            ctx.fail("'" + s + "' is not " + known->text);
        };
        f.copy = [member](const void* a, void* b, const CloneMap&) {
            static_cast<T*>(b)->*member = static_cast<const T*>(a)->*member;
        };
        f.meaning = note.meaning;
        f.required = note.need == Need::required;
        f.show = [member, known](const void* o) -> std::string {
            for (const auto& [n, e] : known->table)
                if (e == static_cast<const T*>(o)->*member) return "\"" + n + "\"";
            return "";
        };
        f.state = std::move(state);
        f.is_set = [](const void*) { return true; };
        info_.fields.push_back(std::move(f));
    }

    // A method that delayed calls and scene-bound controls can name;
    // `meaning` says in one line what it does.
    template <class B>
    void method(const char* name, void (B::*fn)(), const char* meaning = "") {
        static_assert(std::is_base_of_v<B, T> || std::is_same_v<B, T>);
        if (!class_) return;
        class_->methods.push_back(
            {name, kept_meaning(meaning), [fn](Component& c) { (static_cast<T&>(c).*fn)(); }, nullptr});
    }
    // A method that a scene-bound control calls with a node it names.
    template <class B>
    void method(const char* name, void (B::*fn)(Node&), const char* meaning = "") {
        static_assert(std::is_base_of_v<B, T> || std::is_same_v<B, T>);
        if (!class_) return;
        class_->methods.push_back(
            {name, kept_meaning(meaning), nullptr, [fn](Component& c, Node& arg) { (static_cast<T&>(c).*fn)(arg); }});
    }

private:
    // Adds the field with what its note says; `value` reads it from an object.
    template <class Get>
    void add(FieldInfo f, const FieldNote& note, Get value) {
        using V = std::decay_t<decltype(value(nullptr))>;
        f.meaning = note.meaning;
        f.required = note.need == Need::required;
        f.show = [value](const void* o) { return show_value(value(o)); };
        f.is_set = [value](const void* o) { return value_is_set(value(o)); };
        if (note.rule) {
            if constexpr (std::is_same_v<V, std::string>) {
                f.check = [value, rule = note.rule](const void* o) { return rule(value(o)); };
            } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
                // Every entry of a list of texts follows the rule.
                f.check = [value, rule = note.rule](const void* o) {
                    const auto& list = value(o);
                    for (std::size_t i = 0; i < list.size(); ++i)
                        if (std::string why = rule(list[i]); !why.empty())
                            return "entry " + std::to_string(i) + ": " + why;
                    return std::string();
                };
            }
        }
        info_.fields.push_back(std::move(f));
    }

    RecordInfo& info_;
    ComponentClass* class_;
};

// A record of type R read leniently from outside data (see read_record_lenient).
template <class R>
R read_record_lenient(const JsonValue& json, std::vector<std::string>* problems);

template <class R>
const RecordInfo& record_info_of() {
    static const RecordInfo info = [] {
        RecordInfo i;
        Fields<R> f(i);
        R::describe(f);
        return i;
    }();
    return info;
}

template <class R>
R read_record_lenient(const JsonValue& json, std::vector<std::string>* problems) {
    R r{};
    read_record_lenient(record_info_of<R>(), &r, json, problems);
    return r;
}

template <class T>
const ComponentClass& class_of() {
    static const ComponentClass cls = [] {
        ComponentClass c;
        c.name = T::component_type_name;
        if constexpr (std::is_default_constructible_v<T>)
            c.create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
        c.object_of = [](Component& comp) -> void* { return static_cast<T*>(&comp); };
        if constexpr (requires(Fields<T> & f) { T::describe(f); }) {
            Fields<T> f(c, &c);
            T::describe(f);
        }
        return c;
    }();
    return cls;
}

}  // namespace lk
