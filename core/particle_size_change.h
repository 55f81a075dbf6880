// particle_size_change: a development aid. Every frame it sets the start
// size of the particle emitter on its node to hSliderValue, which an
// on-screen slider (25, 45, 100 x 30 screen pixels, 0 to 10) edits.
#pragma once

#include "platform/scene/component.h"

class particle_size_change : public lk::Component {
    LK_COMPONENT(particle_size_change)
public:
    float hSliderValue = 1.0f;

    static void describe(lk::Fields<particle_size_change>& f);

protected:
    void update(float dt) override;

private:
    bool warned_ = false;
};
