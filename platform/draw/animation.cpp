/*
 * Reads keyframe clips from JSON, checks them and plays them on a node and its descendants. A
 * world service keeps pointers to the enabled animations and advances them after update. play()
 * and sample() pick a clip, bind its tracks to nodes and apply a pose; advance() then moves the
 * clock and applies the next one. The bound targets run parallel to the clip's tracks, so bind()
 * has to come before apply(). Clips are checked on loading and again before play() or sample(),
 * since code can change the public list in between.
 */
#include "platform/draw/animation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/base/log.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/scene/world.h"

namespace lk {

namespace {

// Clip time is a sum of frame steps; without this a 0.5 s clip at 60 frames
// a second would end one frame late.
constexpr float kTimeSlack = 1e-5f;

const char* property_name(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::local_position: return "local_position";
        case AnimatedProperty::local_scale: return "local_scale";
        case AnimatedProperty::local_rotation: return "local_rotation";
        case AnimatedProperty::opacity: return "opacity";
    }
    return "?";
}

// Vector properties take two or three values after the key's time; the others take exactly one.
// check_clip() picks its size rule by this.
bool is_vector(AnimatedProperty p) {
    return p == AnimatedProperty::local_position || p == AnimatedProperty::local_scale;
}

std::string number_text(float v) {
    std::string s = std::to_string(v);
    // to_string writes six decimals; trim them for messages.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        // Goes after the zeros: "2.000000" becomes "2." and then "2", while "0.500000" stops at
        // "0.5".
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

bool has_opacity(const Node& n) { return n.get<PictureRenderer>() || n.get<TextLabel>(); }

// A node with both a picture and a label fades only the picture. With neither, nothing happens,
// which is how apply() passes over an opacity track that bind() warned about.
void set_opacity(Node& n, float a) {
    if (auto* pr = n.get<PictureRenderer>()) pr->set_opacity(a);
    else if (auto* text = n.get<TextLabel>()) text->set_opacity(a);
}

// A problem in a clip: the path segments inside the clip, and why.
struct ClipProblem {
    // One entry per path step, such as tracks, 0, keys, 2. The loader pushes them on its context;
    // play() joins them with slashes for its warning.
    std::vector<std::string> where;
    std::string reason;
};

// Stops at the first fault, fills `problem` and returns false; on success `problem` is left
// untouched. apply() reads k[0] of the keys without a check, so a clip must pass here before it is
// bound and applied.
bool check_clip(const AnimationClip& clip, ClipProblem& problem) {
    auto fail = [&problem](std::vector<std::string> where, std::string reason) {
        problem.where = std::move(where);
        problem.reason = std::move(reason);
        return false;
    };
    // Written as a negated comparison so that NaN is refused along with negative lengths. The key
    // time test below does the same.
    if (!(clip.length >= 0)) return fail({"length"}, "must be 0 or more seconds");
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        const std::string ti = std::to_string(i);
        if (track.keys.empty()) return fail({"tracks", ti, "keys"}, "a track needs at least one key");
        const std::size_t first_size = track.keys[0].size();
        float previous = 0;
        for (std::size_t k = 0; k < track.keys.size(); ++k) {
            const std::vector<float>& key = track.keys[k];
            const std::vector<std::string> where{"tracks", ti, "keys", std::to_string(k)};
            // An empty key counts as 0 values, which both size rules refuse, so key[0] further
            // down is read only from a key that has a time.
            const std::size_t values = key.empty() ? 0 : key.size() - 1;
            if (is_vector(track.property)) {
                if (values < 2 || values > 3)
                    return fail(where, std::string("a ") + property_name(track.property) +
                                           " key is [time, x, y] or [time, x, y, z]; this one has " +
                                           std::to_string(key.size()) + " numbers");
            } else if (values != 1) {
                return fail(where, std::string("a ") + property_name(track.property) +
                                       " key is [time, value]; this one has " + std::to_string(key.size()) +
                                       " numbers");
            }
            // Stops a track from mixing [time, x, y] with [time, x, y, z]; interpolation between
            // the two would have no z on one side.
            if (key.size() != first_size)
                return fail(where, "has " + std::to_string(key.size()) + " numbers but the track's first key has " +
                                       std::to_string(first_size));
            const float t = key[0];
            if (!(t >= 0)) return fail(where, "key time " + number_text(t) + " is negative");
            // Equal times pass and make a jump. With keys [0, 1], [0.5, 1], [0.5, 0], the value at
            // 0.5 is already 0, because apply() takes the last key at or before the time.
            if (k > 0 && t < previous)
                return fail(where,
                            "key time " + number_text(t) + " comes before the previous key's " + number_text(previous));
            // Skipped for length 0, where the last key itself sets the end.
            if (clip.length > 0 && t > clip.length + kTimeSlack)
                return fail(where,
                            "key time " + number_text(t) + " is past the clip's length " + number_text(clip.length));
            previous = t;
        }
    }
    return true;
}

// The world's live animations.
class AnimationSystem {
public:
    void add(Animation& a) { animations_.push_back(&a); }
    // Clears the slot instead of erasing it, because a callback can get here while step() is
    // walking the list; erasing would shift later animations and one would miss its frame.
    void remove(Animation& a) {
        auto it = std::find(animations_.begin(), animations_.end(), &a);
        if (it != animations_.end()) *it = nullptr;  // compacted after the step
    }
    // size() is read again on each turn, so animations added by a callback are reached in the same
    // pass. One that has just called play() still waits, since advance() skips the frame play()
    // was called on.
    void step(float dt) {
        // Index loop: a clip-end callback may disable or enable animations.
        for (std::size_t i = 0; i < animations_.size(); ++i)
            if (Animation* a = animations_[i]) a->advance(dt);
        animations_.erase(std::remove(animations_.begin(), animations_.end(), nullptr), animations_.end());
    }

private:
    // Not owned. on_disable() takes the pointer out, so no slot outlives its component's enabled
    // time.
    std::vector<Animation*> animations_;
};

}  // namespace

