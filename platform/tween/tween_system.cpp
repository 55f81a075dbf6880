// The tween pool: the systems' registry, records and their reuse, kills and
// queries by target, and the making of records.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_math.h"

namespace lk {

namespace {

// Owns the pool of tween records: it hands out slots, retires killed ones and sets up new tweens,
// shakes and sequences. A handle carries a system serial, a slot index and a generation, and it
// resolves only while these match a live record. Killing marks a record dead and bumps its
// generation at once, while the slot itself is freed on the spot or, when busy_ shows that work is
// under way, later by drain. Sequence items share the pool with their sequence and are killed and
// freed along with it. A process-wide list maps serials to the systems that exist.
struct SystemEntry {
    std::uint32_t serial;
    TweenSystem* system;
};

std::vector<SystemEntry>& systems() {
    static std::vector<SystemEntry> list;
    return list;
}

std::uint32_t next_serial = 1;

}  // namespace

using tween_math::mix;

TweenSystem::TweenSystem(World& world) : world_(world), serial_(next_serial++) { systems().push_back({serial_, this}); }

TweenSystem::~TweenSystem() {
    auto& list = systems();
    list.erase(std::remove_if(list.begin(), list.end(), [this](const SystemEntry& e) { return e.system == this; }),
               list.end());
}

TweenSystem* TweenSystem::of(World& world) { return world.service<TweenSystem>(); }

TweenSystem* TweenSystem::by_serial(std::uint32_t serial) {
    if (serial == 0) return nullptr;
    for (const auto& e : systems())
        if (e.serial == serial) return e.system;
    return nullptr;
}

TweenSystem::Record* TweenSystem::get(TweenId id) {
    if (id.system != serial_ || id.index >= records_.size()) return nullptr;
    Record& r = records_[id.index];
    return (r.alive && !r.dead && r.generation == id.generation) ? &r : nullptr;
}

const TweenSystem::Record* TweenSystem::get(TweenId id) const { return const_cast<TweenSystem*>(this)->get(id); }

std::uint32_t TweenSystem::alloc(Kind kind) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        records_.emplace_back();
        index = static_cast<std::uint32_t>(records_.size() - 1);
    }
    Record& r = records_[index];
    // Reset everything but the generation and the children's storage, which
    // is what keeps a reused slot free of allocation.
    const std::uint32_t generation = r.generation;
    std::vector<Child> children = std::move(r.children);
    r = Record{};
    r.generation = generation;
    r.children = std::move(children);
    r.alive = true;
    r.kind = kind;
    if (kind == Kind::shake) r.ease = Ease::linear;
    r.born = world_.time();
    if (in_step_) created_in_step_ = true;
    return index;
}

void TweenSystem::free_record(std::uint32_t index) {
    Record& r = records_[index];
    if (!r.alive) return;
    for (auto& c : r.children)
        if (!c.is_callback) free_record(c.index);
    r.children.clear();
    r.apply = nullptr;
    r.on_complete = nullptr;
    r.target = NodeRef();
    r.link.reset();
    r.alive = false;
    r.dead = false;
    free_.push_back(index);
}

void TweenSystem::kill_record(std::uint32_t index) {
    Record& r = records_[index];
    if (!r.alive || r.dead) return;
    // Children die with their sequence; their handles go stale at once.
    struct Mark {
        static void run(TweenSystem& s, std::uint32_t i) {
            Record& rec = s.records_[i];
            rec.dead = true;
            if (++rec.generation == 0) rec.generation = 1;
            for (auto& c : rec.children)
                if (!c.is_callback) run(s, c.index);
        }
    };
    Mark::run(*this, index);
    // Records stay in place while callbacks may still be running on them.
    if (busy_ > 0) pending_free_.push_back(index);
    else free_record(index);
}

// Does nothing while busy_ is above zero, so with nested work only the outermost caller frees
// records. free_record takes care of the items, so the queue needs just the top of a killed tree.
void TweenSystem::drain() {
    if (busy_ > 0) return;
    while (!pending_free_.empty()) {
        const std::uint32_t i = pending_free_.back();
        pending_free_.pop_back();
        records_[i].dead = true;
        free_record(i);
    }
}

// Full length on the tween's own clock: a 0.5 s delay and 3 loops of 2 s make 6.5. The zero-length
// case comes first, so an endless tween of no length ends after its delay instead of never.
double TweenSystem::span_of(const Record& r) const {
    if (r.duration <= 0) return r.delay;
    if (r.loops < 0) return std::numeric_limits<double>::infinity();
    return r.delay + r.duration * r.loops;
}

Node* TweenSystem::live_target(const Record& r) const {
    if (r.has_link) {
        auto c = r.link.lock();
        if (!c || c->destroyed()) return nullptr;
    }
    return r.target.get();
}

// One lost target or link anywhere in the tree counts as the whole tree being lost, which is why
// callers kill or skip the root.
bool TweenSystem::tree_alive(std::uint32_t index) {
    const Record& r = records_[index];
    if (r.has_link) {
        auto c = r.link.lock();
        if (!c || c->destroyed()) return false;
    }
    if (r.kind != Kind::sequence) return static_cast<bool>(r.target);
    for (const auto& c : r.children)
        if (!c.is_callback && !tree_alive(c.index)) return false;
    return true;
}

bool TweenSystem::tree_targets(std::uint32_t index, const Node& node) const {
    const Record& r = records_[index];
    if (r.kind != Kind::sequence) return r.target.get() == &node;
    for (const auto& c : r.children)
        if (!c.is_callback && tree_targets(c.index, node)) return true;
    return false;
}

