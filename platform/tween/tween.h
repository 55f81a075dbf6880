// Tweens: values of nodes (and of components) moved over time, and
// sequences of them.
//
//   lk::tween_local_position(node, {1, 2, 0}, 0.3f).ease(lk::Ease::linear).delay(0.1f)
//       .on_complete([this] { arrived(); });
//   lk::Sequence s = lk::make_sequence(*world());
//   s.append(lk::tween_local_scale(b, {0.8f, 0.8f, 1}, 0.1f)).append(lk::tween_local_scale(b, {1, 1, 1}, 0.1f));
//
// Timing. A tween starts at the world time at which it is made and plays
// in the after-update part of each frame. Its events (its start after the
// delay, its end and completion callback, a sequence's items starting and
// ending and its callbacks) are due times the world ends a sub-step at, so
// they happen in time order with delayed calls and routines however long the
// frame (World::step). A tween made in an update starts at that frame's
// time and moves from the next frame on; at an equal due time tweens come
// first, so a tween of d seconds has ended when a delayed call of d seconds,
// made alongside it, runs.
//
// Start values are read when a tween starts (after its delay), so tweens in a
// sequence start from wherever the earlier ones left the node. `from()` gives
// a fixed start instead, `relative()` makes the end value an offset.
//
// Default ease: a tween that names no ease uses Ease::out_quad (kDefaultEase).
// Shakes are the exception: they run on linear time unless given an ease.
// A sequence plays its children on its own linear time; each child keeps its
// own ease (an ease set on the sequence itself is ignored).
//
// Duration 0: the end value is written inside the creating call, so it reads
// back at once. A delay chained afterwards cannot hold a value that is
// already written: it only postpones the completion callback (which otherwise
// runs on the next tween pass). To write a value later, put the tween in a
// sequence (a tween added to a sequence is wound back and plays at its place
// in the sequence) or use a delayed call.
//
// Loops: count >= 1, or -1 for endless. A restart loop jumps back to the
// start; a yoyo loop plays forth and back, each pass counting as one loop.
// The delay comes once, before the first loop. A finished tween is freed
// unless it is kept (`keep_when_finished()`); a kept tween can be replayed
// with `restart()` or wound back with `rewind()` until it is killed.
//
// Lifetime. Handles are small generational ids: copying one is free, and a
// handle of a finished or killed tween reads as invalid and ignores calls.
// A tween whose target node (or, for tween_float, target component) is
// destroyed is killed on its next pass without touching the target and
// without calling its completion callback; so is a tween `link()`ed to a
// component that is destroyed. A sequence dies with any of its targets, which
// makes one kept in a component field safe when its nodes go away.
// Tweens keep running while their node is inactive.
//
// Memory. Tween records are pooled in their system with a free list, so
// steady-state creation and killing allocate nothing. Callbacks are
// std::function: one capturing up to two pointers (`[this]`, `[this, n]`) is
// stored inline by the standard libraries the engine builds with; bigger
// captures allocate once per callback.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/node.h"

