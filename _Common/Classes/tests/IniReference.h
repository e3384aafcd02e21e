// A plain model of CINIFile and CExtendedINIFile for the differential tests:
// every look-up walks the lines from the cursor as the files' walks are
// written, with no index. IniOp runs one operation on the file and on the
// model; Describe gives all that a caller can see, to compare after each step.
#pragma once

#include <string>

#include "CExtendedINIFile.h"
#include "CINIFile.h"
#include "CodePage.h"
#include "StringHelpers.h"

namespace inireference {

// The C runtime's atol kept to 32 bits, as GetInt reads.
inline LONG ToLong(const char* p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    // Only one sign is taken, so "--5" reads as 0 and "+7" as 7.
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Reading stops as soon as the value passes 32 bits and saturates: "99999999999" gives
        // 2147483647, "-99999999999" gives -2147483648, and any digits after that point are
        // ignored.
        if (v > 2147483647LL) return negative ? -2147483647 - 1 : 2147483647;
    }
    // The first non-digit ends the number, so " -42abc" gives -42 and a text with no digits gives
    // 0.
    return static_cast<LONG>(negative ? -v : v);
}

// Holds the state a caller can see of a file (lines, count, cursor, selected header, and for
// extended files the block), and changes it only through the walks below.
class RefIni {
public:
    // ext turns on the extended rules: brace lines end sections and bound the walks, and a block
    // selection limits section lists.
    explicit RefIni(bool extended) : ext(extended) {}

    bool ext;
    CString def;
    CStringArray lines;
    // count is set from lines.GetSize() after each edit. cur is where every walk starts, and a hit
    // leaves it on the matched line.
    LONG count = 0, sectionLine = 0, cur = 0;
    bool sectionFound = false;
    // blockLine is the named block's brace line. While unnamed is true the block is the lines from
    // 0 up to the first brace line, and blockLine is not tracked.
    LONG blockLine = 0;
    bool blockFound = false, unnamed = true;

