// The GLES2 renderer on a real GL context (SDL offscreen driver, EGL,
// llvmpipe): batching, texture uploads and re-uploads, scissor and stencil clips, the
// software cursor, bad items, and captures at other sizes.
#include "platform/render/gles2_renderer.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>

#include "platform/draw/draw_list.h"
#include "tests/platform/render/gl_test_window.h"
#include "tests/platform/render/test_quad.h"

namespace {

using Rgba = std::array<int, 4>;

// Row 0 is the top row and each pixel takes four bytes, so (10, 10) in a 160-wide image starts at
// byte (10 * 160 + 10) * 4 = 6440. Nothing checks the range: x and y must lie inside the image.
Rgba pixel(const lk::Image& img, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

// Uses EXPECT rather than ASSERT, so all four channels are compared and the test goes on to its
// other samples after a mismatch. A tolerance of 0 demands the exact colour.
void expect_near(const Rgba& got, const Rgba& want, int tolerance, const std::string& where) {
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance)
            << where << " channel " << c << " is " << got[0] << "," << got[1] << "," << got[2] << "," << got[3];
}

// Fills tightly packed RGBA rows. A 2 x 1 image is 8 bytes with the right texel at bytes 4 to 7,
// which is what the tests that patch single texels rely on.
lk::Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    lk::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = a;
    }
    return img;
}

// Each call makes a separate asset, so two calls count as two pictures even with equal pixels. The
// image is held as const: to change the pixels, a test swaps in a new image and raises the
// revision.
std::shared_ptr<lk::PictureAsset> picture(lk::Image img) {
    auto p = std::make_shared<lk::PictureAsset>();
    p->name = "test";
    p->image = std::make_shared<const lk::Image>(std::move(img));
    return p;
}

// 160 x 90 pixels showing world x in [-8, 8], y in [-4.5, 4.5]: 10 px per unit.
lk::DrawList list_of(std::initializer_list<lk::DrawItem> items) {
    lk::DrawList l;
    l.items = items;
    l.view.center = {0, 0};
    l.view.half_height = 4.5f;
    l.view.aspect = 16.0f / 9.0f;
    // Opaque black, so a pixel that nothing covers reads {0, 0, 0, 255} in every test.
    l.clear_color = {0, 0, 0, 1};
    return l;
}

// World point to a pixel of the 160 x 90 image (rows top to bottom).
int px(float wx) { return static_cast<int>(80 + wx * 10); }
// World y grows upwards and image rows grow downwards, hence the minus: y = 2 is row 25, y = -4 is
// row 85.
int py(float wy) { return static_cast<int>(45 - wy * 10); }

// GoogleTest builds a new fixture for each test, so each one starts with its own window, context
// and renderer and no textures or counts carried over.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The window has to come first, because the renderer's init needs a GL context to work on.
        window_ = lk_test::open_gl_window(&why, 160, 90);
        // The skip returns from SetUp at once and the test body is not run, but TearDown still is.
        // That is why TearDown looks at window_ before it releases the renderer.
        if (!window_) GTEST_SKIP() << "no GL ES 2 context on this machine: " << why;
        ASSERT_TRUE(renderer_.init(&why)) << why;
    }
    void TearDown() override {
        if (window_) renderer_.release();
    }
    // The size must stay 160 x 90 for px() and py() to hold. Leaving out the pointer stands for a
    // pointer outside the window.
    lk::Image render(const lk::DrawList& l, std::optional<lk::Vec2> pointer = std::nullopt) {
        return renderer_.render_to_image(l, 160, 90, pointer);
    }

    // Declared before the renderer so that it is destroyed after it: members go in reverse order,
    // and the context should outlive what was made in it.
    std::unique_ptr<lk::SdlWindow> window_;
    lk::Gles2Renderer renderer_;
};

