// How the worker of a threaded check tells the host's window it is done.
#pragma once

#include <functional>

#include "Types.h"
#include "WindowMessages.h"

using CorrectorPoster = std::function<bool(HWND window, UINT message, WPARAM wParam, LPARAM lParam)>;

// Posts the message to the window's thread; false when it cannot be queued.
bool PostCorrectorMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Replaces the poster (empty: the default); set before checks start.
void SetCorrectorPoster(CorrectorPoster poster);