    // Each method that adds or sets text refuses a name or value holding CR or LF.
    static bool Breaks(const CString& t) { return t.FindOneOf("\r\n") >= 0; }
    // The first n bytes of line, cut as C strings, equal pattern ignoring case;
    // in a double-byte code page a lead byte and the byte after it are one
    // character that has no case.
    static bool Starts(const CString& line, const CString& pattern)
    {
        // The comparison counts bytes of the pattern, not characters.
        const int n = pattern.GetLength();
        if (line.GetLength() < n) return false;
        // Going through c_str cuts at an embedded zero byte, so such a line comes out shorter than
        // the pattern and fails the size test.
        const std::string a = line.Left(n).c_str(), b = pattern.c_str();
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            // Under the code page in force at call time, a lead byte and its follower must match
            // exactly. A lead byte in the last position is compared as a single byte.
            if (IsDBCSLeadByteEx(GetACP(), static_cast<BYTE>(a[i])) && i + 1 < a.size()) {
                if (a.compare(i, 2, b, i, 2) != 0) return false;
                ++i;
            } else if (AnsiToLower(a[i]) != AnsiToLower(b[i])) {
                return false;
            }
        }
        return true;
    }
    // Bounds-checked, so an out-of-range index is simply not a brace line.
    bool Brace(LONG i) const { return i >= 0 && i < count && !lines[i].IsEmpty() && lines[i][0] == '{'; }
    // Empty lines and every line not opening with '[' (or '{' when extended) belong to the section
    // above, so walks stop at headers.
    bool KeyLine(const CString& l) const { return l.IsEmpty() || (l[0] != '[' && !(ext && l[0] == '{')); }
    // A line left empty after trimming is stored as a single space, so lines from SetText are
    // never empty.
    static CString Trim(CString l)
    {
        TrimLeftWhite(l);
        TrimRightWhite(l);
        return l.IsEmpty() ? CString(" ") : l;
    }

    // Splits on LF only. "a\nb\n" gives three lines, "a", "b" and " ", because the piece after the
    // last LF is always added. The block state is not reset.
    void SetText(const CString& text)
    {
        lines.RemoveAll();
        sectionLine = cur = 0;
        sectionFound = false;
        for (int start = 0;;) {
            const int lf = text.Find('\n', start);
            lines.Add(Trim(lf < 0 ? text.Mid(start) : text.Mid(start, lf - start)));
            if (lf < 0) break;
            start = lf + 1;
        }
        count = static_cast<LONG>(lines.GetSize());
    }
    // Unlike SetText, the lines are copied as given, with no trimming.
    void SetLines(const CStringArray& a)
    {
        lines.Copy(a);
        count = static_cast<LONG>(lines.GetSize());
        sectionLine = cur = 0;
        sectionFound = false;
    }

    // Keeps sectionLine (and blockLine) on the same text after lines are inserted (delta > 0) or
    // removed (-delta lines from first). Removing 2 lines at 3 moves a header at 6 to 4, clears a
    // header at 4, and leaves one at 2.
    void Moved(LONG first, LONG delta)
    {
        if (delta >= 0) {
            if (first <= sectionLine) sectionLine += delta;
        } else if (sectionLine >= first - delta) {
            sectionLine += delta;
        } else if (sectionLine >= first) {
            sectionFound = false;
            sectionLine = 0;
        }
        if (!ext || unnamed) return;
        if (delta >= 0) {
            if (first <= blockLine) blockLine += delta;
        } else if (blockLine >= first - delta) {
            blockLine += delta;
        } else if (blockLine >= first) {
            blockFound = false;
            blockLine = 0;
            unnamed = true;
        }
    }
    void Insert(LONG at, const CString& l)
    {
        lines.InsertAt(at, l);
        count = static_cast<LONG>(lines.GetSize());
        Moved(at, 1);
    }
    void Remove(LONG first, LONG n)
    {
        lines.RemoveAt(first, n);
        count = static_cast<LONG>(lines.GetSize());
        Moved(first, -n);
    }
    void Append(const CString& l)
    {
        lines.Add(l);
        count = static_cast<LONG>(lines.GetSize());
    }

    // Brings the cursor back into range before a step. In an extended file, reaching a brace line
    // sends it to the current block's start, so a walk circles inside that block.
    void Wrap()
    {
        if (!ext) {
            if (cur >= count || cur < 0) cur = 0;
        } else if (cur < 0 || cur >= count || Brace(cur)) {
            cur = blockLine >= 0 && blockLine < count ? blockLine : 0;
        }
    }
    // Key walks stay inside the section: leaving the range or meeting a header returns the cursor
    // to the selected header.
    void Clamp()
    {
        if (cur >= count || cur < 0 || !KeyLine(lines[cur])) cur = !ext || sectionLine < count ? sectionLine : 0;
    }

    bool SetSection(const CString& name)
    {
        if (ext && unnamed && Brace(0)) {
            sectionFound = false;
            return false;
        }
        if (count <= 0) return false;
        const CString pattern = "[" + name + "]";
        // The search starts at the cursor, so among duplicate headers the first one after the
        // cursor wins. It takes at most count steps and stops on coming back to where it began.
        Wrap();
        const LONG start = cur;
        for (LONG n = 0; n < count; ++n) {
            // Only a prefix is compared, so "[a]x" selects section a and "[b] ;c" selects b.
            if (Starts(lines[cur], pattern)) {
                sectionLine = cur;
                sectionFound = true;
                return true;
            }
            ++cur;
            Wrap();
            if (cur == start) break;
        }
        sectionFound = false;
        // On a miss the cursor goes back to where the search began.
        cur = start;
        return false;
    }
    // A hit leaves cur on the key line, which SetString and DeleteKey then rewrite or remove. Line
    // "x=y=z" with key "x" gives "y=z", while "k =5" does not match key "k", because "k " is not
    // "k=".
    CString LookUp(const CString& key, bool& found)
    {
        found = false;
        if (!sectionFound || count <= 0) return def;
        const CString pattern = key + "=";
        Wrap();
        const LONG start = cur;
        for (LONG n = 0; n < count; ++n) {
            const CString& l = lines[cur];
            if (KeyLine(l) && Starts(l, pattern)) {
                found = true;
                CString v = l.Mid(pattern.GetLength());
                TrimLeftWhite(v);
                TrimRightWhite(v);
                return v;
            }
            ++cur;
            Clamp();
            if (cur == start) break;
        }
        cur = start;
        return def;
    }
    CString GetString(const CString& key)
    {
        bool found = false;
        return LookUp(key, found);
    }
    // Needs a bracket at both ends: "[b] ;c" is not listed and "[a]]" lists "a]". An extended file
    // lists only the current block's headers.
    void SectionNames(CStringArray& names)
    {
        LONG first = 0, end = count;
        if (ext) {
            first = unnamed ? 0 : blockLine + 1;
            end = BlockEnd();
        }
        for (LONG i = first; i < end; ++i) {
            const CString& l = lines[i];
            const int n = l.GetLength();
            if (n >= 2 && l[0] == '[' && l[n - 1] == ']') names.Add(l.Mid(1, n - 2));
        }
    }
    // Lines without '=', or with ';' before it, are skipped. "=v" yields an empty key, and
    // duplicates are kept in order.
    void Keys(CStringArray& keys)
    {
        if (!sectionFound) return;
        for (LONG i = sectionLine + 1; i < count && KeyLine(lines[i]); ++i) {
            const CString& l = lines[i];
            const int eq = l.Find('=');
            if (eq < 0) continue;
            const int sc = l.Find(';');
            if (sc >= 0 && sc < eq) continue;
            keys.Add(l.Left(eq));
        }
    }
    // The cursor and header line are put back, but sectionFound stays as this search left it.
    bool SectionKeys(const CString& section, CStringArray& keys)
    {
        const LONG c = cur, s = sectionLine;
        const bool found = SetSection(section);
        if (found) Keys(keys);
        cur = c;
        sectionLine = s;
        return found;
    }
    void SkipToNextSection()
    {
        if (count <= 0) return;
        if (cur < 0) cur = -1;
        if (cur >= count) {
            cur = count;
            return;
        }
        do {
            ++cur;
        } while (cur < count && KeyLine(lines[cur]));
    }
    // An existing section is refused, and the search that found it has already selected it. A new
    // header is appended at the file's end and selected.
    bool AddSection(const CString& name)
    {
        if (Breaks(name)) return false;
        if (SetSection(name)) return false;
        Append("[" + name + "]");
        sectionLine = cur = count - 1;
        sectionFound = true;
        return true;
    }
    // A found key is rewritten in place as "key=value" with no spaces. On a miss LookUp put the
    // cursor back, and the new line goes in front of the next header after it.
    bool SetString(const CString& key, const CString& value)
    {
        if (Breaks(key) || Breaks(value) || !sectionFound) return false;
        bool found = false;
        LookUp(key, found);
        if (found) {
            lines[cur] = key + "=" + value;
            return true;
        }
        SkipToNextSection();
        Insert(cur, key + "=" + value);
        return true;
    }
    // AddSection's result is ignored: whether it creates the section or refuses it, the section
    // ends up selected.
    bool SetSectionString(const CString& s, const CString& k, const CString& v)
    {
        if (Breaks(s) || Breaks(k) || Breaks(v)) return false;
        AddSection(s);
        return SetString(k, v);
    }
    bool DeleteSection(const CString& name)
    {
        if (!SetSection(name)) return false;
        LONG end = sectionLine + 1;
        while (end < count && KeyLine(lines[end])) ++end;
        Remove(sectionLine, end - sectionLine);
        sectionFound = false;
        sectionLine = cur = 0;
        return true;
    }
    // Moving the cursor up one makes the next walk's step land on the line that followed, and it
    // can reach -1, which the range checks repair.
    bool DeleteKey(const CString& key)
    {
        if (!sectionFound) return false;
        bool found = false;
        LookUp(key, found);
        if (!found) return false;
        Remove(cur, 1);
        --cur;
        return true;
    }
    // The key is looked for only when the section is found.
    bool DeleteSectionKey(const CString& s, const CString& k) { return SetSection(s) && DeleteKey(k); }
    // Re-selects each listed name from the cursor, so the cursor and selection change. Section a
    // holding "k=1" gives "\n[a]\nk=1\n".
    CString Normalized(const CString& sep)
    {
        CString out;
        CStringArray names;
        SectionNames(names);
        CStringArray keys;
        for (const CString& name : names) {
            out += sep + "[" + name + "]" + sep;
            SetSection(name);
            keys.RemoveAll();
            Keys(keys);
            for (const CString& key : keys) out += key + "=" + GetString(key) + sep;
        }
        return out;
    }

    // Blocks.
    LONG BlockEnd() const
    {
        // Returns the first brace line after the block's start, or count, so the unnamed block
        // ends at the first brace line.
        LONG i = unnamed ? 0 : blockLine + 1;
        while (i < count && !Brace(i)) ++i;
        return i < count ? i : count;
    }
    bool SetBlock(const CString& block)
    {
        // An empty name always succeeds, picks the unnamed block and sets the cursor and header
        // line to 0. sectionFound is left alone.
        if (block.IsEmpty()) {
            cur = sectionLine = blockLine = 0;
            blockFound = true;
            unnamed = true;
            return true;
        }
        if (count <= 0) return false;
        const CString pattern = "{" + block + "}";
        // The block search wraps over the whole file, and like sections it compares a prefix, so
        // "{b}x" is found as block b.
        if (cur < 0 || cur >= count) cur = 0;
        const LONG start = cur;
        for (LONG n = 0; n < count; ++n) {
            if (Starts(lines[cur], pattern)) {
                blockLine = cur;
                blockFound = true;
                unnamed = false;
                return true;
            }
            if (++cur >= count) cur = 0;
            if (cur == start) break;
        }
        blockFound = false;
        cur = start;
        return false;
    }
    // Needs both braces, so "{b}x" is not listed even though SetBlock finds it.
    void BlockNames(CStringArray& names)
    {
        for (LONG i = 0; i < count; ++i) {
            const CString& l = lines[i];
            const int n = l.GetLength();
            if (n >= 2 && l[0] == '{' && l[n - 1] == '}') names.Add(l.Mid(1, n - 2));
        }
    }
    // Holds neither found flag, so Restore cannot bring them back.
    struct Pos {
        LONG cur, section, block;
        bool unnamed;
    };
    Pos Remember() const { return {cur, sectionLine, blockLine, unnamed}; }
    void Restore(const Pos& p)
    {
        cur = p.cur;
        sectionLine = p.section;
        blockLine = p.block;
        unnamed = p.unnamed;
    }
    bool BlockSectionNames(const CString& b, CStringArray& names)
    {
        const Pos p = Remember();
        // On a miss nothing is restored, since SetBlock already put the cursor back, while
        // blockFound is now false.
        if (!SetBlock(b)) return false;
        SectionNames(names);
        Restore(p);
        return true;
    }
    bool BlockSectionKeys(const CString& b, const CString& s, CStringArray& keys)
    {
        const Pos p = Remember();
        const bool found = SetBlock(b) && SectionKeys(s, keys);
        Restore(p);
        return found;
    }
    // Same range rules as SkipToNextSection, but only brace lines stop it.
    void SkipToNextBlock()
    {
        if (count <= 0) return;
        if (cur < 0) cur = -1;
        if (cur >= count) {
            cur = count;
            return;
        }
        do {
            ++cur;
        } while (cur < count && !Brace(cur));
    }
    // An existing block is refused and selected. A new one is appended at the end, and the section
    // selection is not changed.
    bool AddBlock(const CString& b)
    {
        if (Breaks(b) || SetBlock(b)) return false;
        Append("{" + b + "}");
        blockLine = cur = count - 1;
        blockFound = true;
        unnamed = false;
        return true;
    }
    // The header goes in just before the block's end line, so it stays inside the block, and the
    // new header is selected.
    bool AddSectionInBlock(const CString& s)
    {
        if (Breaks(s) || SetSection(s)) return false;
        const LONG at = BlockEnd();
        Insert(at, "[" + s + "]");
        sectionLine = cur = at;
        sectionFound = true;
        return true;
    }
    bool SetSectionStringInBlock(const CString& s, const CString& k, const CString& v)
    {
        // Needs a block selected. AddSectionInBlock's result is ignored, because a section that
        // already exists was selected by the refusal.
        if (Breaks(s) || Breaks(k) || Breaks(v) || !blockFound) return false;
        AddSectionInBlock(s);
        return SetString(k, v);
    }
    bool DeleteBlock(const CString& b)
    {
        if (!SetBlock(b)) return false;
        const LONG first = unnamed ? 0 : blockLine;
        Remove(first, BlockEnd() - first);
        sectionFound = blockFound = false;
        sectionLine = cur = blockLine = 0;
        unnamed = true;
        return true;
    }
};

