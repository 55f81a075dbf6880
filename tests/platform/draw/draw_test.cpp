// The draw model: drawing order, quads, masks, fill, text, the change flag
// and the canvas scaling.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/base/log.h"
#include "platform/draw/camera.h"
#include "platform/draw/canvas_scaler.h"
#include "platform/draw/cursor.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/font.h"
#include "platform/draw/image_write.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/input/collider.h"
#include "platform/scene/scene_loader.h"

namespace fs = std::filesystem;

namespace {

// Tests that need this file skip themselves when it is absent. It is also the name expected for
// the fallback font when the default font setting leads nowhere.
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Four bytes per pixel, each 200, so the alpha is 200 as well and the picture is not fully opaque.
// The cast comes first so that the product is worked out in size_t and not in int.
lk::Image solid_image(int w, int h) {
    lk::Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<std::size_t>(w) * h * 4, 200);
    return img;
}

// A scene folder of its own per test, with PNG fixtures written on demand.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep test processes that run at the same time
        // out of each other's folders.
        dir_ = fs::temp_directory_path() / (std::string("lk_draw_") + info->test_suite_name() + "_" + info->name() +
                                            "_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Clearing the log here means that mentions() finds messages of this test only. runner_ is
        // a member and is built before SetUp, so anything logged while it was built is dropped
        // too.
        lk::log().clear();
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure through it instead of throwing, so a
        // leftover file can't fail the test. runner_ still exists at this point, as members are
        // destroyed after TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void png(const std::string& name, int w, int h) {
        std::string why;
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // without the picture.
        ASSERT_TRUE(lk::write_png((dir_ / name).string(), solid_image(w, h), &why)) << why;
    }
    void load(const std::string& json) { runner_.load_text(json, dir_.string()); }
    lk::DrawModel& model() { return *lk::draw_model(runner_.world()); }
    // The tests run a frame between a change to the scene and reading this list, because the frame
    // is where the model takes up the change.
    const lk::DrawList& list() { return model().draw_list(); }
    template <class T>
    T& comp(const std::string& path) {
        // An empty path stands for the root node. The canvas scaler tests need that, since their
        // Canvas is the root itself.
        lk::Node* n = path.empty() ? &runner_.world().root() : runner_.find(path);
        EXPECT_NE(n, nullptr) << path;
        T* c = n ? n->get<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    fs::path dir_;
    lk::HeadlessRunner runner_;
};

// Solid quads tagged by their red channel: id / 16.
std::string tagged(const char* name, int id, int order, float z = 0, const std::string& extra = "",
                   const std::string& sprite_extra = "") {
    // A sixteenth and its multiples are exact within the six decimals that std::to_string prints,
    // for example 3 / 16 = 0.1875, so ids() gets the id back. Ids up to 16 keep the red channel
    // within 0..1. Both extra strings are spliced in after other members and have to begin with a
    // comma.
    return std::string("{\"name\":\"") + name + "\",\"position\":[0,0," + std::to_string(z) + "]" + extra +
           ",\"components\":[{\"type\":\"Sprite\",\"size\":[1,1],\"sorting_order\":" + std::to_string(order) +
           ",\"color\":[" + std::to_string(id / 16.0) + ",0,0,1]" + sprite_extra + "}]}";
}

std::string ids(const lk::DrawList& l) {
    std::string out;
    // Each id is followed by a space, the last one too, so the expected strings in the tables end
    // with a space.
    for (const auto& item : l.items) out += std::to_string(static_cast<int>(std::lround(item.color.r * 16))) + " ";
    return out;
}

std::string scene(const std::string& children) {
    return "{\"nodes\":{\"name\":\"Root\",\"children\":[" + children + "]}}";
}

struct OrderCase {
    const char* what;
    std::string children;
    const char* expected;
};

TEST_F(DrawTest, DrawOrderTable) {
    // The sort goes by sorting order first, then by z from large to small, then by tree order. In
    // the chain case "a" has z 3 from its parent plus 0 of its own, which is more than the 2 of
    // "b", so it is drawn first and ends up behind.
    const std::vector<OrderCase> cases = {
        {"sorting order first", tagged("a", 1, 2) + "," + tagged("b", 2, 0) + "," + tagged("c", 3, 1), "2 3 1 "},
        {"negative orders", tagged("a", 1, 0) + "," + tagged("b", 2, -5), "2 1 "},
        {"same order: larger z drawn first",
         tagged("a", 1, 0, 0) + "," + tagged("b", 2, 0, 5) + "," + tagged("c", 3, 0, -1), "2 1 3 "},
        {"z adds up the chain",
         std::string("{\"name\":\"p\",\"position\":[0,0,3],\"children\":[") + tagged("a", 1, 0, 0) + "]}," +
             tagged("b", 2, 0, 2),
         "1 2 "},
        {"same key: tree order, parents before children",
         std::string("{\"name\":\"p\",\"components\":[{\"type\":\"Sprite\",\"size\":[1,1],\"color\":[0.0625,0,0,1]}],"
                     "\"children\":[") +
             tagged("q", 2, 0) + "]}," + tagged("r", 3, 0),
         "1 2 3 "},
        {"order beats tree and z", tagged("a", 1, 1, -10) + "," + tagged("b", 2, 0, 10), "2 1 "},
        {"inactive subtree and disabled sprite skipped",
         std::string("{\"name\":\"off\",\"active\":false,\"children\":[") + tagged("a", 1, 0) + "]}," +
             tagged("b", 2, 0, 0, "", ",\"enabled\":false") + "," + tagged("c", 3, 0) + "," +
             tagged("d", 4, 0, 0, ",\"active\":false"),
         "3 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a runner of its own, so no node of an earlier scene can turn up in the
        // list.
        lk::HeadlessRunner runner;
        runner.load_text(scene(c.children), dir_.string());
        runner.frames(1);
        EXPECT_EQ(ids(lk::draw_model(runner.world())->draw_list()), c.expected);
    }
}

TEST_F(DrawTest, DrawOrderFollowsRuntimeChanges) {
    load(scene(tagged("a", 1, 0) + "," + tagged("b", 2, 0) + "," + tagged("c", 3, 0)));
    runner_.frames(1);
    EXPECT_EQ(ids(list()), "1 2 3 ");
    // Order 5 puts "a" behind the rest in the list, and the inactive "b" drops out, which leaves
    // "3 1". When "b" comes back it still has order 0, so it is listed before "a".
    comp<lk::Sprite>("a").set_sorting_order(5);
    runner_.find("b")->set_active(false);
    runner_.frames(1);
    EXPECT_EQ(ids(list()), "3 1 ");
    comp<lk::Sprite>("c").set_enabled(false);
    runner_.find("b")->set_active(true);
    runner_.frames(1);
    EXPECT_EQ(ids(list()), "2 1 ");
    runner_.find("a")->destroy();
    runner_.frames(1);
    EXPECT_EQ(ids(list()), "2 ");
}

// `expected` must hold four points, as it is indexed without a check. Corner 0 is the bottom left
// of the unturned quad, and the count goes bottom right, top right, top left from there.
void expect_corners(const lk::DrawItem& item, const std::vector<lk::Vec2>& expected) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(item.corners[i].x, expected[i].x, 1e-4) << "corner " << i;
        EXPECT_NEAR(item.corners[i].y, expected[i].y, 1e-4) << "corner " << i;
    }
}

