// A tagged string read from outside bytes: the read either ends with the
// archive's exception or gives a string whose parts the operations walk,
// whatever ranges they hold. The same bytes read from a file give the same string.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CException.h"
#include "CMemFile.h"
#include "CxWTaggedString.h"
#include "PathMap.h"
#include "../../../platform/tests/FuzzFolder.h"

namespace {

// Reads a string from file: false when the archive threw.
bool ReadFrom(CFile& file, CxWTaggedString& s)
{
    try {
        CArchive ar(&file, CArchive::load);
        s.Serialize(ar);
    } catch (const CException&) {
        return false;
    }
    return true;
}

std::vector<BYTE> Stored(CxWTaggedString& s)
{
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    s.Serialize(ar);
    ar.Close();
    return out.GetData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;  // the parts walk is quadratic by design
    CMemFile in(data, size);
    CxWTaggedString s;
    const bool read = ReadFrom(in, s);
    // The same bytes from a file: the same outcome, the same string.
    static const std::string path = FuzzFolder("taggedfuzz") + "/in.bin";
    FuzzPut(path, data, size);
    CFile onDisk;
    if (!onDisk.Open(UnmapPath(path), CFile::modeRead | CFile::typeBinary)) std::abort();
    CxWTaggedString fromFile;
    if (ReadFrom(onDisk, fromFile) != read || (read && Stored(fromFile) != Stored(s))) std::abort();
    if (!read) return 0;
    if (s.m_Parts.GetSize() > 64) return 0;
    const WORD id = s.m_Parts.GetSize() ? s.m_Parts.GetData()[0].m_Tag.m_wId : 0;
    CxWTaggedStringArray pieces;
    CxByteArray kinds;
    s.Split(id, pieces, kinds);
    if (pieces.GetSize() != kinds.GetSize()) std::abort();
    CxWcpStringArray texts;
    CxArray<LONGLONG> values;
    s.GetParts(id, texts, &values);
    CxWTaggedString copy(s);
    copy += s;
    copy.TagRuns(1, CxWString(u" ,"));
    return 0;
}
