// Global's part of the more-games popup: showing the panel over the game.
#include <string>

#include "core/global.h"
#include "core/scene_nodes.h"
#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"

namespace {
constexpr const char* kList = "Game_Popup/Scroll View/Viewport/Content";

// Falls back to the scene root when the Canvas reference is unset, so path lookups still have a
// starting node.
lk::Node& canvas_of(Global& g) { return g.Canvas.get() ? *g.Canvas.get() : g.node().root(); }

// A missing node counts as not shown, and an active node under an inactive parent does too.
bool shown(lk::Node& canvas, const char* path) {
    lk::Node* n = canvas.find(path);
    return n && n->active_in_hierarchy();
}
}  // namespace

void Global::popup_list_pos_set() {
    lk::Node* list = canvas_of(*this).find(kList);
    if (lk::Component* swipe = list ? lk::component_named(*list, "swipe") : nullptr) swipe->call_method("pos_set");
}

void Global::popup_open() {
    if (testing) return;
    // The call reschedules itself with a delay of 3 until no zoom or inner view is open and
    // popup_loaded is set; every retry repeats all checks, including testing.
    if (zoom || inner_open || !popup_loaded) {
        invoke("popup_open", 3);
        return;
    }
    lk::Node& canvas = canvas_of(*this);
    if (shown(canvas, "GameComplete") || shown(canvas, "AndroidComplete")) {
        set_optional_active(&canvas, "GameComplete/pop_up_btn", false);
        set_optional_active(&canvas, "AndroidComplete/pop_up_btn", false);
    }
    set_optional_active(&canvas, "Title", false);
    // With current_bg at 3, this hides "Bg3"; other backgrounds are left alone.
    set_optional_active(&canvas, "Bg" + std::to_string(current_bg), false);
    set_optional_active(&canvas, "inventory", false);
    set_optional_active(&canvas, "black", false);
    if (lk::Node* popup = canvas.find("Game_Popup")) {
        // Only y moves, to 0; keeping x and z makes the slide purely vertical.
        const lk::Vec3 p = popup->local_position();
        lk::tween_local_position(*popup, {p.x, 0, p.z}, 0.5f);
    } else {
        lk::log_warning("popup_open: no node 'Game_Popup'");
    }
    popup_list_pos_set();
}
