/*
 * Turns the text of a scene file into a tree of nodes with their components and hands it to a
 * World. Once the file's outer shape is checked, nodes are read from the root down: a node's own
 * members first, then its components, then its children. Work that needs the whole tree is queued
 * during this walk and run after it. A stack of path steps follows the walk, so an error can name
 * its place in the file. Depending on the entry point, the first error is thrown, or errors are
 * gathered while reading goes on.
 */
#include "platform/scene/scene_loader.h"

#include <set>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/world.h"

namespace lk {

// Returns null for an unregistered name; read_component() turns that into an error at the
// component's path.
const ComponentClass* ComponentRegistry::find(const std::string& name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [n, c] : classes_) out.push_back(n);
    return out;
}

// The static is constructed on the first call, so code running before main in another source file
// can use the registry whatever the initialization order.
ComponentRegistry& component_registry() {
    static ComponentRegistry registry;
    return registry;
}

// Holds the state of one reading and is also the context that field readers call back into. Use a
// builder for a single build(): root_ and deferred_ are not cleared afterwards. As a friend of
// Node it fills private fields directly instead of going through the setters.
class SceneBuilder : public LoadContext {
public:
    // The registry, the store and the error list are not owned and must outlive the builder. A
    // null `errors` selects throwing at the first error.
    SceneBuilder(const ComponentRegistry& registry, AssetStore& assets, std::vector<SceneError>* errors = nullptr)
        : registry_(registry), assets_(assets), errors_(errors) {}

    std::shared_ptr<Node> build(const std::string& text) {
        JsonRules rules;
        rules.unique_keys = true;  // a member written twice is a mistake, not a choice of the last
        JsonParseError e;
        auto doc = JsonDocument::parse(text, rules, &e);
        if (!doc) {
            // Without a path the text as a whole failed to parse; otherwise the parser names the
            // member at fault, and that path is passed on.
            if (e.path.empty()) throw SceneError("/", "not valid JSON: " + e.reason);
            throw SceneError(e.path, e.reason);
        }
        const JsonValue top = doc->root();
        if (!top.is_object()) throw SceneError("/", "a scene file is a JSON object with a \"nodes\" member");
        for (const auto& key : top.keys())
            if (key != "nodes" && key != "format" && key != "comment")
                throw SceneError("/" + key, "unknown member (expected nodes, format, comment)");
        // The member is optional: a file without it is read as the current format.
        if (top.has("format")) {
            const JsonValue format = top.get("format");
            if (!format.is_integer() || format.as_int() != kSceneFormat)
                throw SceneError("/format", "unsupported scene format " + format.dump() + " (this program reads " +
                                                std::to_string(kSceneFormat) + ")");
        }
        const JsonValue nodes = top.get("nodes");
        if (!nodes.is_object()) throw SceneError("/nodes", "expected the root node object");
        path_ = {Segment{"nodes"}};
        // Not wrapped in attempt(): a root that is no object or has no usable name ends the build
        // even when errors are collected.
        root_ = read_node(nodes, nullptr);
        // By now root_ is set and every node that could be read exists, so references to later
        // siblings resolve. Each function runs with the path and node it was deferred under. It
        // must not defer again, since growing deferred_ would invalidate this loop.
        for (auto& d : deferred_) {
            path_ = d.path;
            current_ = d.node;
            attempt(d.fn);
        }
        return root_;
    }

    void push(std::string segment) override { path_.push_back(Segment{std::move(segment)}); }
    void pop() override { path_.pop_back(); }
    Node* current_node() override { return current_; }
    // Copies the path, because path_ will have moved on by the time the function runs and its
    // errors must still name the field that asked.
    void defer(std::function<void()> fn) override { deferred_.push_back({path_, current_, std::move(fn)}); }

    // A leading "/" starts at the root, whose own name is not part of the path: "/inventory/i_btn"
    // looks for "inventory/i_btn" below it. Other paths start at `from`. While nodes are still
    // being read root_ is null, so absolute paths resolve only from deferred functions.
    Node* resolve_node(std::string_view path, Node* from) override {
        if (!path.empty() && path.front() == '/') return root_ ? root_->find(path.substr(1)) : nullptr;
        return from ? from->find(path) : nullptr;
    }

