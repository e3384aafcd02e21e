// The system metrics the libraries ask for. No display is opened: the screen
// is described by settings.
#pragma once

#include "Export.h"

#include "Types.h"

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CXVSCROLL = 2;

// SM_CXSCREEN: the setting VELMORA_SCREEN_WIDTH (a positive whole number of
// pixels), else 1024. SM_CXVSCROLL: 17, the width of a vertical scroll bar.
// Any other index answers 0.
VELMORA_EXPORT int GetSystemMetrics(int index);
