/*
 * Implements the tagged string's copying, archive form and part operations: reading out the parts
 * of an id, splitting the text at them, appending with shifted parts, and tagging character runs.
 * Parts and tags are copied as raw bytes so their reserved bytes survive, and the array type
 * deletes the strings it owns.
 */
#include "CxWTaggedString.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Byte copy of a plain-record array, reserved bytes included.
template <class T>
void CopyRecords(CxArray<T>& to, const CxArray<T>& from)
{
    // Emptied first so an empty source leaves an empty destination; the byte copy keeps the
    // reserved bytes that CxWTag's assignment would skip.
    to.SetSize(0);
    if (from.GetSize() == 0) return;
    to.SetSize(from.GetSize());
    std::memcpy(static_cast<void*>(to.GetData()), from.GetData(), size_t(from.GetSize()) * sizeof(T));
}

// The characters first to last (inclusive) of text, clipped to it.
CxWString Range(const CxWString& text, ULONGLONG first, ULONGLONG last)
{
    const ULONGLONG length = ULONGLONG(text.GetLength());
    // An empty range when first lies past the text or last precedes first; last is clipped, so
    // text "abc" with 1..9 gives "bc".
    if (first >= length || last < first) return CxWString();
    const ULONGLONG end = std::min(last, length - 1);
    return text.Mid(int(first), int(end - first + 1));
}

}  // namespace

CxWTaggedString::CxWTaggedString(const CxWTaggedString& other) : CxWcpString(other)
{
    CopyRecords(m_Parts, other.m_Parts);
    CopyRecords(m_Tags, other.m_Tags);
}

CxWTaggedString& CxWTaggedString::operator=(const CxWTaggedString& other)
{
    if (this == &other) return *this;
    CxWcpString::operator=(other);
    CopyRecords(m_Parts, other.m_Parts);
    CopyRecords(m_Tags, other.m_Tags);
    return *this;
}

CxWTaggedString::~CxWTaggedString() = default;

void CxWTaggedString::Serialize(CArchive& ar)
{
    CxWcpString::Serialize(ar);
    m_Parts.Serialize(ar);
    m_Tags.Serialize(ar);
}

bool CxWTaggedString::GetParts(WORD id, CxWcpStringArray& pieces, CxArray<LONGLONG>* values) const
{
    pieces.RemoveAll();
    if (values) values->RemoveAll();
    for (DWORD i = 0; i < m_Parts.GetSize(); ++i) {
        const CxWTaggedPart& part = m_Parts.GetData()[i];
        if (part.m_Tag.m_wId != id) continue;
        pieces.Add(new CxWcpString(Range(m_Text, part.m_dwStart, part.m_dwEnd), m_CodePage));
        if (values) values->Add(part.m_Tag.m_llValue);
    }
    return pieces.GetSize() != 0;
}