struct QuadCase {
    const char* what;
    lk::Vec2 pivot;
    lk::Vec3 position, scale;
    float rotation;
    bool flip_x;
    std::vector<lk::Vec2> corners;  // bl, br, tr, tl
    float u0, u1;
};

TEST_F(DrawTest, DrawQuadCornersThroughTransform) {
    // 100 x 50 pixels at 100 px per unit: 1 x 0.5 units.
    const std::vector<QuadCase> cases = {
        {"centre pivot at rest",
         {0.5f, 0.5f},
         {0, 0, 0},
         {1, 1, 1},
         0,
         false,
         {{-0.5f, -0.25f}, {0.5f, -0.25f}, {0.5f, 0.25f}, {-0.5f, 0.25f}},
         0,
         1},
        {"moved and scaled",
         {0.5f, 0.5f},
         {2, 1, 0},
         {2, 3, 1},
         0,
         false,
         {{1, 0.25f}, {3, 0.25f}, {3, 1.75f}, {1, 1.75f}},
         0,
         1},
        {"turned a quarter",
         {0.5f, 0.5f},
         {2, 1, 0},
         {2, 3, 1},
         90,
         false,
         {{2.75f, 0}, {2.75f, 2}, {1.25f, 2}, {1.25f, 0}},
         0,
         1},
        {"bottom-left pivot", {0, 0}, {0, 0, 0}, {1, 1, 1}, 0, false, {{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}}, 0, 1},
        {"mirrored about the node",
         {0, 0},
         {0, 0, 0},
         {1, 1, 1},
         0,
         true,
         {{-1, 0}, {0, 0}, {0, 0.5f}, {-1, 0.5f}},
         1,
         0},
    };
    load(scene("{\"name\":\"s\",\"components\":[{\"type\":\"Sprite\"}]}"));
    lk::Node* n = runner_.find("s");
    // The quarter turn, traced for corner 0: (-0.5, -0.25) times the scale (2, 3) is (-1, -0.75),
    // turned by 90 degrees it is (0.75, -1), and moved by (2, 1) it is (2.75, 0). Scale comes
    // before rotation and rotation before the move; another order gives other corners.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto pic = std::make_shared<lk::PictureAsset>();
        pic->image = std::make_shared<const lk::Image>(solid_image(100, 50));
        pic->pivot = c.pivot;
        auto& sprite = comp<lk::Sprite>("s");
        sprite.set_picture(pic);
        // One node serves the whole table, so pivot, flip and transform are set in each round and
        // nothing carries over. A flip mirrors the quad about the node, so x 0..1 becomes -1..0.
        // The corners still start at the bottom left; the picture is turned round by swapping u0
        // and u1.
        sprite.set_flip_x(c.flip_x);
        n->set_local_position(c.position);
        n->set_local_scale(c.scale);
        n->set_local_rotation({0, 0, c.rotation});
        runner_.frames(1);
        ASSERT_EQ(list().items.size(), 1u);
        expect_corners(list().items[0], c.corners);
        EXPECT_FLOAT_EQ(list().items[0].u0, c.u0);
        EXPECT_FLOAT_EQ(list().items[0].u1, c.u1);
        EXPECT_EQ(list().items[0].picture, pic);
    }
}

TEST_F(DrawTest, DrawPictureFromSceneUnderCanvasReadsInPixels) {
    // A 120-pixel picture is 1.2 units wide; under the canvas (scale 0.01)
    // local positions read as reference pixels.
    png("box.png", 120, 60);
    load(R"({"nodes":{"name":"Canvas","scale":[0.01,0.01,1],"children":[
        {"name":"art","position":[256,100,0],"scale":[100,100,1],
         "components":[{"type":"Sprite","picture":"box.png"}]}]}})");
    runner_.frames(1);
    ASSERT_EQ(list().items.size(), 1u);
    // The centre is (256, 100) * 0.01 = (2.56, 1). The width is 1.2 units * 100 * 0.01 = 1.2, so x
    // runs from 2.56 - 0.6 = 1.96 to 3.16; the height is 0.6, so y runs from 0.7 to 1.3.
    expect_corners(list().items[0], {{1.96f, 0.7f}, {3.16f, 0.7f}, {3.16f, 1.3f}, {1.96f, 1.3f}});
}

