// Pointer routing on box colliders, hit tests, the camera, trigger contacts
// and the back key, driven through the headless runner's scripted pointer.
#include "platform/input/input.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_input.h"
#include "platform/base/log.h"
#include "platform/draw/camera.h"
#include "platform/draw/render_order.h"
#include "platform/input/collider.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_loader.h"

namespace {

// Drives the input service with a scripted pointer over small JSON scenes and compares the calls
// that Recorder components receive, written as text. A test calls load, which builds a new runner
// and pointer, runs one frame and empties the event list; it then presses, moves or runs frames
// and checks joined() or the service's own queries. The event list is a single static shared by
// the Recorders of whichever scene is running, so it outlives a test and has to be cleared. Points
// are mostly given in world units and turned into pixels by px.
std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

// Gives an empty string when nothing was recorded, so comparing with "" checks for silence.
std::string joined() {
    std::string s;
    for (const auto& e : events()) s += (s.empty() ? "" : " ") + e;
    return s;
}

// Records pointer and trigger calls as "<node>.<call>". With `follow` set it
// drags its node along with the pointer, as an inventory item does.
struct Recorder : lk::Component, lk::PointerHandler, lk::TriggerHandler {
    LK_COMPONENT(Recorder)
public:
    bool follow = false;
    // Runs after "down" is recorded, so the event is in the list even when the hook hides the
    // node.
    std::function<void(Recorder&)> on_down_hook;
    std::function<void(Recorder&, lk::BoxCollider2D&)> on_touch_hook;

    // Only follow can be set from scene text; the hooks are set by tests after loading.
    static void describe(lk::Fields<Recorder>& f) { f.field("follow", &Recorder::follow); }

    void on_pointer_down() override {
        rec("down");
        if (on_down_hook) on_down_hook(*this);
    }
    void on_pointer_up() override { rec("up"); }
    void on_pointer_up_as_button() override { rec("button"); }
    void on_pointer_drag() override {
        rec("drag");
        if (!follow) return;
        const lk::Vec2 p = lk::input_service(*world())->pointer_world_position();
        // Item hangs directly under an untransformed Root, so the pointer's world point can be
        // used as its position. Keeping z leaves the item's depth in the hit order unchanged.
        node().set_position({p.x, p.y, node().position().z});
    }
    void on_pointer_enter() override { rec("enter"); }
    void on_pointer_exit() override { rec("exit"); }
    void on_trigger_enter(lk::BoxCollider2D& other) override {
        rec("touch:" + other.node().name());
        if (on_touch_hook) on_touch_hook(*this, other);
    }
    void on_trigger_exit(lk::BoxCollider2D& other) override { rec("untouch:" + other.node().name()); }

private:
    // Uses the node's name and not the component's, so two Recorders on one node write identical
    // lines and show up as doubled events.
    void rec(const std::string& what) { events().push_back(node().name() + "." + what); }
};

// A drawing component stand-in that only has a sorting order.
struct Layer : lk::Component, lk::SortingOrderSource {
    LK_COMPONENT(Layer)
public:
    int order = 0;
    int sorting_order() const override { return order; }
    static void describe(lk::Fields<Layer>& f) { f.field("order", &Layer::order); }
};

// With the default camera and a 1280 x 720 window, world (x, y) is at
// pixel (640 + 100 x, 360 - 100 y).
lk::Vec2 px(float wx, float wy) { return {640 + 100 * wx, 360 - 100 * wy}; }

// Tests must call load before the accessors, since runner_ and pointer_ are null until then.
class InputTest : public ::testing::Test {
public:
    // The registry must know both types before a scene text names them.
    void SetUp() override {
        lk::component_registry().add<Recorder>();
        lk::component_registry().add<Layer>();
        events().clear();
    }
    // The text goes inside the children array as it stands, so an empty string gives a Root
    // without children. Clearing after the first frame drops contacts that exist from the start,
    // such as T1 with T2 in kDropScene.
    void load(const std::string& children) {
        runner_ = std::make_unique<lk::HeadlessRunner>();
        runner_->load_text(R"({"nodes": {"name": "Root", "children": [)" + children + "]}}");
        pointer_ = std::make_unique<lk::ScriptedPointer>(*runner_);
        runner_->frames(1);
        events().clear();
    }
    lk::Input& input() { return *lk::input_service(runner_->world()); }
    // The path has to exist, because the result of find is dereferenced without a check.
    lk::Node& node(const char* path) { return *runner_->find(path); }
    lk::HeadlessRunner& runner() { return *runner_; }
    lk::ScriptedPointer& pointer() { return *pointer_; }

