// Style profiles and the options file "\gramit32.cfg" in the Windows folder:
// 60-byte records, record 9 x set + profile; set 0 the profiles as created,
// set 1 the ones in use. A missing file is created from the container's
// LEX.004 (nine records with their switch bytes inverted).
#pragma once

#include "CString.h"
#include "Types.h"

inline constexpr DWORD kGramitOptionRecordSize = 60;
inline constexpr DWORD kGramitOptionRecords = 18;

// 0 after loading record 9 + profile into the rule switches, the profile
// switches and the limits; 9 when no session is open; 1 when the options
// file can be neither read nor created (the switches then keep their
// values).
WORD GramitSelectProfile(WORD session, WORD profile, void* reserved);

// Reads record 9 x set + profile of the options file (4 parameter bytes,
// then switches 0-17, 26-43 and 52-69), creating the file first when it
// cannot be opened; bytes past the file's end are not read and keep their
// values. False when the file can be neither opened nor created.
[[nodiscard]] bool GramitReadOptions(BYTE* switches, BYTE* parameters, WORD profile, WORD set);

// The options file's path: the Windows folder followed by "\gramit32.cfg".
CString GramitOptionsPath();
