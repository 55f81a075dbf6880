/*
 * Builds panels from scene nodes: add_panel_button stacks a box, a collider, a press handler and a
 * child label, using the box and text helpers. create_panel_root supplies the scaled node under
 * which sizes and positions are read as reference pixels.
 */
#include "platform/services/panel_parts.h"

#include <algorithm>

#include "platform/draw/camera.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/input/collider.h"
#include "platform/scene/world.h"

namespace lk {

namespace {
// Halves of the 1280x720 reference screen, to match the camera's half extents.
constexpr float kReferenceHalfHeight = 360.0f;
constexpr float kReferenceHalfWidth = 640.0f;
}  // namespace

Sprite& add_panel_box(Node& node, Vec2 size, Color color, int order, const Picture& picture) {
    Sprite& s = node.add<Sprite>();
    const bool drawn = picture && picture->drawable();
    if (drawn) s.set_picture(picture);
    s.set_size(size);
    // A drawn picture gets white, so `color` tints only the plain box.
    s.set_color(drawn ? Color{1, 1, 1, 1} : color);
    s.set_sorting_order(order);
    return s;
}

TextLabel& add_panel_text(Node& node, const std::string& text, float size, Vec2 box, Color color, int order) {
    TextLabel& t = node.add<TextLabel>();
    t.set_text(text);
    t.set_font_size(size);
    t.set_color(color);
    t.set_alignment(TextAlign::center, TextVAlign::middle);
    t.set_box(box, true);
    t.set_sorting_order(order);
    return t;
}

Node& add_panel_button(Node& parent, const std::string& name, const std::string& label, Vec3 at, Vec2 size, Color color,
                       Color ink, int order, std::function<void()> on_press, const Picture& picture) {
    Node& b = Node::create(name, &parent);
    b.set_local_position(at);
    add_panel_box(b, size, color, order, picture);
    b.add<BoxCollider2D>().size = size;
    b.add<PanelButton>().on_press = std::move(on_press);
    Node& text = Node::create("label", &b);
    // The label is 12 narrower than the button and one sorting order above its box.
    add_panel_text(text, label, 30, {size.x - 12, size.y}, ink, order + 1);
    return b;
}

Node& create_panel_root(World& world, const std::string& name) {
    Node& scene = world.root();
    Node& root = Node::create(name, &scene);
    CameraView view;
    if (const CameraService* cams = camera_service(world)) view = cams->main_view();
    // 720 reference pixels to the view's height, unless the view is narrower
    // than 16:9 (an upright phone): then 1280 to its width, so a panel fits.
    const float hh = view.half_height > 0 ? view.half_height : 3.6f;
    const float hw = hh * (view.aspect > 0 ? view.aspect : 16.0f / 9.0f);
    // The smaller scale wins so both directions fit. With half height 3.6 and aspect 16:9 both
    // give 0.01; at aspect 0.5 the half width is 1.8, giving 0.0028125.
    const float units_per_px = std::min(hh / kReferenceHalfHeight, hw / kReferenceHalfWidth);
    root.set_position({view.center.x, view.center.y, scene.position().z});
    const Vec2 parent_scale = scene.world_scale();
    // Dividing by the parent's scale cancels it out; a zero scale is left undivided.
    root.set_local_scale({parent_scale.x != 0 ? units_per_px / parent_scale.x : units_per_px,
                          parent_scale.y != 0 ? units_per_px / parent_scale.y : units_per_px, 1});
    return root;
}

}  // namespace lk
