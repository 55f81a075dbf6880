// A fixture scene (sorting orders, a rotated sprite, half opacity, a masked
// sprite, a text label) drawn by the GLES2 renderer and compared with the
// committed reference picture.
//
// To renew the reference after an intended change of the look:
//   LATCHKEY_UPDATE_REFERENCE=1 latchkey_tests --gtest_filter='ScreenshotTest.*'
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "platform/backend/headless/headless.h"
#include "platform/base/assets.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/image_write.h"
#include "platform/render/gles2_renderer.h"
#include "tests/platform/render/gl_test_window.h"
#include "tests/support/temp_path.h"

namespace fs = std::filesystem;

namespace {

// Half the fixture's 1280 x 720 reference resolution in both directions, so the canvas keeps its
// proportions. The committed picture must have this size too.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
// Differences a driver or a rasteriser's rounding may make.
constexpr int kChannelTolerance = 12;
// Of the 230400 pixels, 1152 may differ; one more fails the test.
constexpr double kMaxDifferingShare = 0.005;

// The overlapping top, middle and bottom nodes are listed in the reverse of their drawing order,
// so sorting_order has to decide, not the place in the list. The canvas scale of 0.01 times a
// child's 100 brings picture sprites back to a scale of 1. The pictures are looked up by name in
// the folder given at load.
const char* kFixture = R"({
  "format": 1,
  "nodes": {
    "name": "Canvas",
    "scale": [0.01, 0.01, 1],
    "components": [{"type": "CanvasScaler", "reference_resolution": [1280, 720], "match": 1}],
    "children": [
      {"name": "backdrop", "components": [{"type": "Sprite", "size": [1280, 720], "color": "#203048", "sorting_order": -10}]},
      {"name": "top", "position": [-380, 120, 0], "scale": [100, 100, 1],
       "components": [{"type": "Sprite", "picture": "checker.png", "sorting_order": 3}]},
      {"name": "middle", "position": [-320, 60, 0], "scale": [100, 100, 1],
       "components": [{"type": "Sprite", "picture": "gradient.png", "sorting_order": 2}]},
      {"name": "bottom", "position": [-260, 0, 0],
       "components": [{"type": "Sprite", "size": [220, 220], "color": [0.9, 0.3, 0.2, 1], "sorting_order": 1}]},
      {"name": "turned", "position": [120, 130, 0], "rotation": 30, "scale": [100, 100, 1],
       "components": [{"type": "Sprite", "picture": "checker.png", "sorting_order": 0}]},
      {"name": "glass", "position": [160, 90, 0],
       "components": [{"type": "Sprite", "size": [260, 120], "color": [0.2, 0.9, 0.4, 0.5], "sorting_order": 4}]},
      {"name": "window", "position": [420, 120, 0],
       "components": [{"type": "SpriteMask", "size": [160, 100]}]},
      {"name": "behind_window", "position": [440, 140, 0], "scale": [100, 100, 1],
       "components": [{"type": "Sprite", "picture": "gradient.png", "sorting_order": 1,
                       "mask_interaction": "visible_inside"}]},
      {"name": "title", "position": [-560, -160, 0],
       "components": [{"type": "TextLabel", "text": "Latchkey 42", "font_size": 72,
                       "color": [1, 0.85, 0.2, 1], "sorting_order": 5}]},
      {"name": "flipped", "position": [380, -200, 0], "scale": [100, 100, 1],
       "components": [{"type": "Sprite", "picture": "gradient.png", "flip_x": true, "sorting_order": 0}]}
    ]
  }
})";

// Cells of 16 pixels, 8 by 8, with a dark one at the top left.
lk::Image checker() {
    lk::Image img;
    img.width = img.height = 128;
    img.rgba.resize(128 * 128 * 4);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // Integer division gives the cell's column and row, and an even sum is dark: (20, 5)
            // is in cell 1 + 0 = 1, so it is light.
            const bool dark = ((x / 16) + (y / 16)) % 2 == 0;
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * 128 + x) * 4];
            p[0] = dark ? 30 : 240;
            p[1] = dark ? 30 : 240;
            p[2] = dark ? 200 : 240;
            p[3] = 255;
        }
    return img;
}

