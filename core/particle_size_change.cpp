/*
 * Feeds one size from an on-screen slider to a particle emitter each frame, the slider being read
 * first so that an edit counts in the same frame; without a screen UI the current value is still
 * applied.
 */
#include "core/particle_size_change.h"

#include "platform/base/log.h"
#include "platform/draw/particles.h"
#include "platform/input/screen_ui.h"
#include "platform/scene/world.h"

void particle_size_change::describe(lk::Fields<particle_size_change>& f) {
    f.field("hSliderValue", &particle_size_change::hSliderValue,
            "start size set on the particle system every frame (development aid)");
}

void particle_size_change::update(float) {
    lk::World* w = world();
    if (lk::ScreenUi* ui = w ? lk::screen_ui(*w) : nullptr)
        hSliderValue = ui->horizontal_slider({25, 45, 100, 30}, hSliderValue, 0.0f, 10.0f);
    if (lk::ParticleEmitter* emitter = node().get<lk::ParticleEmitter>()) {
        emitter->set_start_size(hSliderValue);
    } else if (!warned_) {
        // Set once and kept, or the warning would be logged every frame.
        warned_ = true;
        lk::log_warning("particle_size_change on '" + node().path() + "': the node has no particle emitter");
    }
}
