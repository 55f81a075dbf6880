// Button: a control whose click (press and release over its collider) calls
// methods the scene names, e.g. the title's play button calling
// Title.play_fun. Calls are checked when the scene loads: the node, the
// component type on it and the method must all exist.
//
//   {"type": "Button", "on_click": [{"target": "/Title", "component": "Title", "method": "play_fun"}]}
//
// A call may pass a node to a method that takes one ("argument": a node
// path, "." for the button's own node). Code may add listeners at run time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/scene/component.h"

namespace lk {

struct MethodCall {
    NodeRef target;
    std::string component;
    std::string method;
    bool has_argument = false;
    NodeRef argument;
    // Calls it; false (and an error line) when the target has gone.
    bool invoke() const;
};

template <>
struct FieldCodec<MethodCall> {
    static std::string type_text() { return "method call {target, component, method, argument}"; }
    static void read(const JsonValue& j, MethodCall& v, LoadContext& ctx);
    static void copy(const MethodCall& a, MethodCall& b, const CloneMap& m) {
        b = a;
        b.target = NodeRef(m.map(a.target.get()));
        b.argument = NodeRef(m.map(a.argument.get()));
    }
};

class Button : public Component, public PointerHandler {
    LK_COMPONENT(Button)
public:
    std::vector<MethodCall> on_click;
    bool interactable = true;

    void click();
    // Listeners called on every click after the scene's calls, in the order
    // added; a copied button starts without them.
    int add_listener(std::function<void()> fn);
    void remove_listener(int id);
    std::size_t listener_count() const { return listeners_.size(); }
    static void describe(Fields<Button>& f) {
        f.field("on_click", &Button::on_click, "the methods called, in order, when the button is tapped");
        f.field("interactable", &Button::interactable, "false: taps do nothing");
    }

    void on_pointer_up_as_button() override { click(); }

private:
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    int next_listener_id_ = 1;
};

}  // namespace lk
