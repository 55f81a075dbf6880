/*
 * Keeps the scene tree: a parent owns its children through shared pointers, and children point
 * back with a raw parent pointer. Three kinds of state flow down the tree: the world pointer, the
 * effective active flag and the dirty mark of the cached world matrix. Structural changes
 * therefore follow an order: attach first, which sets parent and world, then update the active
 * state, which may run component callbacks. Those callbacks can change the tree, so loops that
 * call them work on copies of the lists. Cloning and destroying are built from the same steps.
 */
#include "platform/scene/node.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/world.h"

namespace lk {

// Tracks the node without owning it. A node that no shared_ptr owns yet yields an empty reference.
NodeRef::NodeRef(const Node* node) {
    if (node) node_ = const_cast<Node*>(node)->weak_from_this();
}

Node* NodeRef::get() const {
    auto sp = node_.lock();
    // A destroyed node counts as gone even while something else still keeps the object alive.
    if (!sp || sp->destroyed()) return nullptr;
    return sp.get();
}

Node::Node(std::string name) : name_(std::move(name)) {}
Node::~Node() = default;

Node& Node::create(std::string name, Node* parent) {
    if (!parent) throw std::invalid_argument("Node::create needs a parent for '" + name + "'");
    auto n = std::make_shared<Node>(std::move(name));
    Node& ref = *n;
    parent->attach_child(std::move(n));
    ref.update_active_in_hierarchy();
    return ref;
}

bool Node::component_destroyed(const Component& c) { return c.destroyed(); }

void Node::set_world(World* world) {
    world_ = world;
    for (auto& c : children_) c->set_world(world);
}

// Changes the node's own flag; whether it is effectively active also depends on its ancestors.
// Activating a child under an inactive parent stores the flag and runs no callbacks until the
// parent becomes active. A node without a parent can be active only as the root of its world.
void Node::set_active(bool active) {
    if (active == active_self_) return;
    active_self_ = active;
    bool parent_active = parent_ ? parent_->active_in_hierarchy_ : (world_ && &world_->root() == this);
    propagate_activation(parent_active);
    if (world_) world_->mark_visible_change();
}

void Node::propagate_activation(bool parent_active) {
    const bool now = parent_active && active_self_ && !destroyed_;
    if (now == active_in_hierarchy_) return;
    // Set before any callback runs, so a nested call sees the new state and returns early unless
    // it really changes something.
    active_in_hierarchy_ = now;
    // A copy, because awake and the other callbacks may add or remove components. The test in the
    // loop then skips those that were destroyed or moved to another node meanwhile.
    const auto comps = components_;
    for (const auto& c : comps) {
        if (c->destroyed_ || c->node_ != this) continue;
        if (active_in_hierarchy_) {
            c->run_awake();
            // awake may have deactivated us again
            if (active_in_hierarchy_ && c->enabled_) c->become_live();
        } else {
            c->become_dead();
        }
    }
    // Children may be reparented by the callbacks too, hence the copy and the parent test. The
    // member flag is passed on, not `now`, since a callback may have switched this node again.
    const auto kids = children_;
    for (const auto& k : kids)
        if (k->parent_ == this) k->propagate_activation(active_in_hierarchy_);
}

void Node::update_active_in_hierarchy() {
    bool parent_active = parent_ ? parent_->active_in_hierarchy_ : (world_ && &world_->root() == this);
    propagate_activation(parent_active);
}

// Setting a transform to the value it has changes nothing, so a component
// that re-asserts a value every frame does not keep the screen redrawing.
void Node::set_local_position(Vec3 p) {
    if (p == local_position_) return;
    local_position_ = p;
    mark_transform_dirty();
    if (world_) world_->mark_visible_change();
}

void Node::set_local_scale(Vec3 s) {
    if (s == local_scale_) return;
    local_scale_ = s;
    mark_transform_dirty();
    if (world_) world_->mark_visible_change();
}

void Node::set_local_rotation(Vec3 degrees) {
    // Normalised before the comparison, so the new angles and the stored ones are in the same
    // form.
    const Vec3 r{normalize_degrees(degrees.x), normalize_degrees(degrees.y), normalize_degrees(degrees.z)};
    if (r == local_rotation_) return;
    local_rotation_ = r;
    mark_transform_dirty();
    if (world_) world_->mark_visible_change();
}

namespace {
// Exact at quarter turns, so an edge-on node has no width at all (and takes
// no hits) instead of a sliver of rounding.
void cos_sin_degrees(float degrees, float& c, float& s) {
    const float quarters = degrees / 90.0f;
    if (quarters == std::floor(quarters)) {
        // Maps any whole number of quarter turns to 0..3, negative ones included: -90 degrees is
        // -1, plus 4 is 3, giving cos 0 and sin -1; 450 degrees is 5, which fmod reduces to 1.
        const int q = static_cast<int>(std::fmod(quarters, 4.0f) + 4) % 4;
        const float cs[4] = {1, 0, -1, 0}, sn[4] = {0, 1, 0, -1};
        c = cs[q];
        s = sn[q];
        return;
    }
    constexpr float kDeg = 3.14159265358979f / 180.0f;
    c = std::cos(degrees * kDeg);
    s = std::sin(degrees * kDeg);
}
}  // namespace

Affine2 Node::local_matrix() const {
    // The node turns in 3D (about z first, then x, then y) and is seen
    // straight on through an orthographic camera: a card turned 90 degrees
    // about y is edge-on, its picture and collider a line.
    float cx, snx, cy, sny, cz, snz;
    cos_sin_degrees(local_rotation_.x, cx, snx);
    cos_sin_degrees(local_rotation_.y, cy, sny);
    cos_sin_degrees(local_rotation_.z, cz, snz);
    // The x and y rows of the combined rotation; depth is dropped. With y at 90 and x at 0, m00
    // and m01 are both 0, so the width vanishes. With z at 90 alone, the point (1, 0) lands on (0,
    // 1).
    const float m00 = cy * cz + sny * snx * snz, m01 = -cy * snz + sny * snx * cz;
    const float m10 = cx * snz, m11 = cx * cz;
    return {m00 * local_scale_.x, m10 * local_scale_.x, m01 * local_scale_.y,
            m11 * local_scale_.y, local_position_.x,    local_position_.y};
}

void Node::mark_transform_dirty() {
    // Relies on the rule that everything below a dirty node is dirty already. world_matrix keeps
    // it by cleaning the ancestors before it cleans a node.
    if (world_dirty_) return;
    world_dirty_ = true;
    for (auto& c : children_) c->mark_transform_dirty();
}

// Recomputed on demand: a dirty node asks its parent first, so the work climbs to the nearest
// clean ancestor and later calls return the cache.
Affine2 Node::world_matrix() const {
    if (world_dirty_) {
        world_cache_ = parent_ ? parent_->world_matrix() * local_matrix() : local_matrix();
        world_dirty_ = false;
    }
    return world_cache_;
}

// x and y go through the parent's matrix, but z is the plain sum of local z values up the tree,
// untouched by scale or rotation: a parent at z 2 and a local z of 3 give 5.
Vec3 Node::position() const {
    if (!parent_) return local_position_;
    const Vec2 p = parent_->world_matrix().apply(local_position_.xy());
    return {p.x, p.y, parent_->position().z + local_position_.z};
}

// Reverses position(): x and y go through the inverse of the parent's matrix, and the parent's
// summed z is subtracted.
void Node::set_position(Vec3 world) {
    if (!parent_) {
        set_local_position(world);
        return;
    }
    const Vec2 p = parent_->world_matrix().inverse().apply(world.xy());
    set_local_position({p.x, p.y, world.z - parent_->position().z});
}

// Measures the lengths of the matrix columns. Lengths cannot show mirroring, so a negative
// determinant is reported on x whichever axis was flipped: a scale of (1, -1) comes back as (-1,
// 1).
Vec2 Node::world_scale() const {
    const Affine2 m = world_matrix();
    const float sx = std::sqrt(m.a * m.a + m.b * m.b);
    const float sy = std::sqrt(m.c * m.c + m.d * m.d);
    return {m.determinant() < 0 ? -sx : sx, sy};
}

// Adds up the z angles only; turns about x and y do not count.
float Node::world_rotation() const {
    const float own = local_rotation_.z;
    return normalize_degrees(parent_ ? parent_->world_rotation() + own : own);
}

Node* Node::child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }

