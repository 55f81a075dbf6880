// Authored animations played on a node: named clips of keyframe tracks.
//
//   { "type": "Animation", "play_automatically": false,
//     "clips": [ { "name": "open", "length": 0.5, "loop": false,
//                  "tracks": [ { "target": "panel", "property": "local_position",
//                                "keys": [[0, 0, 0, 0], [0.5, 0, 2, 0]] },
//                              { "target": "panel", "property": "opacity", "keys": [[0, 1], [0.5, 0]] } ] } ] }
//
// A track drives one property of its target: the animated node itself (no
// target, or "") or a descendant by slash path. Keys are [time, value...]:
// local_position and local_scale take x, y and optionally z (left alone when
// absent), local_rotation takes the z angle in degrees (interpolated as
// written, so 0 -> 270 turns three quarters), opacity takes the alpha of the
// target's sprite, fill image or text label. Values are linear between keys and hold outside them.
// A clip's length of 0 means "up to its last key". Shape errors (key sizes,
// time order, unknown targets) are scene errors with the place named.
//
// Clips advance in the after-update phase; the clock starts at play(), which
// shows the clip's first pose at once. A clip that does not loop holds its
// last pose when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"

namespace lk {

enum class AnimatedProperty { local_position, local_scale, local_rotation, opacity };

struct AnimationTrack {
    std::string target;
    AnimatedProperty property = AnimatedProperty::local_position;
    std::vector<std::vector<float>> keys;  // [time, value...], times not decreasing

    static void describe(Fields<AnimationTrack>& f);
};

struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    static void describe(Fields<AnimationClip>& f);
    // The authored length, or the time of the last key when that is 0.
    float effective_length() const;
};

// Clips are read as records and then checked, so a bad track fails the load
// with its JSON path.
template <>
struct FieldCodec<AnimationClip> {
    static std::string type_text() { return "animation clip"; }
    static void read(const JsonValue& j, AnimationClip& v, LoadContext& ctx);
    static void copy(const AnimationClip& a, AnimationClip& b, const CloneMap&) { b = a; }
};

template <>
struct FieldCodec<std::vector<AnimationClip>> {
    static std::string type_text() { return "list of animation clips"; }
    static void read(const JsonValue& j, std::vector<AnimationClip>& v, LoadContext& ctx);
    static void copy(const std::vector<AnimationClip>& a, std::vector<AnimationClip>& b, const CloneMap&) { b = a; }
};

class Animation : public Component {
    LK_COMPONENT(Animation)
public:
    std::vector<AnimationClip> clips;
    // Plays the first clip whenever the component becomes active.
    bool play_automatically = false;
    // Called with the clip's name when a clip that does not loop reaches its end.
    std::function<void(const std::string&)> on_clip_end;

    static void describe(Fields<Animation>& f);

    // Starts `name` (the first clip when empty) from its beginning. An
    // unknown name is logged and nothing changes.
    void play(std::string_view name = {});
    void play_default() { play(); }
    // Stops where it is; the current pose stays.
    void stop();
    bool is_playing() const { return playing_; }
    bool is_playing(std::string_view name) const;
    // The clip playing or last played; empty before any.
    const std::string& current_clip() const { return current_name_; }
    // Seconds into the current clip.
    float time() const { return time_; }
    bool has_clip(std::string_view name) const { return find_clip(name) != nullptr; }
    // Length in seconds of `name` (the first clip when empty); 0 when unknown.
    float length(std::string_view name = {}) const;
    // Shows the pose of `name` at `time` without playing it.
    void sample(std::string_view name, float time);

    // Advances the playing clip; the animation system calls it once per
    // frame for every live animation.
    void advance(float dt);

protected:
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    const AnimationClip* find_clip(std::string_view name) const;
    void bind(const AnimationClip& clip);
    void apply(const AnimationClip& clip, float t);

    int clip_index_ = -1;
    std::string current_name_;
    float time_ = 0;
    bool playing_ = false;
    std::uint64_t play_frame_ = 0;
    std::vector<NodeRef> targets_;  // per track of the current clip
    bool registered_ = false;
};

// Adds the per-frame animation step to `world` (once; later calls do nothing).
void install_animation(World& world);

}  // namespace lk
