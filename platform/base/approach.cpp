/*
 * Eases by an exponential share of the gap; the negated test makes a NaN gap return `to` at once.
 */
#include "platform/base/approach.h"

#include <cmath>

namespace lk {

float approach(float from, float to, float dt, float rate, float tolerance) {
    if (!(std::abs(to - from) > tolerance)) return to;
    const float next = from + (to - from) * (1 - std::exp(-rate * dt));
    return std::abs(to - next) > tolerance ? next : to;
}

}  // namespace lk