    Picture picture(const std::string& relative_path) override {
        std::string why;
        // path_text() compares sibling names at each node step, so it is built only for a picture
        // the store does not have yet.
        Picture p = assets_.has_picture(relative_path) ? assets_.picture(relative_path, &why)
                                                       : assets_.picture(relative_path, &why, path_text());
        if (!p) fail(why);
        return p;
    }

    std::string asset_root() const override { return assets_.root(); }

    SoundClip sound(const std::string& relative_path) override {
        std::string why;
        SoundClip s = assets_.sound(relative_path, &why);
        if (!s) fail(why);
        return s;
    }

private:
    // Runs one part of the reading. Collecting errors, a failed part is noted
    // and the reading goes on with the next; otherwise the error goes up.
    template <class F>
    void attempt(F&& fn) {
        if (!errors_) {
            fn();
            return;
        }
        // Code that fails has usually pushed steps it never popped. Cutting the path back to this
        // depth lets the next part start from the right place. Exceptions other than SceneError
        // pass through.
        const std::size_t depth = path_.size();
        try {
            fn();
        } catch (const SceneError& e) {
            errors_->push_back(e);
            path_.resize(depth);
        }
    }

    // One step of the error path. A node's step is worked out only when an
    // error is reported: naming it needs a look at its earlier siblings.
    struct Segment {
        std::string text;
        const Node* parent = nullptr;  // set: the child at `index` of parent
        std::size_t index = 0;
    };
    // The raw node pointers here and in the path stay valid because a node is attached to its
    // parent before anything in it can be deferred, and is not removed when a part of it fails.
    struct Deferred {
        std::vector<Segment> path;
        Node* node;
        std::function<void()> fn;
    };

    // Gives, for example, "/nodes/Main/Panel/components/Image[1]/color": the fixed first step,
    // node names from the root down, then the member.
    std::string path_text() const override {
        std::string out;
        for (const Segment& s : path_) out += "/" + (s.parent ? name_segment(*s.parent, s.index) : s.text);
        return out.empty() ? "/" : out;
    }

    Vec3 read_vec3(const JsonValue& j, const char* key, Vec3 fallback) {
        if (!j.has(key)) return fallback;
        push(key);
        Vec3 v = fallback;
        const JsonValue e = j.get(key);
        if (std::string(key) == "rotation") {
            // Two angles would silently turn about x and y; a scene that means
            // the screen's axis writes one number.
            if (e.is_number()) {
                // "rotation": 45 becomes {0, 0, 45}.
                v = {0, 0, detail::read_float(*this, e)};
            } else {
                float f[3] = {fallback.x, fallback.y, fallback.z};
                detail::read_floats(*this, e, f, 3, 3, "degrees [x, y, z], or one number for z");
                v = {f[0], f[1], f[2]};
            }
        } else {
            // Starting from the fallback gives z its default when only two numbers are written:
            // "scale": [2, 3] yields {2, 3, 1}.
            float f[3] = {fallback.x, fallback.y, fallback.z};
            detail::read_floats(*this, e, f, 2, 3, "[x, y] or [x, y, z]");
            v = {f[0], f[1], f[2]};
        }
        pop();
        return v;
    }