    // Declared before pointer_ so that it is destroyed after it; the pointer was built on this
    // runner.
    std::unique_ptr<lk::HeadlessRunner> runner_;
    std::unique_ptr<lk::ScriptedPointer> pointer_;
};

// Two 2 x 2 boxes, A around (-2, 0) and B around (2, 0).
const char* kTwoBoxes = R"(
    {"name": "A", "position": [-2, 0, 0], "components": [
        {"type": "BoxCollider2D", "size": [2, 2]}, {"type": "Recorder"}]},
    {"name": "B", "position": [2, 0, 0], "components": [
        {"type": "BoxCollider2D", "size": [2, 2]}, {"type": "Recorder"}]})";

TEST_F(InputTest, TapOnColliderEntersPressesAndReleasesAsButton) {
    load(kTwoBoxes);
    // press runs a frame itself, which is why the calls and the per-frame queries can be checked
    // straight after it.
    pointer().press(px(-2, 0));
    EXPECT_EQ(joined(), "A.enter A.down");
    EXPECT_TRUE(input().pointer_went_down_this_frame());
    EXPECT_TRUE(input().pointer_held());
    // Half a unit higher is still inside A, whose box reaches from y -1 to 1, so the release
    // counts as a button press.
    pointer().release(px(-2, 0.5f));
    EXPECT_EQ(joined(), "A.enter A.down A.up A.button");
    EXPECT_TRUE(input().pointer_went_up_this_frame());
    EXPECT_FALSE(input().pointer_held());
    // The went-down and went-up answers hold for one frame; another frame without input resets
    // both.
    runner().frames(1);
    EXPECT_FALSE(input().pointer_went_down_this_frame());
    EXPECT_FALSE(input().pointer_went_up_this_frame());
}

TEST_F(InputTest, DragArrivesEveryHeldFrameEvenWithoutMovement) {
    load(kTwoBoxes);
    pointer().press(px(-2, 0));
    runner().frames(3);
    // The frame of the press sends no drag; the three frames after it send one each.
    EXPECT_EQ(joined(), "A.enter A.down A.drag A.drag A.drag");
    pointer().release();
    runner().frames(2);
    // The release frame sends "up" in place of a drag, and the two idle frames add nothing.
    EXPECT_EQ(joined(), "A.enter A.down A.drag A.drag A.drag A.up A.button");
}

TEST_F(InputTest, ReleaseOffTheColliderGoesToThePressedOneButNotAsButton) {
    load(kTwoBoxes);
    pointer().press(px(-2, 0));
    pointer().move(px(2, 0));  // now over B
    pointer().release(px(2, 0));
    // In the frame of the move the hover changes first, then the drag goes to A, which keeps the
    // press. B gets neither the drag nor the release.
    EXPECT_EQ(joined(), "A.enter A.down A.exit B.enter A.drag A.up");
}

TEST_F(InputTest, PressOnNothingSendsNothingAndLaterReleaseOverAColliderIsIgnored) {
    load(kTwoBoxes);
    pointer().press(px(0, 0));
    // Hover still works while the pointer is held, so B hears "enter" although no collider owns
    // the press.
    pointer().move(px(2, 0));
    pointer().release(px(2, 0));
    EXPECT_EQ(joined(), "B.enter");
    EXPECT_EQ(input().pressed_collider(), nullptr);
}

TEST_F(InputTest, HoverFollowsAColliderThatMovesUnderAStillPointer) {
    load(kTwoBoxes);
    pointer().move(px(0, 3));
    // The pointer rests at (0, 3); A's box now spans x -1 to 1 and y 2 to 4 around it. Hover is
    // worked out again in the next frame, without a pointer event.
    node("A").set_position({0, 3, 0});
    runner().frames(1);
    EXPECT_EQ(joined(), "A.enter");
    node("A").set_position({-5, 3, 0});
    runner().frames(1);
    EXPECT_EQ(joined(), "A.enter A.exit");
    pointer().move(px(2, 0));
    // This only queues the leave; the frame that follows handles it and sends the exit.
    input().push_pointer_leave();
    runner().frames(1);
    EXPECT_EQ(joined(), "A.enter A.exit B.enter B.exit");
}

// Two overlapping boxes, "First" before "Second" in the tree; which takes the press.
struct TopmostCase {
    const char* name;
    const char* first_extra;   // extra JSON members of node First
    const char* second_extra;  // of node Second
    const char* first_layer;   // sorting order JSON, or empty for none
    const char* second_layer;
    const char* winner;
};

class InputTopmostTest : public InputTest, public ::testing::WithParamInterface<TopmostCase> {};

