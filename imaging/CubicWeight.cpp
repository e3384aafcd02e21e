#include "CubicWeight.h"

#include <cmath>

namespace {

// The kernel inside |s| < 1 and for 1 <= |s| < 2.
double Inner(double s)
{
    s = std::fabs(s);
    return s * s * s - 2 * s * s + 1;
}

double Outer(double s)
{
    s = std::fabs(s);
    return -s * s * s + 5 * s * s - 8 * s + 4;
}

}  // namespace

float CubicWeight(float t, int a, int b, int c, int d)
{
    const double value = Inner(t) * b + Inner(t - 1.0) * c + Outer(t - 2.0) * d + Outer(t + 1.0) * a;
    if (value < 0) return 0;
    if (value > 255) return 255;
    return static_cast<float>(value);
}