void install_animation(World& world) {
    // Registering the step twice would advance each clock twice per frame.
    if (world.service<AnimationSystem>()) return;
    auto system = std::make_shared<AnimationSystem>();
    AnimationSystem* raw = system.get();
    world.set_service<AnimationSystem>(system);
    // The callback holds a plain pointer, so the service must stay alive for as long as the world
    // runs this step.
    world.add_system(SystemPhase::after_update, [raw](World&, float dt) { raw->step(dt); });
}

void AnimationTrack::describe(Fields<AnimationTrack>& f) {
    f.field("target", &AnimationTrack::target);
    // These spellings are repeated in property_name() for messages; change both together, along
    // with the switch in apply().
    f.enum_field("property", &AnimationTrack::property,
                 {{"local_position", AnimatedProperty::local_position},
                  {"local_scale", AnimatedProperty::local_scale},
                  {"local_rotation", AnimatedProperty::local_rotation},
                  {"opacity", AnimatedProperty::opacity}});
    f.field("keys", &AnimationTrack::keys);
}

void AnimationClip::describe(Fields<AnimationClip>& f) {
    f.field("name", &AnimationClip::name);
    f.field("length", &AnimationClip::length);
    f.field("loop", &AnimationClip::loop);
    f.field("tracks", &AnimationClip::tracks);
}

// With length 0 and tracks whose last keys are at 0.3 and 0.8, the result is 0.8; with no keys it
// is 0. Looking at the last key of each track is enough because key times do not decrease.
float AnimationClip::effective_length() const {
    if (length > 0) return length;
    float last = 0;
    for (const auto& t : tracks)
        if (!t.keys.empty() && !t.keys.back().empty()) last = std::max(last, t.keys.back()[0]);
    return last;
}