    // Reads one node and everything below it. For a child the caller must already have pushed one
    // path step, which is replaced here; for the root, with a null parent, a step is added. A
    // failure before the node is created leaves nothing in the tree, while a later one that is
    // collected leaves the node there with defaults for what failed.
    std::shared_ptr<Node> read_node(const JsonValue& j, Node* parent) {
        static const std::set<std::string> members = {"name",     "tag",        "active",   "position", "scale",
                                                      "rotation", "components", "children", "comment"};
        if (!j.is_object()) fail("expected a node object");
        const JsonValue name = j.get("name");
        if (!name.is_string() || name.as_string().empty()) fail("a node needs a \"name\" (non-empty text)");
        // Paths are split at "/" and read "." and ".." as steps: no path would reach such a node.
        const std::string& text = name.as_string();
        if (text.find('/') != std::string::npos || text == "." || text == "..") {
            push("name");
            fail("node name '" + text + "' cannot be reached by a path (no \"/\", not \".\" or \"..\")");
        }
        // The root is at depth 0, so exactly kMaxNodeDepth levels are accepted. The limit also
        // bounds the recursion of this function.
        if (depth_ >= kMaxNodeDepth) fail("nodes nested deeper than " + std::to_string(kMaxNodeDepth) + " levels");
        auto node = std::make_shared<Node>(name.as_string());
        if (parent) {
            node->parent_ = parent;
            parent->children_.push_back(node);
            // The name is known to be valid now, so the provisional "children[i]" step gives way
            // to one that is named on demand. The index is the place in children_, which falls
            // behind the file's index when an earlier sibling was rejected.
            path_.back() = Segment{{}, parent, parent->children_.size() - 1};
        } else {
            path_.push_back(Segment{node->name()});
        }
        for (const auto& key : j.keys())
            if (!members.count(key))
                attempt([&] {
                    push(key);
                    fail(
                        "unknown node member (expected name, tag, active, position, scale, rotation, components, "
                        "children)");
                });
        if (j.has("tag"))
            attempt([&] {
                push("tag");
                if (!j.get("tag").is_string()) detail::wrong_type(*this, "text", j.get("tag"));
                node->tag_ = j.get("tag").as_string();
                pop();
            });
        if (j.has("active"))
            attempt([&] {
                push("active");
                if (!j.get("active").is_bool()) detail::wrong_type(*this, "bool", j.get("active"));
                node->active_self_ = j.get("active").as_bool();
                pop();
            });
        // Writing the transform fields directly needs no mark_transform_dirty(): a new node starts
        // with world_dirty_ set.
        attempt([&] { node->local_position_ = read_vec3(j, "position", {0, 0, 0}); });
        attempt([&] { node->local_scale_ = read_vec3(j, "scale", {1, 1, 1}); });
        attempt([&] {
            const Vec3 r = read_vec3(j, "rotation", {0, 0, 0});
            // Keeps the range that local_rotation() promises, so -90 in the file is stored as 270.
            node->local_rotation_ = {normalize_degrees(r.x), normalize_degrees(r.y), normalize_degrees(r.z)};
        });

        if (j.has("components")) attempt([&] { read_components(j.get("components"), *node); });
        if (j.has("children"))
            attempt([&] {
                const JsonValue kids = j.get("children");
                if (!kids.is_array()) {
                    push("children");
                    detail::wrong_type(*this, "list of nodes", kids);
                }
                // Each child is read in its own attempt(), so a collected error still reaches the
                // decrement below. When errors are thrown instead, the builder is abandoned.
                ++depth_;
                for (std::size_t i = 0; i < kids.size(); ++i) {
                    path_.push_back(Segment{"children[" + std::to_string(i) + "]"});
                    attempt([&] { read_node(kids.at(i), node.get()); });
                    // Removes exactly this child's step, whether it was replaced or not, as
                    // attempt() restored the depth that includes it.
                    path_.pop_back();
                }
                --depth_;
            });
        return node;
    }

    // A node's place in error paths is its name, with its index when an
    // earlier sibling shares the name.
    static std::string name_segment(const Node& parent, std::size_t index) {
        const std::string& name = parent.children_[index]->name();
        for (std::size_t i = 0; i < index; ++i)
            if (parent.children_[i]->name() == name) return name + "[" + std::to_string(index) + "]";
        return name;
    }

    void read_components(const JsonValue& list, Node& node) {
        push("components");
        if (!list.is_array()) detail::wrong_type(*this, "list of components", list);
        // Counts the components of each type on this node, for the path steps in read_component().
        std::map<std::string, int> seen;
        for (std::size_t i = 0; i < list.size(); ++i) attempt([&] { read_component(list.at(i), i, node, seen); });
        pop();
    }