// The quads overlap or blend on purpose, and each sample is taken where just one effect shows. Red
// is read at y = 2, above the blue bar that ends at y = 1, and blue at (-1, 0), where both quads
// lie.
TEST_F(RendererTest, DrawsTintedOpacityAndSolidQuadsInListOrder) {
    auto red = picture(solid(4, 4, 255, 0, 0));
    lk::DrawList l = list_of({
        quad(-6, -3, 0, 3, red),                      // left: red picture
        quad(-3, -1, 3, 1, nullptr, {0, 0, 1, 1}),    // solid blue on top, across the middle
        quad(2, -3, 6, 3, red, {1, 1, 1, 0.5f}),      // right: half-opaque red over black
        quad(-7, 3.5f, -5, 4.2f, red, {0, 1, 1, 1}),  // tinted to black (red * cyan)
    });
    const lk::Image img = render(l);
    ASSERT_EQ(img.width, 160);
    expect_near(pixel(img, px(-5), py(2)), {255, 0, 0, 255}, 2, "red picture");
    expect_near(pixel(img, px(-1), py(0)), {0, 0, 255, 255}, 2, "blue over red");
    // Half of 255 over black is 127.5, so rounding may go either way. The alpha of 255 also checks
    // that blending leaves the target opaque.
    expect_near(pixel(img, px(4), py(2)), {128, 0, 0, 255}, 3, "half opacity");
    expect_near(pixel(img, px(-6), py(3.8f)), {0, 0, 0, 255}, 2, "tint");
    expect_near(pixel(img, px(7.5f), py(-4)), {0, 0, 0, 255}, 0, "clear colour");
}

// Two texels stretched over 40 pixels have their centres a quarter of the way in from the sides.
// The samples lie about 5 pixels from the sides, nearer than those centres, and the wide tolerance
// leaves room for filtering.
TEST_F(RendererTest, TextureWindowsAndMirroringPickTheRightTexels) {
    // Left half red, right half green.
    lk::Image img = solid(2, 1, 255, 0, 0);
    img.rgba[4] = 0;
    img.rgba[5] = 255;
    auto pic = picture(img);
    lk::DrawItem normal = quad(-6, 0, -2, 2, pic);
    lk::DrawItem mirrored = quad(2, 0, 6, 2, pic);
    // Swapping the two u values mirrors the picture while the corners stay put, so the quad keeps
    // its place and winding.
    mirrored.u0 = 1;
    mirrored.u1 = 0;
    const lk::Image out = render(list_of({normal, mirrored}));
    expect_near(pixel(out, px(-5.5f), py(1)), {255, 0, 0, 255}, 40, "normal left");
    expect_near(pixel(out, px(-2.5f), py(1)), {0, 255, 0, 255}, 40, "normal right");
    expect_near(pixel(out, px(2.5f), py(1)), {0, 255, 0, 255}, 40, "mirrored left");
    expect_near(pixel(out, px(5.5f), py(1)), {255, 0, 0, 255}, 40, "mirrored right");
}

TEST_F(RendererTest, ClipRectanglesCutByScissor) {
    lk::DrawList l = list_of({quad(-8, -4.5f, 8, 4.5f, nullptr, {1, 1, 1, 1})});
    // Clips are in world units: this one covers pixel columns 60 to 99 and rows 35 to 54. An item
    // picks its clip by index into this list.
    l.clips.push_back({-2, -1, 2, 1});
    l.items[0].clip = 0;
    const lk::Image img = render(l);
    expect_near(pixel(img, px(0), py(0)), {255, 255, 255, 255}, 0, "inside the clip");
    expect_near(pixel(img, px(-3), py(0)), {0, 0, 0, 255}, 0, "left of the clip");
    expect_near(pixel(img, px(0), py(2)), {0, 0, 0, 255}, 0, "above the clip");
}

