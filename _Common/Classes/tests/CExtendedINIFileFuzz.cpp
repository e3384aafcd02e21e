// Fuzz target: an extended INI file from any bytes, then block, section and
// key edits and look-ups, each checked against the plain walk.
#include "CExtendedINIFile.h"
#include "IniFuzzOps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    CExtendedINIFile ini;
    inifuzz::Fill(ini, in);
    inireference::RefIni walk(true);
    inifuzz::Copy(ini, walk);
    bool replaced = false;  // SetText and SetLines keep the block selection as it stands
    for (int steps = 0; steps < 64 && in.remaining_bytes() > 0; ++steps) {
        const inireference::IniOp op = inifuzz::NextOp(in, inireference::kAllOps);
        replaced = replaced || op.code == 17 || op.code == 18;
        inifuzz::Step(ini, walk, op);
        // A named block's selection stands on its block line.
        if (!replaced && ini.m_BlockFound && ini.m_BlockLine > 0 &&
            (ini.m_BlockLine >= ini.m_LineCount || ini.m_Lines[ini.m_BlockLine].Left(1) != "{"))
            __builtin_trap();
    }
    SetACP(1252);
    return 0;
}
