/*
 * Computes a whole-degree rotation's cosine, sine and minus sine in double, each rounded once to
 * float.
 */
#include "DegreeRotation.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

DegreeRotationEntries degreeRotationEntries(int degrees) {
    const double a = (double)degrees * kPi / 180.0;
    return {(float)std::cos(a), (float)std::sin(a), (float)std::sin((double)degrees * kPi / -180.0)};
}
