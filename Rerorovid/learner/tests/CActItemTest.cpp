/*
 * Tests CActItem on four things: storing and reading items through CArchive to the exact byte, the
 * add-info form each activity type carries, how it recovers from damaged records, and its queries
 * on dialogue answers, locution codes, links, fill-in holes and other per-type data. Items are
 * built with Init and then filled in directly. Store and the local Load turn them into bytes and
 * back, and LargestAllocationDuring checks that a damaged count never causes a large allocation
 * before the load fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "CActItem.h"
#include "CMemFile.h"

namespace {

using Dialog = CActItem::CAddInfoDialog;

// Reads an item from bytes; false when the archive throws.
bool Load(const Bytes& bytes, CActItem& item)
{
    // Only Serialize runs inside the try. A failed load returns false and leaves item as the
    // archive left it, which DamagedRecordsFailAndLeaveAFreshItem checks is a fresh item.
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    try {
        item.Serialize(ar);
        return true;
    } catch (const CException&) {
        return false;
    }
}

// Lesson 210023000, dialogue item 1, one lexical link, question 3 with one good answer of 2 parts.
CActItem DialogueItem()
{
    CActItem item;
    item.Init(210023000, CDiagActTypes::Dialogue, 1);
    // The code 0x60004300 is 0x60000000 + (1 << 14) + (3 << 8), the form LocutionParts builds:
    // locution 1 of question 3.
    item.m_LexLinks.insert({0x60004300, 12, 34, 56});
    auto* d = static_cast<Dialog*>(item.GetAddInfo());
    // Question 3, reachable, with one answer that is good, has 2 parts and leads to question 255.
    d->m_Questions.push_back({3, true, {{true, 2, 255}}});
    return item;
}

const Bytes kDialogueItem{0x58, 0xb2, 0x84, 0x0c, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x43,
                          0x00, 0x60, 0x0c, 0x00, 0x22, 0x00, 0x38, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                          0x00, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 0x02, 0xff};

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CActItem, DialogueItemStoresExactBytesAndReadsBack)
{
    const CActItem item = DialogueItem();
    // Stored, read back and stored again, the item must give the same bytes each time.
    EXPECT_EQ(Store(item), kDialogueItem);
    CActItem loaded;
    ASSERT_TRUE(Load(kDialogueItem, loaded));
    EXPECT_EQ(loaded.m_LessonNum, 210023000u);
    EXPECT_EQ(loaded.m_Type, CDiagActTypes::Dialogue);
    EXPECT_EQ(loaded.m_ItemNum, 1);
    EXPECT_EQ(loaded.m_LexLinks, item.m_LexLinks);
    EXPECT_EQ(static_cast<Dialog*>(loaded.GetAddInfo())->m_Questions,
              static_cast<Dialog*>(item.GetAddInfo())->m_Questions);
    EXPECT_EQ(Store(loaded), kDialogueItem);
}

TEST(CActItem, AddInfoFormsByType)
{
    const Bytes head{0x07, 0, 0, 0, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // lesson 7, item 2, no links
    struct Case {
        const char* name;
        CDiagActTypes::ID type;
        Bytes addInfo;
    };
    const Case cases[] = {
        {"sentence pronunciation: nothing", CDiagActTypes::SentencePronunciation, {}},
        {"glossary: nothing", CDiagActTypes::Glossary, {}},
        {"video questions: empty vector", CDiagActTypes::VideoQuestions, {0, 0, 0, 0}},
        {"word order: reco flag", CDiagActTypes::WordOrder, {0}},
        {"right word: reco flag", CDiagActTypes::RightWord, {0}},
        {"picture and word: reco flag", CDiagActTypes::PictureAndWord, {0}},
        {"fill-in: empty vector", CDiagActTypes::FillInText, {0, 0, 0, 0}},
        {"cross-words: length 255, no sound", CDiagActTypes::CrossWords, {0xFF, 0}},
        {"dialogue: no questions", CDiagActTypes::Dialogue, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CActItem item;
        item.Init(7, c.type, 2);
        Bytes expected = head;
        // Offset 4 holds the type byte, as the head in FlagBytesReadTrueOnlyAsOne shows; the rest
        // of the head stays as it is.
        expected[4] = c.type;
        expected = Concat(expected, c.addInfo);
        EXPECT_EQ(Store(item), expected) << c.name;
        CActItem loaded;
        // Each form must read back from exactly its own bytes and store them unchanged.
        EXPECT_TRUE(Load(expected, loaded)) << c.name;
        EXPECT_EQ(Store(loaded), expected) << c.name;
    }
}

TEST(CActItem, FlagBytesReadTrueOnlyAsOne)
{
    const Bytes head{0x07, 0, 0, 0, CDiagActTypes::WordOrder, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        BYTE flag;
        bool reco;
    };
    // Only 1 reads as true; 2 and 0xFF still load, but as false.
    for (Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{0xFF, false}}) {
        CActItem loaded;
        ASSERT_TRUE(Load(Concat(head, {c.flag}), loaded)) << int(c.flag);
        EXPECT_EQ(loaded.SpeechRecoSupported(), c.reco) << int(c.flag);
    }
}

TEST(CActItem, InitOnTypedItemChangesNothing)
{
    CActItem item;
    item.Init(5, CDiagActTypes::Glossary, 9);
    // The second Init is ignored because the item already has a type, and a glossary item carries
    // no add info.
    item.Init(210023000, CDiagActTypes::Dialogue, 1);
    EXPECT_EQ(item.m_LessonNum, 5u);
    EXPECT_EQ(item.m_Type, CDiagActTypes::Glossary);
    EXPECT_EQ(item.m_ItemNum, 9);
    EXPECT_EQ(item.GetAddInfo(), nullptr);
}

TEST(CActItem, CopyOwnsItsAddInfo)
{
    auto source = std::make_unique<CActItem>(DialogueItem());
    CActItem copy(*source);
    CActItem assigned;
    assigned = *source;
    // The copy has its own add info, so destroying the source below leaves both copy and assigned
    // whole.
    EXPECT_NE(copy.GetAddInfo(), source->GetAddInfo());
    source.reset();
    EXPECT_EQ(Store(copy), kDialogueItem);
    EXPECT_EQ(Store(assigned), kDialogueItem);
    EXPECT_TRUE(copy.IsGoodAnswer(3, 1));
}

TEST(CActItem, DamagedRecordsFailAndLeaveAFreshItem)
{
    struct Case {
        std::string name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Every prefix of the record, from empty up to one byte short, must fail to load.
    for (size_t cut = 0; cut < kDialogueItem.size(); ++cut)
        cases.push_back({"cut at " + std::to_string(cut), Bytes(kDialogueItem.begin(), kDialogueItem.begin() + cut)});
    Bytes hugeLinks = kDialogueItem;
    // These cases write large values over the bytes their names call counts. The load must fail
    // from the bytes left, before allocating anything near what the count asks, so the largest
    // allocation stays under 64 KiB.
    hugeLinks[7] = hugeLinks[8] = hugeLinks[9] = hugeLinks[10] = 0xFF;
    cases.push_back({"lexical count past the bytes", hugeLinks});
    Bytes hugeQuestions = kDialogueItem;
    hugeQuestions[25] = 0xFF;
    hugeQuestions[26] = 0xFF;
    cases.push_back({"question count past the bytes", hugeQuestions});
    Bytes hugeAnswers = kDialogueItem;
    hugeAnswers[31] = 0xFF;
    hugeAnswers[33] = 0x7F;
    cases.push_back({"answer count past the bytes", hugeAnswers});
    for (const Case& c : cases) {
        CActItem loaded;
        bool ok = true;
        const size_t largest = LargestAllocationDuring([&] { ok = Load(c.bytes, loaded); });
        EXPECT_FALSE(ok) << c.name;
        EXPECT_LT(largest, 64u * 1024) << c.name;
        // A failed load leaves no type and no add info behind.
        EXPECT_EQ(loaded.m_Type, CDiagActTypes::NoType) << c.name;
        EXPECT_EQ(loaded.GetAddInfo(), nullptr) << c.name;
    }
}

// Question 3: answers (good, 2 parts, next 4), (bad, 1 part, next 0), (good, 3 parts, next 9);
// question 4 unreachable: one good answer of 1 part, next 3.
CActItem TwoQuestions()
{
    CActItem item;
    item.Init(210023000, CDiagActTypes::Dialogue, 2);
    auto* d = static_cast<Dialog*>(item.GetAddInfo());
    // Answer 1 has 2 parts and answer 3 has 3, so question 3 numbers its locutions 1-2 for answer
    // 1, 3 for answer 2 and 4-6 for answer 3.
    d->m_Questions.push_back({3, true, {{true, 2, 4}, {false, 1, 0}, {true, 3, 9}}});
    // The false flag marks question 4 unreachable. Its answer then counts as not good and has 0
    // parts, though its next question still reads 3.
    d->m_Questions.push_back({4, false, {{true, 1, 3}}});
    return item;
}

TEST(CActItem, DialogueQueries)
{
    const CActItem item = TwoQuestions();
    BYTE first = 9, last = 9;
    item.GetFirstAndLastQuestion(&first, &last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 4);
    struct Case {
        const char* name;
        BYTE q, a;
        bool good;
        BYTE parts, next;
        DWORD locu1;  // GetLocuCodeLoca(q, a, 1)
    };
    // locu1 is 0x60000000 + (locution << 14) + (question << 8). Answer 3 of question 3 starts at
    // locution 4, after the 2 parts of answer 1 and the 1 part of answer 2. A next question
    // outside 3-4 reads as 255, and questions or answers the item lacks give false, 0, 255 and 0.
    const Case cases[] = {
        {"q3 a1", 3, 1, true, 2, 4, 0x60000000u + (1u << 14) + (3u << 8)},
        {"q3 a2: next 0 lies below the first", 3, 2, false, 1, 255, 0x60000000u + (3u << 14) + (3u << 8)},
        {"q3 a3: next 9 lies past the last", 3, 3, true, 3, 255, 0x60000000u + (4u << 14) + (3u << 8)},
        {"q4 unreachable", 4, 1, false, 0, 3, 0x60000000u + (1u << 14) + (4u << 8)},
        {"question below the item", 2, 1, false, 0, 255, 0},
        {"question past the item", 5, 1, false, 0, 255, 0},
        {"question 0", 0, 1, false, 0, 255, 0},
        {"question 255", 255, 1, false, 0, 255, 0},
        {"answer 0", 3, 0, false, 0, 255, 0},
        {"answer past the answers", 3, 4, false, 0, 255, 0},
        {"answer 255", 4, 255, false, 0, 255, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(item.IsGoodAnswer(c.q, c.a), c.good) << c.name;
        EXPECT_EQ(item.GetAnswerPartCount(c.q, c.a), c.parts) << c.name;
        EXPECT_EQ(item.GetNextQuestion(c.q, c.a), c.next) << c.name;
        EXPECT_EQ(item.GetLocuCodeLoca(c.q, c.a, 1), c.locu1) << c.name;
    }
    // Reachability follows each question's flag: 2 lies outside the item and 4 is flagged
    // unreachable. A locution code is checked through its question, here 3.
    EXPECT_FALSE(item.IsReachableQuestion(BYTE(2)));
    EXPECT_TRUE(item.IsReachableQuestion(BYTE(3)));
    EXPECT_FALSE(item.IsReachableQuestion(BYTE(4)));
    EXPECT_TRUE(item.IsReachableQuestion(DWORD(0x60004300)));
    CActItem plain;
    plain.Init(1, CDiagActTypes::Video, 1);
    // An item that is not a dialogue gives no locution code.
    EXPECT_EQ(plain.GetLocuCodeLoca(3, 1, 1), 0u);
}

TEST(CActItem, LocutionParts)
{
    const CActItem item = TwoQuestions();
    struct Case {
        const char* name;
        DWORD code;
        bool result;
        BYTE q, a, part;  // a and part 0: not written
    };
    // The low byte 5 names a word within the locution; it does not change which answer and part
    // the locution maps to.
    auto locu = [](DWORD l, DWORD q) { return 0x60000000u + (l << 14) + (q << 8) + 5; };
    // When the result is false, q is still set whenever the code is a locution code, and a and
    // part are set whenever the locution falls within an answer, so a bad answer or an unreachable
    // question still reports its position.
    const Case cases[] = {
        {"not a locution", 0x40000300, false, 0, 0, 0},
        {"past the locutions", 0x80000300, false, 0, 0, 0},
        {"locution 1: answer 1 part 1", locu(1, 3), true, 3, 1, 1},
        {"locution 2: answer 1 part 2", locu(2, 3), true, 3, 1, 2},
        {"locution 3: bad answer 2", locu(3, 3), false, 3, 2, 1},
        {"locution 5: answer 3 part 2", locu(5, 3), true, 3, 3, 2},
        {"locution 6: answer 3 part 3", locu(6, 3), true, 3, 3, 3},
        {"locution 7: past the parts", locu(7, 3), false, 3, 0, 0},
        {"unreachable question", locu(1, 4), false, 4, 1, 1},
        {"question outside the item", locu(1, 9), false, 9, 0, 0},
    };
    for (const Case& c : cases) {
        BYTE q = 0, a = 0, part = 0;
        EXPECT_EQ(item.IsLocuPartOfGoodAnswer(c.code, &q, &a, &part), c.result) << c.name;
        EXPECT_EQ(q, c.q) << c.name;
        EXPECT_EQ(a, c.a) << c.name;
        EXPECT_EQ(part, c.part) << c.name;
    }
}

TEST(CActItem, LinkQueries)
{
    CActItem item;
    item.Init(1, CDiagActTypes::Dialogue, 1);
    const DWORD locu1q3 = 0x60000000u + (1u << 14) + (3u << 8);
    // Five lexical links (words 1, 5, 5 and 6 of locution 1 of question 3, and one of locution 2)
    // plus two grammar links make the count of 7 checked below.
    item.m_LexLinks = {{locu1q3 + 1, 1, 2, 3},    {locu1q3 + 5, 4, 5, 6}, {locu1q3 + 5, 7, 0, 6},
                       {locu1q3 + 6, 8, 9, 0xFFFF}, {locu1q3 + (1u << 14), 10, 11, 12}};
    item.m_GramLinks = {{locu1q3 + 5, 120305}, {locu1q3 + 9, 7}};
    struct Case {
        const char* name;
        DWORD code;
        bool complete;
        std::vector<WORD> fns;
    };
    // A code with low byte 0 takes every word of its locution, any other code takes that word
    // only, and code 0 takes every link. The complete flag drops the links with 0 or 0xFFFF among
    // their values, as FNs 7 and 8 show.
    const Case cases[] = {
        {"every word of locution 1", locu1q3, false, {1, 4, 7, 8}},
        {"complete words of locution 1", locu1q3, true, {1, 4}},
        {"word 5 only", locu1q3 + 5, false, {4, 7}},
        {"word 5 complete", locu1q3 + 5, true, {4}},
        {"code 0: all", 0, false, {1, 4, 7, 8, 10}},
        {"no such word", locu1q3 + 2, false, {}},
    };
    for (const Case& c : cases) {
        // out starts with one element, so the expected lists also check that GetLexLinks replaces
        // its contents.
        std::vector<const CActItem::CLexLink*> out{nullptr};
        EXPECT_EQ(item.GetLexLinks(c.code, out, c.complete), !c.fns.empty()) << c.name;
        std::vector<WORD> fns;
        for (auto* l : out) fns.push_back(l->m_FN);
        EXPECT_EQ(fns, c.fns) << c.name;
    }
    std::vector<const CActItem::CGramLink*> gram;
    EXPECT_TRUE(item.GetGramLinks(locu1q3, gram));
    EXPECT_EQ(gram.size(), 2u);
    // gram still holds two links at this point; the call must replace them with the single link of
    // word 9.
    EXPECT_TRUE(item.GetGramLinks(locu1q3 + 9, gram));
    ASSERT_EQ(gram.size(), 1u);
    EXPECT_EQ(gram[0]->m_GramID, 7u);
    EXPECT_EQ(item.GetLexAndGramLinkCount(), 7);
}

TEST(CActItem, FillInAndOtherTypeQueries)
{
    CActItem fill;
    fill.Init(1, CDiagActTypes::FillInText, 1);
    // Holes per sentence: holes 0-1 fall in sentence 0, sentence 1 has none, and holes 2-4 fall in
    // sentence 2. Hole 5 lies past all 5 holes and gives -1.
    static_cast<CActItem::CAddInfoType3*>(fill.GetAddInfo())->m_Holes = {2, 0, 3};
    struct Case {
        int hole, sentence;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 2}, Case{4, 2}, Case{5, -1}})
        EXPECT_EQ(fill.GetSentenceIndex(c.hole), c.sentence) << "hole " << c.hole;
    EXPECT_EQ(fill.GetSentenceCount(), 3);
    EXPECT_EQ(fill.GetSentenceHoleCount(2), 3);
    EXPECT_EQ(fill.GetSentenceHoleCount(3), 0);
    EXPECT_EQ(fill.GetSentenceHoleCount(-1), 0);

    CActItem video;
    video.Init(1, CDiagActTypes::VideoQuestions, 1);
    static_cast<CActItem::CAddInfoQCMVideo*>(video.GetAddInfo())->m_Sections = {4, 7};
    EXPECT_EQ(video.GetConnectedVideoSections(), (std::vector<BYTE>{4, 7}));
    EXPECT_TRUE(fill.GetConnectedVideoSections().empty());
    // A type without holes maps any hole to sentence 0.
    EXPECT_EQ(video.GetSentenceIndex(3), 0);

    CActItem cross;
    cross.Init(1, CDiagActTypes::CrossWords, 1);
    BYTE length = 0;
    bool sound = true;
    cross.GetCrossWordInfo(&length, &sound);
    EXPECT_EQ(length, 255);
    EXPECT_FALSE(sound);
    length = 7;
    // For an item that is not a cross-words item, length keeps the 7 it had.
    fill.GetCrossWordInfo(&length, &sound);
    EXPECT_EQ(length, 7);

    CActItem right;
    right.Init(1, CDiagActTypes::RightWord, 1);
    right.m_LexLinks = {{0xA0003000, 1, 1, 1}, {0xA0005001, 1, 1, 1}};
    EXPECT_EQ(right.GetType15SentenceCount(), 4);
    // An item without links gives 0 sentences.
    EXPECT_EQ(CActItem().GetType15SentenceCount(), 0);
}

TEST(CActItem, SameWritingAsInQuestion)
{
    CActItem item;
    item.Init(1, CDiagActTypes::GrammarExercise, 1);
    item.m_LexLinks = {{0xA0001203, 1, 40, 1}, {0xA0001005, 2, 41, 2}, {0xA0001007, 3, 40, 3}};
    // The result is true for the code of a link the item has; the two false cases use codes that
    // no link has.
    EXPECT_TRUE(item.SameWritingAsInQuestion(0xA0001203));
    EXPECT_FALSE(item.SameWritingAsInQuestion(0xA0001005 + 0x200));
    EXPECT_FALSE(item.SameWritingAsInQuestion(0xA0001204));
}

}  // namespace
