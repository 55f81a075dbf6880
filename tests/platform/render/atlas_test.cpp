// The scene's small picture files on shared atlas pages, on a real GL
// context: many distinct pictures in one draw call, each sampled as if it
// were a texture of its own (no neighbour bleeding at its edges under
// linear filtering), solid quads kept in the batch, large and run-time
// pictures on textures of their own, masks cut by pictures on a page,
// pages freed with their pictures and refilled after a lost context, and
// opaque quads drawn first through the depth buffer giving the same
// picture as everything drawn in list order.
#include <GLES2/gl2.h>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/base/assets.h"
#include "platform/draw/draw_list.h"
#include "platform/draw/image_write.h"
#include "platform/render/gles2_renderer.h"
#include "tests/platform/render/gl_test_window.h"
#include "tests/platform/render/test_quad.h"

namespace {

namespace fs = std::filesystem;
using Rgba = std::array<int, 4>;

// Appends the same four bytes w * h times, so a size of zero leaves no pixels. The channels are
// ints narrowed to bytes and must lie in 0..255.
lk::Image solid(int w, int h, Rgba c) {
    lk::Image img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i)
        img.rgba.insert(img.rgba.end(), {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                                         static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[3])});
    return img;
}

// Pixels lie row by row, four bytes each: (80, 45) in a 160 wide image starts at byte (45 * 160 +
// 80) * 4 = 29120. Nothing checks the range, so x and y must lie inside the image.
Rgba pixel(const lk::Image& img, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

// Each channel may be off by 2, which absorbs rounding in blending and filtering.
void expect_colour(const Rgba& got, const Rgba& want, const std::string& where) {
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], want[c], 2) << where << " channel " << c << " is " << got[0] << "," << got[1] << ","
                                        << got[2] << "," << got[3];
}

// 160 x 90 pixels showing x in [-8, 8], y in [-4.5, 4.5]: 10 px per unit.
lk::DrawList list_of(std::vector<lk::DrawItem> items) {
    lk::DrawList l;
    l.items = std::move(items);
    // Half the width is 4.5 * 16 / 9 = 8 units. px() and py() rely on this view and on the 160 x
    // 90 target of render().
    l.view.half_height = 4.5f;
    l.view.aspect = 16.0f / 9.0f;
    return l;
}
// A right or bottom edge maps to the first pixel past the quad: one from x = -7 to -3 fills
// columns 10 to 49, while px(-3) is 50. Tests that sample the last column or row therefore
// subtract 1. py() flips the axis, since image rows run downwards.
int px(float wx) { return static_cast<int>(80 + wx * 10); }
int py(float wy) { return static_cast<int>(45 - wy * 10); }

class AtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window_ = lk_test::open_gl_window(&why, 160, 90);
        // The skip returns from SetUp before the renderer is set up, and TearDown still runs,
        // hence its check of window_.
        if (!window_) GTEST_SKIP() << "no GL ES 2 context on this machine: " << why;
        ASSERT_TRUE(renderer_.init(&why)) << why;
        // The process id and the test's name keep tests that run side by side out of each other's
        // files.
        dir_ = fs::temp_directory_path() / ("lk_atlas_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        store_ = std::make_unique<lk::AssetStore>(dir_.string());
    }
    void TearDown() override {
        if (window_) renderer_.release();
        fs::remove_all(dir_);
    }
    // A picture file of the scene folder.
    lk::Picture file(const std::string& name, const lk::Image& img) {
        // Writes the image and loads it back through the store, so the picture is backed by a
        // file, unlike one from make_picture(). It needs store_, so it can't be called once a test
        // has reset it.
        std::string why;
        EXPECT_TRUE(lk::write_png((dir_ / name).string(), img, &why)) << why;
        lk::Picture p = store_->picture(name, &why);
        EXPECT_TRUE(p && p->file) << why;
        return p;
    }
    lk::Image render(const lk::DrawList& l) { return renderer_.render_to_image(l, 160, 90); }

    // Declared before the renderer so that it is destroyed after it: the window must outlive what
    // was made with its context.
    std::unique_ptr<lk::SdlWindow> window_;
    lk::Gles2Renderer renderer_;
    std::unique_ptr<lk::AssetStore> store_;
    fs::path dir_;
};

