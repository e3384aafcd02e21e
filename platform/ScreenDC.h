// The screen's device context, used to measure text (96 dpi). By default a
// Cairo context on a 1 x 1 image; tests install a factory of their own.
#pragma once

#include "Export.h"

#include <functional>
#include <memory>

#include "CDC.h"

using ScreenDCFactory = std::function<std::unique_ptr<CDC>()>;

VELMORA_EXPORT std::unique_ptr<CDC> CreateScreenDC();
// Installs a factory (an empty one restores the default) and returns the one before.
VELMORA_EXPORT ScreenDCFactory SetScreenDCFactory(ScreenDCFactory factory);
