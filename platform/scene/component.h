// Component base class and its lifecycle.
//
// Order, per component: awake (once, when its node is first active in the
// hierarchy) -> on_enable (every activation) -> start (once, before the first
// update, at the latest on the frame after activation) -> update (every frame
// while active) -> on_disable (node or an ancestor deactivated, or the
// component disabled) -> on_destroy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/node.h"

namespace lk {

struct ComponentClass;
class Routine;
class World;

// What a scene check found about one component. An error: the game cannot
// work with the value (a required reference missing); a warning: a value
// that loads but silently does nothing or the wrong thing.
struct SceneFinding {
    bool error = false;
    std::string field;  // the field it is about; "" for the component as a whole
    std::string message;
};

class SceneFindings {
public:
    void error(std::string field, std::string message) {
        list_.push_back({true, std::move(field), std::move(message)});
    }
    void warning(std::string field, std::string message) {
        list_.push_back({false, std::move(field), std::move(message)});
    }
    const std::vector<SceneFinding>& list() const { return list_; }

private:
    std::vector<SceneFinding> list_;
};

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual const ComponentClass& component_class() const = 0;
    const std::string& type_name() const;

    Node& node() const { return *node_; }
    World* world() const { return node_ ? node_->world() : nullptr; }

    // The component's own switch; it is live only while enabled and its node
    // is active in the hierarchy.
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool is_active_and_enabled() const { return live_; }
    bool destroyed() const { return destroyed_; }
    bool started() const { return started_; }
    // The world's activation clock when this component last became live
    // (World::activation_clock); events stamped earlier came before it.
    std::uint64_t live_since() const { return live_since_; }

    // Calls a method registered by name after `delay` seconds (0: next frame).
    // Delayed calls survive deactivation and are dropped on destruction.
    void invoke(std::string_view method, double delay);
    void invoke_repeating(std::string_view method, double delay, double interval);
    void cancel_invoke(std::string_view method);
    void cancel_invoke();
    bool is_invoking(std::string_view method) const;
    // Runs `fn` after `delay` seconds under the same rules as invoke.
    void after(double delay, std::function<void()> fn);
    // Starts a routine owned by this component; it ends with the component.
    void start_routine(Routine routine);
    // Calls a registered method now; false (and an error line) when unknown.
    bool call_method(std::string_view method);
    // The same for a method that takes a node.
    bool call_method(std::string_view method, Node& argument);

    // Removes this component from its node at the end of the frame.
    void destroy();

    // Problems of the authored values that loading cannot see (a puzzle
    // whose answer its moves cannot reach): one line each, for scene checks.
    // Runs on a loaded scene that has not started.
    virtual void check_authoring(std::vector<std::string>& /*warnings*/) const {}
    // The full scene check of the component: errors and warnings, each
    // about a field or the whole. The default reports check_authoring's
    // lines as warnings; an override calls it too.
    virtual void check_scene(SceneFindings& findings) const;

protected:
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update(float /*dt*/) {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

private:
    friend class Node;
    friend class World;
    friend class SceneBuilder;

    void become_live();
    void become_dead();
    void run_awake();
    void run_start();
    void run_destroy();

    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;
    bool destroyed_ = false;
    bool start_queued_ = false;
    bool in_update_list_ = false;
    std::size_t live_index_ = 0;  // place in the world's update list
    std::uint64_t live_since_ = 0;
};

template <class T>
const ComponentClass& class_of();

// The first component on `node` whose type is named `type_name` (live or
// not, but not destroyed), or null.
Component* component_named(const Node& node, std::string_view type_name);

}  // namespace lk

// Put in the body of every component class: ties it to its field and method
// table (its static `describe`, when it has one).
#define LK_COMPONENT(T)                                                                          \
public:                                                                                          \
    static constexpr const char* component_type_name = #T;                                       \
    const ::lk::ComponentClass& component_class() const override { return ::lk::class_of<T>(); } \
                                                                                                 \
private:

#include "platform/scene/fields.h"
