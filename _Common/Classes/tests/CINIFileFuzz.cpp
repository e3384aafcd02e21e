// Fuzz target: an INI file from any bytes, then edits and look-ups.
#include "IniFuzzOps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    CINIFile ini;
    inifuzz::Fill(ini, in);
    for (int steps = 0; steps < 64 && in.remaining_bytes() > 0; ++steps) {
        inifuzz::Run(ini, in.ConsumeIntegralInRange(0, inifuzz::kOps - 1), in);
        inifuzz::Check(ini);
    }
    return 0;
}
