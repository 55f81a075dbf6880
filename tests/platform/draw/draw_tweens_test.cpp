// Tweens of drawing values seen through the draw list.
#include "platform/draw/draw_tweens.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "platform/backend/headless/headless.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/image_write.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"

namespace fs = std::filesystem;

namespace {

// Fixture that gives each test a headless world plus a temporary folder holding one 200 by 100
// picture, which scene text can load by its bare file name. The process id in the folder name
// keeps parallel test processes apart. The folder is made before the body runs and removed after
// it, and a failed write in SetUp keeps the body from running at all.
class DrawTweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lk_draw_tweens_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        lk::Image img;
        img.width = 200;
        img.height = 100;
        // Four bytes per pixel, all 255, so the picture is opaque white and 80000 bytes long.
        img.rgba.assign(200 * 100 * 4, 255);
        std::string why;
        ASSERT_TRUE(lk::write_png((dir_ / "bar.png").string(), img, &why)) << why;
    }
    void TearDown() override {
        // Passing an error code makes a failed removal go unreported instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const lk::DrawList& list() { return lk::draw_model(runner_.world())->draw_list(); }
    template <class T>
    T& comp(const std::string& path) {
        // Both pointers are dereferenced unchecked, so the path must name a node that carries a T.
        return *runner_.find(path)->get<T>();
    }

    fs::path dir_;
    lk::HeadlessRunner runner_;
};

TEST_F(DrawTweenTest, OpacityAndFill) {
    if (!lk::TweenSystem::of(runner_.world())) GTEST_SKIP() << "no tween system installed";
    runner_.load_text(R"({"nodes":{"name":"Root","children":[{"name":"s","components":[{"type":"Sprite","size":[1,1]}]},
                  {"name":"f","components":[{"type":"FillImage","picture":"bar.png","fill_amount":0}]},
                  {"name":"t","components":[{"type":"TextLabel","text":"x"}]}]}})",
                      dir_.string());
    runner_.frames(1);
    lk::tween_opacity(comp<lk::Sprite>("s"), 0, 0.5f).ease(lk::Ease::linear);
    lk::tween_fill(comp<lk::FillImage>("f"), 1, 0.5f).ease(lk::Ease::linear);
    lk::tween_opacity(comp<lk::TextLabel>("t"), 0.2f, 0);
    EXPECT_FLOAT_EQ(comp<lk::TextLabel>("t").opacity(), 0.2f) << "duration 0 sets the value at once";
    // Halfway through the 0.5 s linear tweens: opacity has gone from 1 to 0.5 and fill from 0 to
    // 0.5.
    runner_.advance(0.25);
    EXPECT_TRUE(lk::draw_model(runner_.world())->frame_changed());
    EXPECT_NEAR(comp<lk::Sprite>("s").opacity(), 0.5f, 0.02f);
    ASSERT_GE(list().items.size(), 2u);
    EXPECT_NEAR(list().items[0].color.a, 0.5f, 0.02f);
    EXPECT_NEAR(list().items[1].corners[1].x - list().items[1].corners[0].x, 1.0f, 0.04f) << "half of 2 units";
    // The total is now 0.55 s, past the end, so both values must rest exactly on their targets
    // instead of overshooting.
    runner_.advance(0.3);
    EXPECT_FLOAT_EQ(comp<lk::Sprite>("s").opacity(), 0);
    EXPECT_FLOAT_EQ(comp<lk::FillImage>("f").fill_amount(), 1);

    // A tween whose sprite goes away stops without touching it.
    lk::tween_opacity(comp<lk::Sprite>("s"), 1, 1);
    runner_.find("s")->destroy();
    // No frame has run since the destroy, so this count still includes the sprite's item; the next
    // frames drop exactly that one.
    const std::size_t before = list().items.size();
    runner_.advance(0.5);
    EXPECT_EQ(list().items.size(), before - 1);
}

}  // namespace