// Press routing, hit_test and hit_test_all have to agree on the winner.
TEST_P(InputTopmostTest, PressGoesToTheTopmostCollider) {
    const TopmostCase& c = GetParam();
    // extra follows the name directly, so it must bring its own leading comma. An empty layer
    // leaves the Layer component out, which is a different case from order 0 written in the scene.
    auto box = [](const char* name, const char* extra, const char* layer) {
        std::string s = std::string(R"({"name": ")") + name + "\"" + extra + R"(, "components": [
            {"type": "BoxCollider2D", "size": [2, 2]}, {"type": "Recorder"})";
        if (*layer) s += std::string(R"(, {"type": "Layer", "order": )") + layer + "}";
        return s + "]}";
    };
    load(box("First", c.first_extra, c.first_layer) + "," + box("Second", c.second_extra, c.second_layer));
    pointer().press(px(0, 0));
    // The full comparison also shows that the covered box hears nothing.
    EXPECT_EQ(joined(), std::string(c.winner) + ".enter " + c.winner + ".down");
    ASSERT_NE(input().hit_test({0, 0}), nullptr);
    EXPECT_EQ(input().hit_test({0, 0})->node().name(), c.winner);
    std::vector<lk::BoxCollider2D*> all;
    input().hit_test_all({0, 0}, all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->node().name(), c.winner);
}

// Higher sorting order wins, then smaller z, then the later place in the tree. A box without a
// Layer ranks as order 0, which is why it beats -1. The rows won by First go against tree order,
// so they cannot pass on the last rule alone.
INSTANTIATE_TEST_SUITE_P(
    InputOrder, InputTopmostTest,
    ::testing::Values(TopmostCase{"LaterInTreeWins", "", "", "", "", "Second"},
                      TopmostCase{"HigherSortingOrderWins", "", "", "5", "", "First"},
                      TopmostCase{"NegativeSortingOrderLoses", "", "", "", "-1", "First"},
                      TopmostCase{"SmallerZWins", R"(, "position": [0, 0, -1])", "", "", "", "First"},
                      TopmostCase{"LargerZLoses", "", R"(, "position": [0, 0, 2])", "", "", "First"},
                      TopmostCase{"SortingOrderBeatsZ", R"(, "position": [0, 0, 5])", "", "1", "", "First"},
                      TopmostCase{"ZBeatsTreeOrder", "", R"(, "position": [0, 0, 0.5])", "", "", "First"},
                      TopmostCase{"EqualOrderAndZFallBackToTree", "", "", "3", "3", "Second"}),
    [](const ::testing::TestParamInfo<TopmostCase>& i) { return std::string(i.param.name); });

TEST_F(InputTest, ChildLaterInTreeIsAboveItsParentAndWorldZAddsUp) {
    load(R"({"name": "P", "position": [0, 0, 1], "components": [
                {"type": "BoxCollider2D", "size": [4, 4]}, {"type": "Recorder"}],
             "children": [{"name": "K", "components": [
                {"type": "BoxCollider2D", "size": [1, 1]}, {"type": "Recorder"}]}]},
            {"name": "Q", "position": [0, 0, 1.5], "components": [
                {"type": "BoxCollider2D", "size": [4, 4]}, {"type": "Recorder"}]})");
    // K sits at world z 1, like P, and comes after it; Q is deeper (z 1.5).
    EXPECT_EQ(input().hit_test({0, 0})->node().name(), "K");
    // x 1.5 is outside K, which reaches 0.5, but inside both P and Q; P wins with z 1 against 1.5.
    EXPECT_EQ(input().hit_test({1.5f, 0})->node().name(), "P");
}

TEST_F(InputTest, DisabledCollidersAndInactiveNodesTakeNoPart) {
    load(R"({"name": "Below", "components": [{"type": "BoxCollider2D", "size": [2, 2]}, {"type": "Recorder"}]},
            {"name": "Off", "components": [
                {"type": "BoxCollider2D", "size": [2, 2], "enabled": false}, {"type": "Recorder"}]},
            {"name": "Hidden", "active": false, "components": [
                {"type": "BoxCollider2D", "size": [2, 2]}, {"type": "Recorder"}]},
            {"name": "Parent", "active": false, "children": [{"name": "Kid", "components": [
                {"type": "BoxCollider2D", "size": [2, 2]}, {"type": "Recorder"}]}]})");
    // The other three boxes come later in the tree and would cover Below if they took part. Kid is
    // itself active but is switched off by its parent.
    pointer().tap(px(0, 0));
    EXPECT_EQ(joined(), "Below.enter Below.down Below.up Below.button");
    events().clear();
    node("Parent").set_active(true);
    pointer().tap(px(0, 0));
    // The pointer was still hovering over Below, so its exit comes before Kid's enter.
    EXPECT_EQ(joined(), "Below.exit Kid.enter Kid.down Kid.up Kid.button");
}