// Every element is followed by '|', so an empty array ("") and one empty string ("|") compare as
// different.
inline std::string Join(const CStringArray& a)
{
    std::string out;
    for (const CString& s : a) out += s.str() + "|";
    return out;
}

inline std::string B(bool b) { return b ? "1" : "0"; }

// What a caller sees of a file: its lines and the selection.
inline std::string Describe(const CINIFile& f)
{
    // The cursor is part of what is compared, so each operation must also leave the cursor where
    // the model does.
    std::string out = Join(f.m_Lines) + " #" + std::to_string(f.m_LineCount) + " cur " + std::to_string(f.m_CurLine) +
                      " sec " + std::to_string(f.m_SectionLine) + B(f.m_SectionFound);
    // Block fields are added only for an extended file, matching the ext test of the model's
    // Describe.
    if (const auto* e = dynamic_cast<const CExtendedINIFile*>(&f))
        out += " blk " + std::to_string(e->m_BlockLine) + B(e->m_BlockFound);
    return out;
}

inline std::string Describe(const RefIni& r)
{
    std::string out = Join(r.lines) + " #" + std::to_string(r.count) + " cur " + std::to_string(r.cur) + " sec " +
                      std::to_string(r.sectionLine) + B(r.sectionFound);
    if (r.ext) out += " blk " + std::to_string(r.blockLine) + B(r.blockFound);
    return out;
}

