// The draw-list builder: turns the live drawing components of the scene
// into one DrawList a renderer can draw without knowing the scene.
//
// At the end of every frame (after deferred destruction, as the last
// end-of-frame system) it applies the canvas scaling to the camera, then
// rebuilds the list when something visible changed (world.visible_change(),
// a changed camera view or cursor, or request_rebuild()) and clears the
// world's flag. Contract with backends: draw when frame_changed() is true;
// a frame that reports false would show exactly the previous picture.
//
// Order: live Drawables in tree order (depth first, parents first, a node's
// components in their order), stably sorted by RenderKey. Items of a
// drawable visible inside masks get the clip of the masks that cover its
// sorting order: the union of their shapes, bounded by the box around
// them; drawables with the same covering masks share a clip. They are left
// out when no mask covers them. Visible-outside drawables are drawn uncut.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/draw_list.h"
#include "platform/draw/render_order.h"

namespace lk {

class World;
class CanvasScaler;
class SpriteMask;
class Component;
class Node;

class DrawModel {
public:
    explicit DrawModel(World& world) : world_(world) {}

    const DrawList& draw_list() const { return list_; }
    // Whether the list was rebuilt at the end of the latest frame.
    bool frame_changed() const { return frame_changed_; }
    std::uint64_t rebuild_count() const { return rebuilds_; }

    // Rebuild at the next end of frame even if nothing was marked.
    void request_rebuild() { requested_ = true; }
    // The end-of-frame work (the installed system calls it).
    void end_of_frame();
    // Builds the list now from the scene as it stands.
    void rebuild();

    // Window size in pixels: the camera service's when there is one.
    Vec2 screen_size() const;
    void set_screen_size(Vec2 pixels);
    // The view of the latest frame (camera service's main view, else the
    // draw model's own: centre (0, 0) with the canvas scaling's half-height).
    CameraView current_view() const;

    // Canvas scalers report here while live.
    void add_scaler(CanvasScaler& s);
    void remove_scaler(CanvasScaler& s);
    // Applies the first live scaler to the camera now.
    void apply_canvas_scaling();
    // Keeps the whole reference rectangle on screen whatever the window's
    // shape (uncut_half_height), so that no control near an edge is cut off,
    // and covers the bands around it with the clear colour (the first
    // overlay items). Off by default: the scaler's match alone decides.
    void set_keep_reference_on_screen(bool on);

private:
    struct Entry {
        RenderKey key;
        const Drawable* drawable;
        const Component* component;
    };
    void collect(const Node& node, float parent_z);
    const CanvasScaler* driving_scaler() const;
    void add_bands();
    int clip_for(int sorting_order);

    World& world_;
    DrawList list_;
    bool frame_changed_ = false;
    bool requested_ = false;
    std::uint64_t rebuilds_ = 0;
    std::uint64_t cursor_revision_ = 0;
    Vec2 own_screen_size_{1280, 720};
    float own_half_height_ = 3.6f;
    std::vector<CanvasScaler*> scalers_;
    bool keep_reference_on_screen_ = false;
    bool warned_outside_ = false;

    // Scratch kept between rebuilds so a steady scene allocates nothing.
    std::vector<Entry> entries_;
    std::vector<const SpriteMask*> masks_;
    std::vector<ClipRect> mask_rects_;
    std::vector<DrawItem> mask_shapes_;
    std::vector<int> covering_;            // masks covering the order being clipped
    std::vector<int> clip_masks_;          // each clip's masks, clip after clip
    std::vector<ClipShapes> clip_ranges_;  // where each clip's masks lie in clip_masks_
    std::uint64_t next_index_ = 0;
};

// The world's draw model, or null when the engine is not installed.
DrawModel* draw_model(World& world);

// Adds the draw model, cursor service and their end-of-frame system.
void install_draw_model(World& world);

}  // namespace lk
