// Button: a control whose click (press and release over its collider) calls
// methods the scene names, e.g. the title's play button calling
// Title.play_fun. Calls are checked when the scene loads: the node, the
// component type on it and the method must all exist.
//
//   {"type": "Button", "on_click": [{"target": "/Title", "component": "Title", "method": "play_fun"}]}
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/input/input.h"

namespace lk {

struct MethodCall {
    NodeRef target;
    std::string component;
    std::string method;
    // Calls it; false (and an error line) when the target has gone.
    bool invoke() const;
};

template <>
struct FieldCodec<MethodCall> {
    static std::string type_text() { return "method call {target, component, method}"; }
    static void read(const JsonValue& j, MethodCall& v, LoadContext& ctx);
    static void copy(const MethodCall& a, MethodCall& b, const CloneMap& m) {
        b = a;
        b.target = NodeRef(m.map(a.target.get()));
    }
};

class Button : public Component, public PointerHandler {
    LK_COMPONENT(Button)
public:
    std::vector<MethodCall> on_click;
    bool interactable = true;

    void click();
    static void describe(Fields<Button>& f) {
        f.field("on_click", &Button::on_click);
        f.field("interactable", &Button::interactable);
    }

    void on_pointer_up_as_button() override { click(); }
};


}  // namespace lk
