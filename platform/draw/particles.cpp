/*
 * Simulates small quads that fly out of an emitter, and turns them into draw items. One
 * ParticleSystem per world, installed on first use, steps the enabled emitters in the after_update
 * phase. play() and stop() set flags and nothing more; the next simulate() reads them, ages the
 * live particles and then emits new ones, which append_draw_items() turns into quads.
 * play_effect_at() clones an effect's node, starts the emitters in the clone and hands it to the
 * same system, which destroys it once none of them is playing.
 */
#include "platform/draw/particles.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace lk {

namespace {

constexpr float kPi = 3.14159265358979f;
// Ages are sums of frame steps; this keeps a 1 s particle from living one
// extra frame because 60 steps of 1/60 add up to a hair under 1.
constexpr float kAgeSlack = 1e-5f;
// A looping emitter catching up after a long frame emits at most this many at once.
constexpr int kMaxEmitPerStep = 1000;

// The world's live emitters and the effect copies waiting to be cleaned up.
class ParticleSystem {
public:
    void add(ParticleEmitter& e) { emitters_.push_back(&e); }
    // Empties the slot instead of erasing it, because step() may be walking the list by index when
    // an emitter is disabled; erasing would shift the next emitter into a place already passed.
    void remove(ParticleEmitter& e) {
        auto it = std::find(emitters_.begin(), emitters_.end(), &e);
        if (it != emitters_.end()) *it = nullptr;  // compacted after the step
    }
    void track_copy(Node& copy) { copies_.emplace_back(&copy); }

    void step(float dt) {
        // Index loop: an emitter may be disabled (or one enabled) mid-step.
        for (std::size_t i = 0; i < emitters_.size(); ++i)
            if (ParticleEmitter* e = emitters_[i]) e->simulate(dt);
        // Compacting waits until the loop is done. Copies are swept last, so one whose final
        // particle expired in this step goes in this step too.
        emitters_.erase(std::remove(emitters_.begin(), emitters_.end(), nullptr), emitters_.end());
        sweep_copies();
    }

private:
    void sweep_copies() {
        for (std::size_t i = 0; i < copies_.size();) {
            Node* copy = copies_[i].get();
            if (copy && !copy->pending_destroy() && still_playing(*copy)) {
                ++i;
                continue;
            }
            if (copy) copy->destroy();
            // Fills the gap with the last entry, so `i` stays put and the moved entry is examined
            // next. The order of the copies is not kept.
            copies_[i] = copies_.back();
            copies_.pop_back();
        }
    }

    static bool still_playing(const Node& copy) {
        std::vector<ParticleEmitter*> list;
        copy.get_all_in_children(list, true);
        for (const ParticleEmitter* e : list)
            if (e->is_playing()) return true;
        return false;
    }

    std::vector<ParticleEmitter*> emitters_;
    std::vector<NodeRef> copies_;
};

// Installs the system when it is missing, so an emitter can be enabled in a world where nobody
// called install_particles().
ParticleSystem& particle_system(World& world) {
    install_particles(world);
    return *world.service<ParticleSystem>();
}

}  // namespace

void install_particles(World& world) {
    if (world.service<ParticleSystem>()) return;
    auto system = std::make_shared<ParticleSystem>();
    // The world's service entry holds the system; the step callback only borrows it. Capturing the
    // raw pointer relies on that entry staying in place as long as the callback can run.
    ParticleSystem* raw = system.get();
    world.set_service<ParticleSystem>(system);
    world.add_system(SystemPhase::after_update, [raw](World&, float dt) { raw->step(dt); });
}

