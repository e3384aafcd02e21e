// Work for GTK's thread (platform_gtk only).
#pragma once

#include <functional>

// Runs work on GTK's main context and waits for it; at once when this
// thread owns that context.
void RunOnGtkThread(const std::function<void()>& work);
