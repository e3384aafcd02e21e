/*
 * Tests CINIFile, which keeps a settings text as m_Lines with a cursor (m_CurLine) and a selected
 * section header (m_SectionLine, m_SectionFound), and finds sections and keys by looking forward
 * from the cursor and coming round to the top. The cases pin down how SetText and Load split and
 * trim lines, how look-ups match, and where they leave the cursor. They also cover where edits put
 * lines and how the selection follows them, and that line breaks in names and values are refused.
 * Further tests cover saving, normalizing and size limits, code pages, and agreement between the
 * index and the plain walk of IniReference.h.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "CException.h"
#include "CINIFile.h"
#include "FailureCause.h"
#include "IniReference.h"
#include "ProfileTestSupport.h"

namespace {

// Ends each line with "|", so the lines "a" and "b" give "a|b|" and no lines give "".
std::string IniJoin(const CStringArray& a)
{
    std::string out;
    for (const CString& s : a) out += s.str() + "|";
    return out;
}

// Fails the test if m_LineCount and the array size differ, then joins the lines.
std::string Lines(const CINIFile& ini)
{
    EXPECT_EQ(ini.m_LineCount, ini.m_Lines.GetSize());
    return IniJoin(ini.m_Lines);
}

std::string IniBool(bool b) { return b ? "true" : "false"; }

// One case: the text given to SetText, a lambda that runs on the loaded file and returns a summary
// string, and the string it must return.
struct Case {
    const char* name;
    const char* text;  // given to SetText
    std::function<std::string(CINIFile&)> run;
    std::string want;
};

}  // namespace

TEST(CINIFile, EdgeCases)
{
    const Case cases[] = {
        {"an empty text is one blank line", "", [](CINIFile& f) { return Lines(f); }, " |"},
        {"SetText cuts at line feeds", "a\nb\n", [](CINIFile& f) { return Lines(f); }, "a|b| |"},
        {"SetText trims each piece", "\n  b\t\r\n\t", [](CINIFile& f) { return Lines(f); }, " |b| |"},
        {"a header in other letter case is found", "[Sect]\nk=v",
         [](CINIFile& f) { return f.GetSectionString("SECT", "K").str(); }, "v"},
        {"a header that only begins with the name is not", "[Sect]\nk=v",
         [](CINIFile& f) { return IniBool(f.SetSection("Se")); }, "false"},
        {"a header with a comment is found but not listed", "[S] ;c\nk=v\n[T]",
         [](CINIFile& f) {
             // The header "[S] ;c" is selected by SetSection("S") but left out of GetSectionNames,
             // which lists only T.
             CStringArray names;
             f.GetSectionNames(names);
             const bool found = f.SetSection("S");
             return IniBool(found) + " " + IniJoin(names);
         },
         "true T|"},
        {"a blank before = belongs to the key", "[S]\nk =v",
         [](CINIFile& f) {
             // The key of "k =v" is "k " with its blank, so "k" reads m_Default, "k " reads v, and
             // the key list holds "k ".
             CStringArray keys;
             f.SetSection("S");
             f.GetKeys(keys);
             std::string out = f.GetString("k").str() + "/";
             return out + f.GetString("k ").str() + "/" + IniJoin(keys);
         },
         "<none>/v/k |"},
        {"a value keeps its ; comment", "[S]\nk= v ;c ", [](CINIFile& f) { return f.GetSectionString("S", "k").str(); },
         "v ;c"},
        {"a ; line is neither found nor listed", "[S]\n;k=x\na=1;x=2\nnoequal",
         [](CINIFile& f) {
             // ";k=x" is a comment and "noequal" has no =, so only a, from "a=1;x=2", is a key,
             // and k reads m_Default.
             CStringArray keys;
             f.GetSectionKeys("S", keys);
             const std::string value = f.GetSectionString("S", "k").str();
             return value + " " + IniJoin(keys);
         },
         "<none> a|"},
        {"the first of two lines for one key is read and replaced", "[S]\nk=1\nk=2",
         [](CINIFile& f) {
             f.SetSection("S");
             const CString first = f.GetString("k");
             f.SetString("K", "3");
             return first.str() + " " + Lines(f);
         },
         "1 [S]|K=3|k=2|"},
        {"keys in file order are found in turn", "[S]\na=1\nb=2\nc=3",
         [](CINIFile& f) {
             f.SetSection("S");
             std::string out = f.GetString("c").str();
             out += f.GetString("a").str();
             out += f.GetString("b").str();
             return out + " line " + std::to_string(f.m_CurLine);
         },
         "312 line 2"},
        {"a missing key leaves the position", "[S]\na=1\nb=2",
         [](CINIFile& f) {
             f.SetSection("S");
             f.GetString("b");
             f.GetString("x");
             return std::to_string(f.m_CurLine);
         },
         "2"},
        {"no section selected", "k=v\n[S]",
         [](CINIFile& f) {
             std::string out = f.GetString("k").str();
             out += " " + IniBool(f.SetString("k", "w"));
             return out + " " + IniBool(f.DeleteKey("k"));
         },
         "<none> false false"},
        {"a key is not looked up in the next section", "[A]\na=1\n[B]\nk=2",
         [](CINIFile& f) { return f.GetSectionString("A", "k").str(); }, "<none>"},
        {"a new key ends its section", "[A]\na=1\n\n[B]\nb=1",
         [](CINIFile& f) {
             f.SetSection("A");
             const bool ok = f.SetString("n", "x");
             return IniBool(ok) + " " + Lines(f) + " cur " + std::to_string(f.m_CurLine);
         },
         "true [A]|a=1| |n=x|[B]|b=1| cur 3"},
        {"a new key in the last section", "[A]\na=1",
         [](CINIFile& f) {
             // In the last section the new key is appended after a=1.
             const bool ok = f.SetSectionString("A", "n", "x");
             return IniBool(ok) + " " + Lines(f);
         },
         "true [A]|a=1|n=x|"},
        {"SetSectionString adds the section", "[A]\na=1",
         [](CINIFile& f) {
             // A missing section is appended as [B] followed by the key, here with an empty value.
             const bool ok = f.SetSectionString("B", "n", "");
             return IniBool(ok) + " " + Lines(f);
         },
         "true [A]|a=1|[B]|n=|"},
        {"AddSection of a present section selects it", "[A]\n[B]\nb=1",
         [](CINIFile& f) {
             const bool added = f.AddSection("b");
             return IniBool(added) + " " + std::to_string(f.m_SectionLine);
         },
         "false 1"},
        {"DeleteSection removes up to the next header", "[A]\na=1\n;c\n[B]\nb=1",
         [](CINIFile& f) {
             // [A], a=1 and the comment are removed up to [B], and the removed section is no
             // longer selected.
             const bool ok = f.DeleteSection("A");
             return IniBool(ok) + " " + IniBool(f.m_SectionFound) + " " + Lines(f);
         },
         "true false [B]|b=1|"},
        {"DeleteSection of a missing section", "[A]",
         [](CINIFile& f) {
             // A missing section returns false and the lines stay as they were.
             const bool ok = f.DeleteSection("Z");
             return IniBool(ok) + " " + Lines(f);
         },
         "false [A]|"},
        {"DeleteSectionKey", "[A]\na=1\nb=2",
         [](CINIFile& f) {
             // a=1 is removed and the cursor moves to the header at 0. Deleting a again, or b in
             // missing section Z, returns false.
             const bool ok = f.DeleteSectionKey("A", "a");
             std::string out = IniBool(ok) + " " + Lines(f) + " cur " + std::to_string(f.m_CurLine);
             out += " " + IniBool(f.DeleteSectionKey("A", "a"));
             return out + " " + IniBool(f.DeleteSectionKey("Z", "b"));
         },
         "true [A]|b=2| cur 0 false false"},
        {"GetSectionKeys keeps the position", "[A]\na=1\n[B]\nb=1\nc",
         [](CINIFile& f) {
             // Listing B's keys gives only b, since c has no =. It leaves the cursor and section
             // at 1 and 0 from the read of A's a. A missing section returns false.
             f.SetSection("A");
             f.GetString("a");
             CStringArray keys;
             const bool found = f.GetSectionKeys("B", keys);
             std::string out = IniBool(found) + " " + IniJoin(keys) + " " + std::to_string(f.m_CurLine) + "," +
                               std::to_string(f.m_SectionLine);
             return out + " " + IniBool(f.GetSectionKeys("Z", keys));
         },
         "true b| 1,0 false"},
        {"numbers as atol and atof", "[S]\ni= -12abc\nn=abc\nbig=99999999999\nd=2.5e1x\nneg=-99999999999",
         [](CINIFile& f) {
             // GetInt reads like atol: " -12abc" gives -12 and "abc" gives 0, while values beyond
             // int give INT_MAX or INT_MIN. GetDouble of "2.5e1x" gives 25, and a missing section
             // gives 0.
             f.SetSection("S");
             std::string out = std::to_string(f.GetInt("i"));
             out += " " + std::to_string(f.GetInt("n"));
             out += " " + std::to_string(f.GetInt("big") == INT_MAX);
             out += " " + std::to_string(f.GetDouble("d"));
             out += " " + std::to_string(f.GetSectionInt("S", "neg") == INT_MIN);
             return out + " " + std::to_string(f.GetSectionDouble("Z", "d"));
         },
         "-12 0 1 25.000000 1 0.000000"},
        {"GetText", "a\n\nb", [](CINIFile& f) { return f.GetText(";").str(); }, "a; ;b;"},
        {"GetNormalizedText", ";x\n[A]\nk = v \n[B]\n[A]\nj=1",
         [](CINIFile& f) { return f.GetNormalizedText("/").str(); }, "/[A]/k =v//[B]//[A]/j=1/"},
        {"SetLines", "[A]\na=1",
         [](CINIFile& f) {
             // SetLines returns the new count, 2, drops the section selection, and leaves [B] with
             // b=2 to be found.
             f.SetSection("A");
             CStringArray lines;
             lines.Add("[B]");
             lines.Add("b=2");
             const LONG n = f.SetLines(lines);
             const std::string out = std::to_string(n) + " " + IniBool(f.m_SectionFound);
             return out + " " + f.GetSectionString("B", "b").str();
         },
         "2 false 2"},
        {"SkipToNextSection", "[A]\na\n[B]\nb",
         [](CINIFile& f) {
             std::string out;
             for (int i = 0; i < 3; ++i) {
                 f.SkipToNextSection();
                 out += std::to_string(f.m_CurLine);
             }
             return out;
         },
         "244"},
    };
    for (const Case& c : cases) {
        CINIFile ini;
        ini.m_Default = "<none>";
        ini.SetText(c.text);
        EXPECT_EQ(c.run(ini), c.want) << c.name;
    }
}

TEST(CINIFile, GetDoubleReadsAsAtof)
{
    // The values cover signs, exponents, overflow both ways, hexadecimal forms, infinity, a tiny
    // value and junk; each result must equal std::atof exactly.
    const char* const values[] = {"2.5e1x", ".5", "+.5", "+-1", "-3", "1e", "1e400", "-1e400", "abc", "", "0x10",
                                  "0X1p4", "-0x1.8p1", "+0x1Ag", "0x", "0xg", "inf", "-Infinity", "1e-320"};
    for (const char* v : values) {
        CINIFile ini;
        ini.SetText(CString("[S]\nd=") + v);
        EXPECT_EQ(ini.GetSectionDouble("S", "d"), std::atof(v)) << v;
    }
}

TEST(CINIFile, GetBoolIsTrueOnlyForTrue)
{
    struct Row {
        const char* value;
        bool want;
    };
    // Only the word true, in any letter case and with blanks around it trimmed, reads as true; 1,
    // yes, truex and the empty value read as false.
    const Row rows[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"tRuE", true}, {" true ", true},
                        {"1", false},   {"yes", false}, {"truex", false}, {"", false}};
    for (const Row& r : rows) {
        CINIFile ini;
        ini.SetText(CString("[S]\nk=") + r.value);
        EXPECT_EQ(ini.GetSectionBool("S", "k"), r.want) << "value '" << r.value << "'";
    }
}

TEST(CINIFile, PresentMeansAKeyLineWasFound)
{
    // An empty value is a present key, whatever m_Default holds.
    for (const char* fallback : {"", "!!!INI ERROR!!!"}) {
        CINIFile ini;
        ini.m_Default = fallback;
        ini.SetText("[S]\nk=\nx=1");
        ini.SetSection("S");
        EXPECT_TRUE(ini.SetString("k", "v")) << "default '" << fallback << "'";
        EXPECT_EQ(Lines(ini), "[S]|k=v|x=1|") << "default '" << fallback << "'";
        // An empty value set again is still found by DeleteKey; once it is removed, a second
        // DeleteKey returns false.
        ini.SetString("k", "");
        EXPECT_TRUE(ini.DeleteKey("k")) << "default '" << fallback << "'";
        EXPECT_EQ(Lines(ini), "[S]|x=1|") << "default '" << fallback << "'";
        EXPECT_FALSE(ini.DeleteKey("k")) << "default '" << fallback << "'";
    }
}

// Names that look like the section's own header line: a key never matches a
// header, and a selection never outlives the header it stands on.
TEST(CINIFile, HostileEditsKeepTheSelectionOnItsHeader)
{
    const Case cases[] = {
        {"a key shaped like the header is not found", "[s]=x\nk=v",
         [](CINIFile& f) {
             f.SetSection("s");
             const std::string got = f.GetString("[s]").str();
             const bool deleted = f.DeleteKey("[s]");
             return got + " " + IniBool(deleted) + " " + Lines(f);
         },
         "<none> false [s]=x|k=v|"},
        {"deleting it keeps the header, the next look-up and SetString work", "[s]=\nk=v",
         [](CINIFile& f) {
             // The header stays, k is still read, and n=1 is appended at the end of the section.
             f.SetSection("s");
             const bool deleted = f.DeleteKey("[s]");
             const std::string k = f.GetString("k").str();
             const bool set = f.SetString("n", "1");
             return IniBool(deleted) + " " + k + " " + IniBool(set) + " " + Lines(f);
         },
         "false v true [s]=|k=v|n=1|"},
        {"a key shaped like a header prefix", "[s=]\nk=v",
         [](CINIFile& f) {
             // The header "[s=]" selects section "s=". The key "[s" matches no line, and n=1 goes
             // after k=v.
             f.SetSection("s=");
             const bool deleted = f.DeleteKey("[s");
             const bool set = f.SetString("n", "1");
             return IniBool(deleted) + " " + IniBool(set) + " " + Lines(f);
         },
         "false true [s=]|k=v|n=1|"},
        {"the only line, a header, stays", "[s]=",
         [](CINIFile& f) {
             // The header, as the only line, is kept, and n=1 follows it.
             f.SetSection("s");
             const bool deleted = f.DeleteKey("[s]");
             const bool set = f.SetString("n", "1");
             return IniBool(deleted) + " " + IniBool(set) + " " + Lines(f);
         },
         "false true [s]=|n=1|"},
        // GetSectionKeys of another section leaves a selection on line 0, a key line.
        {"a selection on a removed line is dropped", "k=v\n[t]",
         [](CINIFile& f) {
             CStringArray keys;
             f.GetSectionKeys("t", keys);
             const bool deleted = f.DeleteKey("k");
             const bool set = f.SetString("n", "1");
             return IniBool(deleted) + " " + IniBool(f.m_SectionFound) + " " + IniBool(set) + " " + Lines(f);
         },
         "true false false [t]|"},
        {"a key line removed before the header moves the selection with it", "k=v\n[t]\nx=1",
         [](CINIFile& f) {
             f.SetSection("t");
             f.m_CurLine = 0;  // a look-up that starts above the section
             const bool deleted = f.DeleteKey("k");
             const LONG header = f.m_SectionLine;
             const std::string x = f.GetString("x").str();
             const bool set = f.SetString("n", "1");
             return IniBool(deleted) + " " + std::to_string(header) + " " + x + " " + IniBool(set) + " " + Lines(f);
         },
         "true 0 1 true [t]|x=1|n=1|"},
    };
    for (const Case& c : cases) {
        CINIFile ini;
        ini.m_Default = "<none>";
        ini.SetText(c.text);
        EXPECT_EQ(c.run(ini), c.want) << c.name;
    }
}

TEST(CINIFile, LineBreaksInNamesAndValuesAreRefused)
{
    struct Row {
        const char* name;
        std::function<bool(CINIFile&)> edit;
    };
    // Each edit carries a CR or LF in a value, a key or a section name.
    const Row rows[] = {
        {"value with CR LF and a header", [](CINIFile& f) { return f.SetString("k", "a\r\n[X]"); }},
        {"value with LF", [](CINIFile& f) { return f.SetString("k", "a\nb=c"); }},
        {"key with CR", [](CINIFile& f) { return f.SetString("k\r", "v"); }},
        {"section of SetSectionString", [](CINIFile& f) { return f.SetSectionString("X\n", "k", "v"); }},
        {"value of SetSectionString", [](CINIFile& f) { return f.SetSectionString("New", "k", "v\n"); }},
        {"AddSection", [](CINIFile& f) { return f.AddSection("a\rb"); }},
    };
    TestFolder folder;
    for (const Row& r : rows) {
        CINIFile ini;
        ini.SetText("[S]\nk=old");
        ini.SetSection("S");
        // The refusal leaves the lines unchanged. Saving and loading back shows no [X] header, and
        // the file holds only "[S]" and "k=old", each ended by CR LF.
        EXPECT_FALSE(r.edit(ini)) << r.name;
        EXPECT_EQ(Lines(ini), "[S]|k=old|") << r.name;
        ASSERT_TRUE(ini.Save(folder.Win("broken.ini").c_str())) << r.name;
        CINIFile back;
        ASSERT_TRUE(back.Load(folder.Win("broken.ini").c_str())) << r.name;
        EXPECT_FALSE(back.SetSection("X")) << r.name;
        EXPECT_EQ(folder.Get("broken.ini"), "[S]\r\nk=old\r\n") << r.name;
    }
}

// Names and values given by reference may be the file's own lines: an edit
// that adds lines (and so moves them) still writes what they held.
TEST(CINIFile, SetSectionStringTakesItsOwnLines)
{
    struct Row {
        const char* name;
        int section, key, value;  // the line given for each, or -1 for the text in brackets
        const char* want;
    };
    const Row rows[] = {
        {"value from a line, new section", -1, -1, 1, "[S]|k=old|x=y|[New]|k=k=old|"},
        {"key from a line, new section", -1, 2, -1, "[S]|k=old|x=y|[New]|x=y=v|"},
        {"section from a line", 1, -1, -1, "[S]|k=old|x=y|[k=old]|k=v|"},
        {"all three from lines", 0, 2, 1, "[S]|k=old|x=y|[[S]]|x=y=k=old|"},
    };
    for (const Row& r : rows) {
        CINIFile ini;
        ini.SetText("[S]\nk=old\nx=y");
        const CString section("New"), key("k"), value("v");
        // Gives a reference either to a file line or to the local text, so the edit reads
        // arguments that live inside m_Lines while it inserts lines.
        const auto arg = [&](int line, const CString& text) -> const CString& { return line < 0 ? text : ini.m_Lines[line]; };
        EXPECT_TRUE(ini.SetSectionString(arg(r.section, section), arg(r.key, key), arg(r.value, value))) << r.name;
        EXPECT_EQ(Lines(ini), r.want) << r.name;
    }
    // Replacing a key line with its own text as the value.
    CINIFile ini;
    ini.SetText("[S]\nk=old");
    // The value is the very line being replaced; the result k=k=old shows its old text was read
    // before the line changed.
    EXPECT_TRUE(ini.SetSectionString("S", "k", ini.m_Lines[1]));
    EXPECT_EQ(Lines(ini), "[S]|k=k=old|");
}

// Texts of every length up to past two words, with the break at each place:
// the scan reads them a word at a time and the short ones in pieces. The
// bytes around CR and LF in value are no break.
TEST(CINIFile, LineBreakAnywhereInANameOrValueIsRefused)
{
    const char* const parts[] = {"section", "key", "value"};
    // For lengths 1 to 20, an LF or CR at each position of a section, key or value refuses the
    // edit and leaves the lines.
    for (int length = 1; length <= 20; ++length) {
        for (int at = 0; at < length; ++at)
            for (const char brk : {'\n', '\r'})
                for (int part = 0; part < 3; ++part) {
                    std::string text(static_cast<size_t>(length), 'x');
                    text[static_cast<size_t>(at)] = brk;
                    CString args[3] = {"S", "k", "v"};
                    args[part] = CString(text);
                    const std::string name = std::string(parts[part]) + " of " + std::to_string(length) +
                                             " bytes, break at " + std::to_string(at) + (brk == '\n' ? " LF" : " CR");
                    CINIFile ini;
                    ini.SetText("[S]\nk=old");
                    EXPECT_FALSE(ini.SetSectionString(args[0], args[1], args[2])) << name;
                    EXPECT_EQ(Lines(ini), "[S]|k=old|") << name;
                }
        std::string value;
        // The value cycles through the seven bytes of the literal, none of them CR or LF, and must
        // be accepted and read back unchanged.
        for (int i = 0; i < length; ++i) value += "\x0b\x0c\x0e\x8a\x8d\x09*"[i % 7];
        // A trailing tab is swapped for '*', as tabs at the end of a line are trimmed (see
        // "SetText trims each piece").
        if (value.back() == '\t') value.back() = '*';
        CINIFile ini;
        ini.SetText("[S]\nk=old");
        EXPECT_TRUE(ini.SetSectionString("S", "k", CString(value))) << length;
        EXPECT_EQ(ini.GetSectionString("S", "k").str(), value) << length;
    }
}

TEST(CINIFile, Files)
{
    TestFolder folder;
    // 6,000 characters: "k=" followed by 5998 x's.
    const std::string longLine = "k=" + std::string(5998, 'x');
    struct Row {
        const char* name;
        std::string file;
        std::function<bool(CINIFile&, const CString& out)> save;
        std::string want;  // the saved bytes
        LONG lines;
    };
    const Row rows[] = {
        {"an empty file has no lines", "", [](CINIFile& f, const CString& o) { return f.Save(o); }, "", 0},
        {"blank lines are kept as a space", "[S]\r\n\r\n   \r\nk=v",
         [](CINIFile& f, const CString& o) { return f.Save(o); },
         "[S]\r\n \r\n \r\nk=v\r\n", 4},
        {"a 6,000-character line round-trips", "[S]\r\n" + longLine + "\r\n",
         [](CINIFile& f, const CString& o) { return f.Save(o); }, "[S]\r\n" + longLine + "\r\n", 2},
        {"a line feed alone ends a line", "[S]\nk=v\n", [](CINIFile& f, const CString& o) { return f.Save(o); },
         "[S]\r\nk=v\r\n", 2},
        {"normalized: comments, blanks and lines without = dropped",
         "; head\r\nx=1\r\n\r\n[S]\r\n; note\r\nk = v  \r\nnoequal\r\n;k=2\r\n",
         [](CINIFile& f, const CString& o) { return f.SaveNormalized(o); }, "\r\n[S]\r\nk =v\r\n", 8},
        {"normalized: exactly a section S holding k=v", "; comment\r\n\r\n[S]\r\n; c\r\nk=v\r\n\r\n",
         [](CINIFile& f, const CString& o) { return f.SaveNormalized(o); }, "\r\n[S]\r\nk=v\r\n", 6},
        {"normalized: two sections of one name each under its header", "[A]\r\na=1\r\n[B]\r\n[A]\r\na=2\r\n",
         [](CINIFile& f, const CString& o) { return f.SaveNormalized(o); },
         "\r\n[A]\r\na=1\r\n\r\n[B]\r\n\r\n[A]\r\na=2\r\n", 5},
    };
    // Each row loads in.ini, checks its line count, selects S and saves to out.ini.
    for (const Row& r : rows) {
        folder.Put("in.ini", r.file);
        CINIFile ini;
        ASSERT_TRUE(ini.Load(folder.Win("in.ini").c_str())) << r.name;
        EXPECT_EQ(ini.m_LineCount, r.lines) << r.name;
        ini.SetSection("S");
        const LONG cur = ini.m_CurLine, section = ini.m_SectionLine;
        EXPECT_TRUE(r.save(ini, folder.Win("out.ini").c_str())) << r.name;
        EXPECT_EQ(folder.Get("out.ini"), r.want) << r.name;
        // Saving moves neither the cursor nor the section line.
        EXPECT_EQ(ini.m_CurLine, cur) << r.name << ": position kept";
        EXPECT_EQ(ini.m_SectionLine, section) << r.name << ": position kept";
    }
    CINIFile empty;
    ASSERT_TRUE(empty.Load(folder.Win("out.ini").c_str()));
    empty.SetText("");
    folder.Put("empty.ini", "");
    ASSERT_TRUE(empty.Load(folder.Win("empty.ini").c_str()));
    EXPECT_FALSE(empty.SetSection("S"));
    EXPECT_TRUE(empty.AddSection("S"));
    EXPECT_EQ(Lines(empty), "[S]|");
    EXPECT_TRUE(empty.m_SectionFound);
    EXPECT_EQ(empty.m_SectionLine, 0);
}

TEST(CINIFile, FailuresLeaveFilesWhole)
{
    TestFolder folder;
    const std::string old = "[S]\r\nk=old\r\n";
    folder.Put("keep.ini", old);
    CINIFile ini;
    ASSERT_TRUE(ini.Load(folder.Win("keep.ini").c_str()));
    // The new value makes the text to be saved differ from the file on disk.
    ASSERT_TRUE(ini.SetSectionString("S", "k", std::string(100, 'n').c_str()));
    // Writes fail after 0, 5 and 20. Each time both Save and SaveNormalized return false, and the
    // file keeps its old bytes.
    for (ULONGLONG after : {0ull, 5ull, 20ull}) {
        FileFaults::FailWritesAfter(after);
        EXPECT_FALSE(ini.Save(folder.Win("keep.ini").c_str())) << after;
        EXPECT_FALSE(ini.SaveNormalized(folder.Win("keep.ini").c_str())) << after;
        FileFaults::Off();
        EXPECT_EQ(folder.Get("keep.ini"), old) << after;
    }

    CINIFile missing;
    missing.SetText("[S]");
    // A failed Load leaves no lines, dropping the [S] that SetText put there.
    EXPECT_FALSE(missing.Load(folder.Win("none.ini").c_str()));
    EXPECT_EQ(missing.m_LineCount, 0);
    EXPECT_EQ(missing.m_Lines.GetSize(), 0);
    // The constructor throws for a missing file, with cause none, OS error -1 and no file name.
    try {
        CINIFile thrown(folder.Win("none.ini").c_str());
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::none);
        EXPECT_EQ(e.m_lOsError, -1);
        EXPECT_TRUE(e.m_strFileName.IsEmpty());
    }
    // A path through folders that do not exist makes Save return false.
    EXPECT_FALSE(ini.Save(folder.Win("no\\such\\folder.ini").c_str()));
}

// A file larger than a settings file can be is refused before it is read,
// however it comes: a sparse file, one a byte over the limit, a device that
// never ends (a pipe is read as a file). The cause names the file and the
// limit; nothing is made.
TEST(CINIFile, LargerThanASettingsFileIsRefused)
{
    TestFolder folder;
    const ULONGLONG limit = CINIFile::kMaxFileSize;
    // The default limit is 1 MiB: 1u << 20 = 1048576 bytes.
    ASSERT_EQ(limit, 1u << 20);
    const std::string head = "[S]\r\nk=v\r\n;";
    struct Row {
        const char* name;
        std::function<int()> make;  // makes the file named name; a descriptor to close after, or -1
        std::string reason;         // "" loads
    };
    const Row rows[] = {
        {"sparse.ini",
         [&] {
             // A 2 GiB file without data; 2ull << 30 is the 2147483648 bytes the reason names.
             std::filesystem::resize_file((folder.Put("sparse.ini", ""), folder.Linux("sparse.ini")), 2ull << 30);
             return -1;
         },
         "larger than a settings file can be (2147483648 bytes, 1 MiB at most)"},
        {"over.ini",
         [&] {
             // head plus padding gives limit + 1 = 1048577 bytes.
             folder.Put("over.ini", head + std::string(limit + 1 - head.size(), 'x'));
             return -1;
         },
         "larger than a settings file can be (1048577 bytes, 1 MiB at most)"},
        {"full.ini",
         [&] {
             // Exactly 1048576 bytes, the limit itself, loads.
             folder.Put("full.ini", head + std::string(limit - head.size(), 'x'));
             return -1;
         },
         ""},
        {"endless.ini",
         [&] {
             // A link to /dev/zero reads without end, so the reason gives "more than" the limit
             // rather than a size.
             std::filesystem::create_symlink("/dev/zero", folder.Linux("endless.ini"));
             return -1;
         },
         "larger than a settings file can be (more than 1048576 bytes, 1 MiB at most)"},
        {"piped.ini",
         [&] {
             // A pipe holding only head, with its writing end closed, reached through a
             // /proc/self/fd link. The reading end is returned so it can be closed after Load.
             int ends[2];
             EXPECT_EQ(::pipe(ends), 0);
             EXPECT_EQ(::write(ends[1], head.data(), head.size()), static_cast<ssize_t>(head.size()));
             ::close(ends[1]);
             std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(ends[0]), folder.Linux("piped.ini"));
             return ends[0];
         },
         ""},
    };
    for (const Row& r : rows) {
        const int open = r.make();
        const std::vector<std::string> before = folder.List();
        CINIFile ini;
        ini.SetText("[old]");
        // The cause and the last error are cleared so the checks below see only what Load set.
        ClearFailureCause();
        SetLastError(ERROR_SUCCESS);
        const bool loaded = ini.Load(folder.Win(r.name));
        if (open >= 0) ::close(open);
        EXPECT_EQ(folder.List(), before) << r.name;
        if (r.reason.empty()) {
            EXPECT_TRUE(loaded) << r.name << ": " << GetFailureCause().reason;
            EXPECT_EQ(ini.GetSectionString("S", "k"), "v") << r.name;
            continue;
        }
        EXPECT_FALSE(loaded) << r.name;
        // A refusal sets ERROR_FILE_CORRUPT, names the file by the path given, and drops the [old]
        // line that SetText made.
        EXPECT_EQ(GetLastError(), ERROR_FILE_CORRUPT) << r.name;
        EXPECT_EQ(GetFailureCause().file, folder.Win(r.name)) << r.name;
        EXPECT_EQ(GetFailureCause().reason, r.reason) << r.name;
        EXPECT_EQ(ini.m_LineCount, 0) << r.name;
        EXPECT_EQ(ini.m_Lines.GetSize(), 0) << r.name;
    }
    // The constructor throws, the cause kept.
    ClearFailureCause();
    // The constructor throws and leaves the same reason as the sparse row.
    EXPECT_THROW(CINIFile(folder.Win("sparse.ini")), CFileException);
    EXPECT_EQ(GetFailureCause().reason, rows[0].reason);
}

// A caller that names its own limit: a file over the settings limit loads
// within it, and one over it is refused with that limit named.
TEST(CINIFile, LimitNamedByTheCaller)
{
    TestFolder folder;
    const std::string head = "[S]\r\nk=v\r\n;";
    // A 3 MiB file: 3u << 20 = 3145728 bytes.
    folder.Put("large.ini", head + std::string((3u << 20) - head.size(), 'x'));
    struct Row {
        ULONGLONG limit;
        std::string reason;  // "" loads
    };
    // Limits of 1 and 2 MiB refuse the 3 MiB file and name that limit; 3 MiB, equal to its size,
    // and 64 MiB load it.
    const Row rows[] = {
        {CINIFile::kMaxFileSize, "larger than a settings file can be (3145728 bytes, 1 MiB at most)"},
        {2u << 20, "larger than a settings file can be (3145728 bytes, 2 MiB at most)"},
        {3u << 20, ""},
        {64u << 20, ""},
    };
    for (const Row& r : rows) {
        CINIFile ini;
        ClearFailureCause();
        const bool loaded = ini.Load(folder.Win("large.ini"), r.limit);
        EXPECT_EQ(loaded, r.reason.empty()) << r.limit;
        EXPECT_EQ(GetFailureCause().reason, r.reason) << r.limit;
        if (loaded) {
            EXPECT_EQ(ini.GetSectionString("S", "k"), "v") << r.limit;
        }
    }
    // The limit of a settings file stays the default.
    CINIFile ini;
    // Load without a limit refuses with the 1 MiB reason.
    EXPECT_FALSE(ini.Load(folder.Win("large.ini")));
    EXPECT_EQ(GetFailureCause().reason, rows[0].reason);
}

// Cases where a look-up that jumps by the index could stop elsewhere than the
// walk from the cursor.
TEST(CINIFile, IndexStopsWhereTheWalkStops)
{
    const Case cases[] = {
        {"after SkipToNextSection the next section's keys come first", "[A]\nk=1\n[B]\nk=2",
         [](CINIFile& f) {
             f.SetSection("A");
             f.SkipToNextSection();
             const std::string v = f.GetString("k").str();
             return v + " " + std::to_string(f.m_CurLine);
         },
         "2 3"},
        {"keys differing in case: the first after the cursor", "[S]\nK=1\nk=2\nk=3",
         [](CINIFile& f) {
             f.SetSection("S");
             std::string out = f.GetString("k").str();
             out += f.GetString("K").str();
             f.m_CurLine = 2;
             out += f.GetString("K").str();
             f.m_CurLine = 3;
             out += f.GetString("k").str();
             return out;
         },
         "1123"},
        {"a duplicate section after the cursor is selected first", "[S]\nk=1\n[s]\nk=2\n[T]",
         [](CINIFile& f) {
             std::string out = f.GetSectionString("S", "k").str();
             out += f.GetSectionString("S", "k").str();
             out += f.GetSectionString("s", "k").str();
             f.SetSection("T");
             return out + f.GetSectionString("S", "k").str();
         },
         "1211"},
        {"a key added above moves the lines the later look-ups find", "[A]\na=1\n[B]\nb=2\nb2=3",
         [](CINIFile& f) {
             // The lines are [A], a=1, [B], b=2 and b2=3. Two keys added to A push B's lines down
             // by two, deleting a=1 lifts them by one, and deleting A lifts them by three more.
             // Each look-up must still hit b2=3 and b=2, and new is gone along with A.
             f.GetSectionString("B", "b2");
             f.SetSectionString("A", "new", "x");
             f.SetSectionString("A", "new2", "y");
             std::string out = f.GetSectionString("B", "b2").str() + f.GetSectionString("B", "b").str();
             f.DeleteSectionKey("A", "a");
             out += f.GetSectionString("B", "b2").str() + f.GetSectionString("A", "new2").str();
             f.DeleteSection("A");
             out += f.GetSectionString("B", "b").str() + f.GetSectionString("A", "new").str();
             return out + " " + Lines(f);
         },
         "323y2<none> [B]|b=2|b2=3|"},
        {"a renamed key is found by its new name only", "[S]\nk=1",
         [](CINIFile& f) {
             // k is set to 2 in place, then, matched as K, to 3. k reads 3, then m_Default once it
             // is removed. j=4 is appended and read as J.
             f.SetSection("S");
             f.SetString("k", "2");
             f.SetString("K", "3");
             std::string out = f.GetString("k").str();
             f.DeleteKey("k");
             out += f.GetString("k").str();
             f.SetString("j", "4");
             return out + f.GetString("J").str() + " " + Lines(f);
         },
         "3<none>4 [S]|j=4|"},
        {"a key holding = or a section holding ] is found as the walk finds it", "[a]]\nx=y=z",
         [](CINIFile& f) {
             // The header "[a]]" is found both as "a]" and as "a". The line "x=y=z" is found as
             // key "x=y" with value z, and as key x with value y=z.
             const std::string v = f.GetSectionString("a]", "x=y").str();
             return v + " " + f.GetSectionString("a", "x").str();
         },
         "z y=z"},
        {"SetText and SetLines leave no old line to find", "[S]\nk=1",
         [](CINIFile& f) {
             // Each replacement of the whole text leaves only the new lines: S is gone after
             // SetText, and T after SetLines.
             std::string out = f.GetSectionString("S", "k").str();
             f.SetText("[T]\nk=2");
             out += f.GetSectionString("S", "k").str() + f.GetSectionString("T", "k").str();
             CStringArray lines;
             lines.Add("[S]");
             lines.Add("k=3");
             f.SetLines(lines);
             return out + f.GetSectionString("S", "k").str() + f.GetSectionString("T", "k").str();
         },
         "1<none>23<none>"},
    };
    for (const Case& c : cases) {
        CINIFile f;
        f.m_Default = "<none>";
        f.SetText(c.text);
        EXPECT_EQ(c.run(f), c.want) << c.name;
    }
}

// Letters beyond ASCII match in another case only while the code page is 1252:
// the index follows a change of code page.
TEST(CINIFile, IndexFollowsTheCodePage)
{
    CINIFile f;
    f.m_Default = "<none>";
    f.SetText("[\xC9T\xC9]\n\xE9t\xE9=1");
    // Under code page 1252, the names match in the other letter case of their non-ASCII letters.
    EXPECT_EQ(f.GetSectionString("\xE9t\xE9", "\xC9T\xC9").str(), "1");
    // Under 1250 only the exact bytes match, so each cross-case look-up gives m_Default and only
    // the exact pair gives 1.
    SetACP(1250);
    EXPECT_EQ(f.GetSectionString("\xE9t\xE9", "\xE9t\xE9").str(), "<none>");
    EXPECT_EQ(f.GetSectionString("\xC9T\xC9", "\xC9T\xC9").str(), "<none>");
    EXPECT_EQ(f.GetSectionString("\xC9T\xC9", "\xE9t\xE9").str(), "1");
    SetACP(1252);
    // Back on 1252, mixed forms match again, so the index does not keep the case folding of 1250.
    EXPECT_EQ(f.GetSectionString("\xE9T\xE9", "\xC9t\xC9").str(), "1");
}

// In a double-byte code page the second byte of a character is no letter:
// "\x83\x41" and "\x83\x61" (two katakana of code page 932) are two names,
// while ASCII letters still match in either case.
TEST(CINIFile, DoubleByteNamesKeepTheirSecondByte)
{
    struct Case {
        const char* name;
        const char* text;
        std::function<std::string(CExtendedINIFile&)> run;
        const char* want;
    };
    const Case cases[] = {
        {"section", "[\x83\x61]\nk=1\n[\x83\x41]\nk=2",
         [](CExtendedINIFile& f) { return f.GetSectionString("\x83\x41", "k").str(); }, "2"},
        {"section after the other", "[\x83\x41]\nk=1\n[\x83\x61]\nk=2",
         [](CExtendedINIFile& f) { return f.GetSectionString("\x83\x61", "k").str(); }, "2"},
        {"key", "[S]\n\x83\x61=1\n\x83\x41=2",
         [](CExtendedINIFile& f) { return f.GetSectionString("S", "\x83\x41").str(); }, "2"},
        {"missing key", "[S]\n\x83\x61=1",
         [](CExtendedINIFile& f) { return f.GetSectionString("S", "\x83\x41").str(); }, "<none>"},
        {"key set", "[S]\n\x83\x61=1",
         [](CExtendedINIFile& f) {
             // The new key, whose second byte differs, is appended instead of being written over
             // the line of the other name.
             f.SetSectionString("S", "\x83\x41", "2");
             return f.GetText("|").str();
         },
         "[S]|\x83\x61=1|\x83\x41=2|"},
        {"block", "{\x83\x61}\n[S]\nk=1\n{\x83\x41}\n[S]\nk=2",
         [](CExtendedINIFile& f) { return f.GetBlockString("\x83\x41", "S", "k").str(); }, "2"},
        {"ASCII in either case", "[\x83\x41x]\nk=1\n[\x83\x41X]\nk=2\n[abc]\nKEY=3",
         [](CExtendedINIFile& f) {
             // The first header ends in a lower-case x yet matches X, giving 1; ABC and key match
             // abc and KEY, giving 3.
             return f.GetSectionString("\x83\x41X", "k").str() + f.GetSectionString("ABC", "key").str();
         },
         "13"},
    };
    // Each case runs under code page 932, and 1252 is set back after the loop for the tests that
    // follow.
    SetACP(932);
    for (const Case& c : cases) {
        CExtendedINIFile f;
        f.m_Default = "<none>";
        f.SetText(c.text);
        EXPECT_EQ(c.run(f), c.want) << c.name;
    }
    SetACP(1252);
}

// Random edits and look-ups on the file and on the plain walk of
// IniReference.h: every result, the lines and the selection agree at every
// step, on small files, on larger ones (whose index tables grow, hold lists
// of duplicates and close up after removals) and with names longer than the
// 8-byte words the index folds and compares.
TEST(CINIFile, IndexAgreesWithTheWalk)
{
    struct Row {
        const char* name;
        unsigned seeds, lines;
        int steps;
        bool longNames;
    };
    // As in the extended test: 400, 3 and 200 seeds, with Differ's first argument false for the
    // plain file.
    const Row rows[] = {{"small files", 400, 24, 120, false},
                        {"larger files", 3, 2000, 800, false},
                        {"names longer than a word", 200, 24, 120, true}};
    for (const Row& row : rows)
        for (unsigned seed = 1; seed <= row.seeds; ++seed) {
            const std::string diff = inireference::Differ(false, seed, row.lines, row.steps, row.longNames);
            EXPECT_EQ(diff, "") << row.name;
            // The first failing seed stops its row, so each row shows at most one difference.
            if (!diff.empty()) break;
        }
}
