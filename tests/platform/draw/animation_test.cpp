// Authored animations: interpolation, clip ends, loops, targets, scene
// errors and destroyed nodes.
#include "platform/draw/animation.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/base/log.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/scene/scene_loader.h"

namespace {

// A door with a panel (and a knob on it); `clips` is the Animation's clip list.
std::string door_scene(const std::string& clips, bool autoplay = true) {
    // The clip list is pasted in as raw JSON, so it has to be a complete array; "[]" gives an
    // Animation with no clips. The panel rests at z 5, which no key of kOpenClip reaches, so z 5
    // shows a panel that was not animated.
    return R"({"nodes": {"name": "Root", "children": [
        {"name": "Door", "position": [1, 1, 0], "components": [{"type": "Animation", "play_automatically": )" +
           std::string(autoplay ? "true" : "false") + R"(, "clips": )" + clips + R"(}],
         "children": [
            {"name": "panel", "position": [0, 0, 5], "components": [{"type": "Sprite", "size": [1, 1]}],
             "children": [{"name": "knob"}]}]}]}})";
}

// ASSERT macros need a function that returns void, so the checks here are EXPECTs. The path has to
// name a node that carries an Animation, and the reference is good only as long as that node
// exists.
lk::Animation& animation_of(lk::HeadlessRunner& run, const char* path = "Door") {
    lk::Node* n = run.find(path);
    EXPECT_NE(n, nullptr);
    lk::Animation* a = n ? n->get<lk::Animation>() : nullptr;
    EXPECT_NE(a, nullptr);
    return *a;
}

// A key is a time followed by the values, and a track without a target moves the node that holds
// the Animation. Position keys come with z for the panel and without it for the knob, whose middle
// key at 0.25 s makes its two spans uneven.
const char* kOpenClip = R"([{"name": "open", "length": 1, "tracks": [
    {"target": "panel", "property": "local_position", "keys": [[0, 0, 0, 0], [1, 0, 2, 4]]},
    {"property": "local_scale", "keys": [[0, 1, 1], [1, 3, 5]]},
    {"target": "panel", "property": "local_rotation", "keys": [[0, 0], [1, 270]]},
    {"target": "panel", "property": "opacity", "keys": [[0, 1], [1, 0]]},
    {"target": "panel/knob", "property": "local_position", "keys": [[0, 0, 0], [0.25, 1, 0], [1, 1, 4]]}]}])";

TEST(AnimationTest, InterpolatesEveryPropertyLinearlyBetweenKeys) {
    lk::HeadlessRunner run;
    run.load_text(door_scene(kOpenClip));
    lk::Animation& a = animation_of(run);
    lk::Node* door = run.find("Door");
    lk::Node* panel = run.find("Door/panel");
    lk::Node* knob = run.find("Door/panel/knob");
    EXPECT_TRUE(a.is_playing("open"));
    // The first pose shows at once.
    EXPECT_EQ(panel->local_position(), (lk::Vec3{0, 0, 0}));

    run.advance(0.5);
    EXPECT_FLOAT_EQ(a.time(), 0.5f);
    EXPECT_NEAR(panel->local_position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(panel->local_position().z, 2.0f, 1e-5f);
    EXPECT_NEAR(door->local_scale().x, 2.0f, 1e-5f);
    EXPECT_NEAR(door->local_scale().y, 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(door->local_scale().z, 1.0f);  // two-value keys leave z alone
    // As written: halfway from 0 to 270 is 135, not the short way round.
    EXPECT_NEAR(panel->local_rotation().z, 135.0f, 1e-3f);
    EXPECT_NEAR(panel->get<lk::Sprite>()->opacity(), 0.5f, 1e-5f);
    // Three keys: 0.5 s is a third of the way from the second to the third.
    EXPECT_NEAR(knob->local_position().x, 1.0f, 1e-5f);
    // The span runs from 0.25 s to 1 s, so the share is (0.5 - 0.25) / 0.75 = 1/3. y goes from 0
    // to 4 in it, which gives 4/3, while x is 1 at both ends.
    EXPECT_NEAR(knob->local_position().y, 4.0f / 3.0f, 1e-4f);
    // The animated node's own position was never touched.
    EXPECT_EQ(door->local_position(), (lk::Vec3{1, 1, 0}));

    run.advance(0.25);
    // The two advances add up to 0.75 s, and 0.75 of 270 degrees is 202.5.
    EXPECT_NEAR(panel->local_rotation().z, 202.5f, 1e-3f);
}

TEST(AnimationTest, OpacityDrivesATextLabelToo) {
    lk::HeadlessRunner run;
    run.load_text(R"({"nodes": {"name": "Root", "children": [
        {"name": "Hint", "components": [
            {"type": "TextLabel", "text": "hello"},
            {"type": "Animation", "play_automatically": true, "clips": [
                {"name": "fade", "tracks": [{"property": "opacity", "keys": [[0, 1], [2, 0]]}]}]}]}]}})");
    // The clip gives no length, so it runs to its last key at 2 s. At 0.5 s a quarter of it is
    // done and the opacity is 1 - 0.25 = 0.75.
    run.advance(0.5);
    EXPECT_NEAR(run.find("Hint")->get<lk::TextLabel>()->opacity(), 0.75f, 1e-5f);
}