// Works in three steps: read the fields, check the clip's shape, then queue a check of each
// track's target for later.
void FieldCodec<AnimationClip>::read(const JsonValue& j, AnimationClip& v, LoadContext& ctx) {
    if (!j.is_object()) detail::wrong_type(ctx, "object", j);
    read_record(record_info_of<AnimationClip>(), &v, j, ctx);
    ClipProblem problem;
    if (!check_clip(v, problem)) {
        // The path steps go on the context first so that the failure names the exact key or field.
        for (const auto& w : problem.where) ctx.push(w);
        ctx.fail(problem.reason);
    }
    // Targets and their sprites exist only once the whole tree is read.
    for (std::size_t i = 0; i < v.tracks.size(); ++i) {
        const AnimationTrack& track = v.tracks[i];
        ctx.push("tracks");
        ctx.push(std::to_string(i));
        ctx.push("target");
        LoadContext* c = &ctx;
        // The deferred check gets copies, so it does not depend on the clip staying in place or
        // unchanged until it runs.
        const std::string target = track.target;
        const AnimatedProperty property = track.property;
        ctx.defer([c, target, property] {
            Node* self = c->current_node();
            if (!self) return;
            Node* n = target.empty() ? self : self->find(target);
            // fail() must not return here: the next statement dereferences n.
            if (!n) c->fail("no node '" + target + "' under '" + self->name() + "'");
            if (property == AnimatedProperty::opacity && !has_opacity(*n))
                c->fail("an opacity track needs a Sprite, FillImage or TextLabel on '" + n->name() + "'");
        });
        // Undoes the three pushes above, so the next track starts again from the clip's own path.
        ctx.pop();
        ctx.pop();
        ctx.pop();
    }
}

// Replaces the old list rather than adding to it. Clip names must be unique because find_clip()
// returns the first match and a later namesake could not be reached. Two clips without a name
// clash as well.
void FieldCodec<std::vector<AnimationClip>>::read(const JsonValue& j, std::vector<AnimationClip>& v, LoadContext& ctx) {
    if (!j.is_array()) detail::wrong_type(ctx, "list", j);
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        ctx.push(std::to_string(i));
        FieldCodec<AnimationClip>::read(j.at(i), v[i], ctx);
        for (std::size_t k = 0; k < i; ++k)
            if (v[k].name == v[i].name) {
                ctx.push("name");
                ctx.fail("clip name '" + v[i].name + "' is already used by clip " + std::to_string(k));
            }
        ctx.pop();
    }
}

void Animation::describe(Fields<Animation>& f) {
    f.field("clips", &Animation::clips, "the authored animations (name, length, loop, tracks of keys)");
    f.field("play_automatically", &Animation::play_automatically, "plays the first clip when the node starts");
    f.method("play", &Animation::play_default, "plays the first clip from its start");
    f.method("stop", &Animation::stop, "stops the playing clip where it is");
}