TEST_F(RendererTest, MaskShapesCutThroughTheStencilInsideTheClipBox) {
    // Two solid shapes far apart: the box around them spans the middle, the
    // stencil keeps it empty. A picture shape cuts along its alpha.
    lk::Image half = solid(2, 1, 255, 255, 255);
    // Byte 7 is the alpha of the second texel (4 + 3). Its colour stays white, so only alpha can
    // make the difference.
    half.rgba[7] = 0;  // right texel transparent
    lk::DrawList l =
        list_of({quad(-8, -4.5f, 8, 4.5f, nullptr, {1, 1, 1, 1}), quad(-8, -4.5f, 8, 4.5f, nullptr, {0, 1, 0, 1})});
    l.clips.push_back({-6, -1, 6, 1});
    // Entry i belongs to clip i and holds the first mask shape and their number: {0, 2} takes
    // shapes 0 and 1, and {2, 1} below takes shape 2. The three lists must be filled in step.
    l.clip_shapes.push_back({0, 2});
    l.mask_shapes.push_back(quad(-6, -1, -4, 1));
    l.mask_shapes.push_back(quad(4, -1, 6, 1));
    l.clips.push_back({-2, 2, 2, 4});
    l.clip_shapes.push_back({2, 1});
    l.mask_shapes.push_back(quad(-2, 2, 2, 4, picture(half)));
    l.items[0].clip = 0;
    l.items[1].clip = 1;
    const lk::Image img = render(l);
    expect_near(pixel(img, px(-5), py(0)), {255, 255, 255, 255}, 0, "inside the left shape");
    expect_near(pixel(img, px(5), py(0)), {255, 255, 255, 255}, 0, "inside the right shape");
    expect_near(pixel(img, px(0), py(0)), {0, 0, 0, 255}, 0, "between the shapes, inside their box");
    expect_near(pixel(img, px(-7), py(0)), {0, 0, 0, 255}, 0, "outside the box");
    // The picture is stretched over x from -2 to 2, so its alpha changes around x = 0. Sampling at
    // -1.5 and 1.5 stays clear of that edge.
    expect_near(pixel(img, px(-1.5f), py(3)), {0, 255, 0, 255}, 0, "opaque half of the picture shape");
    expect_near(pixel(img, px(1.5f), py(3)), {0, 0, 0, 255}, 0, "transparent half of the picture shape");
    EXPECT_EQ(renderer_.stats().quads, 2) << "mask shapes are not counted as drawn quads";
}

// Every case draws 50 quads, so the number of draw calls alone tells how they were grouped.
// Alternating pictures change the texture at each quad and need 50 calls; one change of clip
// halfway needs 2.
TEST_F(RendererTest, BatchesBreakOnlyOnTextureOrClipChange) {
    auto a = picture(solid(2, 2, 255, 0, 0));
    auto b = picture(solid(2, 2, 0, 255, 0));
    struct Case {
        const char* what;
        std::vector<lk::DrawItem> items;
        int clips;
        int draw_calls;
    };
    std::vector<lk::DrawItem> same, alternating, clipped;
    for (int i = 0; i < 50; ++i) {
        same.push_back(quad(-1, -1, 1, 1, a));
        alternating.push_back(quad(-1, -1, 1, 1, i % 2 ? a : b));
        lk::DrawItem c = quad(-1, -1, 1, 1, a);
        c.clip = i < 25 ? 0 : 1;
        clipped.push_back(c);
    }
    const Case cases[] = {
        {"one picture", same, 0, 1}, {"two pictures alternating", alternating, 0, 50}, {"two clips", clipped, 2, 2}};
    for (const Case& c : cases) {
        lk::DrawList l = list_of({});
        l.items = c.items;
        // The clips are equal rectangles, so the expected second call comes from the change of
        // clip index, not from a different area.
        for (int i = 0; i < c.clips; ++i) l.clips.push_back({-1, -1, 1, 1});
        renderer_.draw(l, 160, 90);
        EXPECT_EQ(renderer_.stats().draw_calls, c.draw_calls) << c.what;
        EXPECT_EQ(renderer_.stats().quads, 50) << c.what;
    }
}

// The stats describe the latest draw, not a running total: the same list gives 1 upload, then 0,
// then 1 again after the change.
TEST_F(RendererTest, UploadsOncePerPictureAndAgainWhenItsRevisionChanges) {
    auto pic = picture(solid(2, 2, 255, 0, 0));
    lk::DrawList l = list_of({quad(-8, -4.5f, 8, 4.5f, pic)});
    render(l);
    EXPECT_EQ(renderer_.stats().texture_uploads, 1);
    const lk::Image same = render(l);
    EXPECT_EQ(renderer_.stats().texture_uploads, 0);
    expect_near(pixel(same, 80, 45), {255, 0, 0, 255}, 1, "first pixels");

    pic->image = std::make_shared<const lk::Image>(solid(2, 2, 0, 0, 255));
    // The new image goes with a raised revision, which is how the renderer learns that the texture
    // it keeps for this picture is out of date.
    pic->revision++;
    const lk::Image changed = render(l);
    EXPECT_EQ(renderer_.stats().texture_uploads, 1);
    expect_near(pixel(changed, 80, 45), {0, 0, 255, 255}, 1, "re-uploaded pixels");
}

