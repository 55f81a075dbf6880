// Component lifecycle order: awake, on_enable, start, update, on_disable, on_destroy.
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_loader.h"

namespace {

// Runs small scenes through a headless runner and compares the order of component callbacks with
// an expected string. The Probe component appends to one shared list, kept in a function-level
// static, and joined() turns that list into one line for comparison. Because the list outlives
// each test, SetUp() empties it, and tests empty it again after their preparation so that only the
// calls of interest remain. load() has to run before probe() or runner() is used, since it creates
// the runner.
std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

// Records every lifecycle call as "<node>.<call>"; optional hooks let a case
// act from inside a callback.
struct Probe : lk::Component {
    LK_COMPONENT(Probe)
public:
    // A hook runs after its own event is recorded, so whatever it triggers appears later in the
    // list. An empty hook is skipped.
    std::function<void(Probe&)> on_start_hook;
    std::function<void(Probe&)> on_update_hook;
    std::function<void(Probe&)> on_enable_hook;
    int updates = 0;

    static void describe(lk::Fields<Probe>&) {}

protected:
    // Uses the node name alone, so two probes on one node leave identical entries and only their
    // position in the list tells them apart.
    void rec(const char* what) { events().push_back(node().name() + "." + what); }
    void awake() override { rec("awake"); }
    void on_enable() override {
        rec("enable");
        if (on_enable_hook) on_enable_hook(*this);
    }
    void start() override {
        rec("start");
        if (on_start_hook) on_start_hook(*this);
    }
    void update(float) override {
        ++updates;
        rec("update");
        if (on_update_hook) on_update_hook(*this);
    }
    void on_disable() override { rec("disable"); }
    void on_destroy() override { rec("destroy"); }
};

// The separator is added only once the string has content, so there is no leading space. An empty
// list gives "", which tests use to assert that nothing was called.
std::string joined() {
    std::string s;
    for (const auto& e : events()) s += (s.empty() ? "" : " ") + e;
    return s;
}

class LifecycleTest : public ::testing::Test {
public:
    void SetUp() override {
        // Has to come before load(), whose scene text names the type "Probe".
        lk::component_registry().add<Probe>();
        events().clear();
    }
    // A root with children A (active, with B below) and C (inactive).
    void load() {
        // The new runner is built before the old one is released. Pointers and references obtained
        // from an earlier load() must not be used after this.
        runner_ = std::make_unique<lk::HeadlessRunner>();
        runner_->load_text(R"({"nodes": {"name": "Root", "children": [
            {"name": "A", "components": [{"type": "Probe"}],
             "children": [{"name": "B", "components": [{"type": "Probe"}]}]},
            {"name": "C", "active": false, "components": [{"type": "Probe"}]}
        ]}})");
    }
    // Neither the node nor the component is checked for null, so the path must lead to an existing
    // node that holds a Probe.
    Probe& probe(const char* path) { return *runner_->find(path)->get<Probe>(); }
    lk::HeadlessRunner& runner() { return *runner_; }
    std::unique_ptr<lk::HeadlessRunner> runner_;
};

TEST_F(LifecycleTest, SceneLoadAwakensActiveNodesBeforeAnyStart) {
    load();
    // C is absent because it is inactive. A gets both awake and enable before its child B gets
    // either.
    EXPECT_EQ(joined(), "A.awake A.enable B.awake B.enable");
    events().clear();
    runner().frames(1);
    EXPECT_EQ(joined(), "A.start B.start A.update B.update");
}

TEST_F(LifecycleTest, InactiveNodeIsAwakenedOnFirstActivationOnly) {
    load();
    runner().frames(1);
    events().clear();
    runner().find("C")->set_active(true);
    EXPECT_EQ(joined(), "C.awake C.enable");
    events().clear();
    runner().frames(1);
    // C's pending start runs ahead of all the updates, even those of A and B, which started a
    // frame earlier.
    EXPECT_EQ(joined(), "C.start A.update B.update C.update");
    events().clear();
    runner().find("C")->set_active(false);
    runner().find("C")->set_active(true);
    runner().frames(1);
    // Switching C off and on again repeats enable but neither awake nor start.
    EXPECT_EQ(joined(), "C.disable C.enable A.update B.update C.update");
}

