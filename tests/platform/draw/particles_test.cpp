// Particle emitters: bursts, lifetime, start size, determinism, drawing and
// effects played at a position.
#include "platform/draw/particles.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/base/log.h"
#include "platform/draw/draw_model.h"
#include "platform/scene/scene_loader.h"

namespace {

// `emitter` is the ParticleEmitter's JSON members (without the type).
std::string scene_with(const std::string& emitter, const std::string& node_extra = "") {
    // Pastes both arguments into the JSON unchanged. node_extra lands right before "components",
    // so when given it must end with a comma; emitter follows a comma, so it must not be empty.
    return R"({"nodes": {"name": "Root", "children": [
        {"name": "fx", )" +
           node_extra + R"( "components": [{"type": "ParticleEmitter", )" + emitter + R"(}]}]}})";
}

// Uses EXPECT because the ASSERT macros need a function returning void. The path has to name a
// node with an emitter, since the result is a reference.
lk::ParticleEmitter& emitter_at(lk::HeadlessRunner& run, const char* path) {
    lk::Node* n = run.find(path);
    EXPECT_NE(n, nullptr) << path;
    lk::ParticleEmitter* e = n ? n->get<lk::ParticleEmitter>() : nullptr;
    EXPECT_NE(e, nullptr) << path;
    return *e;
}

// Frames are 1/60 s. The first one gives birth at age 0, 29 more bring the age to 29/60 s, and the
// next reaches 30/60 s, where a particle counts as dead: the lifetime itself is excluded.
TEST(ParticlesTest, BurstAppearsOnTheNextStepAndAllDieAtTheirLifetime) {
    lk::HeadlessRunner run;
    run.load_text(scene_with(R"("burst_count": 12, "lifetime": 0.5, "play_on_awake": true)"));
    lk::ParticleEmitter& e = emitter_at(run, "fx");
    // Loading only schedules the burst; particles are born when a frame runs, so the emitter is
    // playing while still empty.
    EXPECT_EQ(e.particle_count(), 0u);
    EXPECT_TRUE(e.is_playing());  // the burst is due

    run.frames(1);
    EXPECT_EQ(e.particle_count(), 12u);
    run.frames(29);  // 29/60 s old
    EXPECT_EQ(e.particle_count(), 12u);
    EXPECT_TRUE(e.is_playing());
    run.frames(1);  // exactly 0.5 s old
    EXPECT_EQ(e.particle_count(), 0u);
    EXPECT_FALSE(e.is_playing());

    // A second play starts over.
    e.play();
    run.frames(1);
    EXPECT_EQ(e.particle_count(), 12u);
}

TEST(ParticlesTest, ParticlesFlyFromTheNodeAlongDirectionAndFall) {
    lk::HeadlessRunner run;
    run.load_text(scene_with(R"("burst_count": 3, "lifetime": 2, "start_speed": 2, "direction": 0,
                                "spread_angle": 0, "gravity": [0, -4], "play_on_awake": true)",
                             R"("position": [1, 1, 0],)"));
    lk::ParticleEmitter& e = emitter_at(run, "fx");
    run.frames(1);
    ASSERT_EQ(e.particle_count(), 3u);
    EXPECT_FLOAT_EQ(e.particles()[0].position.x, 1.0f);
    EXPECT_FLOAT_EQ(e.particles()[0].position.y, 1.0f);

    // Moving the emitter later leaves its particles where they are.
    run.find("fx")->set_position({-5, -5, 0});
    // One second of flight: x is 1 + 2 * 1 = 3, vertical speed is -4 * 1 = -4, and y falls by
    // about 4 / 2 = 2. The bounds on y allow 0.1 either way because motion is advanced in frame
    // steps.
    run.frames(60);
    for (const lk::Particle& p : e.particles()) {
        EXPECT_NEAR(p.position.x, 1.0f + 2.0f, 1e-3f);
        EXPECT_NEAR(p.velocity.y, -4.0f, 1e-3f);
        EXPECT_LT(p.position.y, 1.0f - 1.9f);  // about -2 t^2 after one second
        EXPECT_GT(p.position.y, 1.0f - 2.1f);
    }
}

TEST(ParticlesTest, AnEffectStartedThenMovedInTheSameFrameIsBornWhereItWasMoved) {
    lk::HeadlessRunner run;
    run.load_text(scene_with(R"("burst_count": 2, "lifetime": 1, "start_speed": 0)"));
    lk::ParticleEmitter& e = emitter_at(run, "fx");
    e.play();
    // play() creates no particles by itself; the birth position is read in the next frame, so a
    // move made in between still counts.
    run.find("fx")->set_position({4, -2, 0});
    run.frames(1);
    ASSERT_EQ(e.particle_count(), 2u);
    EXPECT_EQ(e.particles()[1].position, (lk::Vec2{4, -2}));
}

