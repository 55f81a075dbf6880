// Helpers shared by the tween system's files (not part of the tween interface).
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/base/math.h"
#include "platform/tween/tween.h"

namespace lk::tween_math {

inline constexpr double kEps = 1e-7;
inline constexpr float kPi = 3.14159265358979f;

inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline Vec3 merge(Vec3 current, Vec3 v, std::uint8_t mask) {
    if (mask & 1) current.x = v.x;
    if (mask & 2) current.y = v.y;
    if (mask & 4) current.z = v.z;
    return current;
}

// Signed turn in (-180, 180] from `from` to `to`.
inline float shortest_turn(float from, float to) {
    float d = normalize_degrees(to - from);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

inline std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Uniform in [-1, 1] from the top 24 bits.
inline float signed_unit(std::uint64_t bits) { return static_cast<float>(bits >> 40) / 8388607.5f - 1.0f; }

// Where `body` seconds into a tween of `loops` loops of `d` seconds falls:
// the loop `iter` and the time `local` inside it (a yoyo's way back counted down).
inline void locate(double body, double d, int loops, LoopType type, long long& iter, double& local) {
    if (d <= 0) {
        iter = 0;
        local = 0;
        return;
    }
    if (loops == 1) {
        iter = 0;
        local = body >= d - kEps ? d : (body < 0 ? 0 : body);
        return;
    }
    if (loops > 0 && body >= d * loops - kEps) {
        iter = loops - 1;
        local = d;
    } else {
        iter = static_cast<long long>(std::floor(body / d));
        local = body - static_cast<double>(iter) * d;
        if (local < 0) local = 0;
        if (local > d) local = d;
    }
    if (type == LoopType::yoyo && (iter % 2) == 1) local = d - local;
}

}  // namespace lk::tween_math
