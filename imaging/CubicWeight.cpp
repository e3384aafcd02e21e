/*
 * Turns t into four cubic-kernel weights, one from each sample's distance to t, and CubicWeight
 * applies them with CubicApply.
 */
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

void CubicWeights(float t, double w[4])
{
    // Example: t = 0 gives weights 0, 1, 0, 0, so the result is b itself.
    w[0] = Outer(t + 1.0);
    w[1] = Inner(t);
    w[2] = Inner(t - 1.0);
    w[3] = Outer(t - 2.0);
}

float CubicWeight(float t, int a, int b, int c, int d)
{
    double w[4];
    CubicWeights(t, w);
    return CubicApply(w, a, b, c, d);
}
