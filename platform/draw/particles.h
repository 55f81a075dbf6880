// Particle effects: a burst (and, looping, a steady stream) of small quads
// that fly out, fall and fade in world space.
//
//   { "type": "ParticleEmitter", "picture": "fx/star.png", "burst_count": 12,
//     "lifetime": 0.8, "start_speed": 2, "direction": 90, "spread_angle": 360,
//     "start_size": 0.2, "color": "#ffe080", "gravity": [0, -3],
//     "sorting_order": 20, "mask_interaction": "visible_inside" }
//
// Speeds, sizes and gravity are in the emitter node's own units (its world
// scale and rotation apply), so an effect authored under the pixel canvas
// reads in pixels like its siblings. Particles are born at the node's world
// position and do not follow it afterwards. Emission happens in the
// after-update phase, so an effect started and then moved in the same frame
// is born where it was moved to.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/draw/draw_list.h"
#include "platform/draw/render_order.h"
#include "platform/scene/component.h"

namespace lk {

struct Particle {
    Vec2 position;  // world units
    Vec2 velocity;  // world units per second
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;  // quad width in world units
};

class ParticleEmitter : public Component, public Drawable, public SortingOrderSource {
    LK_COMPONENT(ParticleEmitter)
public:
    Picture picture;  // null draws solid quads of `color`
    int burst_count = 10;
    float lifetime = 1.0f;
    float start_speed = 1.0f;
    float direction = 90.0f;      // degrees in the node's space; 90 is up
    float spread_angle = 360.0f;  // full width of the random cone around `direction`
    float start_size = 0.1f;
    Color color;
    bool fade_out = true;
    Vec2 gravity{0, 0};
    bool play_on_awake = false;
    // Looping keeps emitting `emission_rate` particles a second after the
    // burst until stop().
    bool looping = false;
    float emission_rate = 0;

    static void describe(Fields<ParticleEmitter>& f);

    // Restarts the effect: a new burst at the next simulation step. Ignored
    // (with a warning) while the emitter is not live.
    void play();
    // Stops emitting; particles already out finish their life.
    void stop();
    // Removes every live particle now.
    void clear();
    // Emitting, about to burst, or with particles still alive.
    bool is_playing() const;
    bool is_emitting() const { return pending_burst_ || (looping && emitting_); }
    // Size of particles born from now on (those alive keep theirs).
    void set_start_size(float size) { start_size = size; }

    const std::vector<Particle>& particles() const { return particles_; }
    std::size_t particle_count() const { return particles_.size(); }

    void set_sorting_order(int order) { sorting_order_ = order; }
    int sorting_order() const override { return sorting_order_; }
    MaskInteraction mask_interaction() const override { return mask_interaction_; }
    void set_mask_interaction(MaskInteraction m) { mask_interaction_ = m; }
    // One quad per particle, oldest first, opacity from the fade.
    void append_draw_items(std::vector<DrawItem>& out) const override;

    // Advances the particles by `dt` and emits what is due; the particle
    // system calls it once per frame for every live emitter.
    void simulate(float dt);

protected:
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    void emit(int count);

    int sorting_order_ = 0;
    MaskInteraction mask_interaction_ = MaskInteraction::none;
    std::vector<Particle> particles_;
    bool pending_burst_ = false;
    bool emitting_ = false;
    float emission_debt_ = 0;
    bool registered_ = false;
};

// Copies the effect's node under `parent` (the scene root when null), puts
// the copy at `world_position`, plays every emitter in it and destroys the
// copy once none of them is playing. Returns the copy of `prefab`, or null
// (with an error line) when the effect cannot be copied. A looping effect's
// copy lives until its emitters are stopped.
ParticleEmitter* play_effect_at(const ParticleEmitter& prefab, Vec3 world_position, Node* parent = nullptr);

// Adds the per-frame particle simulation to `world` (once; later calls do nothing).
void install_particles(World& world);

}  // namespace lk
