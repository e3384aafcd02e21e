/*
 * Exercises the reading side of tagged text: splitting into style and text runs in both modes,
 * StripTags, ExtractUnescaped, ReplaceRange, ParseTag on cut and malformed input, and a randomised
 * round trip through the writer. Expected runs are built from Defaults or Unset with With and
 * compared as plain values, and Show prints them when a row fails. The round trip uses a fixed
 * seed, so every run of the suite sees the same trials.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CStyledText.h"
#include "CStyledTextArray.h"
#include "CTaggedTextWriter.h"
#include "CxWString.h"
#include "CxWStringArray.h"
#include "StyledTextTestSupport.h"

using namespace styledtexttest;

namespace {

// These are short names for the attribute indices. U_ carries an underscore because U already
// names the helper that turns a CxWString into a std::u16string.
constexpr int CP = CTagVocabulary::CP, TCO = CTagVocabulary::TCO, BCO = CTagVocabulary::BCO,
              H = CTagVocabulary::H, B = CTagVocabulary::B, I = CTagVocabulary::I, U_ = CTagVocabulary::U,
              P = CTagVocabulary::P;

// Renders runs for failure messages: each value followed by the quoted text, with any unit above
// 127 shown as '?'.
std::string Show(const std::vector<StyledRun>& runs)
{
    std::string out;
    for (const StyledRun& r : runs) {
        out += "[";
        for (LONG v : r.values) out += std::to_string(v) + " ";
        out += "'";
        for (char16_t c : r.text) out += c < 128 ? char(c) : '?';
        out += "'] ";
    }
    return out;
}

}  // namespace

// Each row: the runs with a new style per tag (values accumulate) and the
// runs with styles that hold only their own tag's values; StripTags joins the texts.
TEST(TaggedText, Splitting)
{
    // d is what a reset style holds and u is all UNSET. Accumulated runs always build on d. Own
    // runs after the first tag build on u, because each style then holds only what its own tag
    // set.
    const Values d = Defaults();
    const Values u = Unset();
    struct Row {
        const char* name;
        std::u16string text;
        std::vector<StyledRun> accumulated;
        std::vector<StyledRun> own;
    };
    // Text before the first tag gets the defaults in both modes. An empty tag, an unknown name or
    // a lone '<' still starts a new run, which is all UNSET in own mode. The '=' row keeps d in
    // accumulated mode only because -16 is already H's start-up value.
    const Row rows[] = {
        {"plain text", u"abc", {{d, u"abc"}}, {{d, u"abc"}}},
        {"empty text", u"", {}, {}},
        {"tag at the very end yields an empty run", u"<B700>abc<B0>",
         {{With(d, {{B, 700}}), u"abc"}, {With(d, {{B, 0}}), u""}},
         {{With(u, {{B, 700}}), u"abc"}, {With(u, {{B, 0}}), u""}}},
        {"adjacent tags are one", u"<B700><I1>x", {{With(d, {{B, 700}, {I, 1}}), u"x"}},
         {{With(u, {{B, 700}, {I, 1}}), u"x"}}},
        {"a blank between tags is a run", u"<B700> <I1>x",
         {{With(d, {{B, 700}}), u" "}, {With(d, {{B, 700}, {I, 1}}), u"x"}},
         {{With(u, {{B, 700}}), u" "}, {With(u, {{I, 1}}), u"x"}}},
        {"empty tag changes nothing", u"a<>b", {{d, u"a"}, {d, u"b"}}, {{d, u"a"}, {u, u"b"}}},
        {"escaped opening", u"a\\<b", {{d, u"a<b"}}, {{d, u"a<b"}}},
        {"escaped backslash before a tag", u"a\\\\<B700>b", {{d, u"a\\"}, {With(d, {{B, 700}}), u"b"}},
         {{d, u"a\\"}, {With(u, {{B, 700}}), u"b"}}},
        {"trailing escape stands for a space", u"abc\\", {{d, u"abc "}}, {{d, u"abc "}}},
        {"unknown name: the tag becomes text", u"x<Foo1>y", {{d, u"x"}, {d, u"Foo1>y"}},
         {{d, u"x"}, {u, u"Foo1>y"}}},
        {"lone opening at the end", u"abc<", {{d, u"abc"}, {d, u""}}, {{d, u"abc"}, {u, u""}}},
        {"'=' before the value", u"<H=-16>x", {{d, u"x"}}, {{With(u, {{H, -16}}), u"x"}}},
        {"blank before the value", u"<H -20>x", {{With(d, {{H, -20}}), u"x"}}, {{With(u, {{H, -20}}), u"x"}}},
        {"separators before the value", u"<H \t\r= -20>x", {{With(d, {{H, -20}}), u"x"}},
         {{With(u, {{H, -20}}), u"x"}}},
        {"no digits read as 0", u"<H>x", {{With(d, {{H, 0}}), u"x"}}, {{With(u, {{H, 0}}), u"x"}}},
        {"colour blue, green, red", u"<TCo0,0,255>", {{With(d, {{TCO, 0x0000FF}}), u""}},
         {{With(u, {{TCO, 0x0000FF}}), u""}}},
        {"several items in one tag", u"<TCo0,0,255H-20B700>z",
         {{With(d, {{TCO, 0xFF}, {H, -20}, {B, 700}}), u"z"}}, {{With(u, {{TCO, 0xFF}, {H, -20}, {B, 700}}), u"z"}}},
        {"all eight", u"<Cp1251TCo1,2,3BCo4,5,6H-9B400I1U1P34>q",
         {{{1251, 0x010203, 0x040506, -9, 400, 1, 1, 34}, u"q"}},
         {{{1251, 0x010203, 0x040506, -9, 400, 1, 1, 34}, u"q"}}},
        {"names are case-sensitive", u"a<b700>c", {{d, u"a"}, {d, u"b700>c"}}, {{d, u"a"}, {u, u"b700>c"}}},
        {"values accumulate from tag to tag", u"<B700>a<I1>b<B0>c",
         {{With(d, {{B, 700}}), u"a"}, {With(d, {{B, 700}, {I, 1}}), u"b"}, {With(d, {{I, 1}}), u"c"}},
         {{With(u, {{B, 700}}), u"a"}, {With(u, {{I, 1}}), u"b"}, {With(u, {{B, 0}}), u"c"}}},
        {"'>' in text", u"a>b<B1>c>", {{d, u"a>b"}, {With(d, {{B, 1}}), u"c>"}},
         {{d, u"a>b"}, {With(u, {{B, 1}}), u"c>"}}},
        {"line feeds are text", u"a\nb<I1>\n", {{d, u"a\nb"}, {With(d, {{I, 1}}), u"\n"}},
         {{d, u"a\nb"}, {With(u, {{I, 1}}), u"\n"}}},
    };
    // Each text is checked in both modes, and StripTags must give exactly the run texts joined in
    // order.
    for (const Row& row : rows) {
        const CxWString text = W(row.text);
        const std::vector<StyledRun> accumulated = Split(text, true);
        EXPECT_EQ(accumulated, row.accumulated) << row.name << ": " << Show(accumulated);
        const std::vector<StyledRun> own = Split(text, false);
        EXPECT_EQ(own, row.own) << row.name << ": " << Show(own);
        std::u16string joined;
        for (const StyledRun& r : row.accumulated) joined += r.text;
        EXPECT_EQ(U(text.StripTags()), joined) << row.name;
    }
}

TEST(TaggedText, SplittingAppendsToWhatTheArraysHold)
{
    CStyledTextArray styles;
    CxWStringArray texts;
    styles.AddNew();
    texts.AddCopy(CxWString(u"old"));
    // The arrays are not empty, so the run before the first tag goes in too.
    EXPECT_EQ(CxWString(u"<B700>x").SplitTaggedText(styles, texts, true), 3);
    ASSERT_EQ(texts.GetSize(), 3u);
    EXPECT_EQ(U(texts[1]), u"");
    EXPECT_EQ(U(texts[2]), u"x");
    EXPECT_EQ(styles[2]->GetWanted(CTagVocabulary::B), 700);
}

// One table covers two methods. Each row holds a closure that calls its method on the row's string
// and returns the text to compare.
TEST(TaggedText, ExtractAndReplace)
{
    CStyledText style;
    struct Row {
        const char* name;
        std::u16string text;
        std::function<std::u16string(CxWString&)> run;
        std::u16string want;
        int result;  // ReplaceRange's result; -1 for ExtractUnescaped
    };
    // The shared style is passed to ExtractUnescaped, but no row checks what it holds afterwards.
    auto extract = [&style](int start, int count) {
        return [&style, start, count](CxWString& s) { return U(s.ExtractUnescaped(start, count, style)); };
    };
    // result is written only by the replace closures and set to -1 before each row, so extract
    // rows expect -1.
    int result = -1;
    auto replace = [&result](int start, int count, const char16_t* with) {
        return [&result, start, count, with](CxWString& s) {
            result = s.ReplaceRange(start, count, CxWString(with));
            return U(s);
        };
    };
    // ReplaceRange returns the position just past the inserted text: XYZ put at 1 gives 1 + 3 = 4,
    // and a count past the end is clipped to the rest. For extract, the count is in source units,
    // so an escape and the unit it guards use up two.
    const Row rows[] = {
        {"extract a piece", u"abcdef", extract(1, 3), u"bcd", -1},
        {"escape dropped, the unit after taken", u"a\\<b", extract(0, 4), u"a<b", -1},
        {"escape and its unit use up two of the count", u"a\\\\<B1>", extract(0, 3), u"a\\", -1},
        {"escape at the end of the count takes the unit after", u"a\\bc", extract(0, 2), u"ab", -1},
        {"trailing escape gives a space", u"abc\\", extract(0, 4), u"abc ", -1},
        {"count past the end", u"abc", extract(1, 1000), u"bc", -1},
        {"start past the end", u"abc", extract(3, 2), u"", -1},
        {"no count", u"abc", extract(0, 0), u"", -1},
        {"negative start reads from 0", u"abc", extract(-5, 2), u"ab", -1},
        {"replace inside", u"abcdef", replace(1, 2, u"XYZ"), u"aXYZdef", 4},
        {"count past the end replaces the rest", u"abcdef", replace(3, 100, u"Q"), u"abcQ", 4},
        {"count reaching the end exactly", u"abcdef", replace(4, 2, u""), u"abcd", 4},
        {"largest count", u"abcdef", replace(2, INT_MAX, u"-"), u"ab-", 3},
        {"insert without count", u"abc", replace(1, 0, u"+"), u"a+bc", 2},
        {"start at the end appends", u"abc", replace(3, 1, u"d"), u"abcd", 4},
        {"replace everything", u"abc", replace(0, 3, u"xyz"), u"xyz", 3},
    };
    for (const Row& row : rows) {
        // Each row starts from its own copy of the text, since the replace rows change it.
        CxWString s = W(row.text);
        result = -1;
        EXPECT_EQ(row.run(s), row.want) << row.name;
        EXPECT_EQ(result, row.result) << row.name;
    }
}

// Cut and malformed tags, read from a block that ends with the text (no
// terminator), so that a read past the end is an error of the sanitizer.
TEST(TaggedText, MalformedTags)
{
    const Values u = Unset();
    struct Row {
        const char* name;
        std::u16string text;  // ParseTag reads from position 1
        Values want;
        int last;  // ParseTag's result
    };
    // The result is the index of the last unit the parser used: the closing '>' when there is one,
    // otherwise where reading stopped. Colour numbers combine as first*65536 + second*256 + third
    // with no masking, so 1,256,0 gives 0x010000 + 0x010000 = 0x020000.
    const Row rows[] = {
        {"colour cut after its first number", u"<TCo1", u, 4},
        {"colour cut after a separator", u"<TCo1,", u, 5},
        {"colour cut after its second number", u"<TCo1,2", u, 6},
        {"colour cut after its second separator reads 0", u"<TCo1,2,", With(u, {{TCO, 0x010200}}), 7},
        {"colour whole at the end", u"<TCo1,2,3", With(u, {{TCO, 0x010203}}), 8},
        {"colour name alone", u"<TCo", u, 3},
        {"colour with other separators", u"<TCo1;2 3>", With(u, {{TCO, 0x010203}}), 9},
        {"colour with missing numbers takes what follows as separators", u"<TCo>abc", With(u, {{TCO, 0}}), 5},
        {"name at the end reads 0", u"<H", With(u, {{H, 0}}), 1},
        {"value at the end", u"<H12", With(u, {{H, 12}}), 3},
        {"separator at the end applies nothing", u"<H=", u, 2},
        {"separators up to the end apply nothing", u"<H = \t", u, 5},
        {"30 digits saturate", u"<H123456789012345678901234567890>", With(u, {{H, INT_MAX}}), 32},
        {"30 digits below zero saturate", u"<H-123456789012345678901234567890>", With(u, {{H, INT_MIN}}), 33},
        {"largest value", u"<B2147483647>", With(u, {{B, INT_MAX}}), 12},
        {"smallest value", u"<B-2147483648>", With(u, {{B, INT_MIN}}), 13},
        {"one past the largest saturates", u"<B2147483648>", With(u, {{B, INT_MAX}}), 12},
        {"sign alone reads 0", u"<B->", With(u, {{B, 0}}), 3},
        {"two signs read 0", u"<B+-5>", With(u, {{B, 0}}), 5},
        {"the rest of the run is ignored", u"<B5-3+1>", With(u, {{B, 5}}), 7},
        {"plus sign", u"<B+7>", With(u, {{B, 7}}), 4},
        {"colour numbers add up without masking", u"<TCo1,256,0>", With(u, {{TCO, 0x020000}}), 11},
        {"unknown name stops before it", u"<B1Zz2>", With(u, {{B, 1}}), 2},
        {"trailing opening", u"<", u, 0},
        {"other characters are stepped over", u"<#B1>", With(u, {{B, 1}}), 4},
        {"tag then text", u"<I1>x", With(u, {{I, 1}}), 3},
        {"tags in one call", u"<I1><U1><P3>x", With(u, {{I, 1}, {U_, 1}, {P, 3}}), 11},
        {"closing at the end", u"<I1>", With(u, {{I, 1}}), 3},
        {"opening after a closing at the end", u"<I1><", With(u, {{I, 1}}), 4},
    };
    for (const Row& row : rows) {
        const size_t n = row.text.size();
        // The block holds the text alone. For the one-unit '<' row, the start position 1 already
        // equals the length.
        std::unique_ptr<WCHAR[]> block(new WCHAR[n]);
        std::copy(row.text.begin(), row.text.end(), block.get());
        CStyledText style;
        EXPECT_EQ(style.ParseTag(block.get(), int(n), 1, CStyledText::WANTED), row.last) << row.name;
        EXPECT_EQ(WantedOf(style), row.want) << row.name;
        for (int i = 0; i < CStyledText::MAX_ATTRIBUTES; ++i)
            EXPECT_EQ(style.GetWritten(DWORD(i)), CStyledText::UNSET) << row.name;
        // The same text split: every run's text comes from the text.
        const std::vector<StyledRun> runs = Split(W(row.text), true);
        // Every row's text begins with '<', so the split yields at least one run even when no tag
        // applies.
        EXPECT_FALSE(runs.empty()) << row.name;
    }
}

TEST(TaggedText, ParseTagFlagsAndPositions)
{
    struct Row {
        const char* name;
        DWORD flags;
        LONG wanted, written;
    };
    const Row rows[] = {
        {"flags 2: wanted", CStyledText::WANTED, 700, CStyledText::UNSET},
        {"flags 1: written", CStyledText::WRITTEN, CStyledText::UNSET, 700},
        {"flags 3: both", CStyledText::WANTED | CStyledText::WRITTEN, 700, 700},
        {"flags 0: neither", 0, CStyledText::UNSET, CStyledText::UNSET},
    };
    const CxWString text(u"ab<B700>c");
    for (const Row& row : rows) {
        CStyledText style;
        // Reading starts at 2, the '<' of 'ab<B700>c', and stops at 7, the index of '>'. The flags
        // choose the arrays just as they do for SetAttribute.
        EXPECT_EQ(style.ParseTag(text, 2, row.flags), 7) << row.name;
        EXPECT_EQ(style.GetWanted(CTagVocabulary::B), row.wanted) << row.name;
        EXPECT_EQ(style.GetWritten(CTagVocabulary::B), row.written) << row.name;
    }
    CStyledText style;
    // With nothing to read, the result is the start position minus one, even far past the end.
    EXPECT_EQ(style.ParseTag(text, 9, CStyledText::WANTED), 8);    // at the end: nothing read
    EXPECT_EQ(style.ParseTag(text, 100, CStyledText::WANTED), 99);  // past it
    // A null text gives -1, and the check below confirms that none of these three calls set any
    // wanted value.
    EXPECT_EQ(style.ParseTag(nullptr, 5, 0, CStyledText::WANTED), -1);
    EXPECT_EQ(WantedOf(style), Unset());
}

// Generated runs written and split again give the same texts and values
// (colours without their top byte, neighbours that a reader cannot tell apart merged).
TEST(TaggedText, GeneratedRunsRoundTrip)
{
    // The fixed seed repeats all 300 trials exactly, so a failing trial number can be run again.
    std::mt19937 gen(51);
    // The pieces include both characters the writer escapes, an escape pair already in the text,
    // text shaped like a tag and the empty string, so escaping and empty runs both occur.
    const std::u16string pieces[] = {u"a", u"bc", u"<", u"\\", u">", u"\n", u" ", u"\u00e9", u"\u30bd",
                                     u"\\<", u"<B1>", u"", u"x y"};
    const LONG codePages[] = {0, 874, 932, 1250, 1251, 1252, 1253, 1361, 65001};
    auto pick = [&gen](int n) { return int(gen() % unsigned(n)); };
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<StyledRun> runs;
        Values previous = Defaults();
        // Each trial has up to 11 runs, and each run starts from the values of the run before.
        for (int k = pick(12); k > 0; --k) {
            Values v = previous;
            // Case 0 is one draw in four, so about a quarter of the runs repeat the previous style
            // and must get no tag.
            switch (pick(4)) {  // a run like the one before, or a few changes
            case 0:
                break;
            default:
                for (int c = 1 + pick(3); c > 0; --c) {
                    const int a = pick(CStyledText::MAX_ATTRIBUTES);
                    switch (a) {
                    case CP: v[a] = codePages[pick(9)]; break;
                    // Three times in four a colour stays within 24 bits. Otherwise bits 24 and 25
                    // may be set; the reader drops them and AsRead masks them the same way.
                    case TCO: case BCO: v[a] = LONG(gen() & (pick(4) ? 0xFFFFFFu : 0x03FFFFFFu)); break;
                    case H: v[a] = -100 + pick(201); break;
                    case B: v[a] = pick(2) ? 700 : pick(1001); break;
                    case I: case U_: v[a] = pick(2); break;
                    // Only index P falls to the default case, with values 0 to 255.
                    default: v[a] = pick(256); break;
                    }
                }
            }
            std::u16string text;
            for (int p = pick(5); p > 0; --p) text += pieces[pick(13)];
            runs.push_back({v, text});
            previous = v;
        }
        CTaggedTextWriter writer;
        for (const StyledRun& r : runs) {
            CStyledText style;
            // Only wanted values are set, so the written values of each fresh style stay UNSET.
            SetWanted(style, r.values);
            writer.AppendRun(style, r.text.data(), int(r.text.size()));
        }
        const CxWString written = writer.GetText();
        const std::vector<StyledRun> read = Split(written, true);
        const std::vector<StyledRun> want = AsRead(runs);
        // ASSERT ends the test at the first bad trial, so later trials do not add to its messages.
        ASSERT_EQ(read, want) << "trial " << trial << ": " << Show(read) << " from " << Show(runs);
        // The runs read, written again, read as themselves.
        CStyledTextArray styles;
        CxWStringArray texts;
        // The runs read are written back with the static Write and must read as themselves, apart
        // from the merging and masking that AsRead applies.
        written.SplitTaggedText(styles, texts, true);
        EXPECT_EQ(Split(CTaggedTextWriter::Write(styles, texts), true), AsRead(read)) << "trial " << trial;
    }
}