TEST(ParticlesTest, SpeedAndSizeFollowTheNodesWorldScale) {
    lk::HeadlessRunner run;
    run.load_text(R"({"nodes": {"name": "Root", "scale": [0.01, 0.01, 1], "children": [
        {"name": "fx", "components": [{"type": "ParticleEmitter", "burst_count": 1, "start_size": 50,
          "start_speed": 100, "direction": 90, "spread_angle": 0, "play_on_awake": true}]}]}})");
    // The parent's scale of 0.01 reaches the emitter through its world scale: size 50 becomes 0.5
    // and speed 100 becomes 1. Direction 90 points up, and x is only near zero because the cosine
    // of 90 degrees is inexact in floats.
    lk::ParticleEmitter& e = emitter_at(run, "fx");
    run.frames(1);
    ASSERT_EQ(e.particle_count(), 1u);
    EXPECT_FLOAT_EQ(e.particles()[0].size, 0.5f);
    EXPECT_NEAR(e.particles()[0].velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(e.particles()[0].velocity.y, 1.0f, 1e-5f);
}

TEST(ParticlesTest, StartSizeSetAtRunTimeAppliesToNewParticlesOnly) {
    lk::HeadlessRunner run;
    run.load_text(scene_with(R"("burst_count": 2, "lifetime": 5, "start_size": 0.1, "looping": true,
                                "emission_rate": 60, "play_on_awake": true)"));
    lk::ParticleEmitter& e = emitter_at(run, "fx");
    // The first frame yields just the burst of 2; the looping stream adds its first particle in
    // the frame after.
    run.frames(1);
    ASSERT_EQ(e.particle_count(), 2u);
    e.set_start_size(0.5f);
    run.frames(3);  // one a frame at 60 a second
    ASSERT_EQ(e.particle_count(), 5u);
    EXPECT_FLOAT_EQ(e.particles()[0].size, 0.1f);
    EXPECT_FLOAT_EQ(e.particles()[1].size, 0.1f);
    // New particles come after the older ones, so indexes 2 to 4 are those born after the size
    // change.
    for (std::size_t i = 2; i < 5; ++i) EXPECT_FLOAT_EQ(e.particles()[i].size, 0.5f) << i;

    // Stopping ends the stream; what is out lives on.
    e.stop();
    // Ten frames are far less than the 5 s lifetime, so none expire. is_playing stays true while
    // particles live, whereas is_emitting tells whether new ones are still due.
    run.frames(10);
    EXPECT_EQ(e.particle_count(), 5u);
    EXPECT_TRUE(e.is_playing());
    EXPECT_FALSE(e.is_emitting());
}

// Builds a fresh world for each call so that the random sequence starts from the seed alone. The
// particles are returned by value because the runner, and the emitter with it, is gone when the
// function ends.
std::vector<lk::Particle> run_with_seed(std::uint64_t seed) {
    lk::HeadlessRunner run(lk::PlatformKind::desktop, seed);
    run.load_text(scene_with(R"("burst_count": 8, "lifetime": 3, "start_speed": 1.5, "spread_angle": 180,
                                "play_on_awake": true)"));
    run.frames(10);
    return emitter_at(run, "fx").particles();
}

TEST(ParticlesTest, SameSeedGivesTheSameParticles) {
    const auto a = run_with_seed(7);
    const auto b = run_with_seed(7);
    const auto c = run_with_seed(8);
    ASSERT_EQ(a.size(), 8u);
    ASSERT_EQ(b.size(), 8u);
    bool differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].velocity, b[i].velocity) << i;
        // One differing velocity is enough, since different seeds could still agree on a single
        // particle.
        if (!(a[i].velocity == c[i].velocity)) differs = true;
    }
    EXPECT_TRUE(differs);
    // The spread stays inside the cone around "up".
    for (const auto& p : a) EXPECT_GE(p.velocity.y, -1e-4f);
}

