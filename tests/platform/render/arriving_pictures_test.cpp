// Pictures whose files are still on their way when the scene loads (the
// browser build fetches them after the title shows), on a real GL context:
// the scene loads with the size it was told, the node draws nothing and
// nothing is reported until the file is in, then it draws on the next frame;
// a file that will not come is reported as a broken file is, and a later
// arrival still mends it.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "platform/backend/headless/headless.h"
#include "platform/base/log.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/image_write.h"
#include "platform/draw/sprite.h"
#include "platform/engine/builtin_components.h"
#include "platform/render/gles2_renderer.h"
#include "platform/scene/scene_loader.h"
#include "tests/platform/render/gl_test_window.h"
#include "tests/support/temp_path.h"

namespace {

namespace fs = std::filesystem;

// Appends w * h opaque pixels in row order, four bytes each, so an 8 x 8 picture holds 256 bytes.
lk::Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    lk::Image img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, 255});
    return img;
}

// Four bytes per pixel with red first: on a 160-wide capture, (105, 45) reads byte (45 * 160 +
// 105) * 4 = 29220. There is no bounds check, so x and y must lie inside the image.
int red_at(const lk::Image& img, int x, int y) { return img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4]; }

// Counts entries, not occurrences: one entry that holds the text twice still adds one.
std::size_t log_lines_naming(const std::string& what) {
    std::size_t n = 0;
    for (const auto& e : lk::log().entries()) n += e.text.find(what) != std::string::npos;
    return n;
}

class ArrivingPicturesTest : public ::testing::Test {
protected:
    // A skip or a failed ASSERT here still leads to TearDown, which therefore has to cope with a
    // null window_.
    void SetUp() override {
        std::string why;
        window_ = lk_test::open_gl_window(&why, 160, 90);
        if (!window_) GTEST_SKIP() << "no GL ES 2 context on this machine: " << why;
        ASSERT_TRUE(renderer_.init(&why)) << why;
        // The test's name is part of the path, so the tests of this fixture don't see each other's
        // files.
        dir_ = test_temp_path(std::string("lk_arriving_") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // art/ is created empty: later.png is absent until write_later() puts it there.
        fs::create_directories(dir_ / "art");
        ASSERT_TRUE(lk::write_png((dir_ / "here.png").string(), solid(8, 8, 255, 0, 0), &why)) << why;
        lk::register_platform_components(lk::component_registry());
        // The log outlives a single test, and the tests count its entries, so each starts from an
        // empty one.
        lk::log().clear();
    }
    void TearDown() override {
        // The list of expected files is shared between tests too. loop.ogg never arrives in any of
        // them, so without this it would still be counted in the next test.
        lk::arriving_files().clear();
        // GL objects have to go while their context exists, so this runs before window_ is
        // destroyed with the fixture.
        if (window_) renderer_.release();
        fs::remove_all(dir_);
    }
    std::string file(const std::string& rel) const { return (dir_ / rel).string(); }
    // "here" at x = 2 (pixel 105 of 160) from a file on disk, "later" at x = -2 (pixel 55).
    void load() {
        // Call expect() for later.png first, or the load throws. The pixel columns follow from
        // 12.5 pixels per unit around the middle column 80: 80 + 2 * 12.5 = 105 and 80 - 2 * 12.5
        // = 55.
        runner_.load_text(R"({"nodes": {"name": "Canvas", "children": [
            {"name": "here", "position": [2, 0, 0], "scale": [25, 60, 1],
             "components": [{"type": "Sprite", "picture": "here.png"}]},
            {"name": "later", "position": [-2, 0, 0], "scale": [25, 60, 1],
             "components": [{"type": "Sprite", "picture": "art/later.png"}]}]}})",
                          dir_.string());
        lk::draw_model(runner_.world())->set_screen_size({160, 90});
        runner_.frames(1);
    }
    // Runs a frame before capturing, so a change made just before the call has had one frame to
    // reach the draw list. The size matches the screen size set in load(), which the pixel
    // positions rely on.
    lk::Image draw() {
        runner_.frames(1);
        return renderer_.render_to_image(lk::draw_model(runner_.world())->draw_list(), 160, 90);
    }
    lk::Picture later() { return runner_.world().root().find("later")->get<lk::Sprite>()->picture(); }
    // Same 8 x 8 size as the tests announce, and red, so that red_at tells a drawn picture (255)
    // from the empty background (0). A failed ASSERT leaves only this helper; the calling test
    // carries on.
    void write_later() {
        std::string why;
        ASSERT_TRUE(lk::write_png(file("art/later.png"), solid(8, 8, 255, 0, 0), &why)) << why;
    }

    std::unique_ptr<lk::SdlWindow> window_;
    lk::Gles2Renderer renderer_;
    lk::HeadlessRunner runner_;
    fs::path dir_;
};

