// Scene graph node: name, tag, active flags, transform, children and components.
//
// Nodes are owned by their parent (the root by its World). Anything that may
// outlive a node holds a NodeRef, which reads as null once the node is
// destroyed, instead of a raw pointer.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"

namespace lk {

class Component;
class World;
class Node;

class NodeRef {
public:
    NodeRef() = default;
    NodeRef(const Node* node);  // NOLINT: a node converts to a reference to it
    Node* get() const;
    Node* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const NodeRef& a, const NodeRef& b) { return a.get() == b.get(); }

private:
    std::weak_ptr<Node> node_;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Creates a node (active by default) under `parent` (required).
    static Node& create(std::string name, Node* parent);

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }

    // Own flag versus the effective state (own flag and every ancestor's).
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    // Transform. Angles are degrees, read back in [0, 360).
    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p);
    Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s);
    Vec3 local_rotation() const { return local_rotation_; }
    void set_local_rotation(Vec3 degrees);
    Vec3 position() const;  // world position (z is the local z summed up the chain)
    void set_position(Vec3 world);
    Affine2 world_matrix() const;
    Affine2 local_matrix() const;
    // Overall world scale of the node along x and y (signs kept).
    Vec2 world_scale() const;
    float world_rotation() const;

    // Hierarchy.
    Node* parent() const { return parent_; }
    void set_parent(Node* parent, bool keep_world_position = false);
    std::size_t child_count() const { return children_.size(); }
    Node* child(std::size_t index) const;
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    int sibling_index() const;
    void set_sibling_index(int index);
    // Direct child by exact name (first match), or null.
    Node* find_child(std::string_view name) const;
    // Descendant by slash path ("inventory/i_btn/ipanel_down"), or null.
    Node* find(std::string_view path) const;
    Node& root();
    bool is_descendant_of(const Node& other) const;
    // Slash path from the root (the root itself is "/").
    std::string path() const;

    World* world() const { return world_; }

    // Components.
    template <class T>
    T* get() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !component_destroyed(*c)) return t;
        return nullptr;
    }
    template <class T>
    T* get_in_children(bool include_inactive = false) const;
    template <class T>
    void get_all_in_children(std::vector<T*>& out, bool include_inactive = false) const;
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach_component(std::move(c));
        return ref;
    }
    void attach_component(std::shared_ptr<Component> c);
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    std::shared_ptr<Component> shared_component(const Component* c) const;

    // Deep copy (children and components with their field values) attached
    // under `parent`. References inside the copied subtree are remapped to the
    // copies. Lifecycle runs at once when the copy is active.
    Node& clone(Node* parent) const;

    // Destruction: at the end of the current frame, after `delay` seconds, or now.
    void destroy();
    void destroy(double delay);
    void destroy_immediate();
    bool destroyed() const { return destroyed_; }
    bool pending_destroy() const { return pending_destroy_; }

private:
    friend class World;
    friend class SceneBuilder;
    friend class Component;

    static bool component_destroyed(const Component& c);
    void set_world(World* world);
    void update_active_in_hierarchy();
    void attach_child(std::shared_ptr<Node> child, int index = -1);
    std::shared_ptr<Node> detach_from_parent();
    void run_destroy_callbacks();
    // Awakens/enables components of this subtree on becoming active (or
    // disables them), following the lifecycle order.
    void propagate_activation(bool parent_active);
    // The world matrix is cached; a change marks the node and its subtree
    // (a dirty node always has dirty descendants, so marking stops early).
    void mark_transform_dirty();

    std::string name_;
    std::string tag_;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool destroyed_ = false;
    bool pending_destroy_ = false;
    Vec3 local_position_{};
    Vec3 local_scale_{1, 1, 1};
    Vec3 local_rotation_{};
    mutable Affine2 world_cache_;
    mutable bool world_dirty_ = true;
    Node* parent_ = nullptr;
    World* world_ = nullptr;
    std::vector<std::shared_ptr<Node>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
T* Node::get_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_ && parent_) return nullptr;
    if (T* t = get<T>()) return t;
    for (const auto& c : children_) {
        if (!include_inactive && !c->active_self_) continue;
        if (T* t = c->get_in_children<T>(include_inactive)) return t;
    }
    return nullptr;
}

template <class T>
void Node::get_all_in_children(std::vector<T*>& out, bool include_inactive) const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !component_destroyed(*c)) out.push_back(t);
    for (const auto& c : children_) {
        if (!include_inactive && !c->active_self_) continue;
        c->get_all_in_children<T>(out, include_inactive);
    }
}

}  // namespace lk
