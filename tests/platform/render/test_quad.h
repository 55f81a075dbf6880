#pragma once
// An axis-aligned quad in world units, for the renderer's tests.

#include <utility>

#include "platform/draw/draw_list.h"

inline lk::DrawItem quad(float x0, float y0, float x1, float y1, lk::Picture pic = nullptr, lk::Color c = {}) {
    lk::DrawItem d;
    d.picture = std::move(pic);
    d.corners[0] = {x0, y0};
    d.corners[1] = {x1, y0};
    d.corners[2] = {x1, y1};
    d.corners[3] = {x0, y1};
    d.color = c;
    return d;
}
