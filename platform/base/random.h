// Seedable random source; the same seed gives the same game.
#pragma once

#include <cstdint>
#include <random>

namespace lk {

class Random {
public:
    explicit Random(std::uint64_t seed = std::random_device{}()) : engine_(seed) {}
    void seed(std::uint64_t s) { engine_.seed(s); }
    // Uniform integer in [low, high); `low` when the range is empty.
    int range(int low, int high) {
        if (high <= low) return low;
        return std::uniform_int_distribution<int>(low, high - 1)(engine_);
    }
    // Uniform float in [low, high].
    float range(float low, float high) {
        if (high <= low) return low;
        return std::uniform_real_distribution<float>(low, high)(engine_);
    }

private:
    std::mt19937_64 engine_;
};

}  // namespace lk