TEST(ParticlesTest, EachParticleIsAQuadThatFadesOverItsLife) {
    lk::HeadlessRunner run;
    run.load_text(scene_with(R"("burst_count": 2, "lifetime": 1, "start_speed": 0, "start_size": 0.4,
                                "color": [1, 0.5, 0, 0.8], "sorting_order": 7, "play_on_awake": true)",
                             R"("position": [2, 3, 0],)"));
    lk::ParticleEmitter& e = emitter_at(run, "fx");
    EXPECT_EQ(e.sorting_order(), 7);
    run.frames(1);

    // append_draw_items adds to the vector without clearing it, which is why the test empties it
    // before each later call.
    std::vector<lk::DrawItem> items;
    e.append_draw_items(items);
    ASSERT_EQ(items.size(), 2u);
    const lk::DrawItem& q = items[0];
    EXPECT_EQ(q.picture, nullptr);
    // Corners run counter-clockwise from the bottom left. A size of 0.4 around (2, 3) reaches 0.2
    // each way, so x spans 1.8 to 2.2 and y spans 2.8 to 3.2.
    EXPECT_FLOAT_EQ(q.corners[0].x, 1.8f);  // bottom-left
    EXPECT_FLOAT_EQ(q.corners[0].y, 2.8f);
    EXPECT_FLOAT_EQ(q.corners[2].x, 2.2f);  // top-right
    EXPECT_FLOAT_EQ(q.corners[2].y, 3.2f);
    EXPECT_FLOAT_EQ(q.corners[1].x, 2.2f);
    EXPECT_FLOAT_EQ(q.corners[3].y, 3.2f);
    EXPECT_FLOAT_EQ(q.color.g, 0.5f);
    EXPECT_FLOAT_EQ(q.color.a, 0.8f);  // newborn

    // The age is now 45/60 = 0.75 s of 1 s, so a quarter of the starting opacity is left: 0.8 *
    // 0.25 = 0.2.
    run.frames(45);  // three quarters of its life
    items.clear();
    e.append_draw_items(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NEAR(items[0].color.a, 0.8f * 0.25f, 1e-4f);

    // Without the fade the opacity stays; a picture gives its aspect to the quad.
    lk::Image img;
    img.width = 20;
    img.height = 10;
    img.rgba.assign(20 * 10 * 4, 255);
    // At 20 by 10 the picture is twice as wide as high; the start size sets the width of 0.4, and
    // the height becomes 0.2. Picture and fade are read when items are built, so no frame is
    // needed in between.
    e.picture = lk::make_picture("wide", img);
    e.fade_out = false;
    items.clear();
    e.append_draw_items(items);
    EXPECT_EQ(items[0].picture, e.picture);
    EXPECT_FLOAT_EQ(items[0].color.a, 0.8f);
    EXPECT_NEAR(items[0].corners[2].y - items[0].corners[0].y, 0.2f, 1e-5f);
    EXPECT_NEAR(items[0].corners[2].x - items[0].corners[0].x, 0.4f, 1e-5f);
}

TEST(ParticlesTest, LiveParticlesRedrawEveryFrameAndReachTheDrawList) {
    lk::HeadlessRunner run;
    run.load_text(scene_with(R"("burst_count": 3, "lifetime": 0.5, "sorting_order": 4, "play_on_awake": true)"));
    lk::DrawModel* model = lk::draw_model(run.world());
    ASSERT_NE(model, nullptr);
    run.frames(10);
    // This is the 11th frame, with the burst 10/60 s old, so all three particles are alive.
    run.frames(1);
    EXPECT_TRUE(model->frame_changed());
    EXPECT_EQ(model->draw_list().items.size(), 3u);
    // Brings the count to 31 frames. Born in the first, the particles are now 30/60 s old and die
    // in this very frame, which must redraw to take them off the screen.
    run.frames(20);  // the frame they die in redraws once more, then nothing moves
    EXPECT_TRUE(model->frame_changed());
    EXPECT_TRUE(model->draw_list().items.empty());
    run.frames(1);
    EXPECT_FALSE(model->frame_changed());
}

TEST(ParticlesTest, DeactivatingTheNodeClearsTheEffectAndPlayWhileInactiveIsIgnored) {
    lk::HeadlessRunner run;
    run.load_text(scene_with(R"("burst_count": 5, "lifetime": 2, "play_on_awake": true)"));
    lk::ParticleEmitter& e = emitter_at(run, "fx");
    run.frames(2);
    ASSERT_EQ(e.particle_count(), 5u);
    // Clearing takes effect at once, with no frame run in between.
    run.find("fx")->set_active(false);
    EXPECT_EQ(e.particle_count(), 0u);
    EXPECT_FALSE(e.is_playing());

    // Emptied first so that the message found below can only come from this play().
    lk::log().clear();
    e.play();
    EXPECT_FALSE(e.is_playing());
    EXPECT_TRUE(lk::log().mentions("ParticleEmitter.play on '/fx' ignored"));
}