TEST(AnimationTest, ClipEndHoldsTheLastKeyAndReportsOnce) {
    lk::HeadlessRunner run;
    run.load_text(door_scene(kOpenClip));
    lk::Animation& a = animation_of(run);
    std::vector<std::string> ended;
    a.on_clip_end = [&ended](const std::string& clip) { ended.push_back(clip); };
    lk::Node* panel = run.find("Door/panel");

    // A frame is 1/60 s, so 59 of them stop one step short of the end and the next one lands on
    // it. This ties the end and its callback to one exact frame.
    run.frames(59);
    EXPECT_TRUE(a.is_playing());
    EXPECT_TRUE(ended.empty());
    run.frames(1);  // exactly 1 s
    EXPECT_FALSE(a.is_playing());
    ASSERT_EQ(ended, std::vector<std::string>{"open"});
    EXPECT_EQ(panel->local_position(), (lk::Vec3{0, 2, 4}));
    EXPECT_FLOAT_EQ(panel->local_rotation().z, 270.0f);
    EXPECT_FLOAT_EQ(panel->get<lk::Sprite>()->opacity(), 0.0f);

    // Nothing writes the pose any more.
    panel->set_local_position({7, 7, 7});
    // Another full clip length passes. A clip that started again or went on holding its pose would
    // overwrite (7, 7, 7), and a repeated end would add a second entry to the list.
    run.advance(1);
    EXPECT_EQ(panel->local_position(), (lk::Vec3{7, 7, 7}));
    EXPECT_EQ(ended.size(), 1u);
}

TEST(AnimationTest, LoopingClipWrapsAround) {
    lk::HeadlessRunner run;
    run.load_text(door_scene(R"([{"name": "sway", "loop": true, "tracks": [
        {"property": "local_rotation", "keys": [[0, 0], [0.5, 20], [1, 0]]}]}])"));
    lk::Animation& a = animation_of(run);
    bool ended = false;
    a.on_clip_end = [&ended](const std::string&) { ended = true; };
    EXPECT_FLOAT_EQ(a.length("sway"), 1.0f);  // no length: up to the last key

    run.advance(1.25);
    EXPECT_TRUE(a.is_playing());
    // 1.25 s wraps to 0.25 s in the 1 s loop. The first span turns the door from 0 to 20 degrees
    // in 0.5 s, so halfway through it the angle is 10.
    EXPECT_NEAR(a.time(), 0.25f, 1e-4f);
    EXPECT_NEAR(run.find("Door")->local_rotation().z, 10.0f, 1e-2f);
    run.advance(3.5);
    // 1.25 + 3.5 = 4.75 s in all: four whole rounds and 0.75 s. None of those wraps may call
    // on_clip_end.
    EXPECT_NEAR(a.time(), 0.75f, 1e-3f);
    EXPECT_FALSE(ended);
}