TEST_F(InputTest, DisabledHandlerComponentHearsNothingButItsSiblingsDo) {
    load(R"({"name": "A", "components": [{"type": "BoxCollider2D", "size": [2, 2]},
                {"type": "Recorder", "enabled": false}, {"type": "Recorder"}]})");
    pointer().tap(px(0, 0));
    // Both Recorders would write the same lines, so single events show that just one of them was
    // called.
    EXPECT_EQ(joined(), "A.enter A.down A.up A.button");
}

TEST_F(InputTest, ColliderDeactivatedWhilePressedIsNeverCalledAgain) {
    load(kTwoBoxes);
    pointer().press(px(-2, 0));
    runner().frames(1);
    // Deactivation drops the press and the hover without sending "exit" or "up".
    node("A").set_active(false);
    runner().frames(2);
    node("A").set_active(true);  // back before the release: still forgotten
    pointer().release(px(-2, 0));
    runner().frames(1);
    // The second "enter" is a fresh hover after reactivation. The release that follows finds no
    // pressed collider, so there is no "up".
    EXPECT_EQ(joined(), "A.enter A.down A.drag A.enter");
    EXPECT_FALSE(input().pointer_held());
}

TEST_F(InputTest, ColliderDestroyedWhilePressedIsNeverCalledAgain) {
    load(kTwoBoxes);
    pointer().press(px(-2, 0));
    // The node lives on into the next frame, which still sends one drag; the second frame sends
    // none.
    node("A").destroy();
    runner().frames(2);
    pointer().release(px(-2, 0));
    EXPECT_EQ(joined(), "A.enter A.down A.drag");
    // The service must let go of both pointers, as they would otherwise refer to a destroyed
    // collider.
    EXPECT_EQ(input().pressed_collider(), nullptr);
    EXPECT_EQ(input().hovered_collider(), nullptr);
}

TEST_F(InputTest, PressHandlerThatHidesItsNodeGetsNoDragOrRelease) {
    load(kTwoBoxes);
    // The node is inactive before the press frame ends, so the press is dropped at once, and no
    // exit is sent either.
    node("A").get<Recorder>()->on_down_hook = [](Recorder& r) { r.node().set_active(false); };
    pointer().press(px(-2, 0));
    runner().frames(2);
    pointer().release(px(-2, 0));
    EXPECT_EQ(joined(), "A.enter A.down");
}

TEST_F(InputTest, OrientedBoxFollowsRotationAndParentScale) {
    load(R"({"name": "Holder", "scale": [2, 1, 1], "children": [
                {"name": "Bar", "rotation": 90, "components": [{"type": "BoxCollider2D", "size": [2, 0.2],
                    "offset": [0.5, 0]}]}]},
            {"name": "Tilted", "position": [4, 0, 0], "rotation": 45,
             "components": [{"type": "BoxCollider2D", "size": [2, 0.2]}]})");
    // Bar: rotated upright, then stretched along world x by its parent.
    // Its local x runs along world +y, so the offset moves it up by 0.5.
    lk::Input& in = input();
    // The bar is 2 long and centred at y 0.5, so it reaches from -0.5 to 1.5: 1.4 hits and -0.6
    // misses.
    EXPECT_NE(in.hit_test({0, 1.4f}), nullptr);
    EXPECT_EQ(in.hit_test({0, -0.6f}), nullptr);
    EXPECT_NE(in.hit_test({0.18f, 0.5f}), nullptr);  // half-width 0.1 doubled by the parent
    EXPECT_EQ(in.hit_test({0.25f, 0.5f}), nullptr);
    // Tilted: a thin bar along the diagonal.
    EXPECT_NE(in.hit_test({4.6f, 0.6f}), nullptr);
    // Seen from the centre, (0.6, -0.6) lies about 0.85 across the bar, whose half thickness is
    // 0.1. The mirrored point (0.6, 0.6) lies 0.85 along it, within the half length of 1.
    EXPECT_EQ(in.hit_test({4.6f, -0.6f}), nullptr);
    // An axis-aligned bounding box would have taken this corner point.
    EXPECT_EQ(in.hit_test({4.6f, 0.1f}), nullptr);
}

TEST_F(InputTest, ZeroSizeColliderTakesNoHits) {
    load(R"({"name": "Flat", "components": [{"type": "BoxCollider2D", "size": [0, 2]}, {"type": "Recorder"}]})");
    // The point is exactly on the flat box, where a plain range check of 0 against 0 would count
    // as a hit.
    EXPECT_EQ(input().hit_test({0, 0}), nullptr);
    pointer().tap(px(0, 0));
    EXPECT_EQ(joined(), "");
}

