// The ten glossary records read from arbitrary archive bytes: the first byte
// chooses the record type and the schema the archive gives the sounds.
#include <cstddef>
#include <cstdint>

#include "CGloV6.h"
#include "CMemFile.h"

namespace {

template <class Record>
void ReadAll(CArchive& ar)
{
    for (int i = 0; i < 64; ++i) {
        Record record;
        record.Serialize(ar);
        Record copy(record);
        copy = record;
        CMemFile out;
        CArchive back(&out, CArchive::store);
        copy.Serialize(back);
        back.Close();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    CMemFile file(data + 1, size - 1);
    try {
        CArchive ar(&file, CArchive::load);
        if (choice & 0x80) ar.SetObjectSchema(1);
        switch (choice % 10) {
            case 0: ReadAll<CGloFN>(ar); break;
            case 1: ReadAll<CGloWriting>(ar); break;
            case 2: ReadAll<CGloCloud>(ar); break;
            case 3: ReadAll<CGloSound>(ar); break;
            case 4: ReadAll<CGloLink>(ar); break;
            case 5: ReadAll<CGloReco>(ar); break;
            case 6: ReadAll<CGloFNTranslation>(ar); break;
            case 7: ReadAll<CGloComment>(ar); break;
            case 8: ReadAll<CGloSortedFN>(ar); break;
            default: ReadAll<CGloLetter>(ar); break;
        }
    } catch (const CArchiveException&) {
    }
    return 0;
}
