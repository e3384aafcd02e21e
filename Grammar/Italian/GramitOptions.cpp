/*
 * Creates and reads the style-profile options file. GramitSelectProfile locks the session and
 * calls GramitReadOptions for set 1. GramitReadOptions opens the file at GramitOptionsPath; when
 * that fails, BuildOptions builds all 18 records from the open container's LEX.004, and the
 * records are saved before the file is opened again. Each record gives 4 parameter bytes, which
 * are also copied to g_aProfileLimits, and 54 switch bytes in three runs of 18.
 */
#include "GramitOptions.h"

#include <cstring>

#include "CSaveFile.h"
#include "GramitContainer.h"
#include "GramitServices.h"
#include "GramitSession.h"
#include "GramitState.h"
#include "SystemFolders.h"

namespace {

constexpr DWORD kLex004Records = 9;
constexpr DWORD kLex004Size = kLex004Records * kGramitOptionRecordSize;
// LEX.004's records in the order of profiles 0 to 5.
constexpr int kProfileRecords[6] = {7, 4, 8, 0, 3, 5};
// The byte offsets in record 4 (profile 1) of the rules it turns off: 2, 3,
// 5, 11, 12, 13, 35, 36, 39, 41 and 53.
constexpr int kGenericOff[] = {6, 7, 9, 15, 16, 17, 31, 32, 35, 37, 41};

// The 1080 bytes of a new options file from LEX.004 of the open container;
// false when the container or a whole LEX.004 is missing.
bool BuildOptions(BYTE file[kGramitOptionRecords * kGramitOptionRecordSize])
{
    const WORD index = GramitFindSubFile("LEX.004");
    if (index >= kGramitSubFileCount || !g_hContainer) return false;
    const GramitSubFile& sub = g_aSubFiles[index];
    if (sub.length < kLex004Size) return false;
    // This is 60 bytes longer than LEX.004's nine records, and the tail holds the extra record.
    BYTE records[kLex004Size + kGramitOptionRecordSize] = {};
    if (GramitSeek(g_hContainer, static_cast<LONG>(sub.offset), 0) != sub.offset ||
        GramitReadFile(g_hContainer, records, kLex004Size) != kLex004Size)
        return false;
    // Bytes 4 to 57 are switches: 0 and 1 swap, and any other value stays as it is.
    for (DWORD r = 0; r < kLex004Records; ++r)
        for (DWORD b = 4; b <= 57; ++b) {
            BYTE& v = records[r * kGramitOptionRecordSize + b];
            if (v <= 1) v = static_cast<BYTE>(1 - v);
        }
    BYTE* extra = records + kLex004Size;
    extra[0] = 18;
    extra[1] = 99;
    extra[2] = 40;
    extra[3] = 22;
    std::memset(extra + 4, 1, 54);
    // This runs after the swap, so these bytes of profile 1 end up 0 whatever LEX.004 holds.
    for (int offset : kGenericOff) records[4 * kGramitOptionRecordSize + offset] = 0;
    BYTE* out = file;
    // Each set is the 6 profile records followed by the extra record 3 times, so 2 × 9 × 60 = 1080
    // bytes.
    for (int set = 0; set < 2; ++set) {
        for (int record : kProfileRecords) {
            std::memcpy(out, records + record * kGramitOptionRecordSize, kGramitOptionRecordSize);
            out += kGramitOptionRecordSize;
        }
        for (int i = 0; i < 3; ++i) {
            std::memcpy(out, extra, kGramitOptionRecordSize);
            out += kGramitOptionRecordSize;
        }
    }
    return true;
}

// Reads up to n bytes into to; only the bytes read are changed.
void ReadInto(GramitFile file, BYTE* to, DWORD n)
{
    // n must not exceed 18, and a short read copies only the bytes that arrived.
    BYTE part[18];
    const DWORD got = GramitReadFile(file, part, n);
    std::memcpy(to, part, got);
}

}  // namespace

CString GramitOptionsPath()
{
    CString folder = GetWindowsFolder();
    if (folder.IsEmpty()) return CString();
    // A trailing backslash is dropped so that the file name follows a single separator.
    if (folder[folder.GetLength() - 1] == '\\') folder = folder.Left(folder.GetLength() - 1);
    return folder + "\\gramit32.cfg";
}

bool GramitReadOptions(BYTE* switches, BYTE* parameters, WORD profile, WORD set)
{
    const CString path = GramitOptionsPath();
    if (path.IsEmpty()) return false;
    GramitFile file = GramitOpenFile(path);
    if (!file) {
        BYTE created[kGramitOptionRecords * kGramitOptionRecordSize];
        if (!BuildOptions(created) || !SaveFileWhole(path, created, sizeof created)) return false;
        file = GramitOpenFile(path);
        if (!file) return false;
    }
    // Example: set 1, profile 2 gives (9 + 2) × 60 = 660.
    const DWORD at = (DWORD{9} * set + profile) * kGramitOptionRecordSize;
    if (GramitSeek(file, static_cast<LONG>(at), 0) == at) {
        ReadInto(file, parameters, 4);
        ReadInto(file, switches, 18);
        ReadInto(file, switches + 26, 18);
        ReadInto(file, switches + 52, 18);
    }
    // This runs even when the seek fails, and the limits then take the parameters' earlier values.
    std::memcpy(g_aProfileLimits, parameters, 4);
    GramitCloseFile(file);
    return true;
}

WORD GramitSelectProfile(WORD session, WORD profile, void* /*reserved*/)
{
    if (!GramitLockSession(session)) return 9;
    const bool read = GramitReadOptions(g_aRuleSwitches, g_aProfileParams, profile, 1);
    // The copy is made even when reading failed.
    std::memcpy(g_aProfileSwitches, g_aRuleSwitches, sizeof g_aProfileSwitches);
    GramitUnlockSession(session);
    return read ? 0 : 1;
}
