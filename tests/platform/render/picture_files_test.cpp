// Pictures of a scene folder on a real GL context: decoded when first drawn,
// let go once uploaded, read again after a lost context, and a picture that
// fails to decode on first use reported as a load error would be while its
// node draws nothing.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/base/log.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/image_write.h"
#include "platform/draw/sprite.h"
#include "platform/engine/builtin_components.h"
#include "platform/render/gles2_renderer.h"
#include "platform/scene/scene_loader.h"
#include "tests/platform/render/gl_test_window.h"

namespace {

namespace fs = std::filesystem;

lk::Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    lk::Image img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, 255});
    return img;
}

int red_at(const lk::Image& img, int x, int y) { return img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4]; }
int green_at(const lk::Image& img, int x, int y) {
    return img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4 + 1];
}

class PictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window_ = lk_test::open_gl_window(&why, 160, 90);
        if (!window_) GTEST_SKIP() << "no GL ES 2 context on this machine: " << why;
        ASSERT_TRUE(renderer_.init(&why)) << why;
        // One folder per test: CTest runs the tests of this suite side by side.
        dir_ = fs::temp_directory_path() /
               ("lk_picture_files_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_TRUE(lk::write_png((dir_ / "red.png").string(), solid(8, 8, 255, 0, 0), &why)) << why;
        ASSERT_TRUE(lk::write_png((dir_ / "whole.png").string(), solid(8, 8, 0, 255, 0), &why)) << why;
        // The header (signature and size) survives; the pixel data does not.
        std::ifstream in(dir_ / "whole.png", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(dir_ / "cut.png", std::ios::binary).write(bytes.data(), 33);
        lk::register_platform_components(lk::component_registry());
    }
    void TearDown() override {
        if (window_) renderer_.release();
        fs::remove_all(dir_);
    }
    void load(const std::string& children) {
        runner_.load_text(R"({"nodes": {"name": "Canvas", "children": [)" + children + "]}}", dir_.string());
        lk::draw_model(runner_.world())->set_screen_size({160, 90});
        runner_.frames(1);
    }
    lk::Image draw() { return renderer_.render_to_image(lk::draw_model(runner_.world())->draw_list(), 160, 90); }
    lk::Picture picture_of(const std::string& node) {
        return runner_.world().root().find(node)->get<lk::Sprite>()->picture();
    }

    std::unique_ptr<lk::SdlWindow> window_;
    lk::Gles2Renderer renderer_;
    lk::HeadlessRunner runner_;
    fs::path dir_;
};

TEST_F(PictureFilesTest, DecodedWhenFirstDrawnAndLetGoOnceUploadedReadAgainAfterALostContext) {
    // The view is 3.6 units high each way: x = -2 is pixel 55 of 160, x = 2 pixel 105.
    load(R"({"name": "a", "position": [-2, 0, 0], "scale": [25, 60, 1],
             "components": [{"type": "Sprite", "picture": "red.png"}]})");
    const lk::Picture red = picture_of("a");
    ASSERT_TRUE(red->file);
    EXPECT_EQ(red->width(), 8) << "the size comes from the header at load";
    // The enabled node's pixels may already be decoding on a worker before
    // the first draw, so whether they are held yet depends on timing.

    lk::Image img = draw();
    EXPECT_EQ(red_at(img, 55, 45), 255);
    EXPECT_FALSE(red->file->resident()) << "the GPU has them: let go";

    renderer_.context_lost();
    std::string why;
    ASSERT_TRUE(renderer_.init(&why)) << why;
    img = draw();
    EXPECT_EQ(red_at(img, 55, 45), 255) << "the file is read again for the new context";
    EXPECT_EQ(renderer_.stats().texture_uploads, 1);
}

TEST_F(PictureFilesTest, APictureThatFailsToDecodeOnFirstUseIsReportedAsAtLoadAndDrawsNothing) {
    lk::log().clear();
    load(R"({"name": "good", "position": [2, 0, 0], "scale": [25, 60, 1],
             "components": [{"type": "Sprite", "picture": "red.png"}]},
            {"name": "bad", "position": [-2, 0, 0], "scale": [25, 60, 1],
             "components": [{"type": "Sprite", "picture": "cut.png"}]})");
    EXPECT_EQ(picture_of("bad")->width(), 8) << "the size comes from the header at load";

    lk::Image img = draw();
    EXPECT_EQ(red_at(img, 105, 45), 255) << "the good picture still draws";
    EXPECT_EQ(red_at(img, 55, 45), 0);
    EXPECT_EQ(green_at(img, 55, 45), 0);
    EXPECT_TRUE(lk::log().mentions(
        "/nodes/Canvas/bad/components/Sprite/picture: picture file 'cut.png': cannot decode picture"));
    EXPECT_FALSE(picture_of("bad")->drawable());

    // Later frames neither crash nor report it again.
    runner_.world().root().find("bad")->set_local_position({-2.5f, 0, 0});
    runner_.frames(1);
    img = draw();
    EXPECT_EQ(red_at(img, 105, 45), 255);
    std::size_t reports = 0;
    for (const auto& e : lk::log().entries()) reports += e.text.find("cut.png") != std::string::npos;
    EXPECT_EQ(reports, 1u);
}

}  // namespace