// The result points into `clips`, so it is valid only until that list changes. That is why play()
// stores an index and not this pointer.
const AnimationClip* Animation::find_clip(std::string_view name) const {
    if (name.empty()) return clips.empty() ? nullptr : &clips.front();
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// Compares the name literally: here an empty name does not stand for the first clip, as it does in
// find_clip().
bool Animation::is_playing(std::string_view name) const { return playing_ && current_name_ == name; }

float Animation::length(std::string_view name) const {
    const AnimationClip* c = find_clip(name);
    return c ? c->effective_length() : 0.0f;
}

// Installs the step on first use, so a world needs no separate setup. With play_automatically set,
// each enabling starts the first clip from the beginning again.
void Animation::on_enable() {
    if (World* w = world()) {
        install_animation(*w);
        w->service<AnimationSystem>()->add(*this);
        registered_ = true;
    }
    if (play_automatically && !clips.empty()) play();
}

// registered_ makes a second call harmless, which on_destroy() relies on. Playback ends without
// on_clip_end and does not resume on enabling, though the clip name and time are kept.
void Animation::on_disable() {
    if (registered_) {
        if (World* w = world())
            if (auto* s = w->service<AnimationSystem>()) s->remove(*this);
        registered_ = false;
    }
    playing_ = false;
}

void Animation::on_destroy() {
    on_disable();
    targets_.clear();
}

// The three refusals (unknown clip, bad clip, inactive component) come before any state changes,
// so a refused call leaves a clip that is already playing alone.
void Animation::play(std::string_view name) {
    const AnimationClip* clip = find_clip(name);
    if (!clip) {
        log_warning("Animation on '" + node().path() + "': no clip '" + std::string(name) + "'" +
                    (clips.empty() ? " (it has no clips)" : ""));
        return;
    }
    ClipProblem problem;
    if (!check_clip(*clip, problem)) {
        std::string where;
        for (const auto& w : problem.where) where += "/" + w;
        log_warning("Animation on '" + node().path() + "': clip '" + clip->name + "' not played: " + where + ": " +
                    problem.reason);
        return;
    }
    if (!is_active_and_enabled()) {
        log_warning("Animation.play on '" + node().path() + "' ignored: the animation is not active");
        return;
    }
    // An index still works after `clips` reallocates; advance() checks its range before use.
    clip_index_ = static_cast<int>(clip - clips.data());
    current_name_ = clip->name;
    time_ = 0;
    playing_ = true;
    // Remembered so that advance() leaves the clock at 0 for the rest of this frame. Otherwise the
    // after-update step would move past the first pose before the frame ended.
    play_frame_ = world() ? world()->frame() : 0;
    bind(*clip);
    apply(*clip, 0);
}

void Animation::stop() { playing_ = false; }

// Works on a disabled component too, unlike play(). It ends current playback without calling
// on_clip_end.
void Animation::sample(std::string_view name, float t) {
    const AnimationClip* clip = find_clip(name);
    ClipProblem problem;
    if (!clip || !check_clip(*clip, problem)) {
        log_warning("Animation on '" + node().path() + "': cannot sample clip '" + std::string(name) + "'");
        return;
    }
    playing_ = false;
    clip_index_ = static_cast<int>(clip - clips.data());
    current_name_ = clip->name;
    // Times outside the clip show its nearest end: 2 in a 0.5 second clip gives 0.5.
    time_ = std::clamp(t, 0.0f, clip->effective_length());
    bind(*clip);
    apply(*clip, time_);
}

// Looks the nodes up once so that apply() need not search by path each frame. Nodes renamed or
// moved afterwards are not looked up again until the next bind.
void Animation::bind(const AnimationClip& clip) {
    targets_.clear();
    targets_.reserve(clip.tracks.size());
    for (const auto& track : clip.tracks) {
        Node* n = track.target.empty() ? &node() : node().find(track.target);
        if (!n)
            log_warning("Animation on '" + node().path() + "': clip '" + clip.name + "' has no target '" +
                        track.target + "'; that track is skipped");
        else if (track.property == AnimatedProperty::opacity && !has_opacity(*n))
            log_warning("Animation on '" + node().path() + "': '" + n->name() +
                        "' has nothing with an opacity; that opacity track is skipped");
        // A missing target is stored as null, not left out, so targets_[i] keeps matching
        // tracks[i]; apply() skips the nulls.
        targets_.emplace_back(n);
    }
}

// Takes the two keys around t and blends them. With keys [0, 0, 0] and [0.5, 0, 2] at t = 0.25,
// span is 0.5 and u is 0.5, so x is 0 and y is 1.
void Animation::apply(const AnimationClip& clip, float t) {
    const std::size_t n_tracks = std::min(clip.tracks.size(), targets_.size());
    for (std::size_t i = 0; i < n_tracks; ++i) {
        Node* target = targets_[i].get();
        // A target can be destroyed between bind() and this frame; its track then stops while the
        // others go on.
        if (!target || target->destroyed()) continue;
        const AnimationTrack& track = clip.tracks[i];
        const auto& keys = track.keys;
        if (keys.empty()) continue;
        // Last key at or before t, and the one after it.
        const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                            [](float time, const std::vector<float>& k) { return time < k[0]; });
        const std::vector<float>& a = after == keys.begin() ? keys.front() : *(after - 1);
        // Before the first key or after the last, a and b are the same key, which holds the end
        // value.
        const std::vector<float>& b =
            after == keys.end() ? keys.back() : (after == keys.begin() ? keys.front() : *after);
        const float span = b[0] - a[0];
        // A zero span would divide by zero; u = 1 takes b's value instead.
        const float u = span > 0 ? std::clamp((t - a[0]) / span, 0.0f, 1.0f) : 1.0f;
        // Leaves out the time in slot 0, so a position key of four numbers gives 3.
        const std::size_t count = std::min(a.size(), b.size()) - 1;
        float v[3] = {0, 0, 0};
        for (std::size_t c = 0; c < count && c < 3; ++c) v[c] = a[c + 1] + (b[c + 1] - a[c + 1]) * u;

        switch (track.property) {
            case AnimatedProperty::local_position: {
                Vec3 p = target->local_position();
                // A key without z keeps the target's current z, so a flat move does not change its
                // depth.
                p = {v[0], v[1], count >= 3 ? v[2] : p.z};
                target->set_local_position(p);
                break;
            }
            case AnimatedProperty::local_scale: {
                Vec3 s = target->local_scale();
                s = {v[0], v[1], count >= 3 ? v[2] : s.z};
                target->set_local_scale(s);
                break;
            }
            case AnimatedProperty::local_rotation: {
                Vec3 r = target->local_rotation();
                // Only z is animated; x and y stay as the node has them.
                r.z = v[0];
                target->set_local_rotation(r);
                break;
            }
            case AnimatedProperty::opacity: set_opacity(*target, v[0]); break;
        }
    }
}

