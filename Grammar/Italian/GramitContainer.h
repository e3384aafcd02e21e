// The Grammar.lex container: a directory of 23 entries of 22 bytes (a name
// of 14 bytes, NUL-terminated inside them, a 32-bit offset and a 32-bit
// length, little-endian) followed by the sub-files.
#pragma once

#include "Types.h"

inline constexpr int kGramitSubFileCount = 23;
inline constexpr int kGramitDirectoryEntrySize = 22;
inline constexpr int kGramitSubFileNameSize = 14;

// The 23 sub-files, in the order the writer lays the directory out.
inline constexpr const char* kGramitSubFileNames[kGramitSubFileCount] = {
    "LEXRUL.MSG",   "LEX.020",     "POINTER.LNK", "ATTRIBUT.TXT", "POINTER.DIC", "FIRST3.DAT",
    "MINI.DIC",     "TEMPI.TXT",   "RESTI.DIC",   "PAROLE.DIC",   "LEXRUL.RL1",  "LEXRUL.RL2",
    "LEXRUL.RL3",   "SPELLS.TXT",  "SPELLSI.TXT", "SPELLP.TXT",   "SPELLPI.TXT", "LPESI.TXT",
    "WRFORM.TXT",   "LEX.004",     "ERRATA00.ODC", "ERRATA00.ODX", "EXPLICA.TXT",
};

// The index (0 to 22) of the first entry of g_aSubFiles named name, byte
// for byte; 65535 when none is.
WORD GramitFindSubFile(const char* name);
