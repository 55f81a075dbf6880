// The horizontal scroll view: its value places the content, a drag inside
// its box moves it (and is no click on the item under the pointer), a short
// press still is.
#include "platform/input/scroll_view.h"

#include <cmath>
#include <gtest/gtest.h>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_input.h"
#include "platform/input/button.h"
#include "platform/scene/scene_loader.h"

namespace {

struct Picker : lk::Component {
    LK_COMPONENT(Picker)
public:
    std::vector<std::string> picked;
    void pick(lk::Node& n) { picked.push_back(n.name()); }
    static void describe(lk::Fields<Picker>& f) { f.method("pick", &Picker::pick); }
};

std::string scene() {
    std::string items;
    for (int i = 0; i < 5; ++i)
        items += std::string(i ? "," : "") + R"({"name": "i)" + std::to_string(i) + R"(", "position": [)" +
                 std::to_string(350 * i) + R"(, 0, 0], "components": [{"type": "BoxCollider2D", "size": [300, 300]},
                   {"type": "Button", "on_click": [{"target": "/", "component": "Picker", "method": "pick", "argument": "."}]}]})";
    return R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1], "components": [{"type": "Picker"}], "children": [
      {"name": "Viewport", "components": [{"type": "BoxCollider2D", "size": [1280, 400]},
         {"type": "ScrollView", "content": "Content", "value": 0.5}],
       "children": [{"name": "Content", "children": [)" +
           items + R"(]}]}]}})";
}

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        lk::component_registry().add<Picker>();
        runner.load_text(scene());
        runner.frames(2);
    }
    lk::ScrollView& view() { return *runner.find("Viewport")->get<lk::ScrollView>(); }
    float content_x() { return runner.find("Viewport/Content")->local_position().x; }
    Picker& picker() { return *runner.world().root().get<Picker>(); }
    // Screen pixels per canvas pixel along x.
    float px() {
        lk::ScriptedPointer p(runner);
        const auto a = p.screen_point_of(*runner.find("Viewport/Content/i2"));
        const auto b = p.screen_point_of(*runner.find("Viewport/Content/i3"));
        return (b->x - a->x) / 350.0f;
    }
    lk::HeadlessRunner runner;
};

TEST_F(ScrollViewTest, TheValuePlacesTheContentBetweenItsFirstAndLastItem) {
    EXPECT_FLOAT_EQ(view().value(), 0.5f);
    EXPECT_FLOAT_EQ(content_x(), -700) << "the middle item centred";
    const struct {
        float set, value, x;
    } cases[] = {{0, 0, 0}, {1, 1, -1400}, {0.25f, 0.25f, -350}, {-3, 0, 0}, {7, 1, -1400}, {NAN, 1, -1400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        view().set_value(c.set);
        EXPECT_FLOAT_EQ(view().value(), c.value);
        EXPECT_FLOAT_EQ(content_x(), c.x);
    }
}

TEST_F(ScrollViewTest, ADragMovesTheListAndIsNoClickButAShortPressIs) {
    lk::ScriptedPointer pointer(runner);
    const float k = px();
    const lk::Vec2 centre = *pointer.screen_point_of(*runner.find("Viewport/Content/i2"));
    // One item's width to the left: the next item comes to the centre.
    pointer.drag(centre, lk::Vec2{centre.x - 350 * k, centre.y});
    EXPECT_NEAR(view().value(), 0.75f, 1e-4);
    EXPECT_NEAR(content_x(), -1050, 0.1);
    EXPECT_TRUE(picker().picked.empty()) << "the drag was no click on the item under the pointer";
    // Past the end: the list stops at its last item.
    pointer.drag(centre, lk::Vec2{centre.x - 2000 * k, centre.y});
    EXPECT_FLOAT_EQ(view().value(), 1);
    // A press that moves less than the threshold is a click on the item.
    const lk::Vec2 at = *pointer.screen_point_of(*runner.find("Viewport/Content/i4"));
    pointer.drag(at, lk::Vec2{at.x + 4, at.y}, 2);
    EXPECT_EQ(picker().picked, (std::vector<std::string>{"i4"}));
    EXPECT_FLOAT_EQ(view().value(), 1);
    // A drag that starts outside the view's box moves nothing.
    pointer.drag(lk::Vec2{centre.x, centre.y - 300 * k}, lk::Vec2{centre.x + 700 * k, centre.y - 300 * k});
    EXPECT_FLOAT_EQ(view().value(), 1);
    // Not draggable: the pointer leaves it alone.
    view().draggable = false;
    pointer.drag(centre, lk::Vec2{centre.x + 700 * k, centre.y});
    EXPECT_FLOAT_EQ(view().value(), 1);
}

}  // namespace
