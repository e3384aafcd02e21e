/*
 * Table-driven test of the string helpers: each case holds a closure that builds a string, plus
 * the string it must equal, and the closures run only in the final loop, in table order. Edit
 * applies an in-place edit to a fresh CString. EditArray edits an array and reports both the
 * edit's result and the array joined with bars. InCodePage switches the ANSI code page for one
 * case and then sets 1252 back. N turns numbers and bools into decimal text, so several results
 * can be joined into one compared string.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "CodePage.h"
#include "StringHelpers.h"

namespace {

// Elements joined with '|' (empty elements show as nothing between bars).
std::string JoinBars(const CStringArray& a)
{
    std::string out;
    // The separator goes before every element but the first, so {"a","","c"} gives "a||c" and an
    // empty array gives "".
    for (INT_PTR i = 0; i < a.GetSize(); ++i) out += (i ? "|" : "") + a[i].str();
    return out;
}

CStringArray Array(std::initializer_list<const char*> items)
{
    CStringArray a;
    // Each item is wrapped in a CString and appended in order.
    for (const char* s : items) a.Add(CString(s));
    return a;
}

template <typename F>
std::function<std::string()> Edit(const char* text, F edit)
{
    // The text pointer and the edit are captured by value, and the string is rebuilt from text on
    // every call, so each run starts from the same input.
    return [text, edit] {
        CString s(text);
        edit(s);
        return s.str();
    };
}

template <typename F>
std::function<std::string()> EditArray(std::initializer_list<const char*> items, F edit)
{
    // The array is built once, when the case table is made, not when the case runs.
    CStringArray a = Array(items);
    // Held through a shared_ptr so the closure stays copyable, as std::function requires; the
    // array is filled by Copy. Every call edits this same array, so a second run would start from
    // contents already edited.
    std::shared_ptr<CStringArray> held = std::make_shared<CStringArray>();
    held->Copy(a);
    return [held, edit] {
        // The edit's own result comes first and the array follows "=". For example, RightAll
        // returning 3 on {"abc","d",""} gives "3=bc|d|", and edits that return nothing give a
        // leading "=".
        std::string r = edit(*held);
        return r + "=" + JoinBars(*held);
    };
}

// Runs f with the ANSI code page set, then puts 1252 back.
template <typename F>
std::function<std::string()> InCodePage(UINT cp, F f)
{
    // The code page changes only when the case runs, not when the table is built.
    return [cp, f] {
        SetACP(cp);
        std::string r = f();
        // Set back after f returns, so the cases that follow run under 1252 again.
        SetACP(1252);
        return r;
    };
}

// Bool results become "0" or "1" and -1 becomes "-1", so "2-1" reads as 2 followed by -1.
std::string N(int n) { return std::to_string(n); }

}  // namespace

TEST(StringHelpers, Cases)
{
    // Several calls are often joined into one result, as in "100" for three StartsWith checks.
    // Extraction cases return "token/rest" to show both the token and what stays in the source.
    struct Case { const char* name; std::function<std::string()> run; std::string want; };
    // ExtractBetween counts from 1 and gives "" for 0, for a missing occurrence and for an
    // unclosed one. ReplaceString scans left to right without overlap, so "aaa" becomes "ba".
    // Under 932 the 0x5C byte after lead byte 0x95 is a trail byte, so it is never split, replaced
    // or trimmed. Find1252 and CountWords1252 still treat it as '\\'.
    const Case cases[] = {
        // Trimming and removal.
        {"TrimChar", Edit("xxaxbxx", [](CString& s) { TrimChar(s, 'x'); }), "axb"},
        {"TrimChar all", Edit("xxx", [](CString& s) { TrimChar(s, 'x'); }), ""},
        {"TrimChars", Edit("-+a-b+-", [](CString& s) { TrimChars(s, "+-"); }), "a-b"},
        {"TrimChars empty set", Edit(" a ", [](CString& s) { TrimChars(s, ""); }), " a "},
        {"TrimRightWhite letter and blanks", Edit("a   ", [](CString& s) { TrimRightWhite(s); }), "a"},
        {"TrimRightWhite only blanks", Edit("  \t\r\n", [](CString& s) { TrimRightWhite(s); }), ""},
        {"TrimRightWhite keeps form feed", Edit("a\f ", [](CString& s) { TrimRightWhite(s); }), "a\f"},
        {"TrimLeftWhite", Edit("\r\n\t a b", [](CString& s) { TrimLeftWhite(s); }), "a b"},
        {"RemoveChars", Edit("a-b_c-", [](CString& s) { s = CString(N(RemoveChars(s, "-_")) + s.str()); }), "0abc"},
        {"TranslateChars", Edit("abcabc", [](CString& s) { TranslateChars(s, "ab", "xy"); }), "xycxyc"},
        {"TranslateChars to shorter than from", Edit("abc", [](CString& s) { TranslateChars(s, "abc", "x"); }), "xbc"},
        {"TranslateChars high bytes", Edit("\xE9t\xE9", [](CString& s) { TranslateChars(s, "\xE9", "e"); }), "ete"},
        {"InsertText", Edit("abef", [](CString& s) { InsertText(s, 2, "cd"); }), "abcdef"},
        {"InsertText at the end", Edit("ab", [](CString& s) { InsertText(s, 9, "c"); }), "abc"},
        {"ReplaceString", Edit("a.b.c", [](CString& s) { ReplaceString(s, ".", "::"); }), "a::b::c"},
        {"ReplaceString overlapping", Edit("aaa", [](CString& s) { ReplaceString(s, "aa", "b"); }), "ba"},
        {"ReplaceString missing", Edit("abc", [](CString& s) { ReplaceString(s, "x", "y"); }), "abc"},
        {"ReplaceString empty find", Edit("abc", [](CString& s) { ReplaceString(s, "", "y"); }), "abc"},
        {"ReplaceString null with", Edit("a-b", [](CString& s) { ReplaceString(s, "-", nullptr); }), "ab"},
        {"FitToWidth pads", [] { return FitToWidth("abc", 5, '.', false).str(); }, "abc.."},
        {"FitToWidth cuts", [] { return FitToWidth("abcdef", 3, '.', true).str(); }, "def"},
        {"FitToWidth keeps", [] { return FitToWidth("abcdef", 3, '.', false).str(); }, "abcdef"},
        {"FitToWidth exact", [] { return FitToWidth("abc", 3, '.', true).str(); }, "abc"},

        // Pieces.
        {"SplitString", [] { CStringArray a; std::string n = N(SplitString("a,b,,c", a, ",")); return n + "=" + JoinBars(a); }, "4=a|b||c"},
        {"SplitString empty", [] { CStringArray a; std::string n = N(SplitString("", a, ",")); return n + "=" + JoinBars(a); }, "1="},
        {"SplitString trailing separator", [] { CStringArray a; std::string n = N(SplitString("a;", a, ";,")); return n + "=" + JoinBars(a); }, "2=a|"},
        {"SplitString replaces the array",
         [] { CStringArray a = Array({"old"}); SplitString("x", a, ","); return JoinBars(a); }, "x"},
        {"SplitIntoArray", [] { CStringArray a; SplitIntoArray(a, "a b", " "); return JoinBars(a); }, "a|b"},
        {"ExtractToken",
         [] { CString src("name = value;rest"); CString t = ExtractToken(src, ";", " "); return t.str() + "/" + src.str(); },
         "name = value/rest"},
        {"ExtractToken without separator",
         [] { CString src(" last "); CString t = ExtractToken(src, ";", " "); return t.str() + "/" + src.str(); }, "last/"},
        {"ExtractToken empty", [] { CString src; return ExtractToken(src, ";", " ").str(); }, ""},
        {"ExtractEnclosed",
         [] { CString src("  [abc]def"); CString t = ExtractEnclosed(src, "[", "]", " "); return t.str() + "/" + src.str(); },
         "abc/def"},
        {"ExtractEnclosed without close",
         [] { CString src("  [abc"); CString t = ExtractEnclosed(src, "[", "]", " "); return t.str() + "/" + src.str(); },
         "/[abc"},
        {"ExtractEnclosed not opening",
         [] { CString src(" x[a]"); CString t = ExtractEnclosed(src, "[", "]", " "); return t.str() + "/" + src.str(); },
         "/x[a]"},
        {"ExtractEnclosed longer delimiters",
         [] { CString src("<<a>>b"); CString t = ExtractEnclosed(src, "<<", ">>", ""); return t.str() + "/" + src.str(); },
         "a/b"},
        {"ExtractBetween second", [] { return ExtractBetween("[a][b][c]", "[", "]", 2).str(); }, "b"},
        {"ExtractBetween fourth", [] { return ExtractBetween("[a][b][c]", "[", "]", 4).str(); }, ""},
        {"ExtractBetween zeroth", [] { return ExtractBetween("[a][b][c]", "[", "]", 0).str(); }, ""},
        {"ExtractBetween unclosed", [] { return ExtractBetween("[a][b", "[", "]", 2).str(); }, ""},
        {"ExtractBetween << and > second", [] { return ExtractBetween("<<a>><<b>>", "<<", ">", 2).str(); }, "b"},
        {"ExtractBetween << and > third", [] { return ExtractBetween("<<a>><<b>>", "<<", ">", 3).str(); }, ""},
        {"ExtractBetween nested open", [] { return ExtractBetween("<<<x>", "<<", ">", 1).str(); }, "<x"},
        {"ExtractBetween at the very end", [] { return ExtractBetween("[a][", "[", "]", 2).str(); }, ""},
        {"ExtractBetween empty delimiters", [] { return ExtractBetween("abc", "", "", 3).str(); }, ""},

        // Searches and tests.
        {"StartsWith empty prefix", [] { return N(StartsWith("abc", "")); }, "1"},
        {"StartsWith", [] { return N(StartsWith("abc", "ab")) + N(StartsWith("abc", "abcd")) + N(StartsWith("abc", "b")); }, "100"},
        {"EndsWith", [] { return N(EndsWith("abc", "bc")) + N(EndsWith("abc", "")) + N(EndsWith("c", "bc")); }, "110"},
        {"FindChar", [] { return N(FindChar("abc", 'c')) + N(FindChar("abc", 'x')); }, "2-1"},
        {"Find1252", [] { return N(Find1252("caf\xE9 au", "\xE9 a")) + N(Find1252("abc", "x")); }, "3-1"},
        {"ReverseFindText", [] { return N(ReverseFindText("abcabc", "bc")); }, "4"},
        {"ReverseFindText overlapping", [] { return N(ReverseFindText("aaaa", "aa")); }, "2"},
        {"ReverseFindText none", [] { return N(ReverseFindText("abc", "x")); }, "-1"},
        {"ReverseFindText empty", [] { return N(ReverseFindText("abc", "")); }, "3"},
        {"IsAsciiText", [] { return N(IsAsciiText("abc~")) + N(IsAsciiText("\xE9")) + N(IsAsciiText("")); }, "101"},
        {"IsAlphaText", [] { return N(IsAlphaText("abcXYZ")) + N(IsAlphaText("ab1")) + N(IsAlphaText("\xE9")) + N(IsAlphaText("")); }, "1001"},
        {"IsDigitText", [] { return N(IsDigitText("0123")) + N(IsDigitText("1a")) + N(IsDigitText("\xB2")); }, "100"},
        {"IsAlnumText", [] { return N(IsAlnumText("a1B2")) + N(IsAlnumText("a 1")); }, "10"},
        {"CountWords", [] { return N(CountWords("l'homme, 2 chiens")); }, "3"},
        {"CountWords right quote", [] { return N(CountWords("l\x92homme")); }, "2"},
        {"CountWords empty", [] { return N(CountWords("")); }, "0"},
        {"CountWords only separators", [] { return N(CountWords(" ,;\xAB\xBB ")); }, "0"},
        {"CountWords1252", [] { return N(CountWords1252("un \xAB" "deux\xBB trois")); }, "3"},
        {"separators", [] { return N(GetWordSeparators().GetLength()); }, "51"},
        {"checksum abc", [] { return N(GetTextChecksum("abc")); }, "3960396"},
        {"checksum empty", [] { return N(GetTextChecksum("")); }, "0"},
        {"checksum high bytes", [] { return N(GetTextChecksum("\xFF\xFF")); }, "2000257"},
        {"checksum wraps in 32 bits", [] { return N(GetTextChecksum(CString('a', 4999))); }, "705509328"},

        // Arrays.
        {"FindStringNoCase", [] { int i = -1; bool f = FindStringNoCase(Array({"x", "Caf\xC9", "caf\xE9"}), "CAF\xE9", &i); return N(f) + N(i); }, "11"},
        {"FindStringNoCase missing", [] { int i = -1; bool f = FindStringNoCase(Array({"x"}), "y", &i); return N(f) + N(i); }, "0-1"},
        {"FindStringNoCase empty array", [] { return N(FindStringNoCase(CStringArray(), "", nullptr)); }, "0"},
        {"KeepContaining", EditArray({"abc", "xbz", "q", "b"}, [](CStringArray& a) { KeepContaining(a, "b"); return std::string(); }), "=abc|xbz|b"},
        {"RemoveEmptyStrings", EditArray({"", "a", "", "b", ""}, [](CStringArray& a) { RemoveEmptyStrings(a); return std::string(); }), "=a|b"},
        {"RightAll", EditArray({"abc", "d", ""}, [](CStringArray& a) { return N(RightAll(a, 2)); }), "3=bc|d|"},
        {"TrimLeftAll", EditArray({" a ", "\tb"}, [](CStringArray& a) { return N(TrimLeftAll(a)); }), "2=a |b"},
        {"TrimRightAll", EditArray({" a ", "b\n"}, [](CStringArray& a) { return N(TrimRightAll(a)); }), "2= a|b"},
        {"Sort descending", EditArray({"b", "a", "c"}, [](CStringArray& a) { return N(SortStringArray(a, false)); }), "3=c|b|a"},
        {"Sort ascending", EditArray({"b", "a", "c", "B"}, [](CStringArray& a) { return N(SortStringArray(a, true)); }), "4=B|a|b|c"},
        {"Sort by unsigned bytes", EditArray({"\xE9", "z"}, [](CStringArray& a) { return N(SortStringArray(a, true)); }), "2=z|\xE9"},

        // Double-byte ANSI code page: trail bytes are not separators.
        {"932 CountWords", InCodePage(932, [] { return N(CountWords("\x95\x5Cx y")); }), "2"},
        {"932 CountWords1252", InCodePage(932, [] { return N(CountWords1252("\x95\x5Cx y")); }), "3"},
        {"932 SplitString",
         InCodePage(932, [] { CStringArray a; SplitString("\x95\x5C\\b", a, "\\"); return JoinBars(a); }), "\x95\x5C|b"},
        {"932 ReplaceString", InCodePage(932, [] { CString s("\x95\x5C\\"); ReplaceString(s, "\\", "/"); return s.str(); }),
         "\x95\x5C/"},
        {"932 TrimChar", InCodePage(932, [] { CString s("\x95\x5C"); TrimChar(s, '\\'); return s.str(); }), "\x95\x5C"},
        {"932 Find1252", InCodePage(932, [] { return N(Find1252("\x95\x5C", "\\")); }), "1"},
        {"932 sort by characters", InCodePage(932, [] {
             CStringArray a = Array({"\xB6", "\x81\x40"});
             // Under 932, \xB6 is one single-byte character and \x81\x40 one two-byte character.
             // Byte order would put \x81 first, but the wanted result puts \xB6 first, unlike the
             // "Sort by unsigned bytes" case under 1252.
             SortStringArray(a, true);
             return JoinBars(a);
         }), "\xB6|\x81\x40"},
    };
    // Each closure runs here, in table order, so a code-page case affects only itself because
    // InCodePage restores 1252 afterwards.
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.want) << c.name;
}
