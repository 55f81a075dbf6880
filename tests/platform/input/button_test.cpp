// Buttons call the methods a scene names, checked when the scene loads.
#include "platform/input/button.h"

#include <gtest/gtest.h>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_input.h"
#include "platform/scene/scene_loader.h"

namespace {

// Loads small JSON scenes in which a Button names a method of Panel, clicks the button through a
// scripted pointer, and checks what Panel recorded. The scene text refers to the component by type
// name and to its methods by the names that describe registers, so the fixture registers Panel
// before a scene is loaded. One test covers a plain click, one the errors a bad call gives at load
// time, and one the order of scene calls and run-time listeners together with cloning and direct
// calls by name.
struct Panel : lk::Component {
    LK_COMPONENT(Panel)
public:
    int plays = 0;
    std::vector<std::string> picked;
    void play_fun() { ++plays; }
    void pick(lk::Node& n) { picked.push_back(n.name()); }
    // The order of registration is visible to users: the error for an unknown method lists "known:
    // play_fun, pick", so reordering or adding methods changes a text that BadCallsAreSceneErrors
    // compares in full.
    static void describe(lk::Fields<Panel>& f) {
        f.method("play_fun", &Panel::play_fun);
        f.method("pick", &Panel::pick);
    }
};

// The call text is pasted between the brackets of on_click, so it may hold one object or several
// separated by commas. Canvas scales by 0.01 and Play by 100, so the 1 x 1 collider covers one
// world unit around the origin.
std::string scene(const std::string& call) {
    return R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1], "components": [{"type": "Panel"}],
      "children": [{"name": "Play", "position": [0, 0, 0], "scale": [100, 100, 1], "components": [
        {"type": "BoxCollider2D", "size": [1, 1]},
        {"type": "Button", "on_click": [)" +
           call + R"(]}]}]}})";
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
    // Pixel (1, 1) is the top left corner of the window, far from the box in the middle.
    pointer.release(lk::Vec2{1, 1});
    EXPECT_EQ(runner.world().root().get<Panel>()->plays, 1);
}

TEST_F(ButtonTest, BadCallsAreSceneErrors) {
    // The trailing 0 is the index of the call within on_click. An error about one member extends
    // this path, as in "/method"; the others put a colon and the message after it.
    const std::string at = "/nodes/Canvas/Play/components/Button/on_click/0";
    struct Case {
        const char* call;
        std::string expected;
    } cases[] = {
        {R"({"target": "/nowhere", "component": "Panel", "method": "play_fun"})", at + ": no node at path '/nowhere'"},
        {R"({"target": "/", "component": "Title", "method": "play_fun"})", at + ": node '/' has no Title component"},
        {R"({"target": "/", "component": "Panel", "method": "plya_fun"})",
         at + ": Panel has no method 'plya_fun' (known: play_fun, pick)"},
        {R"({"target": "/", "component": "Panel"})", at + "/method: expected text, found null"},
        {R"({"target": "/", "component": "Panel", "method": "pick"})",
         at + ": Panel.pick takes a node: give it as \"argument\""},
        {R"({"target": "/", "component": "Panel", "method": "play_fun", "argument": "."})",
         at + ": Panel.play_fun takes no argument, but the call gives one"},
        {R"({"target": "/", "component": "Panel", "method": "pick", "argument": "/Nope"})",
         at + ": no node at path '/Nope' (the argument)"},
        {R"({"target": "/", "component": "Panel", "method": "pick", "argument": 3})",
         at + "/argument: expected node path, found integer"},
    };
    // One runner serves the whole table, so a failed load must leave it able to load the next
    // scene.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // This start value makes a load that wrongly succeeds fail the comparison.
        std::string err = "(no error)";
        try {
            runner.load_text(scene(c.call));
        } catch (const lk::SceneError& e) {
            err = e.what();
        }
        EXPECT_EQ(err, c.expected);
    }
}

// Scene calls run first, in the order written, then listeners in the order they were added.
TEST_F(ButtonTest, CallsPassTheirNodeAndListenersAddedAtRunTimeFollowTheScenesCalls) {
    runner.load_text(scene(R"({"target": "/", "component": "Panel", "method": "pick", "argument": "."},
                              {"target": "/", "component": "Panel", "method": "pick", "argument": "/"})"));
    runner.frames(1);
    Panel& panel = *runner.world().root().get<Panel>();
    auto& button = *runner.find("Play")->get<lk::Button>();
    std::vector<std::string> order;
    // Writes down how many picks exist when it runs, so "first:2" shows that both scene calls came
    // before it.
    const int first = button.add_listener([&] { order.push_back("first:" + std::to_string(panel.picked.size())); });
    // A listener that removes itself and adds another: the change counts from the next click.
    int self = 0;
    // self is captured by reference because the id is known only after add_listener returns; a
    // copy would hold 0.
    self = button.add_listener([&] {
        order.push_back("once");
        button.remove_listener(self);
        button.add_listener([&] { order.push_back("later"); });
    });
    lk::ScriptedPointer pointer(runner);
    ASSERT_TRUE(pointer.tap("Play"));
    // "." resolves to the button's own node, Play, and "/" to the root, Canvas.
    EXPECT_EQ(panel.picked, (std::vector<std::string>{"Play", "Canvas"}));
    EXPECT_EQ(order, (std::vector<std::string>{"first:2", "once"}));
    ASSERT_TRUE(pointer.tap("Play"));
    // The second tap brings the picks to four, hence "first:4"; "once" has removed itself and
    // "later" takes part for the first time.
    EXPECT_EQ(order, (std::vector<std::string>{"first:2", "once", "first:4", "later"}));
    button.remove_listener(first);
    EXPECT_EQ(button.listener_count(), 1u);
    // A copy of the button has the scene's calls, not the listeners.
    lk::Node& copy = runner.find("Play")->clone(&runner.world().root());
    EXPECT_EQ(copy.get<lk::Button>()->listener_count(), 0u);
    // The new name tells the copy from the original in the picks that follow.
    copy.set_name("Copy");
    copy.get<lk::Button>()->click();
    EXPECT_EQ(panel.picked.back(), "Canvas");
    EXPECT_EQ(panel.picked[panel.picked.size() - 2], "Copy") << "the copy passes its own node";
    // A method that takes a node cannot be called or scheduled without one.
    EXPECT_FALSE(panel.call_method("pick"));
    EXPECT_TRUE(panel.call_method("pick", copy));
    // The argument rule works both ways, as it does at load time: a surplus node is refused too.
    EXPECT_FALSE(panel.call_method("play_fun", copy));
}

}  // namespace
