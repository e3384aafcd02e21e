/*
 * Stores a style's wanted and written attribute values and converts them to and from tags such as
 * <TCo255,0,0B1>. ParseTag applies each name and number it reads through SetAttribute. AppendTag
 * writes only the attributes whose wanted value differs from the written one, then marks them
 * written. ResetToDefaults copies g_DefaultStyle's wanted values into both arrays.
 */
#include "CStyledText.h"

#include <atomic>
#include <climits>
#include <cstdint>

IMPLEMENT_DYNAMIC(CStyledText, CTaggedValues)

namespace {

// g_DefaultStyle is counted from the start.
constinit std::atomic<LONG> s_liveCount{1};

bool IsAsciiLetter(WCHAR c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// What may stand between a name and its value.
bool IsSeparator(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'='; }

bool IsNumberChar(WCHAR c) { return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-'; }

// A run of number characters as strtol reads it: a sign, digits, the rest
// ignored; saturated at the 32-bit limits.
LONG ReadNumber(const WCHAR* s, int n)
{
    int k = 0;
    bool negative = false;
    if (k < n && (s[k] == u'+' || s[k] == u'-')) negative = s[k++] == u'-';
    int64_t v = 0;
    for (; k < n && s[k] >= u'0' && s[k] <= u'9'; ++k) {
        v = v * 10 + (s[k] - u'0');
        // The magnitude stops at INT_MAX + 1: "-99999999999" gives INT_MIN, "99999999999" is
        // clamped to INT_MAX, and no digits give 0.
        if (v > int64_t(INT_MAX) + 1) v = int64_t(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return LONG(v);
}

void AppendDecimal(std::u16string& out, int64_t v)
{
    if (v < 0) {
        out += u'-';
        v = -v;
    }
    // Digits come lowest first and are appended in reverse.
    char16_t digits[24];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    while (n) out += digits[--n];
}

}  // namespace

constinit CStyledText g_DefaultStyle{CStyledText::StartUpDefaults{}};

CStyledText::CStyledText()
{
    s_liveCount.fetch_add(1, std::memory_order_relaxed);
}

CStyledText::CStyledText(const CStyledText& other) : CTaggedValues()
{
    s_liveCount.fetch_add(1, std::memory_order_relaxed);
    // The base copy is deleted, so the values are copied one by one through the relaxed accessors;
    // the copy counts as live.
    for (int i = 0; i < MAX_ATTRIBUTES; ++i) {
        Store(m_Wanted[i], Load(other.m_Wanted[i]));
        Store(m_Written[i], Load(other.m_Written[i]));
    }
}

CStyledText::~CStyledText()
{
    s_liveCount.fetch_sub(1, std::memory_order_relaxed);
}

CStyledText& CStyledText::operator=(const CStyledText& other)
{
    for (int i = 0; i < MAX_ATTRIBUTES; ++i) {
        Store(m_Wanted[i], Load(other.m_Wanted[i]));
        Store(m_Written[i], Load(other.m_Written[i]));
    }
    return *this;
}

LONG CStyledText::GetLiveCount()
{
    return s_liveCount.load(std::memory_order_relaxed);
}

const CTagVocabulary& CStyledText::GetVocabulary() const
{
    return g_TagVocabulary;
}

void CStyledText::SetAttribute(DWORD index, LONG value, DWORD flags)
{
    // Only the low 16 bits choose the attribute, so 0x10003 sets attribute 3; flags 3 set both
    // arrays.
    const DWORD i = index & 0xFFFF;
    if (i >= DWORD(MAX_ATTRIBUTES)) return;
    if (flags & WANTED) Store(m_Wanted[i], value);
    if (flags & WRITTEN) Store(m_Written[i], value);
}

LONG CStyledText::GetWanted(DWORD index) const
{
    // The whole index is checked here, so 0x10003 reads UNSET.
    return index < DWORD(MAX_ATTRIBUTES) ? Load(m_Wanted[index]) : UNSET;
}

LONG CStyledText::GetWritten(DWORD index) const
{
    return index < DWORD(MAX_ATTRIBUTES) ? Load(m_Written[index]) : UNSET;
}

void CStyledText::ResetToDefaults()
{
    // With both arrays equal, AppendTag writes nothing until a wanted value changes.
    for (int i = 0; i < MAX_ATTRIBUTES; ++i) {
        const LONG v = Load(g_DefaultStyle.m_Wanted[i]);
        Store(m_Wanted[i], v);
        Store(m_Written[i], v);
    }
}

int CStyledText::ParseTag(const CxWString& text, int position, DWORD flags)
{
    return ParseTag(text.GetString(), text.GetLength(), position, flags);
}

int CStyledText::ParseTag(const WCHAR* text, int length, int position, DWORD flags)
{
    const WCHAR open = GetOpenChar();
    const WCHAR close = GetCloseChar();
    const CTagVocabulary& vocabulary = GetVocabulary();
    const int end = text ? length : 0;
    int i = position < 0 ? 0 : position;
    while (i < end) {
        if (text[i] == open && ++i >= end) break;
        if (text[i] == close) {
            // A close directly followed by an open goes on into the adjacent tag; any other close
            // ends the read.
            if (++i >= end || text[i] != open) break;
            continue;  // the next tag, in the same call
        }
        // Non-letters between items, such as spaces, are skipped, so one tag may hold several
        // items.
        if (!IsAsciiLetter(text[i])) {
            ++i;
            continue;
        }
        const int name = i;
        while (i < end && IsAsciiLetter(text[i])) ++i;
        const CTagAttribute& attribute = vocabulary.Find(text + name, i - name);
        if (!attribute.IsValid()) return name - 1;  // the name is not consumed
        // A colour's three numbers are packed a byte apart, first number highest: TCo255,0,0 gives
        // 0xFF0000.
        const int numbers = attribute.m_Kind == CTagAttribute::COLOUR ? 3 : 1;
        uint32_t value = 0;
        bool cut = false;
        for (int k = 0; k < numbers && !cut; ++k) {
            while (i < end && IsSeparator(text[i]))
                if (++i >= end) cut = true;
            if (cut) break;
            const int digits = i;
            while (i < end && IsNumberChar(text[i])) ++i;
            value += uint32_t(ReadNumber(text + digits, i - digits));
            if (k + 1 < numbers) {
                value <<= 8;
                // The separator after a colour number; none before the end cuts the item.
                if (i >= end) cut = true;
                else ++i;
            }
        }
        if (cut) break;  // the item is not applied
        SetAttribute(attribute.m_Index, LONG(value), flags);
    }
    // The close when the tag ended there, or the text's last unit when the text ran out.
    return i - 1;
}

bool CStyledText::AppendTag(std::u16string& out)
{
    const CTagVocabulary& vocabulary = GetVocabulary();
    bool any = false;
    for (int i = 0; i < MAX_ATTRIBUTES; ++i) {
        const LONG wanted = Load(m_Wanted[i]);
        // Writing an attribute marks it written, so a second call yields nothing.
        if (wanted == Load(m_Written[i])) continue;
        Store(m_Written[i], wanted);
        // Names and numbers are written with no separator between them, as ParseTag reads them
        // back.
        if (!any) out += GetOpenChar();
        any = true;
        const CTagAttribute& attribute = vocabulary.GetAt(DWORD(i));
        out.append(attribute.m_Name, size_t(attribute.m_NameLength));
        if (attribute.m_Kind == CTagAttribute::COLOUR) {
            // For example, 0x00FF8000 is written as 255,128,0.
            const uint32_t c = uint32_t(wanted);
            AppendDecimal(out, (c >> 16) & 0xFF);
            out += u',';
            AppendDecimal(out, (c >> 8) & 0xFF);
            out += u',';
            AppendDecimal(out, c & 0xFF);
        } else {
            AppendDecimal(out, wanted);
        }
    }
    if (any) out += GetCloseChar();
    return any;
}

CxWString CStyledText::BuildTag()
{
    std::u16string tag;
    AppendTag(tag);
    CxWString r;
    r.SetN(tag.data(), int(tag.size()));
    return r;
}