// The quoted names are the keys used in scene data, as in the header's example. A member can be
// renamed freely, a key cannot.
void ParticleEmitter::describe(Fields<ParticleEmitter>& f) {
    f.field("picture", &ParticleEmitter::picture, "the picture of one particle");
    f.field("burst_count", &ParticleEmitter::burst_count, "particles emitted at once by play");
    f.field("lifetime", &ParticleEmitter::lifetime, "seconds a particle lives");
    f.field("start_speed", &ParticleEmitter::start_speed, "speed of a new particle, units per second");
    f.field("direction", &ParticleEmitter::direction, "main direction of emission in degrees (0 = right, 90 = up)");
    f.field("spread_angle", &ParticleEmitter::spread_angle, "degrees the directions spread around the main one");
    f.field("start_size", &ParticleEmitter::start_size, "size of a new particle in units");
    f.field("color", &ParticleEmitter::color, "tint of the particles");
    f.field("fade_out", &ParticleEmitter::fade_out, "particles fade to transparent over their life");
    f.field("gravity", &ParticleEmitter::gravity, "downward pull, units per second squared");
    f.field("sorting_order", &ParticleEmitter::sorting_order_, "drawing order of the particles");
    f.enum_field("mask_interaction", &ParticleEmitter::mask_interaction_,
                 {{"none", MaskInteraction::none},
                  {"visible_inside", MaskInteraction::visible_inside},
                  {"visible_outside", MaskInteraction::visible_outside}},
                 "whether sprite masks cut the particles");
    f.field("play_on_awake", &ParticleEmitter::play_on_awake, "starts playing when the node first becomes active");
    f.field("looping", &ParticleEmitter::looping, "keeps emitting at emission_rate until stopped");
    f.field("emission_rate", &ParticleEmitter::emission_rate, "particles per second while looping");
    f.method("play", &ParticleEmitter::play, "emits a burst (and keeps emitting when looping)");
    f.method("stop", &ParticleEmitter::stop, "stops emitting; live particles finish");
    f.method("clear", &ParticleEmitter::clear, "removes every live particle now");
}

void ParticleEmitter::on_enable() {
    if (World* w = world()) {
        particle_system(*w).add(*this);
        registered_ = true;
    }
    if (play_on_awake) play();
}

// Looks the service up directly rather than through particle_system(), which would install one
// just to remove from it. `registered_` makes a second call skip the removal.
void ParticleEmitter::on_disable() {
    if (registered_) {
        if (World* w = world())
            if (auto* s = w->service<ParticleSystem>()) s->remove(*this);
        registered_ = false;
    }
    // A hidden effect has nothing left to show when it comes back.
    stop();
    clear();
}

// Takes the same path as disabling, so the system keeps no pointer to a destroyed emitter. Running
// it after on_disable() changes nothing more.
void ParticleEmitter::on_destroy() { on_disable(); }

void ParticleEmitter::play() {
    if (!is_active_and_enabled()) {
        log_warning("ParticleEmitter.play on '" + node().path() + "' ignored: the emitter is not active");
        return;
    }
    // Two calls before the next step still give one burst, since this is a flag and not a count.
    // Particles already out are kept, and the debt is reset so no fraction of an earlier run
    // carries over.
    pending_burst_ = true;
    emitting_ = true;
    emission_debt_ = 0;
}

// Also cancels a burst that has not come out yet: play() followed by stop() before the next step
// emits nothing.
void ParticleEmitter::stop() {
    pending_burst_ = false;
    emitting_ = false;
    emission_debt_ = 0;
}

void ParticleEmitter::clear() {
    if (!particles_.empty())
        if (World* w = world()) w->mark_visible_change();
    particles_.clear();
}

bool ParticleEmitter::is_playing() const { return is_emitting() || !particles_.empty(); }

void ParticleEmitter::simulate(float dt) {
    // Written as a negation so that NaN is rejected along with negative steps. A step of zero
    // passes and still releases a pending burst.
    if (!(dt >= 0)) return;
    if (!particles_.empty()) {
        // Gravity is converted with the node's present transform at each step, while velocities
        // are stored in world units. Turning the node therefore bends the path of particles
        // already in flight.
        const Vec2 g = node().world_matrix().apply_vector(gravity);
        for (Particle& p : particles_) {
            p.age += dt;
            // Velocity is updated before position, so gravity moves a particle in its first step:
            // from rest, a pull of -3 over 0.1 s gives velocity -0.3 and a move of -0.03.
            p.velocity = p.velocity + g * dt;
            p.position = p.position + p.velocity * dt;
        }
        particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                        [](const Particle& p) { return p.age + kAgeSlack >= p.lifetime; }),
                         particles_.end());
        if (World* w = world()) w->mark_visible_change();
    }
    // Emission comes after ageing, so new particles are first drawn at age 0 and at their
    // birthplace. The burst takes a step of its own; a looping stream starts with the step after
    // it.
    if (pending_burst_) {
        pending_burst_ = false;
        if (burst_count < 0) {
            log_warning("ParticleEmitter on '" + node().path() + "': negative burst_count " +
                        std::to_string(burst_count) + " skipped");
        } else {
            emit(burst_count);
        }
    } else if (looping && emitting_ && emission_rate > 0) {
        // The debt carries the fraction of a particle between steps. At 10 per second and steps of
        // 0.25 s, the first step reaches 2.5, emits 2 and keeps 0.5; the next reaches 3 and emits
        // 3.
        emission_debt_ += emission_rate * dt;
        const float whole = std::floor(emission_debt_);
        emission_debt_ -= whole;
        // The limit is applied while the value is still a float, since converting one too large
        // for int is undefined. The whole part has already left the debt, so anything above the
        // limit is dropped, not emitted later.
        emit(static_cast<int>(std::min(whole, static_cast<float>(kMaxEmitPerStep))));
    }
    if (!looping) emitting_ = false;
}