TEST(AnimationTest, PlayByNameStopAndSample) {
    lk::HeadlessRunner run;
    run.load_text(door_scene(R"([
        {"name": "open", "length": 1, "tracks": [{"target": "panel", "property": "local_position",
                                                  "keys": [[0, 0, 0], [1, 10, 0]]}]},
        {"name": "shut", "length": 2, "tracks": [{"target": "panel", "property": "local_position",
                                                  "keys": [[0, 10, 0], [2, 0, 0]]}]}])",
                             false));
    lk::Animation& a = animation_of(run);
    lk::Node* panel = run.find("Door/panel");
    EXPECT_FALSE(a.is_playing());
    EXPECT_FLOAT_EQ(a.length("shut"), 2.0f);
    EXPECT_FLOAT_EQ(a.length(), 1.0f);
    EXPECT_FLOAT_EQ(a.length("nope"), 0.0f);

    a.play("shut");
    run.advance(0.5);
    EXPECT_NEAR(panel->local_position().x, 7.5f, 1e-4f);
    a.stop();
    run.advance(0.5);
    EXPECT_NEAR(panel->local_position().x, 7.5f, 1e-4f);  // stopped where it was

    a.play();  // the first clip, from its start
    // play() without a name takes the first clip in the list, although "shut" was played last. No
    // frame has run since, so play() itself has to write the pose at time 0.
    EXPECT_TRUE(a.is_playing("open"));
    EXPECT_FLOAT_EQ(panel->local_position().x, 0.0f);

    lk::log().clear();
    a.play("nope");
    EXPECT_TRUE(a.is_playing("open"));
    EXPECT_TRUE(lk::log().mentions("no clip 'nope'"));

    // Sampling writes the pose at once, without a frame, and ends the playback of "open", which
    // would otherwise overwrite it on the next frame. Halfway through the 2 s of "shut", x is 5.
    a.sample("shut", 1.0f);
    EXPECT_FALSE(a.is_playing());
    EXPECT_NEAR(panel->local_position().x, 5.0f, 1e-4f);
}

TEST(AnimationTest, ACopiedNodeAnimatesItsOwnChildren) {
    lk::HeadlessRunner run;
    run.load_text(door_scene(kOpenClip, false));
    // The copy stands under the root beside the original, and run.find("Door") still leads to the
    // original. Targets are relative to the node with the Animation, so "panel" has to mean the
    // copy's child; a link kept from the original would move the wrong panel off its z of 5.
    lk::Node& copy = run.find("Door")->clone(&run.world().root());
    copy.get<lk::Animation>()->play("open");
    run.advance(1);
    EXPECT_EQ(copy.find("panel")->local_position(), (lk::Vec3{0, 2, 4}));
    EXPECT_EQ(run.find("Door/panel")->local_position(), (lk::Vec3{0, 0, 5}));
}

TEST(AnimationTest, DestroyedTargetsAndNodesStopSafely) {
    lk::HeadlessRunner run;
    run.load_text(door_scene(kOpenClip));
    lk::Animation& a = animation_of(run);
    run.advance(0.25);
    run.find("Door/panel")->destroy();  // its tracks go quiet, the rest go on
    run.advance(0.25);
    EXPECT_EQ(run.find("Door/panel"), nullptr);
    // The scale track acts on the door itself, so at 0.5 s x is 1 + 0.5 * 2 = 2. The reference `a`
    // is good here because the door still exists; it must not be used after the door is destroyed
    // below.
    EXPECT_NEAR(run.find("Door")->local_scale().x, 2.0f, 1e-5f);
    EXPECT_TRUE(a.is_playing());

    run.find("Door")->destroy();
    run.advance(1);
    EXPECT_EQ(run.find("Door"), nullptr);

    // A clip-end callback that destroys the animated node at once.
    run.load_text(door_scene(kOpenClip));
    lk::Animation& b = animation_of(run);
    // The callback is stored in the Animation that it destroys, and it runs while that Animation
    // is being updated. The update therefore can't count on the component still being there when
    // the callback returns. The clip ends at 1 s, so the 1.5 s below also run frames with the node
    // gone.
    b.on_clip_end = [&run](const std::string&) { run.find("Door")->destroy_immediate(); };
    run.advance(1.5);
    EXPECT_EQ(run.find("Door"), nullptr);
}

// The path has to match in full, while the reason is searched for as a substring, so an empty
// reason fits any message.
struct BadScene {
    const char* name;
    std::string clips;
    std::string path;
    std::string reason;  // a fragment of the reason
};

