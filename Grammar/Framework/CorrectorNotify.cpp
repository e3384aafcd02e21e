/*
 * Keeps one replaceable posting callable. The lock guards only copying it; the copy runs unlocked
 * and returns false when none was set.
 */
#include "CorrectorNotify.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_posterLock;
CorrectorPoster g_poster;

}  // namespace

bool PostCorrectorMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CorrectorPoster poster;
    {
        std::lock_guard<std::mutex> lock(g_posterLock);
        poster = g_poster;
    }
    return poster ? poster(window, message, wParam, lParam) : false;
}

void SetCorrectorPoster(CorrectorPoster poster)
{
    std::lock_guard<std::mutex> lock(g_posterLock);
    g_poster = std::move(poster);
}