// Item (a trigger that follows drags) and two overlapping drop targets
// tagged "Finish"; T1 listens too.
const char* kDropScene = R"(
    {"name": "Item", "position": [-4, 0, 0], "components": [
        {"type": "BoxCollider2D", "size": [1, 1], "is_trigger": true}, {"type": "Recorder", "follow": true}]},
    {"name": "T1", "tag": "Finish", "position": [0, 0, 0], "components": [
        {"type": "BoxCollider2D", "size": [2, 2], "is_trigger": true}, {"type": "Recorder"}]},
    {"name": "T2", "tag": "Finish", "position": [1.5, 0, 0], "components": [
        {"type": "BoxCollider2D", "size": [2, 2], "is_trigger": true}]},
    {"name": "Wall", "position": [0, 3, 0], "components": [{"type": "BoxCollider2D", "size": [2, 2]}]})";

// Contacts involving the item (T1 also touches T2 all along).
std::vector<std::string> trigger_events() {
    // "touch:" is also part of "untouch:", so one search keeps beginnings and ends alike. Asking
    // for "Item" drops the contact between T1 and T2.
    std::vector<std::string> out;
    for (const auto& e : events())
        if (e.find("touch:") != std::string::npos && e.find("Item") != std::string::npos) out.push_back(e);
    return out;
}

using Strings = std::vector<std::string>;

TEST_F(InputTest, TriggerContactBeginsAndEndsWhileDragging) {
    load(kDropScene);
    EXPECT_TRUE(trigger_events().empty());
    pointer().press(px(-4, 0));
    // The item is 1 wide, so its right edge is at -1.7.
    pointer().move(px(-2.2f, 0));  // still clear of T1 (edge at -1)
    EXPECT_TRUE(trigger_events().empty());
    // The right edge is now at -0.7, past T1's edge at -1. Contacts are worked out after the drag
    // handler has moved the item, so the touch arrives in the same frame.
    pointer().move(px(-1.2f, 0));  // the drag this frame brings it onto T1
    // Both sides are told when both have a handler. T2 has none, so its contacts appear below only
    // from the item's side.
    EXPECT_EQ(trigger_events(), (Strings{"Item.touch:T1", "T1.touch:Item"}));
    EXPECT_EQ(node("Item").position().x, -1.2f);
    // The item spans x 0.5 to 1.5, while T1 ends at 1 and T2 starts at 0.5.
    pointer().move(px(1.0f, 0));  // over T1 and T2
    EXPECT_EQ(trigger_events(), (Strings{"Item.touch:T1", "T1.touch:Item", "Item.touch:T2"}));
    runner().frames(3);  // held still: no repeats
    EXPECT_EQ(trigger_events().size(), 3u);
    // The item now spans 2 to 3; T2 reaches 2.5.
    pointer().move(px(2.5f, 0));  // off T1, still on T2
    pointer().release();
    EXPECT_EQ(trigger_events(),
              (Strings{"Item.touch:T1", "T1.touch:Item", "Item.touch:T2", "Item.untouch:T1", "T1.untouch:Item"}));
    EXPECT_EQ(input().contact_count(), 2u);  // Item-T2 and T1-T2
}

TEST_F(InputTest, TriggerContactEndsWhenEitherSideIsDisabledDeactivatedOrDestroyed) {
    load(kDropScene);
    // Contacts need no pointer; moving the node from code is enough.
    node("Item").set_position({0, 0, 0});
    runner().frames(1);
    EXPECT_EQ(trigger_events(), (Strings{"Item.touch:T1", "T1.touch:Item", "Item.touch:T2"}));
    events().clear();

    node("T2").get<lk::BoxCollider2D>()->set_enabled(false);
    runner().frames(1);
    // A disabled box ends its contact although the two still overlap in space.
    EXPECT_EQ(trigger_events(), (Strings{"Item.untouch:T2"}));
    events().clear();

    node("T1").set_active(false);  // T1's own handler is inactive now
    runner().frames(1);
    EXPECT_EQ(trigger_events(), (Strings{"Item.untouch:T1"}));
    events().clear();

    node("T1").set_active(true);
    runner().frames(1);
    // Reactivation starts a new contact with a new pair of calls. T2 is still disabled and stays
    // out.
    EXPECT_EQ(trigger_events(), (Strings{"Item.touch:T1", "T1.touch:Item"}));
    events().clear();

    node("T1").destroy();
    runner().frames(2);
    // The item's handler reads the other node's name during the exit call, so the destroyed node
    // must still exist at that moment.
    EXPECT_EQ(trigger_events(), (Strings{"Item.untouch:T1"}));
    EXPECT_EQ(input().contact_count(), 0u);
}

