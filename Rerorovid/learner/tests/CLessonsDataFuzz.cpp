// Fuzz target of the activity item record and the "AI%d.dgn" item file. The
// first byte picks the reader (even: one item record, from memory and from a
// file, with the same item; odd: an item file through CLessonsData::Load); the
// rest is the input. What loads saves and loads back to the same bytes; a
// failed item read leaves a fresh item.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CActItem.h"
#include "CFile.h"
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

bool LoadItem(CFile& file, CActItem& item)
{
    CArchive ar(&file, CArchive::load);
    try {
        item.Serialize(ar);
    } catch (const CException&) {
        return false;
    }
    return true;
}

bool LoadItem(const std::vector<BYTE>& bytes, CActItem& item)
{
    CMemFile file(bytes);
    return LoadItem(file, item);
}

bool Fresh(const CActItem& item)
{
    return item.m_Type == CDiagActTypes::NoType && item.GetAddInfo() == nullptr && item.m_LexLinks.empty();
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
        const bool loaded = LoadItem(std::vector<BYTE>(data + 1, data + size), item);
        {
            // Read from a file, the record gives the same item.
            FuzzPut(folder + "/item", data + 1, size - 1);
            CFile file(UnmapPath(folder + "/item"), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
            CActItem fromFile;
            Check(LoadItem(file, fromFile) == loaded);
            Check(loaded ? StoreItem(fromFile) == StoreItem(item) : Fresh(fromFile));
        }
        if (!loaded) {
            Check(Fresh(item));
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