TEST_F(DrawTest, DrawSpriteOpacityAndMissingPicture) {
    load(scene(R"({"name":"a","components":[{"type":"Sprite"}]},
                  {"name":"b","components":[{"type":"Sprite","size":[2,1],"color":"#ff000080"}]})"));
    runner_.frames(1);
    ASSERT_EQ(list().items.size(), 1u) << "a sprite with neither picture nor size draws nothing";
    EXPECT_EQ(list().items[0].picture, nullptr);
    EXPECT_NEAR(list().items[0].color.a, 128 / 255.0, 1e-3);
    // The colour's last byte, 0x80, gave an alpha of 128 / 255, about 0.5. Setting the opacity
    // replaces that alpha: the result is 0.25 and not 0.25 times the old value, and the red stays
    // as it was.
    comp<lk::Sprite>("b").set_opacity(0.25f);
    runner_.frames(1);
    EXPECT_FLOAT_EQ(list().items[0].color.a, 0.25f);
    EXPECT_FLOAT_EQ(list().items[0].color.r, 1.0f);
}

TEST_F(DrawTest, DrawMaskClipAssignment) {
    // The mask covers x 0..2, y -1..1 and acts on orders 1 and 2.
    load(scene(R"(
        {"name":"mask","position":[1,0,0],"components":[
            {"type":"SpriteMask","size":[2,2],"custom_range":true,"back_sorting_order":0,"front_sorting_order":2}]},
        {"name":"in","components":[{"type":"Sprite","size":[1,1],"sorting_order":1,"mask_interaction":"visible_inside"}]},
        {"name":"in_top","components":[{"type":"Sprite","size":[1,1],"sorting_order":2,"mask_interaction":"visible_inside"}]},
        {"name":"above_range","components":[{"type":"Sprite","size":[1,1],"sorting_order":3,"mask_interaction":"visible_inside"}]},
        {"name":"at_back","components":[{"type":"Sprite","size":[1,1],"sorting_order":0,"mask_interaction":"visible_inside"}]},
        {"name":"free","components":[{"type":"Sprite","size":[1,1],"sorting_order":1}]})"));
    runner_.frames(1);
    const auto& l = list();
    // The back order is outside the mask's range and the front order inside it, so 0 < order <= 2.
    // The sprites at 0 and 3 ask to be visible inside a mask, have none that covers them, and are
    // left out of the list. "free" ignores masks and is drawn with clip -1.
    ASSERT_EQ(l.items.size(), 3u) << "sprites outside the mask's range are hidden";
    ASSERT_EQ(l.clips.size(), 1u);
    EXPECT_FLOAT_EQ(l.clips[0].x0, 0);
    EXPECT_FLOAT_EQ(l.clips[0].y0, -1);
    EXPECT_FLOAT_EQ(l.clips[0].x1, 2);
    EXPECT_FLOAT_EQ(l.clips[0].y1, 1);
    // Drawn: in (1), free (1), in_top (2).
    EXPECT_EQ(l.items[0].clip, 0);
    EXPECT_EQ(l.items[1].clip, -1);
    EXPECT_EQ(l.items[2].clip, 0);

    // A turned mask clips to its bounding box; an inactive one to nothing.
    runner_.find("mask")->set_local_rotation({0, 0, 45});
    runner_.frames(1);
    ASSERT_EQ(list().clips.size(), 1u);
    // A square of side 2 turned by 45 degrees has a bounding box as wide as its diagonal, 2 *
    // sqrt(2), about 2.83.
    EXPECT_NEAR(list().clips[0].x1 - list().clips[0].x0, 2 * std::sqrt(2.0f), 1e-4);
    runner_.find("mask")->set_active(false);
    runner_.frames(1);
    // Without an active mask the sprites that want to be inside one are hidden rather than drawn
    // uncut, so "free" alone remains.
    EXPECT_EQ(list().items.size(), 1u);
    EXPECT_TRUE(list().clips.empty());
}

TEST_F(DrawTest, DrawMasksWithoutRangeCoverEveryOrderAndUnite) {
    load(scene(R"(
        {"name":"m1","position":[-1,0,0],"components":[{"type":"SpriteMask","size":[1,1]}]},
        {"name":"m2","position":[2,1,0],"components":[{"type":"SpriteMask","size":[1,1]}]},
        {"name":"s","components":[{"type":"Sprite","size":[1,1],"sorting_order":7,"mask_interaction":"visible_inside"}]})"));
    runner_.frames(1);
    ASSERT_EQ(list().items.size(), 1u);
    ASSERT_EQ(list().clips.size(), 1u);
    // The box is the union of both masks: m1 covers x -1.5..-0.5 and y -0.5..0.5, m2 covers x
    // 1.5..2.5 and y 0.5..1.5. It also takes in the space between them, which is why the list
    // carries the separate shapes as well.
    const lk::ClipRect c = list().clips[0];
    EXPECT_FLOAT_EQ(c.x0, -1.5f);
    EXPECT_FLOAT_EQ(c.y0, -0.5f);
    EXPECT_FLOAT_EQ(c.x1, 2.5f);
    EXPECT_FLOAT_EQ(c.y1, 1.5f);
    ASSERT_EQ(list().clip_shapes.size(), 1u);
    EXPECT_EQ(list().clip_shapes[0].count, 2) << "cut to both masks' shapes, not to the box between them";
}

TEST_F(DrawTest, DrawMasksOverOrderRangesGiveEachDrawableItsOwnShapes) {
    // Picture-swap layers: each mask clips one order; a raised piece's mask
    // and picture sit 100 above the rest.
    load(scene(R"(
        {"name":"m1","position":[-2,0,0],"components":[
            {"type":"SpriteMask","size":[1,1],"custom_range":true,"back_sorting_order":1,"front_sorting_order":2}]},
        {"name":"m2","position":[0,0,0],"components":[
            {"type":"SpriteMask","size":[1,1],"custom_range":true,"back_sorting_order":3,"front_sorting_order":4}]},
        {"name":"m3","position":[2,0,0],"components":[
            {"type":"SpriteMask","size":[1,1],"custom_range":true,"back_sorting_order":105,"front_sorting_order":106}]},
        {"name":"p1","components":[{"type":"Sprite","size":[6,2],"sorting_order":2,"mask_interaction":"visible_inside"}]},
        {"name":"p2","components":[{"type":"Sprite","size":[6,2],"sorting_order":4,"mask_interaction":"visible_inside"}]},
        {"name":"p3","components":[{"type":"Sprite","size":[6,2],"sorting_order":106,"mask_interaction":"visible_inside"}]},
        {"name":"p1b","components":[{"type":"Sprite","size":[6,2],"sorting_order":2,"mask_interaction":"visible_inside"}]})"));
    runner_.frames(1);
    const auto& l = list();
    // Drawing order is p1 and p1b at order 2, p2 at 4 and p3 at 106. The pictures are 6 units wide
    // and reach across all three masks, so it is the order range and not the position that decides
    // which mask cuts which picture.
    ASSERT_EQ(l.items.size(), 4u);
    ASSERT_EQ(l.clips.size(), 3u) << "one clip per set of covering masks";
    ASSERT_EQ(l.clip_shapes.size(), 3u);
    EXPECT_EQ(l.items[0].clip, l.items[1].clip) << "same order, same masks: one clip";
    EXPECT_EQ(l.items.back().clip, 2) << "the raised picture is cut by its raised mask only";
    for (std::size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(l.clip_shapes[c].count, 1);
        // A clip's shapes are a run in the shared mask_shapes list, starting at `first` and
        // `count` long. Clips are numbered in the order in which drawing first needs them, so clip
        // c belongs to the mask at x -2 + 2c, whose left edge is at -2.5 + 2c.
        const lk::DrawItem& shape = l.mask_shapes[static_cast<std::size_t>(l.clip_shapes[c].first)];
        EXPECT_FLOAT_EQ(shape.corners[0].x, -2.5f + 2.0f * static_cast<float>(c));
        EXPECT_FLOAT_EQ(shape.corners[2].y, 0.5f);
        EXPECT_FLOAT_EQ(l.clips[c].x0, shape.corners[0].x);
    }
}

struct FillCase {
    const char* what;
    const char* method;
    const char* origin;
    float amount;
    lk::LocalRect rect;  // expected world rectangle (node at the origin)
    float u0, v0, u1, v1;
};

TEST_F(DrawTest, DrawFillAmountGeometry) {
    // 200 x 100 pixels: 2 x 1 units around the centre.
    png("bar.png", 200, 100);
    // The quad shrinks and the picture part shrinks with it, so the picture is cut off and not
    // squeezed. A quarter from the left keeps 0.25 of the 2 units, x -1..-0.5, and u 0..0.25. v
    // counts from the top of the picture, so the bottom half has v 0.5..1 while its y is the lower
    // one.
    const std::vector<FillCase> cases = {
        {"full", "horizontal", "left", 1, {-1, -0.5f, 1, 0.5f}, 0, 0, 1, 1},
        {"quarter from the left", "horizontal", "left", 0.25f, {-1, -0.5f, -0.5f, 0.5f}, 0, 0, 0.25f, 1},
        {"half from the right", "horizontal", "right", 0.5f, {0, -0.5f, 1, 0.5f}, 0.5f, 0, 1, 1},
        {"half from the bottom", "vertical", "bottom", 0.5f, {-1, -0.5f, 1, 0}, 0, 0.5f, 1, 1},
        {"quarter from the top", "vertical", "top", 0.25f, {-1, 0.25f, 1, 0.5f}, 0, 0, 1, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lk::HeadlessRunner runner;
        runner.load_text(
            scene(std::string(R"({"name":"f","components":[{"type":"FillImage","picture":"bar.png","fill_method":")") +
                  c.method + "\",\"fill_origin\":\"" + c.origin + "\",\"fill_amount\":" + std::to_string(c.amount) +
                  "}]}"),
            dir_.string());
        runner.frames(1);
        const auto& l = lk::draw_model(runner.world())->draw_list();
        ASSERT_EQ(l.items.size(), 1u);
        expect_corners(
            l.items[0],
            {{c.rect.x0, c.rect.y0}, {c.rect.x1, c.rect.y0}, {c.rect.x1, c.rect.y1}, {c.rect.x0, c.rect.y1}});
        EXPECT_NEAR(l.items[0].u0, c.u0, 1e-6);
        EXPECT_NEAR(l.items[0].v0, c.v0, 1e-6);
        EXPECT_NEAR(l.items[0].u1, c.u1, 1e-6);
        EXPECT_NEAR(l.items[0].v1, c.v1, 1e-6);
    }
}

TEST_F(DrawTest, DrawFillAmountSetterClampsAndEmptyDrawsNothing) {
    png("bar.png", 200, 100);
    load(scene(R"({"name":"f","components":[{"type":"FillImage","picture":"bar.png"}]})"));
    auto& fill = comp<lk::FillImage>("f");
    fill.set_fill_amount(0);
    runner_.frames(1);
    // An empty fill leaves no item in the list at all, not a quad without width.
    EXPECT_TRUE(list().items.empty());
    fill.set_fill_amount(3);
    EXPECT_FLOAT_EQ(fill.fill_amount(), 1);
    fill.set_fill_amount(-1);
    EXPECT_FLOAT_EQ(fill.fill_amount(), 0);
    // NaN compares false with everything, so a range clamp alone may let it through. The amount
    // has to stay a number within 0..1 even then.
    fill.set_fill_amount(std::nanf(""));
    EXPECT_FLOAT_EQ(fill.fill_amount(), 0);
    EXPECT_TRUE(lk::log().mentions("fill amount"));
}

// A plain bool, because GTEST_SKIP returns from the function it stands in and so has to be written
// in the test body itself.
bool have_system_font() { return fs::is_regular_file(kSystemFont); }

TEST_F(DrawTest, DrawTextLayoutMakesGlyphQuads) {
    if (!have_system_font()) GTEST_SKIP() << "no " << kSystemFont;
    std::string why;
    lk::FontRef font = lk::Font::cached(kSystemFont, &why);
    ASSERT_TRUE(font) << why;
    lk::TextStyle style;
    style.size = 48;
    const lk::TextLayout hello = lk::layout_text(*font, "Hi there", style);
    EXPECT_EQ(hello.quads.size(), 7u) << "a space has no quad";
    EXPECT_EQ(hello.lines, 1);
    // Left and top aligned on the origin: glyphs start right of it and hang below it.
    float min_x = 1e9f, max_y = -1e9f;
    // y grows upwards and the text hangs below the origin, so the highest top edge has to be about
    // 0. The limits below leave a little room, since a glyph's quad may reach slightly past the
    // pen position.
    for (const auto& q : hello.quads) {
        min_x = std::min(min_x, q.rect.x0);
        max_y = std::max(max_y, q.rect.y1);
        EXPECT_GT(q.u1, q.u0);
        EXPECT_GT(q.v1, q.v0);
    }
    EXPECT_GE(min_x, -1.0f);
    EXPECT_LE(max_y, 0.01f);

    // Measures scale with the size and grow with wider letters and more lines.
    const lk::Vec2 ww = lk::measure_text(*font, "WW", 48), ii = lk::measure_text(*font, "ii", 48);
    EXPECT_GT(ww.x, ii.x);
    const lk::Vec2 small = lk::measure_text(*font, "WW", 24);
    EXPECT_NEAR(small.x * 2, ww.x, 1e-3);
    const lk::Vec2 two = lk::measure_text(*font, "WW\nii", 48);
    EXPECT_FLOAT_EQ(two.x, ww.x);
    // The block is as wide as its widest line, here "WW", and the second line adds exactly one
    // line height. No scale factor is applied at size 48, so line_height() is a measure for that
    // size.
    EXPECT_NEAR(two.y - ww.y, font->line_height(), 1e-3);

    // Centre/middle: the block straddles the origin; right/bottom: it ends there.
    style.align = lk::TextAlign::center;
    style.valign = lk::TextVAlign::middle;
    const lk::TextLayout mid = lk::layout_text(*font, "WW", style);
    EXPECT_NEAR(mid.quads.front().rect.x0, -ww.x / 2, 4);
    EXPECT_NEAR(mid.quads.back().rect.x1, ww.x / 2, 4);
    style.align = lk::TextAlign::right;
    style.valign = lk::TextVAlign::bottom;
    // Both letters reach below the baseline, so the check shows that bottom alignment counts that
    // part in. The loop binds to a member of the returned layout, which keeps the whole temporary
    // alive until the loop ends.
    for (const auto& q : lk::layout_text(*font, "gy", style).quads) {
        EXPECT_LE(q.rect.x1, 2.0f);
        EXPECT_GE(q.rect.y0, -0.5f);
    }

    // Wrapping breaks at the space that keeps the box width.
    style.align = lk::TextAlign::left;
    // Three quarters of the natural width is too narrow for both words together but wide enough
    // for either one, so the only space becomes the break and there are two lines.
    style.box = {hello.size.x * 0.75f, 0};
    style.wrap = true;
    EXPECT_EQ(lk::layout_text(*font, "Hi there", style).lines, 2);
    // The empty line between the two breaks counts, which makes three. The default style is used
    // so that the narrow box above plays no part.
    EXPECT_EQ(lk::layout_text(*font, "Hi\n\nthere", lk::TextStyle{}).lines, 3);

    // Characters outside the baked set fall back to '?'; bad UTF-8 too.
    EXPECT_EQ(lk::layout_text(*font, "\xc3\xa9\xe2\x82\xac", style).quads.size(), 2u);
    // The literal is split because "b" is a hex digit and would be read as part of the escape
    // \xff. That byte can't occur in UTF-8; it becomes one U+FFFD, and decoding goes on with the
    // next byte, so the "b" survives.
    EXPECT_EQ(lk::decode_utf8("a\xff"
                              "b"),
              std::u32string(U"a\uFFFDb"));
}

TEST_F(DrawTest, DrawTextLabelFromSceneUsesFontFileAndDefault) {
    if (!have_system_font()) GTEST_SKIP() << "no " << kSystemFont;
    // The font is copied into the scene folder because a font path that leads out of that folder
    // is refused.
    fs::copy_file(kSystemFont, dir_ / "label.ttf");
    load(R"({"nodes":{"name":"Canvas","scale":[0.01,0.01,1],"children":[
        {"name":"own","position":[100,0,0],"components":[{"type":"TextLabel","text":"AB","font":"label.ttf","font_size":32,"sorting_order":4}]},
        {"name":"plain","components":[{"type":"TextLabel","text":"Hello","align":"center","valign":"middle","color":[0,1,0,1]}]}]}})");
    runner_.frames(1);
    auto& own = comp<lk::TextLabel>("own");
    ASSERT_TRUE(own.font());
    EXPECT_NE(own.font()->name().find("label.ttf"), std::string::npos);
    auto& plain = comp<lk::TextLabel>("plain");
    // font() gives just the font that the scene set, so it is empty here. effective_font() also
    // falls back to the default and is the one whose atlas the glyph quads use.
    EXPECT_FALSE(plain.font());
    ASSERT_TRUE(plain.effective_font());
    const auto& l = list();
    // Five glyphs of "Hello" take items 0 to 4 and the two of "AB" take 5 and 6, as order 4 is
    // drawn after order 0.
    ASSERT_EQ(l.items.size(), 7u);
    // "plain" (order 0) first, in green on the default font's atlas; "own" last.
    EXPECT_EQ(l.items[0].picture, plain.effective_font()->atlas());
    EXPECT_FLOAT_EQ(l.items[0].color.g, 1);
    EXPECT_EQ(l.items[6].picture, own.font()->atlas());
    // Canvas scale 0.01: 32 pixels of text are about 0.32 units tall, starting at x 1.
    EXPECT_GE(l.items[5].corners[0].x, 0.99f);
    EXPECT_LT(l.items[5].corners[2].y - l.items[5].corners[0].y, 0.33f);
    const lk::Vec2 size = plain.preferred_size();
    EXPECT_GT(size.x, 0);
    // The preferred size is in the label's own units, before the Canvas scale of 0.01 is applied,
    // so one line is 32 high and not 0.32.
    EXPECT_NEAR(size.y, 32, 0.5);

    plain.set_text("Hello world");
    runner_.frames(1);
    // "Hello world" has ten glyphs besides the space, and "AB" adds two.
    EXPECT_EQ(list().items.size(), 12u);
}

TEST_F(DrawTest, DrawFontPathsStayInsideTheSceneFolder) {
    // The first string is spliced in as a JSON value, so paths carry their own quotes and the bare
    // 12 is a number, to test the wrong type. The absolute path is refused for where it leads,
    // whether or not the file exists.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"../escape.ttf\"", "leaves the scene folder"},
        {"\"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\"", "leaves the scene folder"},
        {"\"missing.ttf\"", "not found"},
        {"\"bad.ttf\"", "not a TrueType font"},
        {"12", "expected font file"},
    };
    {
        // bad.ttf has to exist, or the load would stop at "not found" before looking into the
        // file. It is closed before the first load so that its bytes are on disk.
        std::FILE* f = std::fopen((dir_ / "bad.ttf").c_str(), "wb");
        std::fputs("not a font", f);
        std::fclose(f);
    }
    for (const auto& [value, message] : cases) {
        SCOPED_TRACE(value);
        lk::HeadlessRunner runner;
        try {
            runner.load_text(scene("{\"name\":\"t\",\"components\":[{\"type\":\"TextLabel\",\"font\":" + value + "}]}"),
                             dir_.string());
            ADD_FAILURE() << "loaded";
        } catch (const lk::SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            EXPECT_NE(e.path().find("/components/TextLabel/font"), std::string::npos) << e.path();
        }
    }
}

TEST_F(DrawTest, DrawDefaultFontFromSettings) {
    if (!have_system_font()) GTEST_SKIP() << "no " << kSystemFont;
    fs::create_directories(dir_ / "fonts");
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", dir_ / "fonts" / "bold.ttf");
    // The path is relative to the scene folder. The bold font has another name than the system
    // font, so the check below can tell the setting from the fallback.
    runner_.world().settings().set("default_font", "fonts/bold.ttf");
    load(scene(R"({"name":"t","components":[{"type":"TextLabel","text":"x"}]})"));
    lk::FontRef f = comp<lk::TextLabel>("t").effective_font();
    ASSERT_TRUE(f);
    EXPECT_NE(f->name().find("bold.ttf"), std::string::npos);

    // The scene is not loaded again: the same label has to answer with the new default, so it may
    // not hold on to the font it found first. A setting that can't be used is logged and the
    // system font takes its place.
    runner_.world().settings().set("default_font", "fonts/none.ttf");
    f = comp<lk::TextLabel>("t").effective_font();
    ASSERT_TRUE(f) << "a missing setting falls back to the system font";
    EXPECT_EQ(f->name(), kSystemFont);
    EXPECT_TRUE(lk::log().mentions("default font"));
}

TEST_F(DrawTest, DrawNothingChangedFlag) {
    load(scene(tagged("a", 1, 0) + "," + R"({"name":"t","components":[{"type":"TextLabel","text":"same"}]})"));
    runner_.frames(1);
    EXPECT_TRUE(model().frame_changed()) << "the first frame draws";
    EXPECT_FALSE(runner_.world().visible_change()) << "the builder clears the world's flag";
    runner_.frames(1);
    EXPECT_FALSE(model().frame_changed());
    // frame_changed() speaks of the last frame only. The count also shows a rebuild in the first
    // of the two frames that run below, which the flag would no longer tell.
    const auto builds = model().rebuild_count();

    // Setting values that are already there changes nothing.
    comp<lk::Sprite>("a").set_sorting_order(0);
    // These setters have to compare with the present value before they mark a change. Without
    // that, code that sets the same values on each frame would have the picture redrawn each time.
    comp<lk::Sprite>("a").set_color(comp<lk::Sprite>("a").color());
    comp<lk::TextLabel>("t").set_text("same");
    runner_.find("a")->set_active(true);
    runner_.frames(2);
    EXPECT_FALSE(model().frame_changed());
    EXPECT_EQ(model().rebuild_count(), builds);

    runner_.find("a")->set_local_position({1, 0, 0});
    runner_.frames(1);
    EXPECT_TRUE(model().frame_changed()) << "a node move redraws";
    EXPECT_NEAR(list().items[0].corners[0].x, 0.5f, 1e-5);
    runner_.frames(1);
    EXPECT_FALSE(model().frame_changed());

    comp<lk::TextLabel>("t").set_text("other");
    runner_.frames(1);
    EXPECT_TRUE(model().frame_changed());

    // A request forces one rebuild although nothing in the scene has changed, and the frame after
    // it is quiet again.
    model().request_rebuild();
    runner_.frames(1);
    EXPECT_TRUE(model().frame_changed());
    runner_.frames(1);
    EXPECT_FALSE(model().frame_changed());
}

TEST_F(DrawTest, DrawCursorIsRecordedInTheList) {
    png("hand.png", 32, 32);
    load(scene(tagged("a", 1, 0)));
    // Two frames, so that the change reported for the first frame is over and the next one can
    // only come from the cursor.
    runner_.frames(2);
    lk::CursorService* cursor = lk::cursor_service(runner_.world());
    ASSERT_NE(cursor, nullptr);
    std::string why;
    lk::AssetStore store(dir_.string());
    lk::Picture hand = store.picture("hand.png", &why);
    ASSERT_TRUE(hand) << why;
    cursor->set_cursor(hand, {4, 2}, lk::CursorMode::force_software);
    runner_.frames(1);
    EXPECT_TRUE(model().frame_changed()) << "a software cursor must be redrawn";
    EXPECT_EQ(list().cursor.picture, hand);
    EXPECT_EQ(list().cursor.hot_spot, (lk::Vec2{4, 2}));
    EXPECT_EQ(list().cursor.mode, lk::CursorMode::force_software);
    // The same picture, hot spot and mode again must not count as a change.
    cursor->set_cursor(hand, {4, 2}, lk::CursorMode::force_software);
    runner_.frames(1);
    EXPECT_FALSE(model().frame_changed());
    cursor->reset();
    runner_.frames(1);
    EXPECT_EQ(list().cursor.picture, nullptr);
}

struct ScaleCase {
    float w, h, match, half_height;
};

TEST_F(DrawTest, DrawCanvasScalerFitsTheReference) {
    // The reference is 12.8 by 7.2 units at scale 0.01. Match 0 fits the width, so the half height
    // is 6.4 / aspect: 1024 x 768 gives 6.4 / 1.3333 = 4.8. Match 1 fits the height and gives 3.6
    // for any window. A match of 0.5 takes the geometric mean, sqrt(4.8 * 3.6), about 4.16.
    const std::vector<ScaleCase> cases = {
        {1280, 720, 0, 3.6f},  {1280, 720, 1, 3.6f},
        {1920, 1080, 0, 3.6f}, {1024, 768, 0, 4.8f},
        {1024, 768, 1, 3.6f},  {2400, 1080, 0, 2.88f},
        {2400, 1080, 1, 3.6f}, {720, 1280, 0, 11.377778f},
        {720, 1280, 1, 3.6f},  {1024, 768, 0.5f, std::sqrt(4.8f * 3.6f)},
    };
    load(R"({"nodes":{"name":"Canvas","scale":[0.01,0.01,1],"components":[
        {"type":"CanvasScaler","reference_resolution":[1280,720],"match":0}]}})");
    auto& scaler = comp<lk::CanvasScaler>("");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
        EXPECT_NEAR(lk::fitted_half_height({1280, 720}, c.match, {c.w, c.h}), c.half_height, 1e-4);
        // The function alone was checked above; now the same numbers go through the model, the
        // component and a frame, to show that the view really uses them.
        model().set_screen_size({c.w, c.h});
        scaler.set_match(c.match);
        runner_.frames(1);
        EXPECT_NEAR(list().view.half_height, c.half_height, 1e-4);
        EXPECT_NEAR(list().view.aspect, c.w / c.h, 1e-5);
        if (lk::CameraService* cam = lk::camera_service(runner_.world())) {
            EXPECT_NEAR(cam->main_view().half_height, c.half_height, 1e-4) << "input sees the same view";
        }
    }
}

