// Custom_Script: the art set — slot box pictures, cursors, particle effects.
#pragma once

#include <vector>

#include "platform/draw/cursor.h"
#include "platform/draw/particles.h"
#include "platform/scene/component.h"

class Custom_Script : public lk::Component {
    LK_COMPONENT(Custom_Script)
public:
    lk::Picture box_sprite1, box_sprite2, box_sprite3, box_sprite4, box_sprite5, box_sprite6;
    std::vector<lk::Picture> cursor_arr;
    lk::CursorMode cursorMode = lk::CursorMode::automatic;
    lk::Vec2 hotSpot{0, 0};
    lk::ComponentRef<lk::ParticleEmitter> hit_eff;
    lk::ComponentRef<lk::ParticleEmitter> open_eff;
    lk::ComponentRef<lk::ParticleEmitter> obj_col_eff;

    // box_sprite1 .. box_sprite6 by number; null outside 1..6.
    lk::Picture box_sprite(int n) const;
    // Sets the pointer to entry `index` of cursor_arr with hotSpot and cursorMode.
    void set_cursor(int index);

    static void describe(lk::Fields<Custom_Script>& f);
};