// The template is inactive and has a second emitter on a child. Their lifetimes of 0.5 s and 1.0 s
// differ on purpose for the test below, where the copy must outlast the shorter one.
const char* kArtScene = R"({"nodes": {"name": "Root", "children": [
    {"name": "Art", "children": [
        {"name": "open_eff", "active": false, "position": [9, 9, 0],
         "components": [{"type": "ParticleEmitter", "burst_count": 6, "lifetime": 0.5}],
         "children": [{"name": "sparks", "components": [
             {"type": "ParticleEmitter", "burst_count": 4, "lifetime": 1.0, "start_speed": 0}]}]}]},
    {"name": "Room"}]}})";

TEST(ParticlesTest, PlayEffectAtCopiesTheTemplatePlaysItAndRemovesTheCopyWhenDone) {
    lk::HeadlessRunner run;
    run.load_text(kArtScene);
    lk::ParticleEmitter& prefab = emitter_at(run, "Art/open_eff");
    lk::Node* room = run.find("Room");

    // The copy becomes active even though its template is not, and sits at the given position
    // instead of the template's (9, 9). Room has no transform of its own in the scene text.
    lk::ParticleEmitter* copy = lk::play_effect_at(prefab, {3, 2, 0}, room);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(room->child_count(), 1u);
    lk::Node* copy_node = room->child(0);
    EXPECT_EQ(&copy->node(), copy_node);
    EXPECT_TRUE(copy_node->active_self());
    EXPECT_EQ(copy_node->position(), (lk::Vec3{3, 2, 0}));
    EXPECT_FALSE(run.find("Art/open_eff")->active_self());  // the template stays as it was

    run.frames(1);
    ASSERT_EQ(copy->particle_count(), 6u);
    EXPECT_FLOAT_EQ(copy->particles()[0].position.x, 3.0f);
    lk::ParticleEmitter* sparks = copy_node->find("sparks")->get<lk::ParticleEmitter>();
    ASSERT_EQ(sparks->particle_count(), 4u);
    // The child has no offset, so its particles start at the copy's own position, where y is 2.
    // They have no speed and stay there.
    EXPECT_FLOAT_EQ(sparks->particles()[0].position.y, 2.0f);
    EXPECT_EQ(prefab.particle_count(), 0u);

    // The copy lasts as long as its longest-lived emitter.
    run.advance(0.6);
    EXPECT_EQ(copy->particle_count(), 0u);
    EXPECT_EQ(room->child_count(), 1u);
    // After the first 0.6 s the outer burst was dead but the 1.0 s sparks were not, so the node
    // had to stay. Now 1.1 s have passed since birth, and the whole copy is removed.
    run.advance(0.5);
    EXPECT_EQ(room->child_count(), 0u);

    // Without a parent the copy goes under the scene root, and also goes away.
    const std::size_t before = run.world().root().child_count();
    ASSERT_NE(lk::play_effect_at(prefab, {0, 0, 0}, nullptr), nullptr);
    EXPECT_EQ(run.world().root().child_count(), before + 1);
    run.advance(1.1);
    EXPECT_EQ(run.world().root().child_count(), before);
}

TEST(ParticlesTest, EffectCopyThatCannotPlayIsStillRemoved) {
    lk::HeadlessRunner run;
    run.load_text(R"({"nodes": {"name": "Root", "children": [
        {"name": "Art", "components": [{"type": "ParticleEmitter", "burst_count": 0}]},
        {"name": "Hidden", "active": false}]}})");
    lk::ParticleEmitter& prefab = emitter_at(run, "Art");
    lk::Node* hidden = run.find("Hidden");
    lk::log().clear();
    // Neither copy ever has a live particle, so removal cannot wait for particles to die. The
    // caller still gets a non-null emitter in both cases.
    ASSERT_NE(lk::play_effect_at(prefab, {1, 1, 0}, hidden), nullptr);   // under an inactive parent
    ASSERT_NE(lk::play_effect_at(prefab, {1, 1, 0}, nullptr), nullptr);  // nothing to emit
    EXPECT_EQ(hidden->child_count(), 1u);
    run.frames(2);
    EXPECT_EQ(hidden->child_count(), 0u);
    // The two left are Art and Hidden; the copy placed under the root is gone as well.
    EXPECT_EQ(run.world().root().child_count(), 2u);
}

}  // namespace