TEST_F(AtlasTest, DistinctPicturesShareADrawCallAndEachSamplesOnlyItself) {
    // Neighbours on the page in contrasting colours, each drawn magnified
    // eight times and shrunk to a third, so filtering reaches past their
    // edges both ways.
    const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 0}};
    std::vector<lk::Picture> pics;
    for (int i = 0; i < 40; ++i) pics.push_back(file("p" + std::to_string(i) + ".png", solid(5, 5, colours[i % 4])));
    std::vector<lk::DrawItem> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(quad(-7.0f + i * 4.5f, -1, -3.0f + i * 4.5f, 3, pics[static_cast<std::size_t>(i)]));
    for (int i = 3; i < 40; ++i) {
        const float x = -7.5f + static_cast<float>(i - 3) * 0.4f;
        items.push_back(quad(x, -4, x + 0.17f, -3.83f, pics[static_cast<std::size_t>(i)]));
    }
    const lk::Image img = render(list_of(items));
    EXPECT_EQ(renderer_.stats().draw_calls, 1) << "40 pictures on one page";
    EXPECT_EQ(renderer_.atlas_page_count(), 1);
    EXPECT_EQ(renderer_.stats().texture_uploads, 40);
    for (int i = 0; i < 3; ++i) {
        const float x0 = -7.0f + i * 4.5f, x1 = x0 + 4;
        const std::string what = "picture " + std::to_string(i);
        // The outermost pixel rows and columns of each quad, where a
        // neighbour on the page would show.
        for (const auto& [x, y] : {std::pair{px(x0), py(1)}, std::pair{px(x1) - 1, py(1)}, std::pair{px(x0 + 2), py(3)},
                                   std::pair{px(x0 + 2), py(-1) - 1}})
            expect_colour(pixel(img, x, y), colours[i], what + " at " + std::to_string(x) + "," + std::to_string(y));
    }
}

TEST_F(AtlasTest, SolidQuadsBetweenPicturesStayInTheirDrawCall) {
    const lk::Picture a = file("a.png", solid(4, 4, {255, 0, 0, 255}));
    const lk::Picture b = file("b.png", solid(4, 4, {0, 0, 255, 255}));
    const lk::Image img =
        render(list_of({quad(-8, -4.5f, -4, 4.5f, a), quad(-4, -4.5f, 4, 4.5f, nullptr, {0, 1, 0, 0.5f}),
                        quad(4, -4.5f, 8, 4.5f, b)}));
    EXPECT_EQ(renderer_.stats().draw_calls, 1);
    expect_colour(pixel(img, px(-6), py(0)), {255, 0, 0, 255}, "first picture");
    expect_colour(pixel(img, px(0), py(0)), {0, 128, 0, 255}, "the solid quad, half see-through over black");
    expect_colour(pixel(img, px(6), py(0)), {0, 0, 255, 255}, "second picture");
}

TEST_F(AtlasTest, LargeAndRunTimePicturesKeepTexturesOfTheirOwn) {
    const lk::Picture small = file("small.png", solid(4, 4, {255, 0, 0, 255}));
    const lk::Picture large = file("large.png", solid(600, 20, {0, 255, 0, 255}));
    const lk::Picture made = lk::make_picture("made", solid(4, 4, {0, 0, 255, 255}));
    // The small picture comes back last and overlaps the large one, so it can't be merged with the
    // first quad without changing what is on top. The samples at y = 3 keep clear of it.
    const lk::Image img = render(list_of({quad(-8, -4.5f, -3, 4.5f, small), quad(-3, -4.5f, 3, 4.5f, large),
                                          quad(3, -4.5f, 8, 4.5f, made), quad(-1, -1, 1, 1, small)}));
    EXPECT_EQ(renderer_.stats().draw_calls, 4) << "page, own, own, page";
    EXPECT_EQ(renderer_.atlas_page_count(), 1);
    expect_colour(pixel(img, px(-6), py(3)), {255, 0, 0, 255}, "the small file");
    expect_colour(pixel(img, px(-2), py(3)), {0, 255, 0, 255}, "the large file");
    expect_colour(pixel(img, px(6), py(3)), {0, 0, 255, 255}, "the picture made at run time");
}