TEST_F(RendererTest, FreesTexturesOfPicturesNobodyHolds) {
    {
        auto pic = picture(solid(2, 2, 255, 0, 0));
        // The draw list is a temporary and dies with this statement, so when the block ends the
        // test no longer holds the picture at all.
        renderer_.draw(list_of({quad(-1, -1, 1, 1, pic)}), 160, 90);
        EXPECT_EQ(renderer_.texture_count(), 1u);
    }
    const lk::DrawList empty = list_of({});
    // Unheld textures need not go at the very next draw. The test only asks that they are gone
    // after 240 empty ones.
    for (int i = 0; i < 240; ++i) renderer_.draw(empty, 160, 90);
    EXPECT_EQ(renderer_.texture_count(), 0u);
}

// One item each for a NaN corner, a clip index out of range and a picture without an image. The
// good item comes last, so it shows that a bad one is passed over without ending the list.
TEST_F(RendererTest, SkipsItemsWithBadValuesAndDrawsTheRest) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    lk::DrawItem bad = quad(nan, 0, 1, 1);
    lk::DrawItem bad_clip = quad(-1, -1, 1, 1);
    bad_clip.clip = 7;  // the list has no clips
    auto empty_picture = std::make_shared<lk::PictureAsset>();
    lk::DrawItem no_pixels = quad(-1, -1, 1, 1, empty_picture);
    lk::DrawItem good = quad(-8, -4.5f, 8, 4.5f, nullptr, {0, 1, 0, 1});
    const lk::Image img = render(list_of({bad, bad_clip, no_pixels, good}));
    EXPECT_EQ(renderer_.stats().skipped_items, 3);
    expect_near(pixel(img, 10, 10), {0, 255, 0, 255}, 0, "the good item");
}

// The pointer (50, 40) minus the hot spot (3, 3) puts the 6 x 6 picture at columns 47 to 52 and
// rows 37 to 42. The samples at column 54 and row 36 are just outside.
TEST_F(RendererTest, SoftwareCursorIsDrawnLastAtThePointerMinusItsHotSpot) {
    auto arrow = picture(solid(6, 6, 0, 255, 0));
    lk::DrawList l = list_of({quad(-8, -4.5f, 8, 4.5f, nullptr, {1, 1, 1, 1})});
    l.cursor.picture = arrow;
    l.cursor.hot_spot = {3, 3};
    l.cursor.mode = lk::CursorMode::force_software;
    const lk::Image img = render(l, lk::Vec2{50, 40});
    expect_near(pixel(img, 48, 38), {0, 255, 0, 255}, 0, "cursor's top-left");
    expect_near(pixel(img, 52, 42), {0, 255, 0, 255}, 0, "cursor's bottom-right");
    expect_near(pixel(img, 54, 40), {255, 255, 255, 255}, 0, "right of the cursor");
    expect_near(pixel(img, 50, 36), {255, 255, 255, 255}, 0, "above the cursor");

    // An automatic cursor is the system's job unless the backend has none.
    l.cursor.mode = lk::CursorMode::automatic;
    renderer_.set_system_cursor_available(true);
    expect_near(pixel(render(l, lk::Vec2{50, 40}), 50, 40), {255, 255, 255, 255}, 0, "system cursor");
    renderer_.set_system_cursor_available(false);
    expect_near(pixel(render(l, lk::Vec2{50, 40}), 50, 40), {0, 255, 0, 255}, 0, "no system cursor");
    // The renderer still believes there is no system cursor here, so only the missing pointer
    // keeps the cursor from being drawn.
    expect_near(pixel(render(l), 50, 40), {255, 255, 255, 255}, 0, "pointer outside the window");
}