void TweenSystem::kill_all() {
    ++busy_;
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i].alive && records_[i].parent == kNone) kill_record(static_cast<std::uint32_t>(i));
    --busy_;
    drain();
}

// A sequence counts as tweening the node if any item below it does, and it goes as a whole. busy_
// keeps the slots from being reused while the loop walks them, even when completing runs
// callbacks.
int TweenSystem::kill_target(const Node& node, bool complete) {
    int count = 0;
    ++busy_;
    const std::size_t n = records_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto index = static_cast<std::uint32_t>(i);
        Record& r = records_[i];
        if (!r.alive || r.dead || r.parent != kNone || !tree_targets(index, node)) continue;
        const std::uint32_t generation = r.generation;
        if (complete && r.loops >= 0) complete_now(index);
        if (records_[i].generation == generation) kill_record(index);
        ++count;
    }
    --busy_;
    drain();
    return count;
}

bool TweenSystem::target_tweening(const Node& node) const {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.alive && !r.dead && r.parent == kNone && r.playing && !r.completed &&
            tree_targets(static_cast<std::uint32_t>(i), node))
            return true;
    }
    return false;
}

TweenId TweenSystem::create(Kind kind, Node* target, Vec3 to, std::uint8_t mask, float duration) {
    const std::uint32_t i = alloc(kind);
    Record& r = records_[i];
    r.target = NodeRef(target);
    r.to = to;
    r.mask = mask;
    r.duration = duration;
    // A tween without length writes its end value now, so the caller sees it at once, while
    // on_complete waits for a later step or an explicit completion. Position 0 makes a render at
    // time 0 a no-op, as the value is already written.
    if (duration <= 0) {
        ++busy_;
        if (capture(r)) write(r, 1);
        r.zero_applied = true;
        r.position = 0;
        --busy_;
        drain();
    }
    return id_of(i);
}

// The number travels in x with a mask of 1, so it shares the vector code. The link to the
// component stops apply from being called once its owner is destroyed.
TweenId TweenSystem::create_value(Component& target, float from, float to, float duration,
                                  std::function<void(float)> apply) {
    const std::uint32_t i = alloc(Kind::value);
    Record& r = records_[i];
    r.target = NodeRef(&target.node());
    r.link = target.node().shared_component(&target);
    r.has_link = true;
    r.from = {from, 0, 0};
    r.has_from = true;
    r.mask = 1;
    r.to = {to, 0, 0};
    r.duration = duration;
    r.apply = std::move(apply);
    if (duration <= 0) {
        // The write calls apply, which may kill tweens, this one included; busy_ keeps the record
        // in place until its fields are set.
        ++busy_;
        if (capture(r)) write(r, 1);
        r.zero_applied = true;
        r.position = 0;
        --busy_;
        drain();
    }
    return id_of(i);
}

TweenId TweenSystem::create_shake(Node& target, float duration, Vec3 strength, int vibrato, float randomness,
                                  bool snapping, bool fade_out) {
    const std::uint32_t i = alloc(Kind::shake);
    Record& r = records_[i];
    r.target = NodeRef(&target);
    r.duration = duration;
    r.strength = strength;
    r.vibrato = std::max(1, vibrato);
    r.randomness = std::clamp(randomness, 0.0f, 180.0f);
    r.snapping = snapping;
    r.fade_out = fade_out;
    Random& rnd = world_.random();
    const auto hi = static_cast<std::uint64_t>(rnd.range(0, 0x7fffffff));
    const auto lo = static_cast<std::uint64_t>(rnd.range(0, 0x7fffffff));
    // Two 31-bit draws fill bits 33 to 63 and 2 to 32; the mixed value also stirs the two lowest
    // bits, which the shifts leave empty.
    r.seed = (hi << 33) ^ (lo << 2) ^ mix(hi ^ lo);
    if (duration <= 0) {
        r.zero_applied = true;
        r.position = 0;
        capture(r);
    }
    return id_of(i);
}

TweenId TweenSystem::create_sequence() {
    const std::uint32_t i = alloc(Kind::sequence);
    return id_of(i);
}

void TweenSystem::add_item(std::uint32_t seq, double at, std::uint32_t item, bool advance_end) {
    (void)advance_end;
    Record& it = records_[item];
    if (it.loops < 0) {
        log_warning("tween: an endless tween inside a sequence plays one loop");
        // Left endless, the item's span would be infinite and would push the sequence's end, and
        // the next append, out to infinity.
        it.loops = 1;
    }
    if (it.zero_applied) {
        // Wound back: it plays at its place in the sequence, not at creation.
        write_start(it);
        // Clearing started makes the item capture its start again when its turn comes, and a
        // position of -1 tells render_span it has not been played.
        it.started = false;
        it.zero_applied = false;
        it.position = -1;
    }
    it.parent = seq;
    Child c;
    c.index = item;
    c.start = at;
    // Stored once, delay and loops included; it stays right because later changes to either are
    // refused for items.
    c.span = span_of(it);
    Record& s = records_[seq];
    auto pos = std::upper_bound(s.children.begin(), s.children.end(), at,
                                [](double v, const Child& ch) { return v < ch.start; });
    s.children.insert(pos, std::move(c));
    // A 1.5 s item placed at 1 in a 2 s sequence moves the end to 2.5; one that fits inside leaves
    // it alone.
    s.duration = std::max(s.duration, at + span_of(it));
    s.last_start = at;
}

}  // namespace lk
