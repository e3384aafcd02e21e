// Shared by the INI fuzz targets: the lines from the input's bytes (through a
// file or as text), then edits and look-ups that the input chooses, each run
// on the file and on the plain walk of IniReference.h and compared.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "CINIFile.h"
#include "IniReference.h"
#include "PathMap.h"
#include "../../../platform/tests/FuzzFolder.h"

namespace inifuzz {

inline CString Name(FuzzedDataProvider& in) { return CString(in.ConsumeRandomLengthString(12)); }

// A file of the fuzzer's own, in a private folder.
inline const std::string& LinuxFile()
{
    static const std::string path = FuzzFolder("inifuzz") + "/fuzz.ini";
    return path;
}

// The file's lines are the bytes read back, or the bytes given as text.
inline void Fill(CINIFile& ini, FuzzedDataProvider& in)
{
    const bool throughFile = in.ConsumeBool();
    const std::string bytes = in.ConsumeRandomLengthString(4096);
    if (throughFile) {
        FILE* f = std::fopen(LinuxFile().c_str(), "wb");
        if (!f) std::abort();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        if (!ini.Load(UnmapPath(LinuxFile()))) std::abort();
    } else {
        ini.SetText(CString(bytes));
    }
}

// What every operation keeps: the count matches the lines and a selection
// stands on a line that exists.
inline void Check(const CINIFile& ini)
{
    if (ini.m_LineCount != ini.m_Lines.GetSize()) __builtin_trap();
    if (ini.m_SectionFound && (ini.m_SectionLine < 0 || ini.m_SectionLine >= ini.m_LineCount)) __builtin_trap();
}

// The next operation of the input: its code below ops and its texts.
inline inireference::IniOp NextOp(FuzzedDataProvider& in, int ops)
{
    inireference::IniOp o;
    o.code = in.ConsumeIntegralInRange(0, ops - 1);
    if (o.code == 17) {
        o.a = CString(in.ConsumeRandomLengthString(256));
        return o;
    }
    o.a = Name(in);
    o.b = Name(in);
    o.c = Name(in);
    o.d = Name(in);
    o.n = in.ConsumeIntegralInRange(-2, 40);
    return o;
}

// Runs the operation on the file and on the plain walk; any difference in
// the result, the lines or the selection is a fault.
inline void Step(CINIFile& ini, inireference::RefIni& walk, const inireference::IniOp& op)
{
    if (inireference::Run(ini, op) != inireference::Run(walk, op)) __builtin_trap();
    if (inireference::Describe(ini) != inireference::Describe(walk)) __builtin_trap();
    Check(ini);
}

// The walk's copy of a file just filled.
inline void Copy(const CINIFile& ini, inireference::RefIni& walk)
{
    walk.def = ini.m_Default;
    walk.SetLines(ini.m_Lines);
}

}  // namespace inifuzz
