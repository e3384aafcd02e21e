/*
 * The screen width comes from the environment and the scroll-bar width is fixed; no display is
 * queried.
 */
#include "SystemMetrics.h"

#include <cstdlib>

namespace {
constexpr int kDefaultScreenWidth = 1024;
constexpr int kScrollBarWidth = 17;

// A positive decimal number of at most 6 digits, else the default.
int ScreenWidthSetting()
{
    const char* text = std::getenv("VELMORA_SCREEN_WIDTH");
    if (!text || !*text) return kDefaultScreenWidth;
    int value = 0;
    int digits = 0;
    for (const char* p = text; *p; ++p) {
        // A non-digit or a seventh digit gives the default; six digits keep value below 1000000,
        // so it cannot overflow.
        if (*p < '0' || *p > '9' || ++digits > 6) return kDefaultScreenWidth;
        value = value * 10 + (*p - '0');
    }
    return value > 0 ? value : kDefaultScreenWidth;
}
}  // namespace

int GetSystemMetrics(int index)
{
    if (index == SM_CXSCREEN) return ScreenWidthSetting();
    if (index == SM_CXVSCROLL) return kScrollBarWidth;
    return 0;
}