namespace lk {

class Component;
class World;

enum class Ease : std::uint8_t {
    linear,
    in_quad,
    out_quad,
    in_out_quad,
    in_cubic,
    out_cubic,
    in_out_cubic,
    in_sine,
    out_sine,
    in_out_sine,
    in_back,
    out_back,
    in_out_back,
    in_elastic,
    out_elastic,
    out_bounce,
};

inline constexpr Ease kDefaultEase = Ease::out_quad;

// Eased fraction of `t` in [0, 1]; every ease maps 0 to 0 and 1 to 1.
float ease_value(Ease ease, float t);

enum class LoopType : std::uint8_t { restart, yoyo };

// Identifies a pooled tween record; `system` 0 means none.
struct TweenId {
    std::uint32_t system = 0;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

// Operations behind the handles (defined in tween_ops.cpp).
namespace tween_ops {
bool valid(TweenId id);
bool playing(TweenId id);
bool complete(TweenId id);
float duration(TweenId id);
double elapsed(TweenId id);
void set_ease(TweenId id, Ease e);
void set_delay(TweenId id, float seconds);
void set_loops(TweenId id, int count, LoopType type);
void set_on_complete(TweenId id, std::function<void()> fn);
void set_keep(TweenId id, bool keep);
void set_link(TweenId id, const Component& owner);
void set_from(TweenId id, Vec3 start);
void set_relative(TweenId id, bool relative);
void kill(TweenId id, bool complete);
void pause(TweenId id);
void play(TweenId id);
void restart(TweenId id);
void rewind(TweenId id);
void finish(TweenId id);
void append(TweenId seq, TweenId item);
void join(TweenId seq, TweenId item);
void insert(TweenId seq, float at, TweenId item);
void append_interval(TweenId seq, float seconds);
void insert_callback(TweenId seq, float at, std::function<void()> fn);
void append_callback(TweenId seq, std::function<void()> fn);
}  // namespace tween_ops

// Controls shared by Tween and Sequence; setters chain and return the handle.
template <class Self>
class TweenControls {
public:
    TweenId id() const { return id_; }
    // False once the tween is killed or freed (an unkept tween frees itself when it ends).
    bool valid() const { return tween_ops::valid(id_); }
    explicit operator bool() const { return valid(); }
    // Valid, not paused, not finished.
    bool is_playing() const { return tween_ops::playing(id_); }
    // Finished and kept.
    bool is_complete() const { return tween_ops::complete(id_); }
    // One loop's duration (a sequence: of its whole timeline), without the delay.
    float duration() const { return tween_ops::duration(id_); }
    // Seconds played since the start, the delay included.
    double elapsed() const { return tween_ops::elapsed(id_); }

    Self& ease(Ease e) { return tween_ops::set_ease(id_, e), self(); }
    Self& delay(float seconds) { return tween_ops::set_delay(id_, seconds), self(); }
    Self& loops(int count, LoopType type = LoopType::restart) { return tween_ops::set_loops(id_, count, type), self(); }
    Self& on_complete(std::function<void()> fn) { return tween_ops::set_on_complete(id_, std::move(fn)), self(); }
    Self& keep_when_finished(bool keep = true) { return tween_ops::set_keep(id_, keep), self(); }
    // Dies with `owner` too (use it when callbacks reach into a component
    // other than the target's).
    Self& link(const Component& owner) { return tween_ops::set_link(id_, owner), self(); }

