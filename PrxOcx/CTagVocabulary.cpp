/*
 * Defines the constant vocabulary and its sentinel, and looks attributes up by index or by name,
 * returning the sentinel instead of failing.
 */
#include "CTagVocabulary.h"

#include "CxWString.h"

constinit const CTagAttribute g_InvalidTagAttribute = {u"*Invalid*", 9, CTagAttribute::INVALID_INDEX,
                                                       CTagAttribute::INVALID_KIND};

constinit const CTagVocabulary g_TagVocabulary;

const CTagAttribute& CTagVocabulary::GetAt(DWORD index) const
{
    return index < ATTRIBUTE_COUNT ? m_Attributes[index] : g_InvalidTagAttribute;
}

const CTagAttribute& CTagVocabulary::Find(const WCHAR* name, int length) const
{
    if (!name || length <= 0) return g_InvalidTagAttribute;
    // Linear search: names of another length are skipped, then units are compared exactly, so "b"
    // does not match "B".
    for (const CTagAttribute& a : m_Attributes) {
        if (a.m_NameLength != length) continue;
        int k = 0;
        while (k < length && a.m_Name[k] == name[k]) ++k;
        if (k == length) return a;
    }
    return g_InvalidTagAttribute;
}

const CTagAttribute& CTagVocabulary::Find(const CxWString& name) const
{
    return Find(name.GetString(), name.GetLength());
}
