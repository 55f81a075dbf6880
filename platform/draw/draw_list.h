// What a renderer needs to draw one frame: textured quads in drawing order,
// clip rectangles and the camera's view. Text arrives already laid out as
// glyph quads on a font atlas picture, so a renderer only draws quads.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/assets.h"
#include "platform/base/math.h"

namespace lk {

// Axis-aligned rectangle in world units.
struct ClipRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct DrawItem {
    Picture picture;  // null: a solid quad of `color`
    // World-space corners: bottom-left, bottom-right, top-right, top-left.
    Vec2 corners[4];
    // Texture coordinates of the picture (0,0 top-left of the image). The
    // corners take (u0,v1) (u1,v1) (u1,v0) (u0,v0) in the order above; a
    // mirrored quad has u0 > u1 or v0 > v1.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    Color color;    // tint, alpha is the opacity
    int clip = -1;  // index into DrawList::clips, -1 for none
    // Below 1: only that share of a full turn about the quad's centre is
    // drawn, from the middle of its top edge clockwise (a radial fill).
    float sweep = 1;
};

// The world rectangle the camera shows.
struct CameraView {
    Vec2 center{0, 0};
    float half_height = 3.6f;
    float aspect = 16.0f / 9.0f;  // width / height of the screen
};

// How the pointer's picture is shown: by the system where it can (auto), or
// always drawn by the renderer over everything else (software).
enum class CursorMode { automatic, force_software };

// The pointer's picture; null means the system's default arrow. The hot
// spot is in picture pixels from its top-left corner.
struct DrawCursor {
    Picture picture;
    Vec2 hot_spot{0, 0};
    CursorMode mode = CursorMode::automatic;
    std::uint64_t revision = 0;  // changes with every change of the above
};

// Where a clip's mask shapes lie in DrawList::mask_shapes.
struct ClipShapes {
    int first = 0;
    int count = 0;
};

struct DrawList {
    std::vector<DrawItem> items;  // in drawing order, first is bottom
    // Clip i cuts its items to the union of its mask shapes (quads whose
    // picture's alpha marks the inside; solid quads where they have none),
    // bounded by clips[i]. A clip without shapes is cut to the rectangle.
    std::vector<ClipRect> clips;
    std::vector<ClipShapes> clip_shapes;  // parallel to clips, or shorter
    std::vector<DrawItem> mask_shapes;
    // Over the items, in screen pixels (origin top-left, y down); clip unused.
    std::vector<DrawItem> overlay;
    CameraView view;
    DrawCursor cursor;  // drawn last, at the pointer
    Color clear_color{0, 0, 0, 1};
    void clear() {
        items.clear();
        clips.clear();
        clip_shapes.clear();
        mask_shapes.clear();
        overlay.clear();
    }
};

}  // namespace lk

namespace lk {

// Whether a drawable is cut by sprite masks: not at all, shown only inside
// the masks that cover its sorting order, or only outside them.
enum class MaskInteraction { none, visible_inside, visible_outside };

// A component that draws. The draw-list builder collects the live ones,
// orders them by RenderKey (sorting order, then z, then tree order) and
// lets each append its quads.
class Drawable {
public:
    virtual ~Drawable() = default;
    virtual int sorting_order() const = 0;
    virtual void append_draw_items(std::vector<DrawItem>& out) const = 0;
    virtual MaskInteraction mask_interaction() const { return MaskInteraction::none; }
};

}  // namespace lk