    void read_component(const JsonValue& cj, std::size_t i, Node& node, std::map<std::string, int>& seen) {
        if (!cj.is_object()) {
            push(std::to_string(i));
            detail::wrong_type(*this, "component object", cj);
        }
        const JsonValue type = cj.get("type");
        if (!type.is_string()) {
            push(std::to_string(i));
            fail("a component needs a \"type\"");
        }
        const std::string tname = type.as_string();
        // Unlike node steps, the number counts only components of the same type: the second Image
        // is "Image[1]" wherever it stands in the list. Unknown types are counted too.
        const int nth = seen[tname]++;
        push(nth == 0 ? tname : tname + "[" + std::to_string(nth) + "]");
        const ComponentClass* cls = registry_.find(tname);
        if (!cls) fail("unknown component type '" + tname + "'");
        if (!cls->create) fail("component type '" + tname + "' cannot be created from a scene");
        auto comp = cls->create();
        comp->node_ = &node;
        // Attached before its fields are read, so the node keeps the component alive for deferred
        // functions that point into it, even if a field fails.
        node.components_.push_back(comp);
        current_ = &node;
        // Field readers take an untyped pointer, so the class itself must supply it: the address
        // of the Component base may differ from that of the full object.
        void* obj = cls->object_of(*comp);
        for (const auto& key : cj.keys()) {
            if (key == "type") continue;
            attempt([&] {
                push(key);
                // Handled before the class's fields, so a field called "enabled" in a component
                // class would never be reached from a scene.
                if (key == "enabled") {
                    if (!cj.get(key).is_bool()) detail::wrong_type(*this, "bool", cj.get(key));
                    comp->enabled_ = cj.get(key).as_bool();
                } else {
                    const FieldInfo* f = cls->field(key);
                    if (!f) fail("unknown field of " + tname + known_fields(*cls));
                    f->read(obj, cj.get(key), *this);
                }
                pop();
            });
        }
        pop();
    }

    const ComponentRegistry& registry_;
    AssetStore& assets_;
    std::vector<Segment> path_;
    std::shared_ptr<Node> root_;
    Node* current_ = nullptr;
    std::vector<Deferred> deferred_;
    std::vector<SceneError>* errors_ = nullptr;
    int depth_ = 0;  // of the node being read below the root
};

std::shared_ptr<Node> build_scene(const std::string& json_text, const ComponentRegistry& registry, AssetStore& assets) {
    SceneBuilder builder(registry, assets);
    return builder.build(json_text);
}

// A non-null result does not mean the scene is free of errors: the tree may lack whatever failed,
// so check `errors` as well.
std::shared_ptr<Node> build_scene_collecting(const std::string& json_text, const ComponentRegistry& registry,
                                             AssetStore& assets, std::vector<SceneError>& errors) {
    SceneBuilder builder(registry, assets, &errors);
    try {
        return builder.build(json_text);
    } catch (const SceneError& e) {
        // Only the file's outer shape fails outside a part of the reading.
        errors.push_back(e);
        return nullptr;
    }
}

// If the scene cannot be built, the exception leaves before the world's store, folder or root is
// replaced. The picture size limit has been changed by then and stays so.
void load_scene_text(World& world, const std::string& json_text, const ComponentRegistry& registry,
                     const std::string& asset_folder) {
    auto assets = std::make_shared<AssetStore>(asset_folder);
    const double side = world.settings().number("picture_max_side", kDefaultPictureMaxSide);
    // Checked as a double before the cast, so NaN and values outside int take the fallback too.
    // Fractions are cut off: 2048.7 gives 2048.
    if (side >= 1 && side <= 65535) {
        set_picture_max_side(static_cast<int>(side));
    } else {
        log_warning("setting picture_max_side must be 1 to 65535; using " + std::to_string(kDefaultPictureMaxSide));
        set_picture_max_side(kDefaultPictureMaxSide);
    }
    auto root = build_scene(json_text, registry, *assets);
    // The store and folder go in before the root, so whatever set_root() starts finds those of the
    // new scene. The world shares ownership of the store, which outlives this call.
    world.set_service<AssetStore>(assets);
    world.set_scene_folder(asset_folder);
    world.set_root(std::move(root));
}

void load_scene_folder(World& world, const std::string& folder, const ComponentRegistry& registry) {
    const std::string file = folder + "/scene.json";
    const FileResult<Bytes> bytes = read_whole_file(file, kSceneFile);
    // Here the error's path is the file's name, as there is no place inside the scene to point at.
    if (!bytes.value) throw SceneError(file, bytes.error);
    load_scene_text(world, std::string(bytes.value->begin(), bytes.value->end()), registry, folder);
}

}  // namespace lk
