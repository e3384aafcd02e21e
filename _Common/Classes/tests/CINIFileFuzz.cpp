// Fuzz target: an INI file from any bytes, then edits and look-ups, each
// checked against the plain walk.
#include "IniFuzzOps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    CINIFile ini;
    inifuzz::Fill(ini, in);
    inireference::RefIni walk(false);
    inifuzz::Copy(ini, walk);
    for (int steps = 0; steps < 64 && in.remaining_bytes() > 0; ++steps)
        inifuzz::Step(ini, walk, inifuzz::NextOp(in, inireference::kBaseOps));
    SetACP(1252);
    return 0;
}