bool CxWTaggedString::Split(WORD id, CxWTaggedStringArray& pieces, CxByteArray& kinds) const
{
    pieces.RemoveAll();
    kinds.RemoveAll();
    struct Cut { ULONGLONG start, end; LONGLONG value; };
    std::vector<Cut> cuts;
    for (DWORD i = 0; i < m_Parts.GetSize(); ++i) {
        const CxWTaggedPart& part = m_Parts.GetData()[i];
        if (part.m_Tag.m_wId == id) cuts.push_back({part.m_dwStart, part.m_dwEnd, part.m_Tag.m_llValue});
    }
    if (cuts.empty()) return false;
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.start < b.start; });

    const ULONGLONG length = ULONGLONG(m_Text.GetLength());
    size_t next = 0;  // the next part of the id not yet made a piece
    // The first piece is a part when a part of the id starts at 0, else the gap before the first
    // part.
    bool isPart = cuts[0].start == 0;
    ULONGLONG pos = 0;
    ULONGLONG last = isPart ? cuts[0].end : cuts[0].start - 1;
    // Example: text "abcdef" with one part 2..3 gives gap "ab", part "cd" tagged with its value,
    // gap "ef", kinds 0, 1, 0.
    for (;;) {
        kinds.Add(isPart ? 1 : 0);
        auto* piece = new CxWTaggedString;
        piece->m_CodePage = m_CodePage;
        piece->m_Text = Range(m_Text, pos, last);
        pieces.Add(piece);
        for (DWORD i = 0; i < m_Parts.GetSize(); ++i) {
            CxWTaggedPart part = m_Parts.GetData()[i];
            // Only parts of other ids lying wholly inside the piece are copied, moved to
            // piece-relative positions; parts crossing its edges are dropped.
            if (part.m_Tag.m_wId == id || part.m_dwStart < pos || part.m_dwEnd > last) continue;
            part.m_dwStart = DWORD(part.m_dwStart - pos);
            part.m_dwEnd = DWORD(part.m_dwEnd - pos);
            piece->m_Parts.Add(part);
        }
        pos = last + 1;
        if (isPart) {
            piece->m_Tags.Add(CxWTag(id, cuts[next].value));
            ++next;
            if (next == cuts.size()) {
                if (pos >= length) break;  // nothing after it, or it ends past the text
                isPart = false;
                last = length - 1;
            } else if (cuts[next].start > pos) {
                isPart = false;
                last = cuts[next].start - 1;
            } else {
                // The next part starts at or before pos, so the piece runs to its end but covers
                // at least the character at pos, and pos always advances.
                last = std::max(cuts[next].end, pos);
            }
        } else {
            if (next == cuts.size()) break;
            isPart = true;
            last = std::max(cuts[next].end, pos);
        }
    }
    return true;
}

CxWTaggedString& CxWTaggedString::operator+=(const CxWTaggedString& other)
{
    m_Tags.RemoveAll();
    const DWORD n = DWORD(m_Text.GetLength());
    // The other's text and parts are copied before anything is appended, so appending a string to
    // itself reads its unchanged parts.
    const CxWString text(other.m_Text);
    const DWORD count = other.m_Parts.GetSize();
    std::vector<CxWTaggedPart> parts(other.m_Parts.GetData(), other.m_Parts.GetData() + count);
    m_Text += text;
    for (CxWTaggedPart part : parts) {
        // Shifted by this text's length, so "ab" += "cd" with part 0..1 gives part 2..3.
        part.m_dwStart += n;
        part.m_dwEnd += n;
        m_Parts.Add(part);
    }
    return *this;
}

unsigned CxWTaggedString::TagRuns(WORD id, const CxWString& set)
{
    const int length = m_Text.GetLength();
    if (length == 0) return 0;
    CxWTaggedPart part;
    part.m_Tag.m_wId = id;
    // An empty set makes one part of value 0 covering the whole text.
    if (set.IsEmpty()) {
        part.m_dwEnd = DWORD(length - 1);
        m_Parts.Add(part);
        return 1;
    }
    unsigned runs = 0;
    int start = 0;
    bool inSet = set.Find(m_Text.GetAt(0)) >= 0;
    // i reaches length so the last run is flushed; "aa b" with set " " gives parts 0..1 (0), 2..2
    // (1), 3..3 (0).
    for (int i = 1; i <= length; ++i) {
        const bool here = i < length && set.Find(m_Text.GetAt(i)) >= 0;
        if (i < length && here == inSet) continue;
        part.m_Tag.m_llValue = inSet ? 1 : 0;
        part.m_dwStart = DWORD(start);
        part.m_dwEnd = DWORD(i - 1);
        m_Parts.Add(part);
        ++runs;
        start = i;
        inSet = here;
    }
    return runs;
}

CxWTaggedStringArray::~CxWTaggedStringArray()
{
    RemoveAll();
}

void CxWTaggedStringArray::RemoveAll()
{
    // Each owned string is deleted before the pointers are dropped.
    for (DWORD i = 0; i < m_Array.GetSize(); ++i) delete m_Array.GetAt(i);
    m_Array.RemoveAll();
}
