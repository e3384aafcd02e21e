// Fuzz target of the learner profile readers. The first byte picks the
// reader: 0 the lexical map, 1 the grammar map (the rest is their archive),
// 2 "Profile.dgn", 3 an older-layout ".pfl" file (the rest is the file).
// A map reads the same from memory and from a file; one that loads stores
// and loads back equal; a failed load leaves it empty. A profile file that loads saves and loads back equal; a taken-over
// file of a version above 2 is written as "Profile.dgn".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CFile.h"
#include "CLexProfile.h"
#include "CMemFile.h"
#include "CProfile.h"
#include "FileAndSystemUtilities.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

template <typename P>
bool LoadMap(CFile& file, P& profile)
{
    try {
        CArchive ar(&file, CArchive::load);
        profile.Serialize(ar);
    } catch (...) {
        return false;
    }
    return true;
}

template <typename P>
void RoundTrip(const std::uint8_t* data, std::size_t size)
{
    P profile;
    CMemFile memory(data, size);
    const bool loaded = LoadMap(memory, profile);
    // Read from a file, the map is the same.
    static const std::string path = FuzzFolder("profilefuzz") + "/map";
    FuzzPut(path, data, size);
    {
        P fromFile;
        CFile file(UnmapPath(path), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        Check(LoadMap(file, fromFile) == loaded);
        Check(fromFile.GetRecords() == profile.GetRecords());
    }
    if (!loaded) {
        Check(profile.GetRecords().empty());
        return;
    }
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        profile.Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes = out.GetData();
    P again;
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    again.Serialize(ar);
    Check(again.GetRecords() == profile.GetRecords());
}

void LoadFile(const std::uint8_t* data, std::size_t size, bool older)
{
    static const std::string folder = FuzzFolder("profilefuzz");
    static const bool made = std::filesystem::create_directory(folder + "/profiles");
    (void)made;
    const std::string file = older ? folder + "/profiles/a.pfl" : folder + "/Profile.dgn";
    std::error_code ec;
    std::filesystem::remove(folder + "/Profile.dgn", ec);
    if (older) FuzzPut(folder + "/profiles/profiles.map", "", 0);
    FuzzPut(file, data, size);
    const CString win = UnmapPath(folder);
    CProfile profile;
    if (!profile.Load(win)) return;
    LONG version = 0;
    if (size >= 4) version = LONG(DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24);
    // Only the versions the reader knows load.
    Check(version >= 1 && version <= 4);
    if (older) {
        Check(FileExists(win + "\\Profile.dgn") == (version > 2));
        if (version <= 2) Check(profile.IsEmpty());
    } else {
        Check(profile.Save());
    }
    if (version <= 2) return;
    CProfile again;
    Check(again.Load(win));
    Check(again.GetLexProfile().GetRecords() == profile.GetLexProfile().GetRecords());
    Check(again.GetGramProfile().GetRecords() == profile.GetGramProfile().GetRecords());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    switch (data[0] & 3) {
    case 0: RoundTrip<CLexProfile>(data + 1, size - 1); break;
    case 1: RoundTrip<CGramProfile>(data + 1, size - 1); break;
    default: LoadFile(data + 1, size - 1, (data[0] & 3) == 3); break;
    }
    return 0;
}