int Node::sibling_index() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::set_sibling_index(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    const int from = sibling_index();
    if (from < 0) return;
    // Holds the node while it is out of the list, since the parent's entry may be the only owner.
    auto self = sib[from];
    sib.erase(sib.begin() + from);
    // Clamped after the removal, so `index` is the final position. In A, B, C, moving A to 2
    // leaves B, C and inserts at the end: B, C, A.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, std::move(self));
    if (world_) world_->mark_visible_change();
}

Node* Node::find_child(std::string_view name) const {
    for (const auto& c : children_)
        if (!c->destroyed_ && c->name_ == name) return c.get();
    return nullptr;
}

// Walks the path part by part from this node. Empty parts and "." stay in place, so "" returns the
// node itself and a leading slash does not jump to the root. A missing child, or ".." above the
// root, ends the walk with null.
Node* Node::find(std::string_view path) const {
    const Node* at = this;
    std::size_t pos = 0;
    while (at && pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(pos, slash - pos);
        if (part == "..") at = at->parent_;
        else if (!part.empty() && part != ".") at = at->find_child(part);
        pos = slash + 1;
    }
    return const_cast<Node*>(at);
}

Node& Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return *n;
}

// The search starts at the parent, so a node is not its own descendant; set_parent tests that case
// separately.
bool Node::is_descendant_of(const Node& other) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == &other) return true;
    return false;
}