TEST_F(RendererTest, OverlayIsDrawnInScreenPixelsOverTheItemsWhateverTheView) {
    lk::DrawList l = list_of({quad(-8, -4.5f, 8, 4.5f, nullptr, {1, 1, 1, 1})});
    // A 40 x 20 pixel box at (10, 30), corners bottom-left first with y down.
    lk::DrawItem box;
    box.corners[0] = {10, 50};
    box.corners[1] = {50, 50};
    box.corners[2] = {50, 30};
    box.corners[3] = {10, 30};
    box.color = {1, 0, 0, 1};
    l.overlay.push_back(box);
    for (float half_height : {4.5f, 1.0f}) {
        SCOPED_TRACE(half_height);
        l.view.half_height = half_height;  // zooming the view leaves the overlay where it is
        const lk::Image img = render(l);
        // The box covers columns 10 to 49 and rows 30 to 49, in both rounds of the loop. The white
        // quad fills the view at either zoom, so the surroundings stay white.
        expect_near(pixel(img, 11, 31), {255, 0, 0, 255}, 0, "overlay's top-left");
        expect_near(pixel(img, 48, 48), {255, 0, 0, 255}, 0, "overlay's bottom-right");
        expect_near(pixel(img, 52, 40), {255, 255, 255, 255}, 0, "right of the overlay");
        expect_near(pixel(img, 30, 28), {255, 255, 255, 255}, 0, "above the overlay");
    }
}

// The 200 x 180 target is not 16:9 like the view. The scale comes from the height, 180 / 9 = 20
// pixels per unit, so the square covers columns 90 to 109 and rows 80 to 99 and is not stretched.
TEST_F(RendererTest, CapturesAtAnotherSizeKeepTheViewHeight) {
    // A unit square at the centre is 10 px high at 90 px and 20 px at 180 px.
    lk::DrawList l = list_of({quad(-0.5f, -0.5f, 0.5f, 0.5f, nullptr, {1, 0, 0, 1})});
    const lk::Image img = renderer_.render_to_image(l, 200, 180);
    ASSERT_EQ(img.width, 200);
    ASSERT_EQ(img.height, 180);
    expect_near(pixel(img, 100, 81), {255, 0, 0, 255}, 0, "inside");
    expect_near(pixel(img, 100, 78), {0, 0, 0, 255}, 0, "above");
    expect_near(pixel(img, 109, 90), {255, 0, 0, 255}, 0, "inside, right");
    expect_near(pixel(img, 111, 90), {0, 0, 0, 255}, 0, "beyond, right");
    // A width of 1048576 pixels cannot be captured, and the caller learns it from an image without
    // pixels.
    EXPECT_TRUE(renderer_.render_to_image(l, 1 << 20, 10).rgba.empty());
}

}  // namespace

namespace {

// The filled angle is sweep * 360: 0.25 ends at 90 degrees, 0.3 at 108, 0.75 at 270 and 0.99 at
// 356.4. Each case samples one direction on either side of its end.
TEST_F(RendererTest, ARadialFillDrawsItsShareClockwiseFromTheTop) {
    struct Case {
        float sweep;
        float drawn_deg;  // a direction (clockwise from the top) that is drawn
        // A negative value leaves the check out: at 0.99 the gap is 3.6 degrees, less than two
        // pixels wide where it would be sampled.
        float empty_deg;  // and one that is not
    } cases[] = {{0.25f, 45, 135}, {0.3f, 100, 115}, {0.75f, 225, 315}, {0.99f, 350, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sweep);
        lk::DrawItem ring = quad(-4, -4, 4, 4, nullptr, {1, 1, 1, 1});
        ring.sweep = c.sweep;
        const lk::Image img = render(list_of({ring}));
        auto at = [&](float deg) {
            // Sine for x and cosine for y make 0 degrees point up and angles grow clockwise. The
            // radius of 3 stays inside the quad, which reaches 4 units from its centre, in every
            // direction.
            const float r = deg * 3.14159265f / 180.0f;
            return pixel(img, px(3 * std::sin(r)), py(3 * std::cos(r)));
        };
        expect_near(at(c.drawn_deg), {255, 255, 255, 255}, 2, "drawn");
        if (c.empty_deg >= 0) expect_near(at(c.empty_deg), {0, 0, 0, 255}, 2, "not drawn");
    }
    // A share of 0 draws nothing, 1 the whole quad.
    lk::DrawItem none = quad(-4, -4, 4, 4, nullptr, {1, 1, 1, 1});
    none.sweep = 0;
    expect_near(pixel(render(list_of({none})), px(2), py(2)), {0, 0, 0, 255}, 0, "empty");
    lk::DrawItem all = quad(-4, -4, 4, 4, nullptr, {1, 1, 1, 1});
    expect_near(pixel(render(list_of({all})), px(-2), py(3)), {255, 255, 255, 255}, 0, "whole");
}

}  // namespace
