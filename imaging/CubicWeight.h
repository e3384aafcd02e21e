// The cubic convolution value at t (0 <= t < 1) between the samples b (at 0)
// and c (at 1), with a at -1 and d at 2, clamped to 0..255 and not rounded.
#pragma once

#include "Export.h"

VELMORA_EXPORT float CubicWeight(float t, int a, int b, int c, int d);

// The kernel's weights of a, b, c and d at t, for a caller that applies one t
// to many samples: CubicApply(w, a, b, c, d) equals CubicWeight(t, a, b, c, d).
VELMORA_EXPORT void CubicWeights(float t, double w[4]);

template <class Sample>
float CubicApply(const double w[4], Sample a, Sample b, Sample c, Sample d)
{
    const double value = w[1] * b + w[2] * c + w[3] * d + w[0] * a;
    if (value < 0) return 0;
    if (value > 255) return 255;
    return static_cast<float>(value);
}