// Red to blue left to right, transparent in the bottom quarter.
lk::Image gradient() {
    // Every direction looks different, so a picture drawn mirrored or upside down, as flip_x asks
    // for one node, shows up in the comparison.
    lk::Image img;
    img.width = 160;
    img.height = 120;
    img.rgba.resize(160 * 120 * 4);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * 160 + x) * 4];
            // Dividing by 159, the last column, makes the ramp reach both ends: 255 at x = 0 and 0
            // at x = 159. Green reaches 238 at most and fits its byte.
            p[0] = static_cast<std::uint8_t>(255 - x * 255 / 159);
            p[1] = static_cast<std::uint8_t>(y * 2);
            p[2] = static_cast<std::uint8_t>(x * 255 / 159);
            p[3] = y >= 90 ? 0 : 255;
        }
    return img;
}

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window_ = lk_test::open_gl_window(&why, kWidth, kHeight);
        if (!window_) GTEST_SKIP() << "no GL ES 2 context on this machine: " << why;
        ASSERT_TRUE(renderer_.init(&why)) << why;
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("lk_shot_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Both pictures have to be on disk before the test loads the scene that names them.
        ASSERT_TRUE(lk::write_png((dir_ / "checker.png").string(), checker(), &why)) << why;
        ASSERT_TRUE(lk::write_png((dir_ / "gradient.png").string(), gradient(), &why)) << why;
    }
    void TearDown() override {
        if (window_) renderer_.release();
        // With an error code, a folder that cannot be removed does not throw out of TearDown. The
        // path is empty when SetUp skipped before choosing it.
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    std::unique_ptr<lk::SdlWindow> window_;
    lk::Gles2Renderer renderer_;
    fs::path dir_;
};

TEST_F(ScreenshotTest, FixtureSceneMatchesTheReference) {
    lk::HeadlessRunner runner;
    runner.load_text(kFixture, dir_.string());
    lk::DrawModel& model = *lk::draw_model(runner.world());
    // The screen size is set before the frame runs, so the canvas is laid out for the size that is
    // captured below.
    model.set_screen_size({kWidth, kHeight});
    runner.frames(1);
    // There are only 8 sprite nodes, so at one item each the count cannot pass 10 unless the label
    // adds its glyphs.
    ASSERT_GT(model.draw_list().items.size(), 10u) << "the fixture should draw sprites and glyphs";
    const lk::Image got = renderer_.render_to_image(model.draw_list(), kWidth, kHeight);
    ASSERT_EQ(got.width, kWidth);

    const std::string reference =
        std::string(LATCHKEY_SOURCE_DIR) + "/tests/platform/render/reference/fixture_scene.png";
    std::string why;
    // Only the variable's presence counts, so setting it to 0 also rewrites the reference. The run
    // then ends as skipped, since nothing was compared.
    if (std::getenv("LATCHKEY_UPDATE_REFERENCE")) {
        ASSERT_TRUE(lk::write_png(reference, got, &why)) << why;
        GTEST_SKIP() << "reference written to " << reference;
    }
    lk::Image want;
    ASSERT_TRUE(lk::decode_image_file(reference, want, &why)) << why;
    // The loop below uses one index for both images, so unequal sizes must stop the test here.
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);

    std::size_t differing = 0;
    int worst = 0;
    for (std::size_t i = 0; i < got.rgba.size(); i += 4) {
        int d = 0;
        // A pixel is judged by its worst channel and counts once: differences of 3, 14, 0 and 0
        // give 14, which is over the tolerance of 12.
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(got.rgba[i + c]) - int(want.rgba[i + c])));
        worst = std::max(worst, d);
        if (d > kChannelTolerance) ++differing;
    }
    const double share = static_cast<double>(differing) / (got.rgba.size() / 4);
    if (share > kMaxDifferingShare) {
        // The picture is kept only when the comparison fails, outside the fixture's folder, so it
        // is still there to look at after TearDown.
        const std::string actual = test_temp_path("latchkey_fixture_scene_actual").string() + ".png";
        lk::write_png(actual, got, &why);
        ADD_FAILURE() << share * 100 << "% of the pixels differ by more than " << kChannelTolerance << " (worst "
                      << worst << "); this run's picture: " << actual;
    }
}

}  // namespace