std::string Node::path() const {
    if (!parent_) return "/";
    std::vector<const Node*> chain;
    // Stops before the root, whose name is left out: a node b under a under the root gives "/a/b".
    for (const Node* n = this; n->parent_; n = n->parent_) chain.push_back(n);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += "/" + (*it)->name_;
    return out;
}

// Does not take the child out of an old parent and does not activate it; callers detach first and
// call update_active_in_hierarchy afterwards. An index that is negative or past the end appends.
void Node::attach_child(std::shared_ptr<Node> child, int index) {
    child->parent_ = this;
    // Cleared first so that marking does not return early and reaches the children as well.
    child->world_dirty_ = false;
    child->mark_transform_dirty();
    child->set_world(world_);
    if (index < 0 || index > static_cast<int>(children_.size())) children_.push_back(std::move(child));
    else children_.insert(children_.begin() + index, std::move(child));
}

std::shared_ptr<Node> Node::detach_from_parent() {
    // Taken before the erase, which may drop the last other owner of this node.
    std::shared_ptr<Node> self = shared_from_this();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), self), sib.end());
        parent_ = nullptr;
        world_dirty_ = false;
        mark_transform_dirty();
    }
    return self;
}

void Node::set_parent(Node* parent, bool keep_world_position) {
    // Refusing itself and its own descendants as the new parent keeps the tree free of cycles.
    if (parent == parent_ || parent == this || (parent && parent->is_descendant_of(*this))) return;
    // Read while still attached, because the position depends on the old parent. It is restored
    // before activation, so components that wake up already see it.
    const Vec3 world_pos = position();
    auto self = detach_from_parent();
    if (parent) parent->attach_child(self);
    else if (world_) world_->root().attach_child(self);
    if (keep_world_position) set_position(world_pos);
    update_active_in_hierarchy();
    if (world_) world_->mark_visible_change();
}

// On an inactive node nothing runs yet; awake then follows from propagate_activation once the node
// becomes active.
void Node::attach_component(std::shared_ptr<Component> c) {
    c->node_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (active_in_hierarchy_) {
        ref.run_awake();
        if (active_in_hierarchy_ && ref.enabled_) ref.become_live();
    }
}

// ComponentRef uses this to get a weak reference from a plain pointer; a component not on this
// node gives null.
std::shared_ptr<Component> Node::shared_component(const Component* c) const {
    for (const auto& sp : components_)
        if (sp.get() == c) return sp;
    return nullptr;
}

