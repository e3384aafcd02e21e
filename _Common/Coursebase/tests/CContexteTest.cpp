/*
 * Tests CContexte, an item context built around one 32-bit code whose bit fields hold the kind, an
 * exercise byte, an item, a part or column, a number or sentence, and a word index, alongside a
 * glossary index and a text. The cases check the Make* builders bit by bit, the short and long
 * labels, the Format text, IsValid, item and kind comparison, and the field getters and setters.
 * They also check copy, clone and archive round trips. Expected codes are written in hex so each
 * field can be read off by position.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CContexte.h"
#include "CMemFile.h"

namespace {

std::string S(const CString& s) { return std::string(s.c_str(), size_t(s.GetLength())); }

}  // namespace

TEST(CContexte, Makers)
{
    // As traced from the cases, the top byte holds the exercise type as 0xA0 plus twice the type,
    // the item starts at bit 17, the column or part at bit 14, the number at bit 8, and the word
    // index sits in the low byte. So dictation 3,2,4,1 is 0xAA000000 + 0x60000 + 0x8000 + 0x400 +
    // 1 = 0xAA068401.
    struct Case { const char* name; DWORD code; DWORD want; };
    // Grammar practice keeps its part in bits 12 to 15: part 1 of item 5 is 0xB80A1000, part 0
    // keeps only the exercise byte, and part 16, which does not fit, gives 0. Phonetics kind 2
    // puts 5 at bit 11 and 2 at bit 8 (0x2A00) with no word index.
    const Case cases[] = {
        {"dictation 3,2,4,1", CContexte::MakeDictationCode(3, 2, 4, 1), 0xAA068401},
        {"practice 12 example of item 5", CContexte::MakeGrammarPracticeCode(12, 5, 1, 0, 0), 0xB80A1000},
        {"practice part 16", CContexte::MakeGrammarPracticeCode(12, 5, 16, 0, 0), 0},
        {"practice part 0", CContexte::MakeGrammarPracticeCode(12, 99, 0, 3, 4), 0xB8000000},
        {"practice 13", CContexte::MakePracticeCode13(1, 2, 3, 4), 0xBA000000 + (1 << 17) + (2 << 12) + 0x304},
        {"practice 15 (other types)", CContexte::MakeGrammarPracticeCode(15, 1, 15, 0, 0), 0xBE000000 + (1 << 17) + (15 << 12)},
        {"practice 12 wrapper", CContexte::MakePracticeCode12(5, 1, 0, 0), 0xB80A1000},
        {"right word without flag ignores the part", CContexte::MakeRightWordCode(2, 0, 9, 3), 0xAE040003},
        {"right word with flag", CContexte::MakeRightWordCode(2, 1, 9, 3), 0xAE044903},
        {"phonetics kind 1", CContexte::MakePhoneticsCode(1, 1, 5, 2, 7), 0xB4024207},
        {"phonetics kind 2 (no word index)", CContexte::MakePhoneticsCode(1, 2, 5, 2, 7), 0xB402AA00},
        {"phonetics other kind", CContexte::MakePhoneticsCode(1, 0, 5, 2, 7), 0xB4020007},
        {"question", CContexte::MakeQuestionCode(3, 5), 0x40000305},
        {"computer message", CContexte::MakeComputerMessageCode(2, 3, 1), 0x20008301},
        {"locution", CContexte::MakeLocutionCode(4, 3, 0), 0x60010300},
        {"video", CContexte::MakeVideoCode(7, 1), 0x8001C001},
        {"word association destination", CContexte::MakeWordAssociationCode(1, 5, 2, 0), 0xA2024200},
        {"word order", CContexte::MakeWordOrderCode(1, 0, 2, 1), 0xA4020201},
        {"fill in the blanks", CContexte::MakeFillInTheBlanksCode(1, 1, 2, 1), 0xA6024201},
        {"mysterious phrase", CContexte::MakeMysteriousPhraseCode(1, 1, 1), 0xA8024001},
        {"video questions kind 0 ignores the number", CContexte::MakeVideoQuestionsCode(1, 0, 9, 1), 0xB0020001},
        {"video questions kind 1", CContexte::MakeVideoQuestionsCode(1, 1, 9, 1), 0xB0024901},
        {"video questions kind 2", CContexte::MakeVideoQuestionsCode(1, 2, 9, 1), 0xB0028901},
        {"video questions kind 3", CContexte::MakeVideoQuestionsCode(1, 3, 9, 1), 0xB0020901},
        {"picture word", CContexte::MakePictureWordCode(1, 0, 2, 1), 0xB2020201},
        {"cross word", CContexte::MakeCrossWordCode(1, 1, 2, 1), 0xB6024201},
        {"grammatical nature", CContexte::MakeGrammaticalNatureCode(3, 1, 0), 0xC1030100},
        {"a number of 64 spills into the column", CContexte::MakeDictationCode(0, 0, 64, 0), 0xAA004000},
        {"an item of 255 spills into the top byte", CContexte::MakeWordAssociationCode(255, 0, 0, 0), 0xA3FE0000},
    };
    // The last two cases show that the fields are not masked: 64 shifted to bit 8 lands on bit 14,
    // a column bit, and item 255 shifted to bit 17 carries into the exercise byte, making the odd
    // 0xA3 that Labels reports as Error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, c.want);
    }
    CContexte x(0x12345678u);
    x.m_Text = "t";
    // InitExercise replaces the whole code, clears the text and sets the glossary index to -1,
    // whatever the context held before.
    x.InitExercise(0x15, 3);
    EXPECT_EQ(x.GetCode(), 0xAA060000u);
    EXPECT_EQ(x.GetGlossaryIndex(), -1);
    EXPECT_TRUE(x.m_Text.IsEmpty());
    // Paragraph 5 goes to bit 14: 5 << 14 is 0x14000 under the kind bits 0x80000000.
    x.InitVideo(5);
    EXPECT_EQ(x.GetCode(), 0x80014000u);
    EXPECT_EQ(CContexte(BYTE(70)).GetCode(), 0x600u);
}

TEST(CContexte, Labels)
{
    struct Case { DWORD code; const char* shortLabel; const char* longLabel; };
    // Exercise bytes 0xAC, 0xB6 and 0xBC, any odd exercise byte, and the general question 0x300
    // get "Error". The short form gives "typeN." and the item padded to three digits, while the
    // long form spells out the exercise name.
    const Case cases[] = {
        {0xAA068401, "type5.003 - [PART2] TEXT4", "Dictation n\xB0" "3 - [PART2] TEXT4"},
        {0xB80A1000, "type12.005 - [EXAMPLE]", "Grammar Practice/Sentence Practice n\xB0" "5 - [EXAMPLE]"},
        {0xB80A1100, "type12.005 - [EXAMPLE_SOLUTION]", "Grammar Practice/Sentence Practice n\xB0" "5 - [EXAMPLE_SOLUTION]"},
        {0xBA0A3200, "type13.005 - [PART2] TEXT2", "Grammar Practice/Sentence Practice n\xB0" "5 - [PART2] TEXT2"},
        {0xBE0A3000, "type15.005 - PART2", "Grammar Practice/Sentence Practice n\xB0" "5 - PART2"},
        {0xA3000000, "Error", "Error"},  // item 128
        {0xAC020000, "Error", "Error"},  // 172
        {0xB6020000, "Error", "Error"},  // 182
        {0xBC020000, "Error", "Error"},  // 188
        {0xC6000000, "Error", "Error"},
        {0x00008000, "Long title", "Long title"},
        {0x00004000, "Short title", "Short title"},
        {0x00000300, "Error", "Error"},
        {0x20008301, "Computer msg. Q03 R2", "Computer msg. Q03 R2"},
        {0x40000305, "Question 03", "Question 03"},
        {0x60010300, "Student answer Q03 Part 4", "Student answer Q03 Part 4"},
        {0x8001C001, "Pedagogical video Part 07", "Pedagogical video Part 07"},
        {0xA2020200, "type1.001 - SRC2", "Word Association n\xB0" "1 - SRC2"},
        {0xA2024200, "type1.001 - DST2", "Word Association n\xB0" "1 - DST2"},
        {0xA4024200, "type2.001 - RECOPART2", "Word Order n\xB0" "1 - RECOPART2"},
        {0xA6020200, "type3.001 - TEXT2", "Fill-in-the-Blanks n\xB0" "1 - TEXT2"},
        {0xA8020000, "type4.001 - TITLE", "Mysterious Phrase n\xB0" "1 - TITLE"},
        {0xAE020000, "type7.001 - TEXT", "The Right Word n\xB0" "1 - TEXT"},
        {0xB0020000, "type8.001 - question", "Video Questions n\xB0" "1 - question"},
        {0xB0024200, "type8.001 - GOOD2", "Video Questions n\xB0" "1 - GOOD2"},
        {0xB002C200, "type8.001 - BAD2", "Video Questions n\xB0" "1 - BAD2"},
        {0xB2024200, "type9.001 - COMMENT2", "Picture/Word Association n\xB0" "1 - COMMENT2"},
        {0xB4020000, "type10.001 - Rule name", "Phonetics n\xB0" "1 - Rule name"},
        {0xB4024200, "type10.001 - WORD3", "Phonetics n\xB0" "1 - WORD3"},
        {0xB402AA00, "type10.001 - [WORD2] PART5", "Phonetics n\xB0" "1 - [WORD2] PART5"},
        {0xC1030100, "type16.003", "Grammatical Nature n\xB0" "3"},
        {0xC2030100, "Cultural Card n\xB0" "3", "Cultural Card n\xB0" "3"},
        {0xC3030100, "type20.003", "PatchWork n\xB0" "3"},
        {0xC4030100, "type20com.003", "PatchWork (common) n\xB0" "3"},
        {0xC5030100, "type21.003", "Riddle n\xB0" "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EXPECT_EQ(S(CContexte::GetLabel(c.code)), c.shortLabel);
        EXPECT_EQ(S(CContexte(c.code).GetLabel(1)), c.longLabel);
    }
    CContexte invalid(0xA3000000u);
    // An odd exercise byte also fails IsValid.
    EXPECT_FALSE(invalid.IsValid());
}

TEST(CContexte, Format)
{
    struct Case { const char* name; DWORD code; LONG index; const char* want; };
    // Format writes the hex code, the kind's title and its fields, and a code that fails IsValid
    // gets a last "Not Valid" line. Code 0 prints the glossary index when one is set.
    const Case cases[] = {
        {"question with a word", 0x40000305, -1, "40000305: NoQuestion\nNumber: 3\nWord: 5"},
        {"glossary index", 0, 7, "0: Index de mot du glossaire : 7"},
        {"code 0 without index", 0, -1, "context nul"},
        {"invalid code", 0xAC000000, -1, "AC000000: Exercice 6\nNumber: 0,\nColumn: 0, Sentence: 0\nNot Valid"},
        {"general question", 0x300, -1, "300: general question\nNumber: 3\nNot Valid"},
        {"short title", 0x4000, -1, "4000: Short title"},
        {"long title", 0x8000, -1, "8000: Long title"},
        {"computer message", 0x20008301, -1, "20008301: Computer message\nQuestion: 3, StudentAnswer:2\nWord: 1"},
        {"locution", 0x60010300, -1, "60010300: Locution\n NoQuestion: 3, Number: 4"},
        {"video", 0x8001C000, -1, "8001C000: Video\n Paragraphe: 7"},
        {"class 6", 0xC2030100, -1, "C2030100: Not supported"},
        {"class 7", 0xE0000000, -1, "E0000000: Not supported\nNot Valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CContexte x(c.code);
        x.m_GlossaryIndex = c.index;
        EXPECT_EQ(S(CContexte::Format(&x)), c.want);
    }
    EXPECT_EQ(S(CContexte::Format(nullptr)), "No context");
}

TEST(CContexte, IsValid)
{
    struct Case { const char* name; DWORD code; LONG index; bool valid; };
    // Code 0 is valid only with a glossary index. A computer message needs an answer in the column
    // bits, while a question must have none. A locution and a cultural card need their number, and
    // a video must have none.
    const Case cases[] = {
        {"general question", 0x0300, -1, false},
        {"code 0, index 0", 0, 0, true},
        {"code 0, no index", 0, -1, false},
        {"short title", 0x4005, -1, true},
        {"long title", 0x8000, -1, true},
        {"172", 0xAC020100, -1, false},
        {"182", 0xB6020100, -1, false},
        {"188", 0xBC020100, -1, false},
        {"odd exercise byte", 0xA3020100, -1, false},
        {"198", 0xC6010100, -1, false},
        {"computer message", 0x20008300, -1, true},
        {"computer message without answer", 0x20000300, -1, false},
        {"question", 0x40000300, -1, true},
        {"question with a column", 0x40004300, -1, false},
        {"locution", 0x60010300, -1, true},
        {"locution without number", 0x60000300, -1, false},
        {"video paragraph 0", 0x80000000, -1, true},
        {"video with a number", 0x80000100, -1, false},
        {"dictation", 0xAA068401, -1, true},
        {"practice", 0xB80A1000, -1, true},
        {"practice without part", 0xB80A0000, -1, false},
        {"grammatical nature", 0xC1030100, -1, true},
        {"grammatical nature sub-number 2", 0xC1030200, -1, false},
        {"cultural card", 0xC2030100, -1, true},
        {"cultural card without number", 0xC2000100, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CContexte x(c.code);
        x.m_GlossaryIndex = c.index;
        EXPECT_EQ(x.IsValid(), c.valid);
    }
    struct Phon { DWORD code; bool valid; };
    // Valid phonetics codes have an item and bit 14 or 15 with something in bits 8 to 13; item 0,
    // neither mode bit, or bit 15 with those bits empty all fail.
    const Phon phon[] = {{0xB4024200, true}, {0xB402A800, true}, {0xB4028000, false}, {0xB4004200, false}, {0xB4020000, false}};
    for (const Phon& p : phon) EXPECT_EQ(CContexte(p.code).IsValidPhonetics(), p.valid) << std::hex << p.code;
}

TEST(CContexte, SameItemAndKind)
{
    struct Case { DWORD a, b; bool item, kind; };
    // Codes differing only in the word index are the same item, while a different item, kind or
    // exercise byte is not. 0x00FF is not the same item as itself, yet 0x0100 and 0x0105 are. Kind
    // compares only the kind, so exercise bytes 0xB0 and 0xB1 share kind 5.
    const Case cases[] = {
        {0xAA068401, 0xAA068405, true, true},
        {0xAA068401, 0xAA0A8401, false, true},
        {0x00FF, 0x00FF, false, true},
        {0x0100, 0x0105, true, true},
        {0x4001, 0x4002, false, true},
        {0x40000300, 0x60000300, false, false},
        {0xA2020000, 0xA4020000, false, false},
        {0x40000300, 0x40000500, false, true},
        {0xB0020000, 0xB1020000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << c.b);
        EXPECT_EQ(CContexte::IsSameItem(c.a, c.b), c.item);
        EXPECT_EQ(CContexte::IsSameKind(c.a, c.b), c.kind);
    }
}

TEST(CContexte, KindAndFields)
{
    struct Case { DWORD code; DWORD kind; };
    // Kinds 1 to 7 come from the top three bits. With those clear, bit 14 gives 8, else bit 15
    // gives 9, else 10, so 0xC000 with both bits set is 8.
    const Case kinds[] = {{0x20000000, 1}, {0x40000000, 2}, {0x60000000, 3}, {0x80000000, 4}, {0xA0000000, 5},
                          {0xC0000000, 6}, {0xE0000000, 7}, {0x4000, 8}, {0x8000, 9}, {0x0300, 10}, {0xC000, 8}};
    for (const Case& c : kinds) EXPECT_EQ(CContexte(c.code).GetKind(), c.kind) << std::hex << c.code;

    struct Set { DWORD code; DWORD kind; DWORD want; };
    // SetKind writes the top three bits for kinds 1 to 7, bit 14 or 15 for kinds 8 and 9, and
    // clears them all for 10; kind 13 gives 0xA0000000.
    const Set sets[] = {{0x0305, 8, 0x4305}, {0x0305, 9, 0x8305}, {0xA0000305, 10, 0x0305},
                        {0xA0000305, 2, 0x40000305}, {0x0305, 13, 0xA0000305}};
    for (const Set& s : sets) {
        CContexte x(s.code);
        x.SetKind(s.kind);
        EXPECT_EQ(x.GetCode(), s.want) << std::hex << s.code << " kind " << s.kind;
    }

    CContexte p(0xB4020000u);
    // Word 3 sets the word mode bit 14, number 2 and word index 1, and GetPhoneticsWord reads 3
    // back from them.
    p.SetPhoneticsWord(3);
    EXPECT_EQ(p.GetCode() & 0x1C000u, 0x4000u);
    EXPECT_EQ((p.GetCode() >> 8) & 7u, 2u);
    EXPECT_EQ(p.GetWordIndex(), 1u);
    EXPECT_EQ(p.GetPhoneticsWord(), 3u);
    CContexte q(0xB402A805u);  // a word and a part keeps its mode and its word index
    // With the part mode bit 15 set, only bits 8 to 10 are cleared.
    q.SetPhoneticsWord(1);
    EXPECT_EQ(q.GetCode(), 0xB402A805u & ~0x700u);

    CContexte f(0xFFFFFFFFu);
    // SetNumber clears only bits 8 to 13, so 0xFFFFFFFF becomes 0xFFFFC0FF.
    f.SetNumber(0);
    EXPECT_EQ(f.GetCode(), 0xFFFFC0FFu);
    // Column 2 goes to bits 14 to 16 as 0x8000 and sentence 5 to bits 8 to 10 as 0x500, so
    // 0xFFFFC0FF becomes 0xFFFE85FF.
    f.SetColumnAndSentence(2, 5);
    EXPECT_EQ(f.GetColumn(), 2u);
    EXPECT_EQ(f.GetSentence(), 5u);
    EXPECT_EQ(f.GetCode(), 0xFFFE85FFu);
    // The word index is 8 bits wide, so only 0xFF of 0x1FF is kept.
    f.SetWordIndex(0x1FF);
    EXPECT_EQ(f.GetWordIndex(), 0xFFu);
    CContexte e(0xB80A1000u);
    EXPECT_EQ(e.SetExerciseSubNumber(0xF), 0xB80AB800u);
}

TEST(CContexte, CopyCompareAndArchive)
{
    CContexte a(0xAA068401u);
    a.m_GlossaryIndex = 12;
    a.m_Text = CString(std::string(300, 'x'));
    a.SetExtra(9);
    // The copy carries the code, glossary index and text but not the extra value, which reads 0 on
    // the copy.
    CContexte b(a);
    EXPECT_TRUE(b == a);
    EXPECT_EQ(b.GetExtra(), 0);
    // Clone gives an independent object: changing its text makes it differ from a.
    std::unique_ptr<CContexte> c(a.Clone());
    ASSERT_TRUE(c);
    EXPECT_TRUE(*c == a);
    c->m_Text = "y";
    EXPECT_FALSE(*c == a);

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << a;
        ar.Close();
    }
    // The stored form is the 4-byte code, the 4-byte glossary index, a 3-byte length prefix for
    // the 300-character text, and the text itself.
    EXPECT_EQ(file.GetLength(), 4u + 4u + 3u + 300u);
    file.SeekToBegin();
    CContexte back;
    {
        CArchive ar(&file, CArchive::load);
        ar >> back;
    }
    EXPECT_TRUE(back == a);

    // A text that claims more bytes than the archive holds is the end of file.
    const unsigned char cut[] = {1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'};
    CMemFile damaged;
    damaged.Write(cut, sizeof cut);
    damaged.SeekToBegin();
    // The text claims more bytes than the 16 held, so the read throws endOfFile instead of giving
    // a partial context.
    CArchive ar(&damaged, CArchive::load);
    CContexte x;
    try {
        ar >> x;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}
