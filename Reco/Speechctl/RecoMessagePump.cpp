#include "RecoMessagePump.h"

#include <chrono>
#include <thread>

// No thread queue yet: the wait only lets time pass.
bool PumpRecoMessages(DWORD timeoutMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return false;
}