Node& Node::clone(Node* parent) const {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> comps;
    // Build the node tree first, so references can be remapped afterwards.
    std::function<std::shared_ptr<Node>(const Node&)> build = [&](const Node& src) {
        auto dst = std::make_shared<Node>(src.name());
        map.nodes[&src] = dst.get();
        dst->tag_ = src.tag_;
        dst->active_self_ = src.active_self_;
        dst->local_position_ = src.local_position_;
        dst->local_scale_ = src.local_scale_;
        dst->local_rotation_ = src.local_rotation_;
        for (const auto& c : src.components_) {
            if (c->destroyed_) continue;
            const ComponentClass& cls = c->component_class();
            if (!cls.create) {
                log_error("cannot copy component " + cls.name + ": it has no default constructor");
                continue;
            }
            auto copy = cls.create();
            copy->enabled_ = c->enabled_;
            copy->node_ = dst.get();
            map.components[c.get()] = copy.get();
            comps.emplace_back(c.get(), copy.get());
            // Added directly and not through attach_component, so no callback runs before the
            // fields are copied. The same goes for the child nodes below.
            dst->components_.push_back(std::move(copy));
        }
        for (const auto& k : src.children_) {
            if (k->destroyed_) continue;
            auto kd = build(*k);
            kd->parent_ = dst.get();
            dst->children_.push_back(std::move(kd));
        }
        return dst;
    };
    auto top = build(*this);
    // Runs once the map is complete, so references between copied nodes work in either direction.
    // A reference into the copied subtree is redirected to the copy; one that points outside it
    // keeps its target.
    for (auto& [from, to] : comps) {
        const ComponentClass& cls = from->component_class();
        void* src_obj = cls.object_of(const_cast<Component&>(*from));
        void* dst_obj = cls.object_of(*to);
        for (const auto& f : cls.fields) f.copy(src_obj, dst_obj, map);
    }
    Node* target = parent ? parent : (world_ ? &world_->root() : nullptr);
    Node& ref = *top;
    if (!target) throw std::invalid_argument("Node::clone of '" + name_ + "' needs a parent");
    target->attach_child(std::move(top));
    // Wakes the components with their fields already filled. The own active flag was copied, so a
    // clone of a switched-off template stays off until set_active(true).
    ref.update_active_in_hierarchy();
    if (world_) world_->mark_visible_change();
    return ref;
}

void Node::destroy() {
    // The pending flag makes repeated calls harmless, so a node is queued only once.
    if (destroyed_ || pending_destroy_) return;
    pending_destroy_ = true;
    if (world_) world_->queue_destroy(*this);
    else destroy_immediate();
}

void Node::destroy(double delay) {
    if (destroyed_) return;
    if (delay <= 0 || !world_) {
        destroy();
        return;
    }
    // Leaves the pending flag unset, so a plain destroy() can still come earlier than the delay.
    world_->queue_destroy_after(*this, delay);
}

// Parents go before their children, and a node's components run before the node itself is marked
// here.
void Node::run_destroy_callbacks() {
    const auto comps = components_;
    for (const auto& c : comps) c->run_destroy();
    destroyed_ = true;
    const auto kids = children_;
    for (const auto& k : kids) k->run_destroy_callbacks();
}

void Node::destroy_immediate() {
    if (destroyed_) return;
    auto self = shared_from_this();
    // on_disable of the live subtree first, then on_destroy everywhere.
    const bool was_active = active_in_hierarchy_;
    // Set before the callbacks, so a nested destroy call returns at once and a NodeRef to this
    // node already reads as null.
    destroyed_ = true;
    if (was_active) {
        active_in_hierarchy_ = true;  // let propagate see a change
        destroyed_ = true;
        propagate_activation(false);
    }
    run_destroy_callbacks();
    World* w = world_;
    detach_from_parent();
    if (w) {
        // Passes shared ownership to the world, so the object outlives `self` at the end of this
        // function. Without a world it may be freed right here, so callers must not touch the node
        // afterwards.
        w->keep_until_end_of_frame(self);
        w->mark_visible_change();
    }
}

}  // namespace lk