// One operation: its code and its texts.
struct IniOp {
    // The code selects the case in Run; a to d are names or texts, and n is read only by codes 16
    // and 19.
    int code = 0;
    CString a, b, c, d;
    LONG n = 0;
};

// Operations 0..kBaseOps-1 work on both kinds of file; the rest need blocks.
constexpr int kBaseOps = 20;
// Block codes run from 20 to 34; after subtracting kBaseOps, 0 to 13 are named cases and 14 falls
// to the default.
constexpr int kAllOps = kBaseOps + 15;

inline std::string Run(CINIFile& f, const IniOp& o)
{
    CStringArray names;
    // Null for a plain file, so block codes then return "" on both sides.
    auto* e = dynamic_cast<CExtendedINIFile*>(&f);
    switch (o.code) {
    case 0: return B(f.SetSection(o.a));
    case 1: return f.GetString(o.a).str();
    case 2: return f.GetSectionString(o.a, o.b).str();
    case 3: return std::to_string(f.GetSectionInt(o.a, o.b));
    case 4: return B(f.SetString(o.a, o.b));
    case 5: return B(f.SetSectionString(o.a, o.b, o.c));
    case 6: return B(f.DeleteKey(o.a));
    case 7: return B(f.DeleteSectionKey(o.a, o.b));
    case 8: return B(f.DeleteSection(o.a));
    case 9: return B(f.AddSection(o.a));
    case 10: return B(f.GetSectionKeys(o.a, names)) + Join(names);
    case 11: f.GetKeys(names); return Join(names);
    case 12: f.GetSectionNames(names); return Join(names);
    case 13: f.SkipToNextSection(); return "";
    case 14: return f.GetNormalizedText("\n").str();
    case 15: return B(f.GetSectionBool(o.a, o.b));
    // The cursor may be set below 0 or past the end to exercise every range check.
    case 16: f.m_CurLine = o.n; return "";
    case 17: f.SetText(o.a); return "";
    case 18: {
        CStringArray lines;
        lines.Add(o.a);
        lines.Add(o.b);
        lines.Add(o.c);
        lines.Add(o.d);
        return std::to_string(f.SetLines(lines));
    }
    // n=3 picks 932, n=5 picks 1250 and n=4 picks 1252. The code page is global, so it changes the
    // case folding of every later comparison.
    case 19: SetACP(o.n % 3 == 0 ? 932 : o.n % 2 ? 1250 : 1252); return "";
    default: break;
    }
    if (!e) return "";
    switch (o.code - kBaseOps) {
    case 0: return B(e->SetBlock(o.a));
    case 1: return B(e->SetBlockSection(o.a, o.b));
    case 2: return e->GetBlockString(o.a, o.b, o.c).str();
    case 3: e->GetBlockNames(names); return Join(names);
    case 4: return B(e->GetBlockSectionNames(o.a, names)) + Join(names);
    case 5: return B(e->GetBlockSectionKeys(o.a, o.b, names)) + Join(names);
    case 6: return B(e->AddBlock(o.a));
    case 7: return B(e->AddSectionInBlock(o.a));
    case 8: return B(e->AddBlockSection(o.a, o.b));
    case 9: return B(e->SetBlockString(o.a, o.b, o.c, o.d));
    case 10: return B(e->SetSectionStringInBlock(o.a, o.b, o.c));
    case 11: return B(e->DeleteBlock(o.a));
    case 12: return B(e->DeleteBlockSection(o.a, o.b));
    case 13: return B(e->DeleteBlockSectionKey(o.a, o.b, o.c));
    default: e->SkipToNextBlock(); return "";
    }
}

