#pragma once
// Scalar helpers of the platform layer.

// value limited to [lo, hi]: lo when value < lo, hi when value > hi, else value.
// A NaN value passes through unchanged (both comparisons are false).
float ofClamp(float value, float lo, float hi);