    // Stops the tween and frees it; with `complete`, a tween that is not
    // endless first jumps to its end and calls its completion callback.
    void kill(bool complete = false) { tween_ops::kill(id_, complete); }
    void pause() { tween_ops::pause(id_); }
    void play() { tween_ops::play(id_); }
    // Back to the start values and playing again (a kept tween's replay).
    void restart() { tween_ops::restart(id_); }
    // Back to the start values, paused.
    void rewind() { tween_ops::rewind(id_); }
    // Jumps to the end now and calls the completion callback. An endless
    // tween completes at the end of its current loop.
    void complete() { tween_ops::finish(id_); }

protected:
    TweenControls() = default;
    explicit TweenControls(TweenId id) : id_(id) {}
    Self& self() { return static_cast<Self&>(*this); }
    TweenId id_{};
};

class Tween : public TweenControls<Tween> {
public:
    Tween() = default;
    explicit Tween(TweenId id) : TweenControls(id) {}
    // Starts from `start` instead of the value found when the tween starts
    // (for tween_float, from.x replaces its `from`).
    Tween& from(Vec3 start) { return tween_ops::set_from(id_, start), *this; }
    // The end value is an offset from the start value (rotations then turn by
    // exactly that many degrees instead of the shortest way).
    Tween& relative(bool on = true) { return tween_ops::set_relative(id_, on), *this; }
};

// A timeline of tweens, intervals and callbacks. Build it before its first
// frame: items added after it has started, or to a sequence that is itself
// inside another one, are refused with a warning. Items added to a sequence
// are played and controlled by it (their own handles answer queries only).
// Callbacks run when play passes their time going forward (not on the way
// back of a yoyo).
class Sequence : public TweenControls<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(TweenId id) : TweenControls(id) {}
    // At the current end of the timeline.
    Sequence& append(const Tween& t) { return tween_ops::append(id_, t.id()), *this; }
    Sequence& append(const Sequence& s) { return tween_ops::append(id_, s.id()), *this; }
    // Alongside the item appended or joined last.
    Sequence& join(const Tween& t) { return tween_ops::join(id_, t.id()), *this; }
    Sequence& join(const Sequence& s) { return tween_ops::join(id_, s.id()), *this; }
    // At `at` seconds from the sequence's start.
    Sequence& insert(float at, const Tween& t) { return tween_ops::insert(id_, at, t.id()), *this; }
    Sequence& insert(float at, const Sequence& s) { return tween_ops::insert(id_, at, s.id()), *this; }
    // A gap at the end.
    Sequence& append_interval(float seconds) { return tween_ops::append_interval(id_, seconds), *this; }
    Sequence& append_callback(std::function<void()> fn) {
        return tween_ops::append_callback(id_, std::move(fn)), *this;
    }
    Sequence& insert_callback(float at, std::function<void()> fn) {
        return tween_ops::insert_callback(id_, at, std::move(fn)), *this;
    }
};

// Tweens of a node. A negative duration is logged and taken as 0; a node that
// is destroyed or has no world gives an invalid handle and a warning.
Tween tween_local_position(Node& node, Vec3 to, float duration);
Tween tween_local_x(Node& node, float x, float duration);
Tween tween_local_y(Node& node, float y, float duration);
// World position (a node under a moving parent follows its own path).
Tween tween_position(Node& node, Vec3 to, float duration);
Tween tween_x(Node& node, float x, float duration);
Tween tween_y(Node& node, float y, float duration);
Tween tween_local_scale(Node& node, Vec3 to, float duration);
Tween tween_local_scale(Node& node, float uniform, float duration);
// Degrees, each axis the shortest way (350 -> 10 turns +20; a half turn goes
// the positive way). The one-float form turns about z only.
Tween tween_local_rotation(Node& node, Vec3 to_degrees, float duration);
Tween tween_local_rotation(Node& node, float z_degrees, float duration);
// A float from `from` to `to`, handed to `apply` each pass. `apply` is never
// called once `target` or its node is destroyed. Used for opacity, fill
// amounts and other component values.
Tween tween_float(Component& target, float from, float to, float duration, std::function<void(float)> apply);
// Shakes the node's local position around where it is when the shake starts,
// and puts it back there at the end. `vibrato` is swings per second,
// `randomness` (0..180 degrees) how far each swing may turn from the straight
// back-and-forth, `snapping` rounds the position to whole units, `fade_out`
// shrinks the swings towards the end. Random draws come from the world's
// Random when the shake is made, so a seeded world shakes the same way.
Tween shake_position(Node& node, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                     bool snapping = false, bool fade_out = true);

Sequence make_sequence(World& world);
// A sequence linked to `owner`: it dies with it, so callbacks into the owner are safe.
Sequence make_sequence(Component& owner);

// Kills every tween on `node` (and every sequence with a tween on it);
// with `complete`, each first jumps to its end and calls back (endless ones
// are killed without completing). Returns how many were killed.
int kill_tweens(Node& node, bool complete = false);
// Some playing tween or sequence has `node` as a target.
bool is_tweening(const Node& node);

// Makes the world's TweenSystem service and steps it in the after-update phase.
void install_tweens(World& world);

// The per-world tween pool. install_engine makes one and steps it after update.
class TweenSystem {
public:
    explicit TweenSystem(World& world);
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    static TweenSystem* of(World& world);
    static TweenSystem* by_serial(std::uint32_t serial);

    // Plays dt seconds ending at the world's time (a tween made since the
    // start of that span plays only its part): the world steps it in its
    // frames' sub-steps, after setting its clock.
    void step(float dt);
    // World time of the earliest event of a playing tween (infinity when none).
    double next_due() const;
    void kill_all();
    int kill_target(const Node& node, bool complete);
    bool target_tweening(const Node& node) const;

    // Live records (sequences and their items included) and pool slots.
    std::size_t live_count() const { return records_.size() - free_.size() - pending_free_.size(); }
    std::size_t pool_size() const { return records_.size(); }

