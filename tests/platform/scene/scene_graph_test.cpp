// Paths, transforms, template copies and hierarchy queries.
#include <gtest/gtest.h>

#include "platform/backend/headless/headless.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_loader.h"

namespace {

// Loads one canvas scene and checks path lookup, conversion between world and local transforms,
// angle wrapping, deep copies and re-parenting. Each test gets its own runner, and SetUp()
// registers Holder before loading the text that names it, so changes to the tree stay within one
// test. Holder carries plain values plus one reference into its own subtree and one out of it,
// which lets the copy test tell remapped references from kept ones.
struct Holder : lk::Component {
    LK_COMPONENT(Holder)
public:
    int number = 0;
    std::vector<std::string> words;
    lk::NodeRef inside;   // points into the copied subtree
    lk::NodeRef outside;  // points elsewhere
    static void describe(lk::Fields<Holder>& f) {
        f.field("number", &Holder::number);
        f.field("words", &Holder::words);
        f.field("inside", &Holder::inside);
        f.field("outside", &Holder::outside);
    }
};

// The canvas scale 0.01 times Box's scale 100 gives 1, so one local unit inside Box equals one
// world unit. The reference "glow" is looked up from Box itself, while the leading slash in
// "/inventory" starts at the top.
const char* kScene = R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1], "children": [
    {"name": "inventory", "children": [
        {"name": "i_btn", "children": [{"name": "ipanel_down"}, {"name": "ipanel_up"}]}]},
    {"name": "Box", "position": [100, 50, 0], "scale": [100, 100, 1], "active": false,
     "components": [{"type": "Holder", "number": 7, "words": ["a", "b"], "inside": "glow", "outside": "/inventory"}],
     "children": [{"name": "glow", "position": [0.5, 0, 0]}]}
]}})";

class SceneGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        lk::component_registry().add<Holder>();
        runner.load_text(kScene);
    }
    lk::HeadlessRunner runner;
};

TEST_F(SceneGraphTest, FindsBySlashPath) {
    struct Case {
        const char* path;
        const char* found;
    } cases[] = {
        {"inventory/i_btn/ipanel_down", "ipanel_down"},
        {"inventory/i_btn/ipanel_up", "ipanel_up"},
        {"inventory/i_btn/missing", nullptr},
        {"inventory/ipanel_down", nullptr},  // only direct children at each step
        {"Box/glow", "glow"},                // inactive nodes are found too
        {"inventory/i_btn/../i_btn", "i_btn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        lk::Node* n = runner.find(c.path);
        // A null `found` marks a path that must not resolve.
        if (!c.found) EXPECT_EQ(n, nullptr);
        else {
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->name(), c.found);
        }
    }
    // Indices count from zero, so the second child has index 1.
    EXPECT_EQ(runner.find("inventory/i_btn/ipanel_up")->sibling_index(), 1);
    EXPECT_EQ(runner.find("inventory/i_btn")->child(0)->name(), "ipanel_down");
    EXPECT_EQ(runner.find("inventory/i_btn")->child_count(), 2u);
    // The path leaves out the root's own name: it is not "/Canvas/Box/glow".
    EXPECT_EQ(runner.find("Box/glow")->path(), "/Box/glow");
}

TEST_F(SceneGraphTest, WorldPositionsFollowTheCanvasUnits) {
    lk::Node* box = runner.find("Box");
    EXPECT_FLOAT_EQ(box->position().x, 1.0f);  // 100 reference pixels = 1 unit
    EXPECT_FLOAT_EQ(box->position().y, 0.5f);
    lk::Node* glow = runner.find("Box/glow");
    // Box sits at 1 and glow adds 0.5 * 100 * 0.01 = 0.5.
    EXPECT_FLOAT_EQ(glow->position().x, 1.5f);
    glow->set_position({2.0f, 0.5f, 0});
    // The setter takes a world position and converts it back: (2 - 1) / (100 * 0.01) = 1. The
    // tolerance allows for float rounding.
    EXPECT_NEAR(glow->local_position().x, 1.0f, 1e-5);
}

TEST_F(SceneGraphTest, AnglesReadBackInZeroTo360) {
    lk::Node* n = runner.find("inventory");
    // Whole turns are added or removed: -90 + 360 = 270 and 725 - 720 = 5. An input of 360 reads
    // back as 0, so the upper end is excluded.
    const float cases[][2] = {{-90, 270}, {360, 0}, {725, 5}, {-720, 0}, {359.5f, 359.5f}};
    for (const auto& c : cases) {
        n->set_local_rotation({0, 0, c[0]});
        EXPECT_FLOAT_EQ(n->local_rotation().z, c[1]) << c[0];
    }
}

TEST_F(SceneGraphTest, CopyIsDeepWithFieldValuesAndRemappedInnerReferences) {
    lk::Node* box = runner.find("Box");
    lk::Node* boxes = runner.find("inventory");
    lk::Node& copy = box->clone(boxes);
    EXPECT_EQ(copy.name(), "Box");
    EXPECT_EQ(copy.parent(), boxes);
    EXPECT_FALSE(copy.active_self());
    ASSERT_NE(copy.find("glow"), nullptr);
    Holder* h = copy.get<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->number, 7);
    EXPECT_EQ(h->words, (std::vector<std::string>{"a", "b"}));
    // The inner reference must follow to the copy's own glow, whereas the outer one still points
    // at the original inventory node.
    EXPECT_EQ(h->inside.get(), copy.find("glow"));
    EXPECT_EQ(h->outside.get(), runner.find("inventory"));
    EXPECT_NE(h, box->get<Holder>());
}

TEST_F(SceneGraphTest, SetParentKeepsWorldPositionWhenAsked) {
    lk::Node* glow = runner.find("Box/glow");
    const lk::Vec3 before = glow->position();
    // Under inventory the parent scale is 0.01 instead of 1, so the local position has to change
    // for the world position to stay the same.
    glow->set_parent(runner.find("inventory"), true);
    EXPECT_NEAR(glow->position().x, before.x, 1e-5);
    EXPECT_NEAR(glow->position().y, before.y, 1e-5);
    EXPECT_TRUE(glow->active_in_hierarchy());  // no longer under the inactive Box
}

}  // namespace
