/*
 * Clamps a float into a closed range.
 */
#include "ofMath.h"

float ofClamp(float value, float lo, float hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}