// Each file call is rebuilt from model steps. A missing section leaves sectionFound false, so the
// following GetString returns def.
inline std::string Run(RefIni& r, const IniOp& o)
{
    CStringArray names;
    switch (o.code) {
    case 0: return B(r.SetSection(o.a));
    case 1: return r.GetString(o.a).str();
    case 2: r.SetSection(o.a); return r.GetString(o.b).str();
    case 3: r.SetSection(o.a); return std::to_string(inireference::ToLong(r.GetString(o.b)));
    case 4: return B(r.SetString(o.a, o.b));
    case 5: return B(r.SetSectionString(o.a, o.b, o.c));
    case 6: return B(r.DeleteKey(o.a));
    case 7: return B(r.DeleteSectionKey(o.a, o.b));
    case 8: return B(r.DeleteSection(o.a));
    case 9: return B(r.AddSection(o.a));
    case 10: return B(r.SectionKeys(o.a, names)) + Join(names);
    case 11: r.Keys(names); return Join(names);
    case 12: r.SectionNames(names); return Join(names);
    case 13: r.SkipToNextSection(); return "";
    case 14: return r.Normalized("\n").str();
    // Only a case-insensitive "TRUE" counts, so "true" gives 1 and "1" gives 0.
    case 15: r.SetSection(o.a); return B(r.GetString(o.b).CompareNoCase("TRUE") == 0);
    case 16: r.cur = o.n; return "";
    case 17: r.SetText(o.a); return "";
    case 18: {
        CStringArray lines;
        lines.Add(o.a);
        lines.Add(o.b);
        lines.Add(o.c);
        lines.Add(o.d);
        r.SetLines(lines);
        return std::to_string(r.count);
    }
    case 19: SetACP(o.n % 3 == 0 ? 932 : o.n % 2 ? 1250 : 1252); return "";
    default: break;
    }
    if (!r.ext) return "";
    switch (o.code - kBaseOps) {
    case 0: return B(r.SetBlock(o.a));
    case 1: return B(r.SetBlock(o.a) && r.SetSection(o.b));
    case 2:
        // A missing block or section yields "" here rather than the default.
        if (!r.SetBlock(o.a) || !r.SetSection(o.b)) return "";
        return r.GetString(o.c).str();
    case 3: r.BlockNames(names); return Join(names);
    case 4: return B(r.BlockSectionNames(o.a, names)) + Join(names);
    case 5: return B(r.BlockSectionKeys(o.a, o.b, names)) + Join(names);
    case 6: return B(r.AddBlock(o.a));
    case 7: return B(r.AddSectionInBlock(o.a));
    case 8:
        // Line breaks are refused before anything is touched. AddBlock's result is ignored because
        // a refused block is still selected.
        if (RefIni::Breaks(o.a) || RefIni::Breaks(o.b)) return B(false);
        r.AddBlock(o.a);
        return B(r.AddSectionInBlock(o.b));
    case 9:
        if (RefIni::Breaks(o.a) || RefIni::Breaks(o.b) || RefIni::Breaks(o.c) || RefIni::Breaks(o.d)) return B(false);
        r.AddBlock(o.a);
        return B(r.SetSectionStringInBlock(o.b, o.c, o.d));
    case 10: return B(r.SetSectionStringInBlock(o.a, o.b, o.c));
    case 11: return B(r.DeleteBlock(o.a));
    case 12: return B(r.SetBlock(o.a) && r.blockFound && r.DeleteSection(o.b));
    case 13: return B(r.SetBlock(o.a) && r.blockFound && r.DeleteSectionKey(o.b, o.c));
    default: r.SkipToNextBlock(); return "";
    }
}

}  // namespace inireference

