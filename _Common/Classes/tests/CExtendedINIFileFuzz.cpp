// Fuzz target: an extended INI file from any bytes, then block, section and
// key edits and look-ups.
#include "CExtendedINIFile.h"
#include "IniFuzzOps.h"

namespace {

void RunBlock(CExtendedINIFile& ini, int op, FuzzedDataProvider& in)
{
    using inifuzz::Name;
    CStringArray names;
    switch (op) {
    case 0: ini.SetBlock(Name(in)); break;
    case 1: ini.SetBlockSection(Name(in), Name(in)); break;
    case 2: ini.GetBlockString(Name(in), Name(in), Name(in)); break;
    case 3: ini.GetBlockNames(names); break;
    case 4: ini.GetBlockSectionNames(Name(in), names); break;
    case 5: ini.GetBlockSectionKeys(Name(in), Name(in), names); break;
    case 6: ini.AddBlock(Name(in)); break;
    case 7: ini.AddSectionInBlock(Name(in)); break;
    case 8: ini.AddBlockSection(Name(in), Name(in)); break;
    case 9: ini.SetBlockString(Name(in), Name(in), Name(in), Name(in)); break;
    case 10: ini.SetSectionStringInBlock(Name(in), Name(in), Name(in)); break;
    case 11: ini.DeleteBlock(Name(in)); break;
    case 12: ini.DeleteBlockSection(Name(in), Name(in)); break;
    case 13: ini.DeleteSectionInBlock(Name(in)); break;
    case 14: ini.DeleteBlockSectionKey(Name(in), Name(in), Name(in)); break;
    case 15: ini.DeleteSectionKeyInBlock(Name(in), Name(in)); break;
    default: ini.SkipToNextBlock(); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    CExtendedINIFile ini;
    inifuzz::Fill(ini, in);
    for (int steps = 0; steps < 64 && in.remaining_bytes() > 0; ++steps) {
        const int op = in.ConsumeIntegralInRange(0, inifuzz::kOps + 16);
        if (op < inifuzz::kOps) inifuzz::Run(ini, op, in);
        else RunBlock(ini, op - inifuzz::kOps, in);
        inifuzz::Check(ini);
        // A named block's selection stands on its block line.
        if (ini.m_BlockFound && ini.m_BlockLine > 0 &&
            (ini.m_BlockLine >= ini.m_LineCount || ini.m_Lines[ini.m_BlockLine].Left(1) != "{"))
            __builtin_trap();
    }
    return 0;
}
