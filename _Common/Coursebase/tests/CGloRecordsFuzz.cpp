// The ten glossary records read from arbitrary archive bytes: the first byte
// chooses the record type and the schema the archive gives the sounds. The
// records are read from memory and from a file, and both reads must store
// back the same bytes and stop at the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CFile.h"
#include "CGloV6.h"
#include "CMemFile.h"
#include "PathMap.h"
#include "../../../platform/tests/FuzzFolder.h"

namespace {

// The bytes of every record read, stored back; "|end" where the archive threw.
template <class Record>
std::string ReadAll(CArchive& ar)
{
    std::string transcript;
    try {
        for (int i = 0; i < 64; ++i) {
            Record record;
            record.Serialize(ar);
            Record copy(record);
            copy = record;
            CMemFile out;
            CArchive back(&out, CArchive::store);
            copy.Serialize(back);
            back.Close();
            transcript.append(out.GetData().begin(), out.GetData().end());
            transcript += '|';
        }
    } catch (const CArchiveException&) {
        transcript += "|end";
    }
    return transcript;
}

std::string ReadRecords(CFile& file, uint8_t choice)
{
    CArchive ar(&file, CArchive::load);
    if (choice & 0x80) ar.SetObjectSchema(1);
    switch (choice % 10) {
        case 0: return ReadAll<CGloFN>(ar);
        case 1: return ReadAll<CGloWriting>(ar);
        case 2: return ReadAll<CGloCloud>(ar);
        case 3: return ReadAll<CGloSound>(ar);
        case 4: return ReadAll<CGloLink>(ar);
        case 5: return ReadAll<CGloReco>(ar);
        case 6: return ReadAll<CGloFNTranslation>(ar);
        case 7: return ReadAll<CGloComment>(ar);
        case 8: return ReadAll<CGloSortedFN>(ar);
        default: return ReadAll<CGloLetter>(ar);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    CMemFile memory(data + 1, size - 1);
    const std::string fromMemory = ReadRecords(memory, choice);

    static const std::string path = FuzzFolder("glorecordsfuzz") + "/in.bin";
    FuzzPut(path, data + 1, size - 1);
    CFile onDisk;
    if (!onDisk.Open(UnmapPath(path), CFile::modeRead | CFile::typeBinary)) std::abort();
    if (ReadRecords(onDisk, choice) != fromMemory) std::abort();
    return 0;
}