TEST_F(ArrivingPicturesTest, WaitsDrawingNothingThenDrawsOnTheNextFrameOnceTheFileIsIn) {
    lk::arriving_files().expect(file("art/later.png"), 8, 8);
    lk::arriving_files().expect(file("sounds/loop.ogg"));  // not a picture: no size
    ASSERT_NO_THROW(load()) << "files on their way are not missing";
    ASSERT_TRUE(later()->file);
    EXPECT_EQ(later()->width(), 8) << "the size it was told";
    EXPECT_TRUE(later()->file->arriving());
    EXPECT_TRUE(later()->drawable()) << "still to come, not failed";
    // The sound was announced without a size, so it counts among the files but not among the
    // pictures.
    EXPECT_EQ(lk::arriving_files().pictures_waiting(), 1);
    EXPECT_EQ(lk::arriving_files().files_waiting(), 2);

    // Several frames, so that an error raised while drawing, or repeated on each frame, would show
    // up in the log checks below.
    for (int i = 0; i < 3; ++i) {
        const lk::Image img = draw();
        EXPECT_EQ(red_at(img, 105, 45), 255) << "the picture on disk draws";
        EXPECT_EQ(red_at(img, 55, 45), 0) << "the one on its way draws nothing";
    }
    for (const auto& e : lk::log().entries()) EXPECT_NE(e.level, lk::LogLevel::error) << e.text;
    EXPECT_EQ(log_lines_naming("later.png"), 0u);

    // The file is complete on disk before its arrival is announced.
    write_later();
    EXPECT_TRUE(lk::arriving_files().arrived(file("art/later.png")));
    EXPECT_FALSE(later()->file->arriving());
    EXPECT_EQ(lk::arriving_files().pictures_waiting(), 0);
    EXPECT_EQ(red_at(draw(), 55, 45), 255) << "drawn on the next frame, the scene as it was";
    EXPECT_FALSE(lk::arriving_files().arrived(file("art/later.png"))) << "told once";
}

TEST_F(ArrivingPicturesTest, AFileThatWillNotComeIsReportedOnceAsABrokenFileAndALaterArrivalMendsIt) {
    lk::arriving_files().expect(file("art/later.png"), 8, 8);
    lk::arriving_files().expect(file("sounds/loop.ogg"));
    load();
    // The failure is announced by full path, while the log entry names the node's place in the
    // scene and the path as the scene wrote it, followed by the reason given here.
    lk::arriving_files().not_arriving(file("art/later.png"), "could not be downloaded: HTTP 404");
    EXPECT_TRUE(lk::log().mentions(
        "/nodes/Canvas/later/components/Sprite/picture: picture file 'art/later.png': could not be downloaded: HTTP 404"));
    // Unlike a picture still on its way, which counts as drawable although it shows nothing.
    EXPECT_FALSE(later()->drawable());
    EXPECT_EQ(lk::arriving_files().pictures_waiting(), 1) << "still missing: input stays held";
    // The entry was already logged before any drawing; these two frames must not add a second one.
    EXPECT_EQ(red_at(draw(), 55, 45), 0);
    draw();
    EXPECT_EQ(log_lines_naming("later.png"), 1u) << "reported once";

    // The page's retry brings it.
    write_later();
    lk::arriving_files().arrived(file("art/later.png"));
    EXPECT_TRUE(later()->drawable());
    EXPECT_EQ(red_at(draw(), 55, 45), 255);
}

TEST_F(ArrivingPicturesTest, AFileNeitherThereNorExpectedIsStillALoadError) {
    // Something is expected, just not later.png, so one announced file does not excuse another
    // that is missing.
    lk::arriving_files().expect(file("sounds/loop.ogg"));
    EXPECT_THROW(load(), lk::SceneError);
    // A store of its own on the same folder, asked directly: neither sound is on disk, and only
    // the announced one is accepted.
    lk::AssetStore store(dir_.string());
    std::string why;
    EXPECT_TRUE(store.sound("sounds/loop.ogg", &why)) << "a sound on its way loads: " << why;
    EXPECT_FALSE(store.sound("sounds/other.ogg", &why));
    EXPECT_EQ(why, "sound file 'sounds/other.ogg' not found");
}

}  // namespace
