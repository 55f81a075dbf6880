#include "app/replay/outside_call.h"

#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/world.h"

bool call_from_outside(lk::World& world, const std::string& path, const std::string& type, const std::string& method) {
    lk::Node* node = world.root().find(path);
    lk::Component* component = node ? lk::component_named(*node, type) : nullptr;
    const lk::ComponentClass* c = lk::component_registry().find(type);
    const lk::MethodInfo* m = c ? c->method(method) : nullptr;
    if (!component || !m || !m->call) return false;
    if (const OutsideCalls* calls = world.service<OutsideCalls>(); calls && calls->heard)
        calls->heard(type + " " + method + " " + path);
    m->call(*component);
    return true;
}