// Moves the clock by dt and shows the new pose. A looping clip wraps; any other ends on its last
// pose and reports it once.
void Animation::advance(float dt) {
    if (!playing_) return;
    World* w = world();
    if (!w || w->frame() == play_frame_) return;  // the clock starts on the frame after play()
    // The list may have become shorter since play(), so playback stops rather than read past its
    // end.
    if (clip_index_ < 0 || clip_index_ >= static_cast<int>(clips.size())) {
        playing_ = false;
        return;
    }
    const AnimationClip& clip = clips[static_cast<std::size_t>(clip_index_)];
    // Only the number of tracks is compared. Code that changes a track's target while keeping the
    // count must call play() or sample() again to bind the new node.
    if (targets_.size() != clip.tracks.size()) bind(clip);
    const float length = clip.effective_length();
    // A negative or NaN step is dropped, which keeps NaN out of time_.
    if (!(dt >= 0)) return;
    time_ += dt;
    if (clip.loop) {
        if (length > 0) {
            // Keeps the overshoot so loops do not drift: in a 0.5 second clip, 0.48 plus a step of
            // 0.1 gives 0.58 and wraps to 0.08.
            time_ = std::fmod(time_, length);
            // A remainder a hair below the length is a full turn lost to rounding; without this
            // the last pose would show where the first is due.
            if (time_ > length - kTimeSlack) time_ = 0;
        } else {
            // A loop with no duration rests at time 0, since fmod by zero gives NaN.
            time_ = 0;
        }
        apply(clip, time_);
        return;
    }
    if (time_ + kTimeSlack < length) {
        apply(clip, time_);
        return;
    }
    // Lands exactly on the end whatever the overshoot, so the final pose does not depend on the
    // frame rate.
    time_ = length;
    apply(clip, length);
    // Cleared before the callback; done afterwards, it would cancel a clip the callback had just
    // started.
    playing_ = false;
    // Copies: the callback may replace itself, play another clip or destroy this node.
    const std::string name = current_name_;
    // Must stay the last statement, as this component may no longer exist when the callback
    // returns.
    if (auto callback = on_clip_end) callback(name);
}

}  // namespace lk