// Three overlapping pairs that must not count: two boxes of which neither is a trigger, two
// triggers without a handler on either side, and two triggers on the same node.
TEST_F(InputTest, NoContactWithoutATriggerOrBetweenNonListeners) {
    load(R"({"name": "Solid", "components": [{"type": "BoxCollider2D", "size": [2, 2]}, {"type": "Recorder"}]},
            {"name": "Solid2", "components": [{"type": "BoxCollider2D", "size": [2, 2]}]},
            {"name": "Quiet1", "position": [5, 0, 0], "components": [
                {"type": "BoxCollider2D", "size": [2, 2], "is_trigger": true}]},
            {"name": "Quiet2", "position": [5, 0, 0], "components": [
                {"type": "BoxCollider2D", "size": [2, 2], "is_trigger": true}]},
            {"name": "Twin", "position": [-5, 0, 0], "components": [{"type": "Recorder"},
                {"type": "BoxCollider2D", "size": [2, 2], "is_trigger": true},
                {"type": "BoxCollider2D", "size": [2, 2], "is_trigger": true}]})");
    runner().frames(1);
    EXPECT_TRUE(trigger_events().empty());
    EXPECT_EQ(input().contact_count(), 0u);
}

TEST_F(InputTest, TriggerHandlerAddedAtRunTimeStartsListening) {
    load(R"({"name": "A", "components": [{"type": "BoxCollider2D", "size": [2, 2], "is_trigger": true}]},
            {"name": "B", "components": [{"type": "BoxCollider2D", "size": [2, 2]}]})");
    EXPECT_EQ(input().contact_count(), 0u);
    // The boxes have overlapped since loading, but the pair starts to count once one side listens.
    // The trigger flag is on A and the handler on B, so they need not be on the same side.
    node("B").add<Recorder>();
    runner().frames(1);
    EXPECT_EQ(joined(), "B.touch:A");
}

TEST_F(InputTest, EnterHandlerDisablingTheOtherSideEndsThatContactNextFrame) {
    load(kDropScene);
    // Disables each target in the middle of the enter calls.
    node("Item").get<Recorder>()->on_touch_hook = [](Recorder&, lk::BoxCollider2D& other) { other.set_enabled(false); };
    node("Item").set_position({0, 0, 0});
    // The enter calls still owed in this frame are delivered: T1 hears of the item after its own
    // box was disabled.
    runner().frames(1);
    // This frame finds the disabled boxes and sends the matching exits.
    runner().frames(1);
    // Every contact reported as begun is reported as ended.
    EXPECT_EQ(trigger_events(), (Strings{"Item.touch:T1", "T1.touch:Item", "Item.touch:T2", "Item.untouch:T1",
                                         "T1.untouch:Item", "Item.untouch:T2"}));
    EXPECT_EQ(input().contact_count(), 0u);
}

struct ScreenCase {
    float w, h;
};

class InputScreenTest : public InputTest, public ::testing::WithParamInterface<ScreenCase> {};

// The visible height stays at 7.2 world units whatever the window size; the width follows the
// aspect ratio.
TEST_P(InputScreenTest, ScreenToWorldRoundTripsAndKeepsTheReferenceHeight) {
    load("");
    const auto [w, h] = GetParam();
    input().set_screen_size(w, h);
    lk::CameraService& cams = input().cameras();
    // 1280 x 720 gives 6.4, and the upright 720 x 1280 gives 2.025.
    const float half_w = 3.6f * w / h;
    auto near = [](lk::Vec2 a, lk::Vec2 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f; };
    EXPECT_TRUE(near(cams.screen_to_world({w / 2, h / 2}), {0, 0}));
    EXPECT_TRUE(near(cams.screen_to_world({0, 0}), {-half_w, 3.6f}));
    EXPECT_TRUE(near(cams.screen_to_world({w, h}), {half_w, -3.6f}));
    // For the 1 x 1 window the last point is (0, 3), outside the window, so the mapping must not
    // clamp.
    for (lk::Vec2 p : {lk::Vec2{0, 0}, lk::Vec2{w * 0.25f, h * 0.8f}, lk::Vec2{w - 1, 3}})
        EXPECT_TRUE(near(cams.world_to_screen(cams.screen_to_world(p)), p));

    // A scene camera moved and zoomed out takes over.
    lk::Node& cam = lk::Node::create("Cam", &runner().world().root());
    cam.set_position({2, 1, -10});
    // Twice the default half height of 3.6, so the half width seen doubles as well.
    cam.add<lk::Camera>().half_height = 7.2f;
    EXPECT_TRUE(near(cams.screen_to_world({w / 2, h / 2}), {2, 1}));
    EXPECT_TRUE(near(cams.screen_to_world({0, 0}), {2 - 2 * half_w, 1 + 7.2f}));
    EXPECT_TRUE(near(cams.world_to_screen({2, 1 + 7.2f}), {w / 2, 0}));
}

