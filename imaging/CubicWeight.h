// The cubic convolution value at t (0 <= t < 1) between the samples b (at 0)
// and c (at 1), with a at -1 and d at 2, clamped to 0..255 and not rounded.
#pragma once

float CubicWeight(float t, int a, int b, int c, int d);