// Kept on screen, the reference rectangle is never cut: a window wider than
// the reference under a width match, or narrower under a height match, gets
// bands; where the match cuts nothing its own fit stands.
TEST_F(DrawTest, DrawCanvasScalerKeepsTheReferenceOnScreen) {
    // Here the larger of the width fit and the height fit decides. For 1366 x 657 the width fit is
    // 6.4 / 2.079, about 3.08, which would cut the reference height, so 3.6 is used. For 1024 x
    // 768 with match 1 it is the other way round: 3.6 would cut the width, so 4.8 is used.
    const std::vector<ScaleCase> cases = {
        {1280, 720, 0, 3.6f},      {1366, 657, 0, 3.6f},      {844, 390, 0, 3.6f},
        {1024, 768, 0, 4.8f},      {1024, 768, 1, 4.8f},      {2400, 1080, 1, 3.6f},
        {390, 844, 0, 13.850256f}, {390, 844, 1, 13.850256f}, {1366, 657, 0.5f, 3.6f},
    };
    load(R"({"nodes":{"name":"Canvas","scale":[0.01,0.01,1],"components":[
        {"type":"CanvasScaler","reference_resolution":[1280,720],"match":0}]}})");
    auto& scaler = comp<lk::CanvasScaler>("");
    model().set_keep_reference_on_screen(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
        EXPECT_NEAR(lk::uncut_half_height({1280, 720}, c.match, {c.w, c.h}), c.half_height, 1e-4);
        model().set_screen_size({c.w, c.h});
        scaler.set_match(c.match);
        runner_.frames(1);
        EXPECT_NEAR(list().view.half_height, c.half_height, 1e-4);
        // The whole reference width and height fit in the view.
        EXPECT_GE(list().view.half_height * 2 * c.w / c.h * 100 + 1e-3, 1280);
        // Two half heights at 100 pixels per unit give the factor 200. The fit often lands exactly
        // on the border, as 3.6 * 200 = 720 does, so a small allowance keeps rounding from failing
        // the check.
        EXPECT_GE(list().view.half_height * 200 + 1e-3, 720);
    }
    // The bands beside the rectangle are covered, so nothing parked outside it shows.
    model().set_screen_size({1366, 657});
    scaler.set_match(0);
    runner_.frames(1);
    // The reference scaled to the window height is 1280 * 657 / 720 = 1168 pixels wide, which
    // leaves (1366 - 1168) / 2 = 99 on each side. The overlay is in window pixels: the left band
    // ends at 99 and the right one begins at 1267.
    const float inner = 1280.0f * 657.0f / 720.0f, side = (1366.0f - inner) / 2;
    ASSERT_EQ(list().overlay.size(), 2u);
    EXPECT_NEAR(list().overlay[0].corners[1].x, side, 0.01);
    EXPECT_NEAR(list().overlay[1].corners[0].x, 1366 - side, 0.01);
    EXPECT_EQ(list().overlay[0].color, list().clear_color);
    model().set_screen_size({1280, 720});
    runner_.frames(1);
    EXPECT_TRUE(list().overlay.empty()) << "no bands where the rectangle fills the window";
    model().set_keep_reference_on_screen(false);
    model().set_screen_size({1366, 657});
    scaler.set_match(0);
    runner_.frames(1);
    // The same window without the option: about 3.08, less than the 3.6 that the reference height
    // needs, so top and bottom are cut.
    EXPECT_NEAR(list().view.half_height, 1280.0f / (1366.0f / 657.0f) / 200, 1e-4) << "the match alone cuts";
}

