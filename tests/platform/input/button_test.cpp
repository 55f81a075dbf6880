// Buttons call the methods a scene names, checked when the scene loads.
#include <gtest/gtest.h>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_input.h"
#include "platform/input/button.h"
#include "platform/scene/scene_loader.h"

namespace {

struct Panel : lk::Component {
    LK_COMPONENT(Panel)
public:
    int plays = 0;
    void play_fun() { ++plays; }
    static void describe(lk::Fields<Panel>& f) { f.method("play_fun", &Panel::play_fun); }
};

std::string scene(const std::string& call) {
    return R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1], "components": [{"type": "Panel"}],
      "children": [{"name": "Play", "position": [0, 0, 0], "scale": [100, 100, 1], "components": [
        {"type": "BoxCollider2D", "size": [1, 1]},
        {"type": "Button", "on_click": [)" + call + R"(]}]}]}})";
}

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override { lk::component_registry().add<Panel>(); }
    lk::HeadlessRunner runner;
};

TEST_F(ButtonTest, ClickCallsTheNamedMethod) {
    runner.load_text(scene(R"({"target": "/", "component": "Panel", "method": "play_fun"})"));
    runner.frames(1);
    lk::ScriptedPointer pointer(runner);
    ASSERT_TRUE(pointer.tap("Play"));
    EXPECT_EQ(runner.world().root().get<Panel>()->plays, 1);
    // A press that is released elsewhere is no click.
    pointer.press(*runner.find("Play"));
    pointer.release(lk::Vec2{1, 1});
    EXPECT_EQ(runner.world().root().get<Panel>()->plays, 1);
}

TEST_F(ButtonTest, BadCallsAreSceneErrors) {
    const std::string at = "/nodes/Canvas/Play/components/Button/on_click/0";
    struct Case {
        const char* call;
        std::string expected;
    } cases[] = {
        {R"({"target": "/nowhere", "component": "Panel", "method": "play_fun"})", at + ": no node at path '/nowhere'"},
        {R"({"target": "/", "component": "Title", "method": "play_fun"})", at + ": node '/' has no Title component"},
        {R"({"target": "/", "component": "Panel", "method": "plya_fun"})", at + ": Panel has no method 'plya_fun' (known: play_fun)"},
        {R"({"target": "/", "component": "Panel"})", at + "/method: expected text, found null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        std::string err = "(no error)";
        try {
            runner.load_text(scene(c.call));
        } catch (const lk::SceneError& e) {
            err = e.what();
        }
        EXPECT_EQ(err, c.expected);
    }
}

}  // namespace
