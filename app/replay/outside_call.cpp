/*
 * Changes a running game by means other than input, and lets the world's OutsideCalls service hear
 * of it. Each function looks up its target first and returns false when the lookup fails, so
 * nothing is told about a missing target. The listener is told before the change is made; without
 * the service or its callback the change still goes ahead untold.
 */
#include "app/replay/outside_call.h"

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_device_services.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/world.h"
#include "platform/services/dialog_panel.h"

namespace {

void tell(lk::World& world, const std::string& kind, const std::string& words) {
    if (const OutsideCalls* calls = world.service<OutsideCalls>(); calls && calls->heard) calls->heard(kind, words);
}

}  // namespace

bool call_from_outside(lk::World& world, const std::string& path, const std::string& type, const std::string& method) {
    lk::Node* node = world.root().find(path);
    lk::Component* component = node ? lk::component_named(*node, type) : nullptr;
    const lk::ComponentClass* c = lk::component_registry().find(type);
    const lk::MethodInfo* m = c ? c->method(method) : nullptr;
    // The component comes from the node and the method from the registry, both by type name;
    // either may be absent.
    if (!component || !m || !m->call) return false;
    tell(world, "call", type + " " + method + " " + path);
    m->call(*component);
    return true;
}

bool answer_dialog_from_outside(lk::World& world, int index) {
    lk::Dialogs* d = world.service<lk::Dialogs>();
    // A dynamic_cast of null gives null, so a world without dialogs ends in the same false.
    auto* headless = dynamic_cast<lk::HeadlessDialogs*>(d);
    auto* panel = dynamic_cast<lk::DialogPanel*>(d);
    if (!headless && !panel) return false;
    tell(world, "dialog", std::to_string(index));
    return headless ? headless->answer(lk::DialogAnswer::press(index)) : panel->press(index);
}

bool end_ad_from_outside(lk::HeadlessRunner& runner, bool watched_to_end) {
    lk::HeadlessAds* ads = runner.device_services().ads.get();
    const auto shown = ads ? ads->showing_slot() : nullptr;
    if (!shown) return false;
    tell(runner.world(), "ad", watched_to_end ? "finish" : "close");
    shown->finish(watched_to_end);
    return true;
}