INSTANTIATE_TEST_SUITE_P(InputSizes, InputScreenTest,
                         ::testing::Values(ScreenCase{1280, 720}, ScreenCase{1920, 1080}, ScreenCase{800, 600},
                                           ScreenCase{720, 1280}, ScreenCase{1, 1}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             // The cast to int keeps a decimal point out of the name, as test
                             // names may hold only letters, digits and underscores.
                             return std::to_string(static_cast<int>(info.param.w)) + "x" +
                                    std::to_string(static_cast<int>(info.param.h));
                         });

TEST_F(InputTest, MainCameraIsTheFirstLiveCameraInTreeOrder) {
    load(R"({"name": "Off", "active": false, "position": [9, 9, 0], "components": [{"type": "Camera"}]},
            {"name": "Group", "children": [
                {"name": "Main", "position": [1, 0, 0], "components": [{"type": "Camera", "half_height": 2}]}]},
            {"name": "Other", "position": [-1, 0, 0], "components": [{"type": "Camera"}]})");
    lk::CameraService& cams = input().cameras();
    ASSERT_NE(cams.main_camera(), nullptr);
    // Off comes first but is inactive. Main is nested, yet its group stands before Other, so
    // depth-first order reaches it first.
    EXPECT_EQ(cams.main_camera()->node().name(), "Main");
    EXPECT_EQ(cams.main_view().half_height, 2.0f);
    // No frame runs between the changes and the checks below, so the choice has to follow the tree
    // at once.
    node("Off").set_active(true);
    EXPECT_EQ(cams.main_camera()->node().name(), "Off");
    node("Off").set_active(false);
    // Switching off the group takes Main with it.
    node("Group").set_active(false);
    EXPECT_EQ(cams.main_camera()->node().name(), "Other");
    node("Other").get<lk::Camera>()->set_enabled(false);
    EXPECT_EQ(cams.main_camera(), nullptr);
    // Without a live camera the view falls back to half height 3.6 around the origin.
    EXPECT_EQ(cams.main_view().half_height, 3.6f);
    EXPECT_EQ(cams.main_view().center, (lk::Vec2{0, 0}));
}

TEST_F(InputTest, TapByNodeAimsThroughTheMainCamera) {
    load(R"({"name": "Cam", "position": [10, 0, 0], "components": [{"type": "Camera"}]},
            {"name": "Canvas", "scale": [0.01, 0.01, 1], "children": [
                {"name": "Btn", "position": [1050, 120, 0], "components": [
                    {"type": "BoxCollider2D", "size": [40, 40], "offset": [-20, 0]}, {"type": "Recorder"}]}]})");
    lk::ScriptedPointer& p = pointer();
    ASSERT_TRUE(p.screen_point_of(node("Canvas/Btn")).has_value());
    // The aim is the collider's centre, not the node's origin: 1050 - 20 = 1030, times 0.01 is
    // 10.3. The origin at 10.5 would give pixel 690.
    const lk::Vec2 s = *p.screen_point_of(node("Canvas/Btn"));
    EXPECT_NEAR(s.x, 640 + 30, 1e-3);  // world x 10.3, camera at 10
    EXPECT_NEAR(s.y, 360 - 120, 1e-3);
    EXPECT_TRUE(p.tap("Canvas/Btn"));
    EXPECT_EQ(joined(), "Btn.enter Btn.down Btn.up Btn.button");
    // A path that leads nowhere gives false and a log line rather than an exception.
    EXPECT_FALSE(p.tap("Canvas/Missing"));
    EXPECT_TRUE(lk::log().mentions("no node at 'Canvas/Missing'"));
}

TEST_F(InputTest, ScriptedDragMovesInStepsAndDropsOnTheTarget) {
    load(kDropScene);
    ASSERT_TRUE(pointer().drag("Item", "T1"));
    // 21 is the length of the expected prefix including its last space; the drags come after it.
    EXPECT_EQ(joined().substr(0, 21), "Item.enter Item.down ");
    std::size_t drags = 0;
    for (const auto& e : events()) drags += e == "Item.drag";
    // Each step is a frame of its own and so sends one drag.
    EXPECT_EQ(drags, static_cast<std::size_t>(lk::ScriptedPointer::kDragSteps));
    EXPECT_EQ(node("Item").position().xy(), (lk::Vec2{0, 0}));
    // Released over T1, which is above the item: a release, not a button press.
    EXPECT_EQ(events().back(), "Item.up");
}

