/*
 * Checks the style objects that tagged text is built from. It covers the fixed tag vocabulary and
 * its start-up values, how wanted and written values are set, copied and assigned, how BuildTag
 * and the writer turn a change of wanted values into one tag, and how styles are counted and held
 * in arrays. Two tests change the shared g_DefaultStyle. They rely on DefaultValueKept to put the
 * old value back, so later tests still reset to the start-up values. The live count test measures
 * only differences from the count it first reads, and it expects at least the two styles created
 * before any test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CStyledText.h"
#include "CStyledTextArray.h"
#include "CTagVocabulary.h"
#include "CTaggedTextWriter.h"
#include "CxWString.h"
#include "CxWStringArray.h"
#include "StyledTextTestSupport.h"

using namespace styledtexttest;

namespace {

// Restores a wanted value of g_DefaultStyle when it goes.
class DefaultValueKept {
public:
    // The wanted value is read at construction, so the destructor writes back exactly what the
    // test found. It restores the WANTED value only; the default's written value is left as the
    // test made it.
    explicit DefaultValueKept(DWORD index) : m_index(index), m_value(g_DefaultStyle.GetWanted(index)) {}
    ~DefaultValueKept() { g_DefaultStyle.SetAttribute(m_index, m_value, CStyledText::WANTED); }
    // Copying is barred, so each saved value is restored by exactly one destructor.
    DefaultValueKept(const DefaultValueKept&) = delete;
    DefaultValueKept& operator=(const DefaultValueKept&) = delete;

private:
    DWORD m_index;
    LONG m_value;
};

// A style made during static start-up, before anything of this program ran.
const CStyledText& EarlyStyle()
{
    // The lambda runs once, when g_earlyStyle below is initialised. The Vocabulary test then
    // checks that ResetToDefaults already gave the start-up values at that point.
    static const CStyledText style = [] {
        CStyledText s;
        s.ResetToDefaults();
        return s;
    }();
    return style;
}
// Binding the reference at namespace scope makes EarlyStyle run during static initialisation, not
// on first use inside a test.
const CStyledText& g_earlyStyle = EarlyStyle();

}  // namespace

TEST(StyledText, Vocabulary)
{
    struct Row {
        const char16_t* name;
        WORD index;
        BYTE kind;
        LONG startUp;
    };
    // Each row gives a name, the index Find must report, its kind and the value a reset style
    // holds. In these rows the kind is 1 for the two colours and 0 for the rest.
    const Row rows[] = {
        {u"Cp", 0, 0, 1252}, {u"TCo", 1, 1, 0}, {u"BCo", 2, 1, 0xFFFFFF}, {u"H", 3, 0, -16},
        {u"B", 4, 0, 0},     {u"I", 5, 0, 0},   {u"U", 6, 0, 0},          {u"P", 7, 0, 0},
    };
    // There are eight names, with indices 0 to 7 in the order of the rows; index 8 is the first
    // one outside, checked further down.
    ASSERT_EQ(g_TagVocabulary.GetCount(), 8);
    CStyledText reset;
    reset.ResetToDefaults();
    for (const Row& row : rows) {
        // The name is narrowed to char only for failure messages; every name in the table is
        // ASCII.
        const std::string name(row.name, row.name + std::char_traits<char16_t>::length(row.name));
        const CTagAttribute& a = g_TagVocabulary.Find(CxWString(row.name));
        EXPECT_EQ(a.m_Index, row.index) << name;
        EXPECT_EQ(a.m_Kind, row.kind) << name;
        // Addresses are compared because GetAt must return the very entry Find returned, not an
        // equal copy.
        EXPECT_EQ(&g_TagVocabulary.GetAt(row.index), &a) << name;
        EXPECT_EQ(reset.GetWanted(row.index), row.startUp) << name;
        EXPECT_EQ(reset.GetWritten(row.index), row.startUp) << name;
        // A style made during static start-up has them too.
        EXPECT_EQ(g_earlyStyle.GetWanted(row.index), row.startUp) << name;
    }
    // Lookup is exact and case-sensitive. A lower-case variant, a prefix, a doubled name, the
    // empty name and even the invalid entry's own name all miss and return the one shared invalid
    // entry.
    const char16_t* unknown[] = {u"cp", u"Tco", u"BC", u"HH", u"", u"Foo", u"*Invalid*"};
    for (const char16_t* name : unknown) {
        const CTagAttribute& a = g_TagVocabulary.Find(CxWString(name));
        EXPECT_EQ(&a, &g_InvalidTagAttribute);
        EXPECT_EQ(a.m_Index, 0xFFFF);
        EXPECT_EQ(a.m_Kind, 0xFF);
        EXPECT_EQ(std::u16string(a.m_Name), u"*Invalid*");
    }
    // One past the last index gives the invalid entry instead of failing.
    EXPECT_EQ(&g_TagVocabulary.GetAt(8), &g_InvalidTagAttribute);
    EXPECT_EQ(&CStyledText().GetVocabulary(), &g_TagVocabulary);
}

TEST(StyledText, NewCopiedAndAssignedStyles)
{
    CStyledText plain;
    EXPECT_EQ(WantedOf(plain), Unset());  // unset until reset
    // Written values also start UNSET, while the open, close and escape characters are set from
    // construction.
    for (int i = 0; i < CStyledText::MAX_ATTRIBUTES; ++i) EXPECT_EQ(plain.GetWritten(DWORD(i)), CStyledText::UNSET);
    EXPECT_EQ(plain.GetOpenChar(), u'<');
    EXPECT_EQ(plain.GetCloseChar(), u'>');
    EXPECT_EQ(plain.GetEscapeChar(), u'\\');
    EXPECT_STREQ(plain.GetRuntimeClass()->m_lpszClassName, "CStyledText");

    CStyledText a;
    a.SetAttribute(CTagVocabulary::B, 700, CStyledText::WANTED);
    a.SetAttribute(CTagVocabulary::H, -20, CStyledText::WRITTEN);
    // a differs from the defaults in one wanted value and one written value, so both arrays must
    // travel through copy and assignment. assigned is reset first, so any value that assignment
    // did not copy would show as a start-up value.
    const CStyledText copy(a);
    CStyledText assigned;
    assigned.ResetToDefaults();
    assigned = a;
    for (const CStyledText* s : {&copy, static_cast<const CStyledText*>(&assigned)}) {
        for (DWORD i = 0; i < DWORD(CStyledText::MAX_ATTRIBUTES); ++i) {
            EXPECT_EQ(s->GetWanted(i), a.GetWanted(i)) << i;
            EXPECT_EQ(s->GetWritten(i), a.GetWritten(i)) << i;
        }
    }
    // An index beyond MAX_ATTRIBUTES reads as UNSET rather than outside the array.
    EXPECT_EQ(a.GetWanted(99), CStyledText::UNSET);
}

TEST(StyledText, SetAttribute)
{
    struct Row {
        const char* name;
        DWORD index;
        DWORD flags;
        LONG wanted, written;
    };
    const LONG unset = CStyledText::UNSET;
    // flags is a bit set: 1 stores the written value and 2 the wanted one. Index 0x10003 shows
    // that only the low 16 bits pick the attribute (3, which is H), while 8 or 0xFFFF in the low
    // half picks none.
    const Row rows[] = {
        {"flags 1: written", 0x10003, 1, unset, -30},
        {"flags 2: wanted", 0x10003, 2, -30, unset},
        {"flags 3: both", 0x10003, 3, -30, -30},
        {"flags 0: neither", 3, 0, unset, unset},
        {"index outside the vocabulary", 8, 3, unset, unset},
        {"index whose low 16 bits are outside", 0x30000 | 0xFFFF, 3, unset, unset},
    };
    for (const Row& row : rows) {
        CStyledText s;
        s.SetAttribute(row.index, -30, row.flags);
        EXPECT_EQ(s.GetWanted(CTagVocabulary::H), row.wanted) << row.name;
        EXPECT_EQ(s.GetWritten(CTagVocabulary::H), row.written) << row.name;
        // Every set entry in both arrays is counted, so a stray write to some other attribute also
        // fails the row.
        int changed = 0;
        for (int i = 0; i < CStyledText::MAX_ATTRIBUTES; ++i)
            changed += (s.GetWanted(DWORD(i)) != unset) + (s.GetWritten(DWORD(i)) != unset);
        EXPECT_EQ(changed, (row.wanted != unset) + (row.written != unset)) << row.name;
    }
}

TEST(StyledText, BuildTag)
{
    struct Row {
        const char* name;
        std::vector<std::pair<DWORD, LONG>> wanted;  // on a reset style
        std::u16string tag;
    };
    // Items come out in vocabulary index order with no separator. For 0x027D6441 the low byte 0x41
    // is 65, the next 0x64 is 100 and the next 0x7D is 125, so the tag reads 125,100,65 and the
    // top byte 0x02 is dropped.
    const Row rows[] = {
        {"nothing differs", {}, u""},
        {"a value set to what it was", {{CTagVocabulary::H, -16}}, u""},
        {"three changes in index order",
         {{CTagVocabulary::B, 700}, {CTagVocabulary::H, -20}, {CTagVocabulary::TCO, 0x0000FF}},
         u"<TCo0,0,255H-20B700>"},
        {"colour: blue, green, red, the top byte left out", {{CTagVocabulary::TCO, 0x027D6441}},
         u"<TCo125,100,65>"},
        {"every attribute", {{0, 1251}, {1, 0x010203}, {2, 0}, {3, 12}, {4, 400}, {5, 1}, {6, 1}, {7, 34}},
         u"<Cp1251TCo1,2,3BCo0,0,0H12B400I1U1P34>"},
        {"negative and extreme values", {{CTagVocabulary::B, -2147483647 - 1}, {CTagVocabulary::P, 2147483647}},
         u"<B-2147483648P2147483647>"},
    };
    for (const Row& row : rows) {
        CStyledText s;
        s.ResetToDefaults();
        for (const auto& [index, value] : row.wanted) s.SetAttribute(index, value, CStyledText::WANTED);
        EXPECT_EQ(U(s.BuildTag()), row.tag) << row.name;
        // BuildTag copies the wanted values into the written ones, so a second call finds nothing
        // different and returns an empty tag; the loop below checks that copy.
        EXPECT_EQ(U(s.BuildTag()), u"") << row.name << ": a second BuildTag";
        for (DWORD i = 0; i < DWORD(CStyledText::MAX_ATTRIBUTES); ++i)
            EXPECT_EQ(s.GetWritten(i), s.GetWanted(i)) << row.name;
    }
    // What a tag writes reads back without the top byte of a colour.
    CStyledText read;
    // ParseTag starts after the '<' and reads 0x7D6441, so the colour written above has lost its
    // top byte.
    read.ParseTag(CxWString(u"<TCo125,100,65>"), 1, CStyledText::WANTED);
    EXPECT_EQ(read.GetWanted(CTagVocabulary::TCO), 0x007D6441);
}

// Each row gives the same runs to the writer and to AppendTaggedRun on one string, and both must
// produce the same text. Only '<' and the backslash are escaped; '>' and line feeds pass through.
TEST(StyledText, WritingRuns)
{
    CStyledText defaults;
    defaults.ResetToDefaults();
    CStyledText bold(defaults);
    bold.SetAttribute(CTagVocabulary::B, 700, CStyledText::WANTED);
    CStyledText red(defaults);
    red.SetAttribute(CTagVocabulary::TCO, 0x0000FF, CStyledText::WANTED);
    struct Row {
        const char* name;
        std::vector<std::pair<const CStyledText*, std::u16string>> runs;
        std::u16string written;
    };
    // In the second row, going from bold to red writes TCo0,0,255 before B0. Items follow index
    // order, and B has to go back from 700 to its start-up 0.
    const Row rows[] = {
        {"default runs: the text with '<' and '\\' escaped, no tag",
         {{&defaults, u"a<b\\c>d"}, {&defaults, u"\n<"}}, u"a\\<b\\\\c>d\n\\<"},
        {"a tag for each change", {{&defaults, u"x"}, {&bold, u"y"}, {&bold, u"z"}, {&red, u"w"}},
         u"x<B700>yz<TCo0,0,255B0>w"},
        {"a run that changes nothing gets no tag", {{&bold, u"a"}, {&bold, u""}, {&bold, u"b"}}, u"<B700>ab"},
        {"an empty run with a change keeps its tag", {{&bold, u""}}, u"<B700>"},
        {"no runs", {}, u""},
    };
    for (const Row& row : rows) {
        // The writer, and the same done with AppendTaggedRun on one string.
        CTaggedTextWriter writer;
        // style lives across all runs of a row, so its written values remember earlier tags; only
        // wanted values are copied from each run's style.
        CStyledText style;
        style.ResetToDefaults();
        CxWString appended;
        for (const auto& [runStyle, text] : row.runs) {
            writer.AppendRun(*runStyle, W(text));
            for (DWORD i = 0; i < DWORD(CStyledText::MAX_ATTRIBUTES); ++i)
                style.SetAttribute(i, runStyle->GetWanted(i), CStyledText::WANTED);
            // The expected output shows that AppendTaggedRun takes text that is already escaped,
            // so the escaping the writer does is repeated here by hand.
            std::u16string escaped;
            for (char16_t c : text) {
                if (c == u'<' || c == u'\\') escaped += u'\\';
                escaped += c;
            }
            appended.AppendTaggedRun(W(escaped), style);
        }
        EXPECT_EQ(U(writer.GetText()), row.written) << row.name;
        EXPECT_EQ(writer.GetLength(), int(row.written.size())) << row.name;
        EXPECT_EQ(U(appended), row.written) << row.name;
    }
}

TEST(StyledText, AppendTaggedRunAppendsToWhatIsThere)
{
    CStyledText style;
    style.ResetToDefaults();
    style.SetAttribute(CTagVocabulary::I, 1, CStyledText::WANTED);
    CxWString s(u"before ");
    s.AppendTaggedRun(CxWString(u"run"), style);
    EXPECT_EQ(U(s), u"before <I1>run");
    s.AppendTaggedRun(s, style);  // the run is the string itself
    EXPECT_EQ(U(s), u"before <I1>runbefore <I1>run");
}

// The mail's text form: a reset style, its code page wanted, one run.
TEST(StyledText, MailTextForm)
{
    struct Row {
        LONG codePage;
        std::u16string want;
    };
    // 1252 is the start-up code page, so only the other two produce a Cp tag.
    const Row rows[] = {{1251, u"<Cp1251>abc"}, {1252, u"abc"}, {932, u"<Cp932>abc"}};
    for (const Row& row : rows) {
        CxWString out;
        CStyledText style;
        style.ResetToDefaults();
        style.SetAttribute(CTagVocabulary::CP, row.codePage, CStyledText::WANTED);
        out.AppendTaggedRun(CxWString(u"abc"), style);
        // The written code page is set after the append and out is compared afterwards. The
        // expected text shows that this late change does not alter what was already appended.
        style.SetAttribute(CTagVocabulary::CP, row.codePage, CStyledText::WRITTEN);
        EXPECT_EQ(U(out), row.want) << row.codePage;
    }
}

TEST(StyledText, DefaultStyleChanges)
{
    // The guards restore BCo and TCo when the test ends, even if an ASSERT leaves it early.
    DefaultValueKept background(CTagVocabulary::BCO);
    DefaultValueKept text(CTagVocabulary::TCO);
    g_DefaultStyle.SetAttribute(CTagVocabulary::BCO, 0x00336699, CStyledText::WANTED);
    // The top byte 0x02 survives SetAttribute and ResetToDefaults, as the check on TCo below
    // shows; only going through a tag drops it.
    g_DefaultStyle.SetAttribute(CTagVocabulary::TCO, 0x027D6441, CStyledText::WANTED);
    CStyledText s;
    s.ResetToDefaults();
    EXPECT_EQ(s.GetWanted(CTagVocabulary::BCO), 0x00336699);
    EXPECT_EQ(s.GetWritten(CTagVocabulary::BCO), 0x00336699);
    EXPECT_EQ(s.GetWanted(CTagVocabulary::TCO), 0x027D6441);
    // Splitting starts from the new defaults too.
    const std::vector<StyledRun> runs = Split(CxWString(u"x<B700>y"), true);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].values[CTagVocabulary::BCO], 0x00336699);
    EXPECT_EQ(runs[1].values[CTagVocabulary::BCO], 0x00336699);
    // A writer's first tag names only what differs from them.
    CTaggedTextWriter writer;
    // s holds the new defaults, so the writer, which starts from them, adds the text with no tag.
    writer.AppendRun(s, u"a", 1);
    EXPECT_EQ(U(writer.GetText()), u"a");
}

// Styles are reset on other threads (the mail's workers) while the default
// style changes.
TEST(StyledText, DefaultStyleAcrossThreads)
{
    // Four workers each reset 2000 styles while this thread switches the default background 2000
    // times between its start-up value and 0x123456. Any value other than those two counts against
    // the worker that read it.
    DefaultValueKept background(CTagVocabulary::BCO);
    std::vector<std::thread> workers;
    // Each worker writes only its own slot, so the counters need no lock.
    std::vector<int> bad(4, 0);
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([w, &bad] {
            for (int k = 0; k < 2000; ++k) {
                CStyledText s;
                s.ResetToDefaults();
                const LONG v = s.GetWanted(CTagVocabulary::BCO);
                if (v != 0xFFFFFF && v != 0x123456) ++bad[size_t(w)];
            }
        });
    }
    for (int k = 0; k < 2000; ++k)
        g_DefaultStyle.SetAttribute(CTagVocabulary::BCO, k % 2 ? 0x123456 : 0xFFFFFF, CStyledText::WANTED);
    for (std::thread& t : workers) t.join();
    for (int w = 0; w < 4; ++w) EXPECT_EQ(bad[size_t(w)], 0) << w;
}

TEST(StyledText, LiveCount)
{
    const LONG before = CStyledText::GetLiveCount();
    EXPECT_GE(before, 2);  // g_DefaultStyle and the style of static start-up
    {
        CStyledText a;
        const CStyledText b(a);
        EXPECT_EQ(CStyledText::GetLiveCount(), before + 2);
        CStyledTextArray array;
        array.AddNew();
        array.AddCopy(b);
        // Add takes a heap style, and the array destroys it with the others: RemoveAll lowers the
        // count by three.
        array.Add(new CStyledText);
        EXPECT_EQ(CStyledText::GetLiveCount(), before + 5);
        array.RemoveAll();
        EXPECT_EQ(array.GetSize(), 0u);
        EXPECT_EQ(CStyledText::GetLiveCount(), before + 2);
        array.AddNew();
        EXPECT_EQ(CStyledText::GetLiveCount(), before + 3);
    }
    // Leaving the block destroys a, b and the array with its one remaining style, bringing the
    // count back to its first reading.
    EXPECT_EQ(CStyledText::GetLiveCount(), before);
}

TEST(StyledText, StyleArray)
{
    CStyledTextArray array;
    CStyledText bold;
    bold.SetAttribute(CTagVocabulary::B, 700, CStyledText::WANTED | CStyledText::WRITTEN);
    CStyledText* copy = array.AddCopy(bold);
    CStyledText* fresh = array.AddNew();
    EXPECT_EQ(array.GetSize(), 2u);
    EXPECT_EQ(array[0], copy);
    EXPECT_EQ(array.GetAt(1), fresh);
    // GetAt past the end returns null.
    EXPECT_EQ(array.GetAt(2), nullptr);
    // AddCopy stores a separate object that carries both the wanted and the written value.
    EXPECT_NE(copy, &bold);
    EXPECT_EQ(copy->GetWanted(CTagVocabulary::B), 700);
    EXPECT_EQ(copy->GetWritten(CTagVocabulary::B), 700);
    EXPECT_EQ(WantedOf(*fresh), Unset());
}

TEST(StyledText, WriteTakesRunsPairwise)
{
    // Write pairs styles and texts by position. The third style has no text and adds nothing, and
    // with no texts at all the result is empty.
    CStyledTextArray styles;
    CxWStringArray texts;
    styles.AddNew()->ResetToDefaults();
    styles.AddCopy(*styles[0])->SetAttribute(CTagVocabulary::U, 1, CStyledText::WANTED);
    styles.AddNew();  // no text goes with it
    texts.AddCopy(CxWString(u"a\\b"));
    texts.AddCopy(CxWString(u"<c>"));
    // The second style sets U to 1, so a U1 tag separates the runs, and the backslash and '<' in
    // both texts are escaped.
    EXPECT_EQ(U(CTaggedTextWriter::Write(styles, texts)), u"a\\\\b<U1>\\<c>");
    texts.RemoveAll();
    EXPECT_EQ(U(CTaggedTextWriter::Write(styles, texts)), u"");
}
