// Fuzzes the reading of CRC-guarded files: the bytes become a table file and
// its CRCFile.ini in a private folder, which are then loaded as a .set table,
// read line by line in text mode and read in trailer mode.
// Input: one byte of ini length (times 4), the CRCFile.ini bytes, the table.
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <string>

#include "CArchive.h"
#include "CNotifier.h"
#include "CString.h"
#include "CStringArray.h"
#include "CxCRCFile2.h"
#include "PathMap.h"
#include "../../../platform/tests/FuzzFolder.h"

namespace {

class QuietNotifier : public CNotifier {
public:
    int MessageBox(const char*, const char*, UINT) override { return IDOK; }
};

struct Record {
    CString name;
    DWORD id = 0;
    CStringArray words;
    void Serialize(CArchive& ar)
    {
        ar >> name >> id;
        words.Serialize(ar);
    }
};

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
    size_t iniSize = static_cast<size_t>(data[0]) * 4;
    if (iniSize > size - 1) iniSize = size - 1;
    const std::string& folder = FuzzFolder("crcfuzz");
    FuzzPut(folder + "/CRCFile.ini", data + 1, iniSize);
    FuzzPut(folder + "/t_Fuzz.set", data + 1 + iniSize, size - 1 - iniSize);
    const CString path = UnmapPath(folder) + "\\t_Fuzz.set";

    std::map<DWORD, Record> table;
    LoadSetTable(path, [](DWORD version) { return version < 16; }, table, [](const Record& r) { return r.id; });

    {
        CxCRCFile2 text;
        if (text.Open(path, CFile::modeRead)) {
            CString line;
            for (int i = 0; i < 4096 && text.ReadString(line); ++i) {
            }
            (void)text.IsCrcValid();
            text.Close();
        }
    }
    {
        CxCRCFile2 trailer(1, 0);
        if (trailer.Open(path, CFile::modeRead | CFile::typeBinary)) {
            char buffer[512];
            while (trailer.Read(buffer, sizeof buffer) > 0) {
            }
            (void)trailer.IsCrcValid();
            trailer.Close();
        }
    }
    return 0;
}