TEST(AnimationTest, BadClipsFailTheLoadWithTheirPlace) {
    // Nodes and components appear in the path by name and list entries by index from 0, so
    // "1/name" is the name of the second clip.
    const std::string at = "/nodes/Root/Door/components/Animation/clips/";
    const std::vector<BadScene> cases = {
        {"unknown property", R"([{"name": "a", "tracks": [{"property": "colour", "keys": [[0, 1]]}]}])",
         at + "0/tracks/0/property", "'colour' is not one of 'local_position'"},
        {"unknown track member", R"([{"name": "a", "tracks": [{"propety": "opacity", "keys": [[0, 1]]}]}])",
         at + "0/tracks/0/propety", "unknown"},
        {"key of the wrong size",
         R"([{"name": "a", "tracks": [{"property": "local_position", "keys": [[0, 0, 0], [1, 2]]}]}])",
         at + "0/tracks/0/keys/1", "[time, x, y] or [time, x, y, z]; this one has 2 numbers"},
        {"rotation with a vector",
         R"([{"name": "a", "tracks": [{"property": "local_rotation", "keys": [[0, 0, 0, 90]]}]}])",
         at + "0/tracks/0/keys/0", "[time, value]; this one has 4 numbers"},
        {"mixed key sizes",
         R"([{"name": "a", "tracks": [{"property": "local_scale", "keys": [[0, 1, 1], [1, 2, 2, 2]]}]}])",
         at + "0/tracks/0/keys/1", "the track's first key has 3"},
        {"times going back",
         R"([{"name": "a", "tracks": [{"property": "opacity", "keys": [[0, 1], [0.5, 0], [0.25, 1]]}]}])",
         at + "0/tracks/0/keys/2", "key time 0.25 comes before the previous key's 0.5"},
        {"key past the length",
         R"([{"name": "a", "length": 0.5, "tracks": [{"property": "opacity", "keys": [[0, 1], [0.75, 0]]}]}])",
         at + "0/tracks/0/keys/1", "past the clip's length 0.5"},
        {"no keys", R"([{"name": "a", "tracks": [{"property": "opacity", "keys": []}]}])", at + "0/tracks/0/keys",
         "at least one key"},
        {"missing target",
         R"([{"name": "a"}, {"name": "b", "tracks": [{"target": "panel/lid", "property": "local_position",
                                                     "keys": [[0, 0, 0]]}]}])",
         at + "1/tracks/0/target", "no node 'panel/lid' under 'Door'"},
        {"opacity without a sprite",
         R"([{"name": "a", "tracks": [{"target": "panel/knob", "property": "opacity", "keys": [[0, 1]]}]}])",
         at + "0/tracks/0/target", "needs a Sprite, FillImage or TextLabel on 'knob'"},
        {"duplicate clip name", R"([{"name": "a"}, {"name": "a"}])", at + "1/name",
         "clip name 'a' is already used by clip 0"},
        {"keys not numbers", R"([{"name": "a", "tracks": [{"property": "opacity", "keys": [[0, "x"]]}]}])",
         at + "0/tracks/0/keys/0/1", ""},
    };
    for (const auto& c : cases) {
        lk::HeadlessRunner run;
        try {
            run.load_text(door_scene(c.clips));
            // Reached only when the load threw nothing. ADD_FAILURE records the failure and goes
            // on, so the remaining cases are still tried.
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const lk::SceneError& e) {
            EXPECT_EQ(e.path(), c.path) << c.name << ": " << e.what();
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(AnimationTest, ClipsBuiltInCodeAreCheckedWhenPlayed) {
    lk::HeadlessRunner run;
    run.load_text(door_scene("[]", false));
    lk::Animation& a = animation_of(run);
    lk::AnimationClip clip;
    clip.name = "bad";
    lk::AnimationTrack track;
    track.property = lk::AnimatedProperty::local_rotation;
    // Three numbers, where a rotation key is a time and one value. A clip put into `clips` by hand
    // never passes the scene loader, so play() has to check it, and it answers with a log message
    // instead of an exception.
    track.keys = {{0, 1, 2}};
    clip.tracks.push_back(track);
    a.clips.push_back(clip);
    lk::log().clear();
    a.play("bad");
    EXPECT_FALSE(a.is_playing());
    EXPECT_TRUE(lk::log().mentions("clip 'bad' not played: /tracks/0/keys/0"));
    run.frames(2);
}

}  // namespace