namespace inireference {

// Random operations over a few names that collide: letter case, 1252 letters
// (that fold only in code page 1252), duplicates, brackets and '=' in names.
// With longNames, names of 7 to 17 bytes that differ in case, in a 1252
// letter, in a bracket or '=' on either side of their eighth byte.
class OpSource {
public:
    // Texts of up to most lines.
    explicit OpSource(unsigned seed, unsigned most = 24, bool longNames = false)
        : m_state(seed * 2654435761u + 1), m_most(most), m_long(longNames)
    {
    }

    // n must be above zero; the low 8 bits of the state are dropped before the modulo.
    unsigned Next(unsigned n)
    {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 8) % n;
    }
    CString Name()
    {
        // Names come in case pairs and include an empty name, names with a space on either side,
        // and names holding ']', '}' or '=', so that prefix matches and duplicates collide.
        static const char* const names[] = {"a", "A", "b", "B", "k", "K", "\xE9", "\xC9", "", "a]", "a}", "k=1",
                                            "s", "S ", " s", "x", "\x83\x41", "\x83\x61", "\x83\x41x", "\x83\x41X"};
        static const char* const longNames[] = {
            "KeyName", "EightKey", "eightkey", "EightKe\xC9", "eightke\xE9", "LongKeyName", "longkeyname",
            "LongKeyNam\xC9", "longkeynam\xE9", "Section12345678X", "section12345678x", "Section12345678XY",
            "Eight]Key", "EightKey]x", "Eight=Key", "EightKey=1", "Section12345678", "a"};
        if (m_long) return longNames[Next(sizeof longNames / sizeof *longNames)];
        return names[Next(sizeof names / sizeof *names)];
    }
    CString Line()
    {
        // Headers with trailing text, comment lines, lines without '=', blanks and brace lines all
        // appear, so walks meet every kind of line.
        static const char* const lines[] = {"[a]", "[A]", "[b] ;c", "[k]", "{a}", "{A}", "{b}x", "k=1", "K = 2",
                                            "a=3", ";k=4", "noequal", " ", "", "[a]x", "=v", "k =5", "\xE9=6",
                                            "[\xC9]", "{\xE9}", "a]=7", "[a]]", "x=y=z", "\tk=8", "s=9", "[s]",
                                            "[\x83\x61]", "[\x83\x41]", "\x83\x61=14", "\x83\x41X=15", "{\x83\x41}"};
        static const char* const longLines[] = {
            "[LongKeyName]", "[longkeyname]", "[EightKey]", "[eightke\xE9]", "[Section12345678X]", "[Eight]Key]",
            "{LongKeyName}", "{eightkey}", "LongKeyName=1", "longkeyname = 2", "EightKey=3", "EIGHTKEY=4",
            "EightKe\xC9=5", "LongKeyNam\xE9=6", "Section12345678X=7", "section12345678xy=8", "Eight=Key=9",
            "EightKey=1=10", "KeyName=11", "Section12345678=12", " ", "[a]", "a=13"};
        if (m_long) return longLines[Next(sizeof longLines / sizeof *longLines)];
        return lines[Next(sizeof lines / sizeof *lines)];
    }
    CString Text()
    {
        CString text;
        // Gives 0 to most-1 lines, each ended by LF, or by CRLF one time in eight.
        const unsigned n = Next(m_most);
        for (unsigned i = 0; i < n; ++i) text += Line() + (Next(8) ? "\n" : "\r\n");
        return text;
    }
    IniOp Op(int ops)
    {
        IniOp o;
        o.code = static_cast<int>(Next(static_cast<unsigned>(ops)));
        // Keep the file's replacement rare so that edits pile up.
        if ((o.code == 17 || o.code == 18) && Next(4)) o.code = 2;
        if (o.code == 17) {
            o.a = Text();
        } else if (o.code == 18) {
            o.a = Line();
            o.b = Line();
            o.c = Line();
            o.d = Line();
        } else {
            o.a = Name();
            o.b = Name();
            o.c = Next(2) ? Name() : CString("v");
            o.d = Name();
        }
        // n lies from -2 to 27.
        o.n = static_cast<LONG>(Next(30)) - 2;
        return o;
    }

private:
    unsigned m_state;
    unsigned m_most;
    bool m_long;
};

}  // namespace inireference