    enum class Kind : std::uint8_t { local_position, position, local_scale, local_rotation, value, shake, sequence };

    // Creation, for the free functions above.
    TweenId create(Kind kind, Node* target, Vec3 to, std::uint8_t mask, float duration);
    TweenId create_value(Component& target, float from, float to, float duration, std::function<void(float)> apply);
    TweenId create_shake(Node& target, float duration, Vec3 strength, int vibrato, float randomness, bool snapping,
                         bool fade_out);
    TweenId create_sequence();

private:
    friend struct TweenAccess;
    static constexpr std::uint32_t kNone = 0xffffffffu;

    struct Child {
        bool is_callback = false;
        bool fired = false;
        std::uint32_t index = kNone;
        double start = 0;
        double span = 0;
        std::function<void()> fn;
    };
    struct Record {
        std::uint32_t generation = 1;
        bool alive = false;
        bool dead = false;
        Kind kind = Kind::local_position;
        std::uint8_t mask = 7;
        Ease ease = kDefaultEase;
        LoopType loop_type = LoopType::restart;
        int loops = 1;
        bool keep = false;
        bool playing = true;
        bool started = false;
        bool completed = false;
        bool complete_fired = false;
        bool relative = false;
        bool has_from = false;
        bool has_link = false;
        bool zero_applied = false;
        bool rendering = false;
        double delay = 0;
        double duration = 0;
        double elapsed = 0;
        double born = 0;       // world time when made: it plays from then on
        double position = -1;  // last rendered point of its timeline, -1: never
        Vec3 from{}, to{}, start{}, end{}, delta{};
        NodeRef target;
        std::weak_ptr<Component> link;
        std::function<void(float)> apply;
        std::function<void()> on_complete;
        // shake
        Vec3 strength{};
        int vibrato = 10;
        float randomness = 90;
        bool snapping = false;
        bool fade_out = true;
        std::uint64_t seed = 0;
        // sequence
        std::vector<Child> children;
        double last_start = 0;
        int prev_iter = 0;
        double prev_local = 0;
        std::uint32_t parent = kNone;
        std::uint64_t stepped = 0;
    };

    Record* get(TweenId id);
    const Record* get(TweenId id) const;
    TweenId id_of(std::uint32_t index) const { return {serial_, index, records_[index].generation}; }
    std::uint32_t alloc(Kind kind);
    void free_record(std::uint32_t index);
    void kill_record(std::uint32_t index);
    void drain();
    double span_of(const Record& r) const;
    bool tree_alive(std::uint32_t index);
    bool tree_targets(std::uint32_t index, const Node& node) const;
    Node* live_target(const Record& r) const;
    // `n`: the target when the caller has just found it alive, else null.
    bool capture(Record& r, Node* n = nullptr);
    bool write(Record& r, float frac, Node* n = nullptr);
    void write_start(Record& r);
    Vec3 shake_offset(const Record& r, float frac) const;
    bool render(std::uint32_t index, double t, bool backward, Node* known = nullptr);
    bool render_span(std::uint32_t index, double a, double b, bool backward);
    void reset_iteration(Record& r);
    void advance(std::uint32_t index, float dt);
    // The first point of `r`'s own timeline after `t` at which something
    // happens (it starts, an item starts or ends, a callback, the end).
    double event_after(const Record& r, double t) const;
    void finish(std::uint32_t index);
    void complete_now(std::uint32_t index);
    void rewind_record(std::uint32_t index);
    void call(std::function<void()>& slot, std::uint32_t owner_index);
    bool root_gone() const;
    void reapply_zero(Record& r);
    void add_item(std::uint32_t seq, double at, std::uint32_t item, bool advance_end);

    World& world_;
    std::uint32_t serial_;
    std::deque<Record> records_;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> pending_free_;
    int busy_ = 0;
    bool in_step_ = false;
    bool created_in_step_ = false;
    bool wrote_ = false;
    std::uint64_t step_serial_ = 0;
    std::uint32_t current_root_ = kNone;
    std::uint32_t current_root_generation_ = 0;
};

}  // namespace lk