TEST_F(AtlasTest, MaskShapesCutByAPictureOnAPage) {
    // A shape whose left half is opaque: only there is the green quad seen.
    lk::Image half = solid(8, 8, {255, 255, 255, 255});
    // Only alpha is cleared, in columns 4 to 7. The shape is drawn 8 units wide, one per texel, so
    // the cut falls at x = 0, pixel column 80.
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x) half.rgba[(static_cast<std::size_t>(y) * 8 + x) * 4 + 3] = 0;
    const lk::Picture neighbour = file("n.png", solid(8, 8, {255, 255, 255, 255}));
    const lk::Picture shape_pic = file("shape.png", half);
    lk::DrawList l = list_of({quad(-8, -4.5f, -6, -2.5f, neighbour), quad(-4, -4, 4, 4, nullptr, {0, 1, 0, 1})});
    // The clip rectangle covers the whole green quad and hides nothing by itself, so what is
    // missing in the image was cut by the mask shape.
    l.items[1].clip = 0;
    l.clips.push_back({-4, -4, 4, 4});
    l.clip_shapes.push_back({0, 1});
    l.mask_shapes.push_back(quad(-4, -4, 4, 4, shape_pic));
    const lk::Image img = render(l);
    expect_colour(pixel(img, px(-2), py(0)), {0, 255, 0, 255}, "opaque half of the shape");
    expect_colour(pixel(img, px(2), py(0)), {0, 0, 0, 255}, "transparent half of the shape");
    expect_colour(pixel(img, px(-0.5f), py(0)), {0, 255, 0, 255}, "just left of the cut");
}

TEST_F(AtlasTest, PagesGoWithTheirPicturesAndAreFilledAgainAfterALostContext) {
    const lk::Picture kept = file("kept.png", solid(4, 4, {255, 0, 0, 255}));
    {
        const lk::Picture gone = file("gone.png", solid(4, 4, {0, 255, 0, 255}));
        render(list_of({quad(-8, -4.5f, 0, 4.5f, kept), quad(0, -4.5f, 8, 4.5f, gone)}));
        // The count is of pictures, not pages: both small files count although they share one
        // page.
        EXPECT_EQ(renderer_.texture_count(), 2u);
        // The store must let go as well as the local variable, which ends with this block. The
        // outer variable keeps the other picture alive.
        store_.reset();  // the store held them too
    }
    const lk::DrawList only_kept = list_of({quad(-8, -4.5f, 8, 4.5f, kept)});
    for (int i = 0; i < 240; ++i) renderer_.draw(only_kept, 160, 90);
    EXPECT_EQ(renderer_.texture_count(), 1u) << "the picture nobody holds left its page";
    EXPECT_EQ(renderer_.atlas_page_count(), 1);

    // init() has to follow before the next draw. The store is already gone, so the new upload can
    // rely only on the picture itself.
    renderer_.context_lost();
    std::string why;
    ASSERT_TRUE(renderer_.init(&why)) << why;
    const lk::Image img = render(only_kept);
    EXPECT_EQ(renderer_.stats().texture_uploads, 1) << "the file read again onto a new page";
    expect_colour(pixel(img, 80, 45), {255, 0, 0, 255}, "after the lost context");

    const lk::DrawList nothing = list_of({});
    // The picture is still held here, so its page goes because it is no longer drawn, not because
    // its last owner let go.
    for (int i = 0; i < 720; ++i) renderer_.draw(nothing, 160, 90);
    EXPECT_EQ(renderer_.atlas_page_count(), 0) << "a page none of whose pictures is drawn any more is freed";
    EXPECT_EQ(renderer_.texture_count(), 0u);
}

