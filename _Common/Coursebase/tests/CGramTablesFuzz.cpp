// Fuzzes the grammar's table files: the first byte picks one of the nine
// t_Gr_* tables, the rest becomes that file in a private folder (no CRC entry,
// so nothing to check against), which the grammar then loads and queries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CGramV6Impl.h"
#include "CNotifier.h"
#include "CShareFile.h"
#include "PathMap.h"
#include "../../../platform/tests/FuzzFolder.h"

namespace {

class QuietNotifier : public CNotifier {
public:
    int MessageBox(const char*, const char*, UINT) override { return IDOK; }
};

const char* const kFiles[] = {"t_Gr_Points.set", "t_Gr_Titles.set", "t_Gr_Pictures.set", "t_Gr_Subpoints.set",
                              "t_Gr_Parts.set", "t_Gr_SubpointTitles.set", "t_Gr_keywords.set", "t_Gr_Links.set",
                              "t_Gr_Bubbles.set"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietNotifier notifier;
    static const bool once = [] {
        SetNotifier(&notifier);
        CShareFile::SetRetryParameters(0, 1);
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    const unsigned table = data[0] % 9;
    const std::string& folder = FuzzFolder("gramfuzz");
    const std::string file = folder + "/" + kFiles[table];
    FuzzPut(file, data + 1, size - 1);

    CGramV6Impl g;
    g.SetFolder(UnmapPath(folder));
    bool (CGramV6Impl::*const loads[])(BYTE) = {
        &CGramV6Impl::SerializePoints,   &CGramV6Impl::SerializeTitles,         &CGramV6Impl::SerializePictures,
        &CGramV6Impl::SerializeSubpoints, &CGramV6Impl::SerializeParts,         &CGramV6Impl::SerializeSubpointTitles,
        &CGramV6Impl::SerializeKeywords, &CGramV6Impl::SerializeLinks,          &CGramV6Impl::SerializeBubbles,
    };
    (g.*loads[table])(1);
    std::filesystem::remove(file);

    // The queries over whatever was read.
    std::vector<CGramLink> links;
    g.GetLinks(links, 2, 0);
    std::vector<BYTE> levels;
    g.GetLevels(levels, 0, 0);
    std::vector<WORD> points;
    g.GetPointsByLevel(points, 0, 0, 0, 0);
    if (!g.m_Links.empty()) g.GetPointsByLevel(points, 1, 9, g.m_Links.begin()->m_dwSourceId, 0);
    std::vector<DWORD> found;
    g.FindSubpoints(found, CxWString(u"a"), 1);
    DWORD count = 0;
    if (!g.m_Subpoints.empty()) {
        g.GetKeywordCount(g.m_Subpoints.begin()->m_dwId, count);
        g.GetPartCount(g.m_Subpoints.begin()->m_dwId, 1, count);
    }
    return 0;
}