TEST_F(DrawTest, DrawCanvasScalerDrivesTheSceneCamera) {
    if (!lk::component_registry().find("Camera")) GTEST_SKIP() << "no Camera component";
    load(R"({"nodes":{"name":"Root","children":[
        {"name":"cam","position":[1,2,0],"components":[{"type":"Camera","half_height":10}]},
        {"name":"Canvas","scale":[0.01,0.01,1],"components":[{"type":"CanvasScaler"}]}]}})");
    model().set_screen_size({1024, 768});
    // The game picks the match at start: height on the phone.
    comp<lk::CanvasScaler>("Canvas").set_match(1);
    runner_.frames(1);
    // The scaler replaces the camera's own half height of 10 but leaves its centre, which comes
    // from the node at (1, 2). The scene gives no reference resolution, so the default has to
    // yield the same fits as 1280 x 720.
    EXPECT_NEAR(list().view.half_height, 3.6f, 1e-5);
    EXPECT_NEAR(list().view.center.x, 1, 1e-5);
    EXPECT_NEAR(list().view.center.y, 2, 1e-5);
    comp<lk::CanvasScaler>("Canvas").set_match(0);
    runner_.frames(1);
    EXPECT_TRUE(model().frame_changed());
    EXPECT_NEAR(list().view.half_height, 4.8f, 1e-5);
    // A resize alone redraws with the new fit.
    model().set_screen_size({1280, 720});
    runner_.frames(1);
    EXPECT_TRUE(model().frame_changed());
    EXPECT_NEAR(list().view.half_height, 3.6f, 1e-5);
}

}  // namespace

