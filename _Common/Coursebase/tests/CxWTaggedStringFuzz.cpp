// A tagged string read from outside bytes: the read either ends with the
// archive's exception or gives a string whose parts the operations walk,
// whatever ranges they hold.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CException.h"
#include "CMemFile.h"
#include "CxWTaggedString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;  // the parts walk is quadratic by design
    CMemFile in(data, size);
    CxWTaggedString s;
    try {
        CArchive ar(&in, CArchive::load);
        s.Serialize(ar);
    } catch (const CException&) {
        return 0;
    }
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
