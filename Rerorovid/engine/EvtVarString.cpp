/*
 * Reads and writes the text field in binary archives and text records, copies it between fields,
 * and quotes it for dumps.
 */
#include "EvtVarString.h"

#include <cstdint>
#include <string>

CArchive& EvtVarString::Store(CArchive& ar) const
{
    // StoredLength caps the length at 65535, so the WORD prefix always equals the number of bytes
    // written; a 70000-character text stores 65535.
    const int n = StoredLength();
    ar << static_cast<WORD>(n);
    ar.Write(m_text.c_str(), static_cast<UINT>(n));
    return ar;
}

CArchive& EvtVarString::Load(CArchive& ar)
{
    WORD n = 0;
    ar >> n;
    // The length is checked against the bytes left before anything is allocated.
    if (ar.GetBytesLeft() < n) {
        m_text.Empty();
        throw CArchiveException(CArchiveException::generic);
    }
    std::string bytes(n, '\0');
    ar.ReadExact(bytes.data(), n);
    m_text = CString(std::move(bytes));
    return ar;
}

bool EvtVarString::Parse(const char*& cursor)
{
    const char* p = cursor;
    std::int32_t n = 0;
    // A negative length is rejected.
    if (!ScanValue(p, n) || n < 0) return false;
    const std::size_t length = static_cast<std::size_t>(n);
    if (BoundedLength(p, length) < length) return false;
    m_text = CString(p, n);
    p += length;
    // The separator after the text is skipped, but the NUL is not, so the cursor never passes the
    // end.
    if (*p != '\0') ++p;
    cursor = p;
    return true;
}

void EvtVarString::Assign(const EvtVarBase& other)
{
    if (const auto* same = dynamic_cast<const EvtVarString*>(&other)) m_text = same->m_text;
}

CString EvtVarString::ToString() const { return "\"" + m_text + "\"\n"; }