void ParticleEmitter::emit(int count) {
    World* w = world();
    if (!w || count <= 0) return;
    // Rejects NaN too. Stored particles thus have a lifetime above zero, which the division in the
    // fade depends on.
    if (!(lifetime > 0)) {
        log_warning("ParticleEmitter on '" + node().path() + "': lifetime must be above 0; nothing emitted");
        return;
    }
    const Affine2 m = node().world_matrix();
    const Vec2 origin{m.tx, m.ty};
    // Sizes follow the node's overall scale; direction and speed its full transform.
    const float scale = std::sqrt(std::fabs(m.determinant()));
    // The square root of the determinant averages uneven scaling: factors 2 and 8 give 16, hence
    // 4. Mirroring makes the determinant negative, which fabs() undoes. A negative start_size
    // counts as zero.
    const float size = std::max(0.0f, start_size) * scale;
    Random& random = w->random();
    particles_.reserve(particles_.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float half = spread_angle * 0.5f;
        // With direction 90 and spread_angle 90, angles fall between 45 and 135 degrees.
        const float degrees = direction + random.range(-half, half);
        const float r = degrees * kPi / 180.0f;
        const Vec2 local{std::cos(r) * start_speed, std::sin(r) * start_speed};
        Particle p;
        p.position = origin;
        p.velocity = m.apply_vector(local);
        p.lifetime = lifetime;
        p.size = size;
        particles_.push_back(p);
    }
    w->mark_visible_change();
}

void ParticleEmitter::append_draw_items(std::vector<DrawItem>& out) const {
    if (particles_.empty()) return;
    float aspect = 1.0f;  // height over width of the picture
    if (picture) {
        const Vec2 s = picture->size_in_units();
        if (s.x > 0 && s.y > 0) aspect = s.y / s.x;
    }
    for (const Particle& p : particles_) {
        const float hw = p.size * 0.5f;
        // Size is the width and the height follows the picture: size 0.2 with a picture twice as
        // high as wide gives a quad 0.2 by 0.4. The quads stay upright in the world even when the
        // node is rotated.
        const float hh = hw * aspect;
        DrawItem item;
        item.picture = picture;
        item.corners[0] = {p.position.x - hw, p.position.y - hh};
        item.corners[1] = {p.position.x + hw, p.position.y - hh};
        item.corners[2] = {p.position.x + hw, p.position.y + hh};
        item.corners[3] = {p.position.x - hw, p.position.y + hh};
        item.color = color;
        // Scales the tint's own alpha: at age 0.2 of a 0.8 s life, 0.75 of it is left.
        if (fade_out) item.color.a *= std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f);
        out.push_back(std::move(item));
    }
}

ParticleEmitter* play_effect_at(const ParticleEmitter& prefab, Vec3 world_position, Node* parent) {
    if (prefab.destroyed() || !prefab.world()) {
        log_error("play_effect_at: the effect is gone or not in a scene");
        return nullptr;
    }
    const Node& source = prefab.node();
    std::vector<ParticleEmitter*> originals;
    source.get_all_in_children(originals, true);
    // The prefab is identified by its place among the source's emitters, and the same place is
    // used in the clone's list. This depends on both lists being in the same order.
    const auto index = std::find(originals.begin(), originals.end(), &prefab) - originals.begin();

    World& world = *prefab.world();
    Node& copy = source.clone(parent ? parent : &world.root());
    copy.set_position(world_position);
    // Lets an inactive node serve as the template: its copy is switched on here.
    copy.set_active(true);

    std::vector<ParticleEmitter*> copies;
    copy.get_all_in_children(copies, true);
    // An emitter with play_on_awake may have been started by its activation already; playing it
    // again still yields a single burst.
    for (ParticleEmitter* e : copies)
        if (e->is_active_and_enabled()) e->play();
    // From here the system decides how long the copy lives. If nothing in it could be started, for
    // instance under an inactive parent, the next sweep destroys it, so callers should not hold on
    // to the returned pointer.
    particle_system(world).track_copy(copy);
    if (index < static_cast<std::ptrdiff_t>(copies.size())) return copies[static_cast<std::size_t>(index)];
    return copies.empty() ? nullptr : copies.front();
}

}  // namespace lk
