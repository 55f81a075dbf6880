#include "platform/input/button.h"

#include "platform/base/log.h"

namespace lk {

bool MethodCall::invoke() const {
    Node* n = target.get();
    Component* c = n ? component_named(*n, component) : nullptr;
    if (!c) {
        log_error("button: the " + component + " to call " + method + " on is gone");
        return false;
    }
    return c->call_method(method);
}

void FieldCodec<MethodCall>::read(const JsonValue& j, MethodCall& v, LoadContext& ctx) {
    if (!j.is_object()) detail::wrong_type(ctx, "object {target, component, method}", j);
    for (const auto& key : j.keys())
        if (key != "target" && key != "component" && key != "method") {
            ctx.push(key);
            ctx.fail("unknown member (expected target, component, method)");
        }
    for (const char* key : {"target", "component", "method"})
        if (!j.get(key).is_string()) {
            ctx.push(key);
            detail::wrong_type(ctx, "text", j.get(key));
        }
    const std::string path = j.get("target").as_string();
    v.component = j.get("component").as_string();
    v.method = j.get("method").as_string();
    Node* from = ctx.current_node();
    MethodCall* target = &v;
    ctx.defer([&ctx, path, from, target] {
        Node* n = ctx.resolve_node(path, from);
        if (!n) ctx.fail("no node at path '" + path + "'");
        Component* c = component_named(*n, target->component);
        if (!c) ctx.fail("node '" + path + "' has no " + target->component + " component");
        if (!c->component_class().method(target->method)) {
            std::string known;
            for (const auto& m : c->component_class().methods) known += (known.empty() ? "" : ", ") + m.name;
            ctx.fail(target->component + " has no method '" + target->method + "'" +
                     (known.empty() ? " (it has none)" : " (known: " + known + ")"));
        }
        target->target = NodeRef(n);
    });
}

void Button::click() {
    if (!interactable) return;
    for (const auto& call : on_click) call.invoke();
}

}  // namespace lk