TEST_F(InputTest, BackKeyWentDownForExactlyOneFrame) {
    load("");
    EXPECT_FALSE(input().back_key_went_down_this_frame());
    // back_key runs the frame that handles the key, so the query can be checked right after it.
    pointer().back_key();
    EXPECT_TRUE(input().back_key_went_down_this_frame());
    runner().frames(1);
    EXPECT_FALSE(input().back_key_went_down_this_frame());
}

// Reads the per-frame queries from update, where puzzles read them.
struct Poller : lk::Component {
    LK_COMPONENT(Poller)
public:
    std::vector<std::string> seen;
    // Input is handled before update runs, so a press is visible here in its own frame.
    void update(float) override {
        auto* in = lk::input_service(*world());
        if (in->pointer_went_down_this_frame()) {
            lk::BoxCollider2D* hit = in->hit_test(in->pointer_world_position());
            // A press on empty space still counts as a press, so it is recorded as "none".
            seen.push_back(hit ? hit->node().name() : "none");
        }
        if (in->back_key_went_down_this_frame()) seen.push_back("back");
    }
};

TEST_F(InputTest, UpdateSeesPressesAndTheBackKeyOfItsFrame) {
    load(kTwoBoxes);
    // Added from code, so Poller needs no entry in the component registry.
    Poller& poll = node("A").add<Poller>();
    pointer().tap(px(2, 0));
    pointer().tap(px(0, 0));
    pointer().back_key();
    // The two extra frames would show a press or key that was reported more than once.
    runner().frames(2);
    EXPECT_EQ(poll.seen, (Strings{"B", "none", "back"}));
}

TEST_F(InputTest, TapWithinOneFrameStillPressesAndReleases) {
    load(kTwoBoxes);
    // The push calls only queue events, so the press and the release are both handled by the one
    // frame below.
    input().push_pointer_down(px(2, 0));
    input().push_pointer_up(px(2, 0));
    runner().frames(1);
    // No drag appears, as the pointer was not held across a frame.
    EXPECT_EQ(joined(), "B.enter B.down B.up B.button");
    EXPECT_TRUE(input().pointer_went_down_this_frame());
    EXPECT_TRUE(input().pointer_went_up_this_frame());
    EXPECT_FALSE(input().pointer_held());
}

// The press test of a puzzle: presses meant for this component only.
struct PressTest : lk::Component {
    LK_COMPONENT(PressTest)
public:
    int presses = 0;
    void update(float) override {
        // Passing the component lets the service leave out presses that came before it was active,
        // which pointer_went_down_this_frame cannot tell.
        if (lk::input_service(*world())->pointer_went_down_for(*this)) ++presses;
    }
};

TEST_F(InputTest, PressThatCameBeforeAComponentWasActiveNeverReachesItsPressTest) {
    load(std::string(kTwoBoxes) + R"(, {"name": "Late", "active": false})");
    // Late has no collider, so the presses it counts may land anywhere.
    PressTest& late = node("Late").add<PressTest>();
    // A's press opens Late in the same frame (as a hotspot opens its view).
    node("A").get<Recorder>()->on_down_hook = [this](Recorder&) { node("Late").set_active(true); };
    // The press and the activation have to share one frame, so that Late's first update runs while
    // the went-down answer is still true.
    input().push_pointer_down(px(-2, 0));
    input().push_pointer_up(px(-2, 0));
    runner().frames(1);
    // Without this check a count of 0 could just mean that Late was never switched on.
    ASSERT_TRUE(node("Late").active_in_hierarchy());
    EXPECT_TRUE(input().pointer_went_down_this_frame());
    EXPECT_EQ(late.presses, 0);
    pointer().tap(px(2, 0));
    EXPECT_EQ(late.presses, 1) << "a later press is its own";

    // Deactivated and activated again in the frame of a press: not its press.
    node("A").get<Recorder>()->on_down_hook = [this](Recorder&) {
        // Late is active before and after the press, but the new activation is what counts, so the
        // press is older than it.
        node("Late").set_active(false);
        node("Late").set_active(true);
    };
    pointer().tap(px(-2, 0));
    EXPECT_EQ(late.presses, 1);
}

TEST_F(InputTest, SceneReplacementForgetsOldColliders) {
    load(kTwoBoxes);
    pointer().press(px(-2, 0));
    // Goes to the runner directly because load would build a new runner and clear the events. The
    // press on A is still held when its scene goes away.
    runner().load_text(R"({"nodes": {"name": "Root2"}})");
    pointer().release(px(-2, 0));
    // The release finds no old collider, so A hears neither "up" nor "exit".
    EXPECT_EQ(joined(), "A.enter A.down");
    EXPECT_TRUE(input().colliders().empty());
}

}  // namespace
