// Run-time classes and archive forms of the platform collections.
#include "CArchive.h"
#include "CMapPtrToPtr.h"
#include "CMapStringToString.h"
#include "CObArray.h"
#include "CPtrArray.h"
#include "CStringArray.h"

IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_items.size()));
        for (const CString& s : m_items) ar << s;
    } else {
        RemoveAll();
        DWORD n = ar.ReadCount();
        ar.CheckAvailable(n);  // each string takes at least its length byte
        for (DWORD i = 0; i < n; ++i) {
            CString s;
            ar >> s;
            m_items.push_back(std::move(s));
        }
    }
}

void CObArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_items.size()));
        for (CObject* o : m_items) ar << o;
    } else {
        RemoveAll();
        DWORD n = ar.ReadCount();
        ar.CheckAvailable(ULONGLONG(n) * 2);  // each object takes at least its tag
        for (DWORD i = 0; i < n; ++i) {
            CObject* o = nullptr;
            ar >> o;
            m_items.push_back(o);
        }
    }
}

void CMapStringToString::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_keys.size()));
        for (const CString& k : m_keys) ar << k << m_values.at(k.str());
    } else {
        RemoveAll();
        DWORD n = ar.ReadCount();
        ar.CheckAvailable(ULONGLONG(n) * 2);
        for (DWORD i = 0; i < n; ++i) {
            CString k, v;
            ar >> k >> v;
            SetAt(k, v);
        }
    }
}
