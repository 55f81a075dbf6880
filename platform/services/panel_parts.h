// The pieces the engine-drawn panels (dialogs, the advertisement card) are
// made of: flat boxes, centred text, buttons answered by a tap, and a root
// laid out in reference pixels around the camera's centre.
#pragma once

#include <functional>
#include <string>

#include "platform/base/assets.h"
#include "platform/base/math.h"
#include "platform/input/input.h"
#include "platform/scene/component.h"

namespace lk {

class Sprite;
class TextLabel;
class World;

// A press and release on the same button runs `on_press`.
class PanelButton : public Component, public PointerHandler {
    LK_COMPONENT(PanelButton)
public:
    std::function<void()> on_press;
    void on_pointer_up_as_button() override {
        if (on_press) on_press();
    }
};

// A flat box of `color`, or `picture` stretched to `size` when it has one.
Sprite& add_panel_box(Node& node, Vec2 size, Color color, int order, const Picture& picture = nullptr);
TextLabel& add_panel_text(Node& node, const std::string& text, float size, Vec2 box, Color color, int order);
// A box (or `picture`) with a centred label that runs `on_press` when tapped.
Node& add_panel_button(Node& parent, const std::string& name, const std::string& label, Vec3 at, Vec2 size, Color color,
                       Color ink, int order, std::function<void()> on_press, const Picture& picture = nullptr);

// A new node under the scene root at the camera's centre, scaled so that its
// children are laid out in reference pixels (720 to the view's height).
Node& create_panel_root(World& world, const std::string& name);

}  // namespace lk