// The window's framebuffer has a depth buffer, so opaque quads go first,
// nearest first; an offscreen capture has none and draws in list order.
// Both must show the same pixels whatever mix of opaque and see-through
// quads, clips, fills, overlay and cursor the list holds.
TEST_F(AtlasTest, OpaqueQuadsDrawnFirstShowTheSameAsListOrder) {
    GLint depth_bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
    if (depth_bits < 16) GTEST_SKIP() << "the window has no depth buffer";
    lk::Image pattern = solid(8, 8, {0, 0, 0, 255}), fading = solid(8, 8, {0, 0, 0, 0});
    for (int i = 0; i < 64; ++i) {
        const auto b = static_cast<std::size_t>(i) * 4;
        pattern.rgba[b] = static_cast<std::uint8_t>(i * 37);
        pattern.rgba[b + 1] = static_cast<std::uint8_t>(i * 11 + 90);
        pattern.rgba[b + 2] = static_cast<std::uint8_t>(255 - i * 3);
        fading.rgba[b] = 255;
        fading.rgba[b + 1] = static_cast<std::uint8_t>(i * 4);
        fading.rgba[b + 3] = static_cast<std::uint8_t>((i % 8) * 36);
    }
    const lk::Picture back = file("back.png", pattern), fade = file("fade.png", fading);
    const lk::Picture made = lk::make_picture("made", pattern);
    const lk::Picture big = file("big.png", solid(300, 4, {20, 200, 90, 255}));
    std::vector<lk::DrawItem> items = {
        quad(-8, -4.5f, 8, 4.5f, back),                    // opaque, at the bottom
        quad(-7, -4, -1, 2, fade),                         // see-through over it
        quad(-3, -3, 3, 1, made),                          // opaque run-time picture over that
        quad(-6, -1, -4, 4, fade, {1, 1, 1, 1}),           // see-through again, on top
        quad(0, 0, 5, 4, nullptr, {0.9f, 0.1f, 0.2f, 1}),  // solid opaque
        quad(2, -2, 7, 3, nullptr, {0, 0.4f, 1, 0.5f}),    // solid half see-through
        quad(4, -4, 7.5f, -1, back, {1, 1, 1, 0.6f}),      // an opaque picture faded
        quad(-2, 2, 2, 4.4f, back, {0.5f, 1, 0.25f, 1}),   // tinted, still opaque
        quad(5, 1, 7, 3, big),                             // texture of its own
        quad(-8, -4.5f, -5, -1.5f, back),                  // radial fill of an opaque picture
        quad(-1, -4.4f, 3, -0.5f, back),                   // clipped to a mask
        quad(1, -3, 2.5f, -1, back),                       // opaque over the clipped one
    };
    items[9].sweep = 0.6f;
    items[10].clip = 0;
    items[11].u0 = 1;  // mirrored
    items[11].u1 = 0;
    lk::DrawList l = list_of(items);
    l.clips.push_back({-1, -4.4f, 3, -0.5f});
    l.clip_shapes.push_back({0, 1});
    l.mask_shapes.push_back(quad(-1, -4.4f, 1.5f, -0.5f, fade));
    lk::DrawItem band = quad(10, 80, 150, 88, nullptr, {1, 1, 0, 0.5f});  // overlay, in pixels
    l.overlay.push_back(band);
    l.cursor.picture = made;
    l.cursor.mode = lk::CursorMode::force_software;
    const lk::Vec2 pointer{70, 40};

    renderer_.draw(l, 160, 90, pointer);
    EXPECT_EQ(renderer_.stats().opaque_quads, 6) << "back, made, solid, tinted, big, mirrored";
    const lk::Image window = renderer_.read_pixels(160, 90);
    const lk::Image offscreen = renderer_.render_to_image(l, 160, 90, pointer);
    EXPECT_EQ(renderer_.stats().opaque_quads, 0);
    ASSERT_EQ(window.rgba.size(), offscreen.rgba.size());
    // Shader variants with and without blending may round a sample a step
    // apart; a quad in the wrong order is far more than that.
    int differing = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x) {
            const Rgba a = pixel(window, x, y), b = pixel(offscreen, x, y);
            bool near = true;
            for (int c = 0; c < 4; ++c) near = near && std::abs(a[c] - b[c]) <= 2;
            if (!near && ++differing <= 5) ADD_FAILURE() << "pixel " << x << "," << y << " differs";
        }
    EXPECT_EQ(differing, 0);
}

}  // namespace
