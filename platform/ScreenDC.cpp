/*
 * Hands out the screen device context from a factory that can be swapped at run time under a
 * mutex, and falls back to a 1 x 1 Cairo context.
 */
#include "ScreenDC.h"

#include <mutex>
#include <utility>

#include "CCairoDC.h"

namespace {

std::mutex g_lock;
ScreenDCFactory g_factory;

}  // namespace

std::unique_ptr<CDC> CreateScreenDC()
{
    ScreenDCFactory factory;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The factory is copied and called outside the lock, so it may itself call
        // SetScreenDCFactory without deadlocking.
        factory = g_factory;
    }
    if (factory) {
        std::unique_ptr<CDC> dc = factory();
        if (dc) return dc;
    }
    return std::make_unique<CCairoDC>(1, 1);
}

ScreenDCFactory SetScreenDCFactory(ScreenDCFactory factory)
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::swap(g_factory, factory);
    return factory;
}
