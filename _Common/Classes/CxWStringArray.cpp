/*
 * Owns wide strings through the pointers in m_Array. Every removal deletes the pointee before the
 * array shrinks, and the destructor runs RemoveAll. Element reads go through GetAt, which turns a
 * null slot or an index out of range into an empty string, so trimming and storing treat a null
 * slot as empty text.
 */
#include "CxWStringArray.h"

#include "CodePage.h"

CxWStringArray::~CxWStringArray()
{
    RemoveAll();
}

CxWString CxWStringArray::GetAt(DWORD i) const
{
    if (i >= m_Array.GetSize() || !m_Array[i]) return CxWString();
    return *m_Array[i];
}

void CxWStringArray::RemoveAll()
{
    for (DWORD i = 0; i < m_Array.GetSize(); ++i) delete m_Array[i];
    m_Array.SetSize(0);
}

bool CxWStringArray::FindNoCase(const CxWString& text, unsigned* index) const
{
    for (DWORD i = 0; i < m_Array.GetSize(); ++i) {
        if (!m_Array[i] || _wcsicmp(*m_Array[i], text) != 0) continue;
        if (index) *index = i;
        return true;
    }
    return false;
}

int CxWStringArray::TrimLeftBlanks()
{
    for (DWORD i = 0; i < m_Array.GetSize(); ++i) {
        // Rebuilt from GetAt, so a null slot becomes an allocated empty string instead of being
        // skipped.
        CxWString* s = new CxWString(GetAt(i));
        s->TrimLeft(u' ');
        delete m_Array[i];
        m_Array[i] = s;
    }
    return static_cast<int>(m_Array.GetSize());
}

int CxWStringArray::TrimRightBlanks()
{
    for (DWORD i = 0; i < m_Array.GetSize(); ++i) {
        CxWString* s = new CxWString(GetAt(i));
        s->TrimRight(u' ');
        delete m_Array[i];
        m_Array[i] = s;
    }
    return static_cast<int>(m_Array.GetSize());
}

void CxWStringArray::RemoveEmpty()
{
    // Walks backward so that the shifting done by RemoveAt never skips the element after a removed
    // one; a null slot counts as empty.
    for (DWORD i = m_Array.GetSize(); i-- > 0;) {
        if (m_Array[i] && !m_Array[i]->IsEmpty()) continue;
        delete m_Array[i];
        m_Array.RemoveAt(i);
    }
}

void CxWStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Array.GetSize();
        for (DWORD i = 0; i < m_Array.GetSize(); ++i) ar << GetAt(i);
        return;
    }
    RemoveAll();
    DWORD count;
    ar >> count;
    for (DWORD i = 0; i < count; ++i) {
        CxWString* s = new CxWString;
        // A string joins the array only once it is fully read; a failed read frees it and
        // rethrows, keeping the earlier elements.
        try {
            ar >> *s;
        } catch (...) {
            delete s;
            throw;
        }
        m_Array.Add(s);
    }
}
