// Fuzz target of the activity item record and the "AI%d.dgn" item file. The
// first byte picks the reader (even: one item record from memory, odd: an item
// file through CLessonsData::Load); the rest is the input. What loads saves and
// loads back to the same bytes; a failed item read leaves a fresh item.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CActItem.h"
#include "CLessonsData.h"
#include "CMemFile.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

std::vector<BYTE> StoreItem(CActItem& item)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    item.Serialize(ar);
    ar.Close();
    return file.GetData();
}

bool LoadItem(const std::vector<BYTE>& bytes, CActItem& item)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    try {
        item.Serialize(ar);
    } catch (const CException&) {
        return false;
    }
    return true;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = FuzzFolder("lessonfuzz");
    if (size == 0) return 0;
    if ((data[0] & 1) == 0) {
        CActItem item;
        if (!LoadItem(std::vector<BYTE>(data + 1, data + size), item)) {
            Check(item.m_Type == CDiagActTypes::NoType && item.GetAddInfo() == nullptr && item.m_LexLinks.empty());
            return 0;
        }
        const std::vector<BYTE> stored = StoreItem(item);
        CActItem again;
        Check(LoadItem(stored, again));
        Check(StoreItem(again) == stored);
        CActItem copy(again);
        Check(StoreItem(copy) == stored);
        return 0;
    }
    std::filesystem::create_directories(folder + "/a/Diag");
    std::filesystem::create_directories(folder + "/b/Diag");
    {
        std::ofstream out(folder + "/a/Diag/AI210023000.dgn", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    CLessonsData store;
    if (!store.Load(1, UnmapPath(folder + "/a"), 0, nullptr, nullptr)) return 0;
    if (store.GetLessons().empty()) return 0;
    Check(store.SaveLessonData(210023000, UnmapPath(folder + "/b")));
    const std::string saved = Read(folder + "/b/Diag/AI210023000.dgn");
    CLessonsData again;
    Check(again.Load(1, UnmapPath(folder + "/b"), 0, nullptr, nullptr));
    Check(again.SaveLessonData(210023000, UnmapPath(folder + "/b")));
    Check(Read(folder + "/b/Diag/AI210023000.dgn") == saved);
    return 0;
}
