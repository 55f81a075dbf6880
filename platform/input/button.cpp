/*
 * Runs what a button does when clicked: first the method calls declared in scene data, then the
 * functions added from code. FieldCodec<MethodCall>::read checks a declared call's members at once
 * and defers finding its nodes, component and method. click later invokes the stored call, and one
 * that returns false does not stop the others.
 */
#include "platform/input/button.h"

#include "platform/base/log.h"

namespace lk {

bool MethodCall::invoke() const {
    Node* n = target.get();
    // Looked up by name on each call instead of kept as a pointer, so a component removed since
    // loading gives an error and false.
    Component* c = n ? component_named(*n, component) : nullptr;
    if (!c) {
        log_error("button: the " + component + " to call " + method + " on is gone");
        return false;
    }
    if (!has_argument) return c->call_method(method);
    Node* arg = argument.get();
    if (!arg) {
        log_error("button: the node to pass to " + component + "." + method + " is gone");
        return false;
    }
    return c->call_method(method, *arg);
}

void FieldCodec<MethodCall>::read(const JsonValue& j, MethodCall& v, LoadContext& ctx) {
    if (!j.is_object()) detail::wrong_type(ctx, "object {target, component, method}", j);
    for (const auto& key : j.keys())
        if (key != "target" && key != "component" && key != "method" && key != "argument") {
            ctx.push(key);
            ctx.fail("unknown member (expected target, component, method, argument)");
        }
    for (const char* key : {"target", "component", "method"})
        if (!j.get(key).is_string()) {
            ctx.push(key);
            detail::wrong_type(ctx, "text", j.get(key));
        }
    const std::string path = j.get("target").as_string();
    v.component = j.get("component").as_string();
    v.method = j.get("method").as_string();
    v.has_argument = j.has("argument");
    std::string argument_path;
    if (v.has_argument) {
        if (!j.get("argument").is_string()) {
            ctx.push("argument");
            detail::wrong_type(ctx, "node path", j.get("argument"));
        }
        argument_path = j.get("argument").as_string();
    }
    Node* from = ctx.current_node();
    MethodCall* target = &v;
    // Runs later and writes the nodes into v through target, so v must stay at the same address
    // until then. The paths are copied into the lambda because the local strings are gone by that
    // time.
    ctx.defer([&ctx, path, argument_path, from, target] {
        Node* n = ctx.resolve_node(path, from);
        // The next line dereferences n, so ctx.fail must not return; the checks below lean on this
        // too.
        if (!n) ctx.fail("no node at path '" + path + "'");
        Component* c = component_named(*n, target->component);
        if (!c) ctx.fail("node '" + path + "' has no " + target->component + " component");
        if (!c->component_class().method(target->method)) {
            std::string known;
            for (const auto& m : c->component_class().methods) known += (known.empty() ? "" : ", ") + m.name;
            ctx.fail(target->component + " has no method '" + target->method + "'" +
                     (known.empty() ? " (it has none)" : " (known: " + known + ")"));
        }
        const MethodInfo& m = *c->component_class().method(target->method);
        if (target->has_argument && !m.call_with_node)
            ctx.fail(target->component + "." + target->method + " takes no argument, but the call gives one");
        if (!target->has_argument && !m.call)
            ctx.fail(target->component + "." + target->method + " takes a node: give it as \"argument\"");
        if (target->has_argument) {
            Node* arg = ctx.resolve_node(argument_path, from);
            if (!arg) ctx.fail("no node at path '" + argument_path + "' (the argument)");
            target->argument = NodeRef(arg);
        }
        target->target = NodeRef(n);
    });
}

void Button::click() {
    if (!interactable) return;
    for (const auto& call : on_click) call.invoke();
    // A listener may add or remove listeners: call the ones present now.
    const auto listeners = listeners_;
    // Walks the copy, so a listener removed by an earlier one still runs in this click, and one
    // added during it waits for the next.
    for (const auto& l : listeners)
        if (l.fn) l.fn();
}

// The returned id is what remove_listener takes; ids count up and are not reused after a removal.
int Button::add_listener(std::function<void()> fn) {
    listeners_.push_back({next_listener_id_, std::move(fn)});
    return next_listener_id_++;
}

// An unknown id changes nothing. The return right after the erase is needed because erase
// invalidates the iterator.
void Button::remove_listener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->id == id) {
            listeners_.erase(it);
            return;
        }
}

}  // namespace lk
