// Shared by the INI fuzz targets: the lines from the input's bytes (through a
// file or as text), then edits and look-ups that the input chooses.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "CINIFile.h"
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

// One operation of CINIFile chosen by op.
inline void Run(CINIFile& ini, int op, FuzzedDataProvider& in)
{
    CStringArray names;
    switch (op) {
    case 0: ini.SetSection(Name(in)); break;
    case 1: ini.GetString(Name(in)); break;
    case 2: ini.GetSectionInt(Name(in), Name(in)); break;
    case 3: ini.GetSectionDouble(Name(in), Name(in)); break;
    case 4: ini.SetString(Name(in), Name(in)); break;
    case 5: ini.SetSectionString(Name(in), Name(in), Name(in)); break;
    case 6: ini.DeleteKey(Name(in)); break;
    case 7: ini.DeleteSectionKey(Name(in), Name(in)); break;
    case 8: ini.DeleteSection(Name(in)); break;
    case 9: ini.AddSection(Name(in)); break;
    case 10: ini.GetSectionKeys(Name(in), names); break;
    case 11: ini.GetKeys(names); break;
    case 12: ini.GetSectionNames(names); break;
    case 13: ini.SkipToNextSection(); break;
    case 14: ini.GetNormalizedText("\n"); break;
    case 15: ini.GetSectionBool(Name(in), Name(in)); break;
    default: ini.GetText("|"); break;
    }
}

constexpr int kOps = 17;

}  // namespace inifuzz
