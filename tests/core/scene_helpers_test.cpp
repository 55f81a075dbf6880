// The two small scene helpers: SimpleRectangle's picture and the particle
// size slider, with the engine's screen-space slider under it.
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/core_components.h"
#include "core/particle_size_change.h"
#include "core/simple_rectangle.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_input.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/particles.h"
#include "platform/draw/sprite.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"

namespace {

struct PressCounter : lk::Component, lk::PointerHandler {
    LK_COMPONENT(PressCounter)
public:
    int downs = 0, ups = 0;
    void on_pointer_down() override { ++downs; }
    void on_pointer_up() override { ++ups; }
    static void describe(lk::Fields<PressCounter>&) {}
};

class SceneHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_core_components(lk::component_registry());
        lk::component_registry().add<PressCounter>();
    }
    lk::HeadlessRunner runner;
};

TEST_F(SceneHelpersTest, SimpleRectangleShowsTheWholeTextureCentredAtOneHundredPixelsPerUnit) {
    runner.load_text(R"({"nodes": {"name": "Root", "children": [
        {"name": "Rect", "active": false, "components": [{"type": "Sprite"}, {"type": "SimpleRectangle"}]}]}})");
    runner.frames(1);
    lk::Node* rect = runner.find("Rect");
    // A texture whose own picture is cut differently: the helper must not keep its pivot or scale.
    auto image = std::make_shared<lk::Image>();
    image->width = 200;
    image->height = 80;
    image->rgba.assign(200 * 80 * 4, 255);
    auto texture = std::make_shared<lk::PictureAsset>();
    texture->name = "wide.png";
    texture->image = image;
    texture->pivot = {0, 1};
    texture->pixels_per_unit = 40;
    rect->get<SimpleRectangle>()->m_Texture = texture;

    rect->set_active(true);
    runner.frames(1);

    const lk::Picture& shown = rect->get<lk::Sprite>()->picture();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->image, image);
    EXPECT_EQ(shown->pivot, (lk::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(shown->pixels_per_unit, 100.0f);
    EXPECT_EQ(texture->pixels_per_unit, 40.0f);  // the texture's own picture is left as it was

    // Drawn as a 2 x 0.8 unit quad about the node.
    const lk::DrawList& list = runner.world().service<lk::DrawModel>()->draw_list();
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_FLOAT_EQ(list.items[0].corners[0].x, -1.0f);
    EXPECT_FLOAT_EQ(list.items[0].corners[0].y, -0.4f);
    EXPECT_FLOAT_EQ(list.items[0].corners[2].x, 1.0f);
    EXPECT_FLOAT_EQ(list.items[0].corners[2].y, 0.4f);
}

TEST_F(SceneHelpersTest, SliderSetsTheEmitterStartSizeAndKeepsItsPressFromTheSceneBeneath) {
    // A collider over the whole screen lies under the slider.
    runner.load_text(R"({"nodes": {"name": "Root", "children": [
        {"name": "Under", "components": [{"type": "BoxCollider2D", "size": [100, 100]}, {"type": "PressCounter"}]},
        {"name": "Fx", "components": [{"type": "ParticleEmitter"}, {"type": "particle_size_change"}]}]}})");
    runner.frames(2);
    auto* helper = runner.find("Fx")->get<particle_size_change>();
    auto* emitter = runner.find("Fx")->get<lk::ParticleEmitter>();
    auto* under = runner.find("Under")->get<PressCounter>();
    lk::Input* input = runner.world().service<lk::Input>();
    EXPECT_EQ(emitter->start_size, 1.0f);

    // The slider is drawn over the scene in screen pixels: its track and its thumb.
    const lk::DrawList& list = runner.world().service<lk::DrawModel>()->draw_list();
    ASSERT_EQ(list.overlay.size(), 2u);
    EXPECT_EQ(list.overlay[0].corners[3], (lk::Vec2{25, 45}));
    EXPECT_EQ(list.overlay[0].corners[1], (lk::Vec2{125, 75}));

    lk::ScriptedPointer pointer(runner);
    pointer.press(lk::Vec2{75, 60});
    EXPECT_FALSE(input->pointer_went_down_this_frame());
    EXPECT_FLOAT_EQ(helper->hSliderValue, 5.0f);
    EXPECT_FLOAT_EQ(emitter->start_size, 5.0f);

    // Dragging follows the pointer; beyond the track the ends hold.
    const struct {
        float x;
        float value;
    } drags[] = {{45, 2}, {125, 10}, {400, 10}, {25, 0}, {-30, 0}, {100, 7.5f}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.x);
        pointer.move(lk::Vec2{d.x, 300});
        EXPECT_FLOAT_EQ(helper->hSliderValue, d.value);
        EXPECT_FLOAT_EQ(emitter->start_size, d.value);
    }
    pointer.release();
    EXPECT_FALSE(input->pointer_went_up_this_frame());
    EXPECT_EQ(under->downs, 0);
    EXPECT_EQ(under->ups, 0);

    // Once released, moves change nothing and a press elsewhere reaches the scene.
    pointer.move(lk::Vec2{30, 60});
    EXPECT_FLOAT_EQ(helper->hSliderValue, 7.5f);
    pointer.tap(lk::Vec2{640, 360});
    EXPECT_EQ(under->downs, 1);
    EXPECT_FLOAT_EQ(helper->hSliderValue, 7.5f);
}

}  // namespace