namespace {

TEST_F(DrawTest, DrawRadialFillKeepsTheWholeQuadAndCarriesTheShare) {
    png("ring.png", 100, 100);
    load(scene(R"({"name":"f","components":[{"type":"FillImage","picture":"ring.png","fill_method":"radial_360",)"
               R"("fill_amount":0.3}]})"));
    runner_.frames(1);
    ASSERT_EQ(list().items.size(), 1u);
    expect_corners(list().items[0], {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
    EXPECT_FLOAT_EQ(list().items[0].u1, 1);
    // The quad and its texture range stay whole for a radial fill; the share travels in `sweep`,
    // and the cut is left to whoever draws the item.
    EXPECT_FLOAT_EQ(list().items[0].sweep, 0.3f);
    auto& fill = comp<lk::FillImage>("f");
    fill.set_fill_amount(1);
    runner_.frames(1);
    EXPECT_FLOAT_EQ(list().items[0].sweep, 1);
    fill.set_fill_amount(0);
    runner_.frames(1);
    EXPECT_TRUE(list().items.empty());
    // The method is changed on the same component, so a share left over from the radial fill would
    // show. Half a horizontal fill is done by cutting the quad, and `sweep` goes back to 1,
    // meaning nothing more to cut.
    fill.set_fill_method(lk::FillMethod::horizontal);
    fill.set_fill_amount(0.5f);
    runner_.frames(1);
    EXPECT_FLOAT_EQ(list().items[0].sweep, 1) << "only radial fills carry a share";
}

TEST_F(DrawTest, DrawTurnsAboutXAndYAreSeenStraightOnAndCollidersFollow) {
    // The view has no perspective, so a turn shrinks a side by the cosine of its angle: 60 degrees
    // about y makes the width 1 * 0.5. In the combined case z turns first, which makes the 1 x 0.5
    // quad 0.5 x 1, and y then halves the width to 0.25. The back face is drawn too, at full size.
    struct Case {
        const char* what;
        lk::Vec3 rotation;
        float width, height;  // of the drawn quad's bounding box
    } cases[] = {
        {"face-on", {0, 0, 0}, 1, 0.5f},
        {"60 about y: half as wide", {0, 60, 0}, 0.5f, 0.5f},
        {"90 about y: edge-on", {0, 90, 0}, 0, 0.5f},
        {"60 about x: half as high", {60, 0, 0}, 1, 0.25f},
        {"a quarter about z, then 60 about y", {0, 60, 90}, 0.25f, 1},
        {"back face, 180 about y", {0, 180, 0}, 1, 0.5f},
    };
    load(scene(
        R"({"name":"s","components":[{"type":"Sprite","size":[1,0.5]},{"type":"BoxCollider2D","size":[1,0.5]}]})"));
    lk::Node* n = runner_.find("s");
    const auto* box = n->get<lk::BoxCollider2D>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        n->set_local_rotation(c.rotation);
        runner_.frames(1);
        // An edge-on sprite still has its item in the list, with a width of 0.
        ASSERT_EQ(list().items.size(), 1u);
        // The extent is taken over all four corners because a half turn swaps left and right, so
        // no fixed corner is the leftmost one.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const lk::Vec2& p : list().items[0].corners) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        EXPECT_NEAR(x1 - x0, c.width, 1e-4f);
        EXPECT_NEAR(y1 - y0, c.height, 1e-4f);
        // The collider takes a point just inside what is drawn and none just outside.
        if (c.width > 0) {
            EXPECT_TRUE(box->contains_world_point({c.width / 2 - 0.02f, 0}));
        }
        // The probes lie 0.02 on either side of the drawn edge, so sprite and collider have to
        // shrink together. For the edge-on card the width is 0: there is no inside to probe, and
        // this point is at x 0.02.
        EXPECT_FALSE(box->contains_world_point({c.width / 2 + 0.02f, 0}));
        EXPECT_EQ(box->contains_world_point({0, 0}), c.width > 0) << "an edge-on card takes no hits";
    }
}

}  // namespace