namespace inireference {

// Runs steps random operations on a file of up to lines random lines and on
// the walk; "" when every result, the lines and the selection agree after
// each step, else the first difference.
inline std::string Differ(bool extended, unsigned seed, unsigned lines, int steps, bool longNames = false)
{
    OpSource source(seed, lines, longNames);
    CINIFile plain;
    CExtendedINIFile blocks;
    // Both files are built, and f names the kind under test.
    CINIFile& f = extended ? blocks : plain;
    RefIni r(extended);
    // Equal defaults make misses compare the same.
    f.m_Default = r.def = "<none>";
    const CString text = source.Text();
    f.SetText(text);
    r.SetText(text);
    std::string out;
    // Stops at the first step that differs.
    for (int step = 0; step < steps && out.empty(); ++step) {
        const IniOp op = source.Op(extended ? kAllOps : kBaseOps);
        const std::string got = Run(f, op), want = Run(r, op);
        const std::string seen = Describe(f), expected = Describe(r);
        if (got != want || seen != expected)
            out = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " + std::to_string(op.code) +
                  ": got " + got + " / " + seen + "\nwant " + want + " / " + expected;
    }
    // Op 19 changes the global code page, so it is put back for the next run.
    SetACP(1252);
    return out;
}

}  // namespace inireference
