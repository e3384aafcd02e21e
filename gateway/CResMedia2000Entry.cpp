/*
 * Archives one type-2000 info record and deep-copies another record into it. The multilingual name
 * is rebuilt text by text, so no text object is shared with the source.
 */
#include "CResMedia2000Entry.h"

IMPLEMENT_DYNAMIC(CResMedia2000Entry, CObject)

CResMedia2000Entry::CResMedia2000Entry() = default;

CResMedia2000Entry::~CResMedia2000Entry() = default;

void CResMedia2000Entry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_byGroup;
    else ar >> m_byGroup;
    m_Name.Serialize(ar);
    m_Media.Serialize(ar);
}

void CResMedia2000Entry::CopyFrom(const CResMedia2000Entry& source)
{
    // A copy onto itself returns early. Otherwise m_Name.RemoveAll would empty the source before
    // it is read.
    if (&source == this) return;
    m_byGroup = source.m_byGroup;
    m_Name.RemoveAll();
    const CMultiLangText& texts = source.m_Name;
    for (DWORD i = 0; i < texts.GetCount(); ++i) {
        // A source loaded whole has a key for each text.
        const BYTE key = i < texts.GetKeys().GetSize() ? texts.GetKeyAt(i) : BYTE(255);
        CxWcpString* text = m_Name.Add(key);
        // A text that is null in the source still gets a slot under its key, left as Add made it.
        if (const CxWcpString* from = texts.GetAt(i)) {
            text->m_CodePage = from->m_CodePage;
            text->m_Text = from->m_Text;
        }
    }
    m_Media.m_byKind = source.m_Media.m_byKind;
    m_Media.m_wType = source.m_Media.m_wType;
    m_Media.m_dwMediaId = source.m_Media.m_dwMediaId;
}
