/*
 * Owns code-paged strings through the pointers in m_Array; RemoveAll, a shrinking SetSize and the
 * destructor delete them. Reads go through Element, which puts a shared empty string in place of a
 * null slot. Comparison, sorting, range extraction and storing therefore treat a null slot as
 * empty text with code page 1252. Loading starts from an empty array, and Serialize sends both
 * directions through the stream operators.
 */
#include "CxWcpStringArray.h"

#include "CodePage.h"

namespace {

int CompareElements(const CxWcpString* a, const CxWcpString* b)
{
    // The code page decides first; only equal pages fall back to comparing the texts ignoring
    // case.
    if (a->m_CodePage != b->m_CodePage) return a->m_CodePage < b->m_CodePage ? -1 : 1;
    return _wcsicmp(a->m_Text, b->m_Text);
}

const CxWcpString& Element(const CxArray<CxWcpString*>& a, DWORD i)
{
    // One instance for all calls, returned by reference.
    static const CxWcpString empty;
    return a[i] ? *a[i] : empty;
}

}  // namespace

CxWcpStringArray::~CxWcpStringArray()
{
    RemoveAll();
}

CxWcpString CxWcpStringArray::GetAt(DWORD i) const
{
    if (i >= m_Array.GetSize()) return CxWcpString();
    return Element(m_Array, i);
}

void CxWcpStringArray::SetSize(DWORD n, int growBy)
{
    DWORD old = m_Array.GetSize();
    // Slots past n are freed while they are still reachable, before the array shrinks.
    for (DWORD i = n; i < old; ++i) {
        delete m_Array[i];
        m_Array[i] = nullptr;
    }
    m_Array.SetSize(n, growBy);
    // Each new slot gets a fresh default string, so growing leaves no null slot.
    for (DWORD i = old; i < n; ++i) m_Array[i] = new CxWcpString;
}

void CxWcpStringArray::RemoveAll()
{
    for (DWORD i = 0; i < m_Array.GetSize(); ++i) delete m_Array[i];
    m_Array.SetSize(0);
}

bool CxWcpStringArray::Find(const CxWcpString& key, unsigned* index) const
{
    for (DWORD i = 0; i < m_Array.GetSize(); ++i) {
        if (!m_Array[i] || CompareElements(m_Array[i], &key) != 0) continue;
        if (index) *index = i;
        return true;
    }
    return false;
}

void CxWcpStringArray::Sort(CxArray<unsigned int>* order)
{
    DWORD count = m_Array.GetSize();
    // Starts as the identity and mirrors every element swap, so order[k] ends as the former index
    // of element k.
    if (order) {
        order->SetSize(count);
        for (DWORD k = 0; k < count; ++k) (*order)[k] = k;
    }
    if (count < 2) return;
    // Diminishing-gap swapping sort.
    DWORD gap = count / 2;
    DWORD limit = count - gap;
    for (;;) {
        bool swapped = false;
        DWORD lastSwap = 0;
        for (DWORD i = 0; i < limit; ++i) {
            if (CompareElements(&Element(m_Array, i), &Element(m_Array, i + gap)) <= 0) continue;
            m_Array.Swap(i, i + gap);
            if (order) order->Swap(i, i + gap);
            swapped = true;
            lastSwap = i;
        }
        if (swapped) {
            // A pass with swaps repeats at the same gap with limit lastSwap+1-gap, or 0 when that
            // is not positive. A pass without swaps halves the gap, and a swap-free pass at gap 1
            // ends the sort. Example: count 10, gap 5, last swap at 3 gives limit 0, then gap 2.
            limit = lastSwap + 1 > gap ? lastSwap + 1 - gap : 0;
        } else {
            if (gap == 1) break;
            gap /= 2;
            limit = count - gap;
        }
    }
}

unsigned CxWcpStringArray::ExtractRange(const CxWcpStringArray& source, unsigned first, unsigned last)
{
    RemoveAll();
    DWORD count = source.m_Array.GetSize();
    if (count == 0) return 0;
    ULONGLONG from = first;
    const ULONGLONG to = last;
    ULONGLONG start = 0;  // position of the element in the whole text
    DWORD i = 0;
    // Positions run across the texts as one text. With "abc" and "defg", first 2 and last 4 take
    // "c", then "de", and from ends at 5.
    for (; i < count && from <= to; ++i) {
        const CxWcpString& e = Element(source.m_Array, i);
        ULONGLONG length = static_cast<ULONGLONG>(e.m_Text.GetLength());
        ULONGLONG end = start + length;
        if (end >= from) {
            ULONGLONG n = length < to - start + 1 ? end - from : to - from + 1;
            m_Array.Add(new CxWcpString(e.Mid(static_cast<int>(from - start), static_cast<int>(n))));
            from += n;
        }
        start = end;
    }
    // The source count when every element was visited, otherwise the position after the last
    // character taken.
    return i == count ? count : static_cast<unsigned>(from);
}

bool CxWcpStringArray::operator==(const CxWcpStringArray& other) const
{
    if (m_Array.GetSize() != other.m_Array.GetSize()) return false;
    for (DWORD i = 0; i < m_Array.GetSize(); ++i)
        if (!(Element(m_Array, i).m_Text == Element(other.m_Array, i).m_Text)) return false;
    return true;
}

void CxWcpStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << *this;
    else ar >> *this;
}

CArchive& operator<<(CArchive& ar, const CxWcpStringArray& a)
{
    ar << a.m_Array.GetSize();
    for (DWORD i = 0; i < a.m_Array.GetSize(); ++i) {
        const CxWcpString& e = Element(a.m_Array, i);
        ar << e.m_CodePage << e.m_Text;
    }
    return ar;
}

CArchive& operator>>(CArchive& ar, CxWcpStringArray& a)
{
    DWORD count;
    // The count is read before the old elements are destroyed.
    ar >> count;
    a.RemoveAll();
    for (DWORD i = 0; i < count; ++i) {
        CxWcpString* e = new CxWcpString;
        try {
            ar >> e->m_CodePage >> e->m_Text;
        } catch (...) {
            delete e;
            throw;
        }
        a.m_Array.Add(e);
    }
    return ar;
}