TEST_F(LifecycleTest, Cases) {
    struct Case {
        const char* name;
        std::function<void(LifecycleTest&)> act;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"deactivate an ancestor disables the subtree, own flags kept",
         [](LifecycleTest& t) {
             t.runner().find("A")->set_active(false);
             // B's own flag stays true while its effective state is false, because only the
             // ancestor was switched off.
             EXPECT_TRUE(t.runner().find("A/B")->active_self());
             EXPECT_FALSE(t.runner().find("A/B")->active_in_hierarchy());
         },
         "A.disable B.disable"},
        {"setting the same flag again calls nothing", [](LifecycleTest& t) { t.runner().find("A")->set_active(true); },
         ""},
        {"reactivate enables again without a second awake or start",
         [](LifecycleTest& t) {
             t.runner().find("A")->set_active(false);
             t.runner().find("A")->set_active(true);
             t.runner().frames(1);
         },
         "A.disable B.disable A.enable B.enable A.update B.update"},
        {"a child inactive under an inactive parent stays asleep when the parent wakes",
         [](LifecycleTest& t) {
             t.runner().find("A")->set_active(false);
             // B is already disabled through A, so clearing its own flag records nothing. It does
             // keep B out when A comes back.
             t.runner().find("A/B")->set_active(false);
             t.runner().find("A")->set_active(true);
         },
         "A.disable B.disable A.enable"},
        {"destroy during update is deferred to the end of the frame",
         [](LifecycleTest& t) {
             // The node must still be found inside the callback, and B still gets its update in
             // this frame. Only then is the whole subtree disabled, and after that destroyed.
             t.probe("A").on_update_hook = [&t](Probe& p) {
                 p.node().destroy();
                 EXPECT_NE(t.runner().find("A"), nullptr);
             };
             t.runner().frames(1);
             EXPECT_EQ(t.runner().find("A"), nullptr);
         },
         "A.update B.update A.disable B.disable A.destroy B.destroy"},
        {"activating inside another component's start starts it in the same frame",
         [](LifecycleTest& t) {
             // This is a second probe on A. Adding it records awake and enable at once, which is
             // why the list is cleared before the frame runs.
             Probe& extra = t.runner().find("A")->add<Probe>();
             // C wakes in the middle of the start phase and still gets start and update in that
             // frame. The updates run A, B, extra, C, so the extra probe follows B although it
             // sits on A.
             extra.on_start_hook = [&t](Probe&) { t.runner().find("C")->set_active(true); };
             events().clear();
             t.runner().frames(1);
         },
         "A.start C.awake C.enable C.start A.update B.update A.update C.update"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events().clear();
        load();
        // Uses up the first start calls, so that a case sees a start only for probes that wake
        // later.
        runner().frames(1);
        events().clear();
        c.act(*this);
        EXPECT_EQ(joined(), c.expected);
    }
}

TEST_F(LifecycleTest, ComponentAddedToInactiveNodeWaitsForActivation) {
    load();
    runner().frames(1);
    events().clear();
    Probe& p = runner().find("C")->add<Probe>();
    EXPECT_EQ(joined(), "");
    runner().frames(1);
    EXPECT_EQ(p.updates, 0);
    events().clear();
    runner().find("C")->set_active(true);
    // C now holds two probes, and each finishes its awake and enable pair before the next begins.
    EXPECT_EQ(joined(), "C.awake C.enable C.awake C.enable");
}

TEST_F(LifecycleTest, ComponentAddedToActiveNodeAwakensAtOnceAndStartsBeforeItsFirstUpdate) {
    load();
    runner().frames(1);
    events().clear();
    Probe& p = runner().find("A")->add<Probe>();
    EXPECT_EQ(joined(), "A.awake A.enable");
    // Adding to an active node runs awake and enable immediately, but start waits for the frame
    // loop.
    EXPECT_FALSE(p.started());
    runner().frames(1);
    EXPECT_TRUE(p.started());
    EXPECT_EQ(p.updates, 1);
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsUpdatesButKeepsItsNode) {
    load();
    runner().frames(1);
    events().clear();
    probe("A").set_enabled(false);
    runner().frames(1);
    // Disabling the component does not reach the child node: B keeps updating, unlike when node A
    // itself is deactivated.
    EXPECT_EQ(joined(), "A.disable B.update");
    EXPECT_FALSE(probe("A").is_active_and_enabled());
}

TEST_F(LifecycleTest, DestroyImmediateFromOwnUpdateIsSafe) {
    load();
    runner().frames(1);
    probe("A/B").on_update_hook = [](Probe& p) { p.node().destroy_immediate(); };
    // The second frame checks that the loop carries on after B has gone during its own update.
    runner().frames(2);
    EXPECT_EQ(runner().find("A/B"), nullptr);
    EXPECT_NE(runner().find("A"), nullptr);
}

TEST_F(LifecycleTest, DestroyAfterDelay) {
    load();
    runner().find("A")->destroy(0.5);
    runner().advance(0.4);
    EXPECT_NE(runner().find("A"), nullptr);
    // The total is now 0.4 + 0.2 = 0.6 seconds, past the 0.5 second delay.
    runner().advance(0.2);
    EXPECT_EQ(runner().find("A"), nullptr);
}

TEST_F(LifecycleTest, RefsToDestroyedNodesReadNull) {
    load();
    lk::NodeRef ref(runner().find("A/B"));
    lk::ComponentRef<Probe> cref(&probe("A/B"));
    ASSERT_TRUE(ref);
    // B is destroyed along with its parent, so both references must notice a removal that was not
    // requested on their own node.
    runner().find("A")->destroy();
    EXPECT_TRUE(ref);  // still there until the frame ends
    runner().frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
}

}  // namespace
