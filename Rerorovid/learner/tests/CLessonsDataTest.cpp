/*
 * Pins CLessonsData behaviour from the outside: the arithmetic of diagnostic lesson numbers and
 * exercise ids, the decoding of activity codes into (type, item) pairs, the ordered walk over a
 * lesson's items, and the save, load and listing of per-lesson "Diag/AI<number>.dgn" files. Items
 * are reached through GetOrCreateActItem or through the map that GetLessons returns, keyed by
 * lesson, then type, then item number. Load takes a language, a folder and a level filter, where
 * level 0 means every level. A folder that cannot be listed is reported through the global failure
 * cause, which the tests clear before each read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/resource.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CLessonsData.h"
#include "FailureCause.h"
#include "TestFolder.h"

namespace {

using Lessons = std::vector<DWORD>;

TEST(CLessonsData, LessonNumbers)
{
    // A lesson number packs level, lesson and sub-number in decimal: 2·100000000 + 10023·1000 + 0
    // gives 210023000, and ParseDiagLessonNum splits it back.
    const DWORD n = CLessonsData::MakeDiagLessonNum(2, 10023, 0);
    EXPECT_EQ(n, 210023000u);
    // The outputs start at values other than the expected ones, so the parse must write each of
    // them.
    int lesson = 0, sub = 9;
    BYTE level = 0;
    CLessonsData::ParseDiagLessonNum(n, &lesson, &sub, &level);
    EXPECT_EQ(lesson, 10023);
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(CLessonsData::GetLessonCDLevel(n), 2);
    EXPECT_EQ(CLessonsData::GetResourceLessonIdV6(n), 1231u);
    // A level too large for the decimal packing is not refused: 43·100000000 is 4300000000, which
    // wraps modulo 2^32 into the DWORD.
    EXPECT_EQ(CLessonsData::MakeDiagLessonNum(43, 0, 0), DWORD(4300000000ull % 4294967296ull));
}

TEST(CLessonsData, ExerciseIds)
{
    // b is the common base of the non-zero V6 ids of lesson 210023000 in this table; 123·2048 is
    // 251904, so the sentence-pronunciation id is 251904 + 3 + 8 + 32 = 251947, the value pinned
    // after the loop.
    const DWORD b = 123 * 2048;
    struct Case {
        const char* name;
        DWORD lesson;
        CDiagActTypes::ID type;
        WORD item;
        DWORD id;
        WORD back;
    };
    const Case cases[] = {
        {"sentence pronunciation 123", 210023000, CDiagActTypes::SentencePronunciation, 123, b + 3 + 2 * 4 + 32, 123},
        {"video questions 10", 210023000, CDiagActTypes::VideoQuestions, 10, b + 2, 0},
        {"video questions 11", 210023000, CDiagActTypes::VideoQuestions, 11, b + 1, 0},
        {"video: its sub-number", 210023007, CDiagActTypes::Video, 1, 7, 0},
        {"glossary", 210023000, CDiagActTypes::Glossary, 4, 0, 0},
        {"cross-words", 210023000, CDiagActTypes::CrossWords, 4, 0, 0},
        {"word order", 210023000, CDiagActTypes::WordOrder, 5, b + 5, 5},
        {"dialogue", 210023000, CDiagActTypes::Dialogue, 2, b + 2, 2},
    };
    // Each case goes both ways: Init builds the item, GetExerciseIdV6 must give the id, and
    // GetItemNumFromIdV6 must map the id back to the item number, or to 0 for the video,
    // video-question, glossary and cross-word types.
    for (const Case& c : cases) {
        CActItem item;
        item.Init(c.lesson, c.type, c.item);
        EXPECT_EQ(CLessonsData::GetExerciseIdV6(&item), c.id) << c.name;
        EXPECT_EQ(CLessonsData::GetItemNumFromIdV6(c.id, c.type), c.back) << c.name;
    }
    EXPECT_EQ(b + 3 + 2 * 4 + 32, 251947u);
    // An id of 0 gives item 0 even for word order, whose ids otherwise map back to their item.
    EXPECT_EQ(CLessonsData::GetItemNumFromIdV6(0, CDiagActTypes::WordOrder), 0);
}

TEST(CLessonsData, CodesToItems)
{
    CLessonsData store;
    const DWORD n = 210023000;
    // Builds an exercise code from the high bits 0xA0000000, the exercise type from bit 25, the
    // item number from bit 17 and the part from bit 14; exercise(2, 4, 1) is 0xA0000000 |
    // 0x04000000 | 0x00080000 | 0x00004000.
    auto exercise = [](DWORD exType, DWORD item, DWORD part) {
        return 0xA0000000u | (exType << 25) | (item << 17) | (part << 14);
    };
    struct Case {
        const char* name;
        DWORD code;
        bool found;
        CDiagActTypes::ID type;
        WORD item;
    };
    // Dialogue item 1 holds questions 3 to 4.
    CActItem* d = store.GetOrCreateActItem(n, exercise(1, 1, 0));  // a word association item first
    ASSERT_NE(d, nullptr);
    // With only a word-association item in the lesson, a question code finds no dialogue item, so
    // the call fails and sets type to NoType and item to 0.
    const Case before[] = {
        {"question without dialogue item 1", 0x40000300, false, CDiagActTypes::NoType, 0},
    };
    for (const Case& c : before) {
        // Type and item start at values the call must overwrite, so a call that left them alone
        // would show.
        CDiagActTypes::ID type = CDiagActTypes::Dialogue;
        WORD item = 9;
        EXPECT_EQ(store.GetActTypeAndItemNumber(n, c.code, &type, &item), c.found) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(item, c.item) << c.name;
    }
    // Dialogue item 1 made from a question code, then given questions 3 and 4.
    {
        // GetLessons hands back the store's own map, so writing through the const_cast gives the
        // lookups below a dialogue item to search.
        CLessonsData::LessonMap& lessons = const_cast<CLessonsData::LessonMap&>(store.GetLessons());
        CActItem& dialogue = lessons[n][CDiagActTypes::Dialogue][1];
        dialogue.Init(n, CDiagActTypes::Dialogue, 1);
        // The question list of the dialogue add-info decides which question codes belong to this
        // item; codes for questions 3 and 4 resolve to item 1.
        static_cast<CActItem::CAddInfoDialog*>(dialogue.GetAddInfo())->m_Questions = {{3, true, {}}, {4, true, {}}};
    }
    // Codes 0 and 0xC0000000 upward are refused; 0x80000000 codes give the video paragraph from
    // bit 14; exercise type 8 maps to video questions, 15 to from-text-to-text and 6 to nothing;
    // question 5, beyond the questions of item 1, is given dialogue item 2.
    const Case cases[] = {
        {"code 0", 0, false, CDiagActTypes::NoType, 0},
        {"past 0xBFFFFFFF", 0xC0000000, false, CDiagActTypes::NoType, 0},
        {"video paragraph 5", 0x80000000u | (5u << 14), true, CDiagActTypes::Video, 5},
        {"exercise type 6", exercise(6, 2, 0), false, CDiagActTypes::NoType, 0},
        {"exercise type 8: video questions", exercise(8, 2, 0), true, CDiagActTypes::VideoQuestions, 2},
        {"exercise type 15", exercise(15, 3, 0), true, CDiagActTypes::FromTextToText, 3},
        {"question 3 in dialogue item 1", 0x40000300, true, CDiagActTypes::Dialogue, 1},
        {"locution of question 4", 0x60004400, true, CDiagActTypes::Dialogue, 1},
        {"question 5: dialogue item 2", 0x20000500, true, CDiagActTypes::Dialogue, 2},
    };
    for (const Case& c : cases) {
        CDiagActTypes::ID type = CDiagActTypes::Dialogue;
        WORD item = 9;
        EXPECT_EQ(store.GetActTypeAndItemNumber(n, c.code, &type, &item), c.found) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(item, c.item) << c.name;
    }
    // Part 1 of an exercise code yields an item with speech recognition and part 2 one without; a
    // code that differs only in its part returns the item already created for that type and
    // number, and exercise type 6 yields no item at all.
    CActItem* oral = store.GetOrCreateActItem(n, exercise(2, 4, 1));
    ASSERT_NE(oral, nullptr);
    EXPECT_TRUE(oral->SpeechRecoSupported());
    CActItem* written = store.GetOrCreateActItem(n, exercise(2, 5, 2));
    ASSERT_NE(written, nullptr);
    EXPECT_FALSE(written->SpeechRecoSupported());
    EXPECT_EQ(store.GetOrCreateActItem(n, exercise(2, 4, 0)), oral);
    EXPECT_EQ(store.GetOrCreateActItem(n, exercise(6, 4, 0)), nullptr);
}

TEST(CLessonsData, WalkAType)
{
    CLessonsData store;
    const DWORD n = 210023000;
    // Word-association items 7 and 3 are created out of order, so the walk must come back sorted.
    for (DWORD item : {7u, 3u}) store.GetOrCreateActItem(n, 0xA0000000u | (1u << 25) | (item << 17));
    std::vector<WORD> walked;
    const CActItem* item = nullptr;
    WORD next = 0;
    // GetActivityItem finds the first item at or after number and sets next to the number of the
    // item after it, or 0xFFFF at the end; feeding next back in visits 3 then 7 and stops when the
    // call fails.
    for (WORD number = 0; store.GetActivityItem(n, CDiagActTypes::WordAssociation, number, &item, &next); number = next) {
        walked.push_back(item->m_ItemNum);
        walked.push_back(next);
    }
    EXPECT_EQ(walked, (std::vector<WORD>{3, 7, 7, 0xFFFF}));
    // Asking for 0xFFFF itself fails and clears the item pointer; an absent type or an absent
    // lesson fails as well.
    EXPECT_FALSE(store.GetActivityItem(n, CDiagActTypes::WordAssociation, 0xFFFF, &item, &next));
    EXPECT_EQ(item, nullptr);
    EXPECT_FALSE(store.GetActivityItem(n, CDiagActTypes::WordOrder, 0, &item, &next));
    EXPECT_FALSE(store.GetActivityItem(n + 1, CDiagActTypes::WordAssociation, 0, &item, &next));
}

// A store with one dialogue item and one word-order item in lesson n, saved under folder.
void SaveLesson(const TestFolder& folder, DWORD n, WORD extraItem = 0)
{
    CLessonsData store;
    // Exercise type 2, item 4, part 1 is found after loading as word-order item 4 with speech
    // recognition, and its one lex link must survive the round trip.
    CActItem* d = store.GetOrCreateActItem(n, 0xA0000000u | (2u << 25) | (4u << 17) | (1u << 14));
    d->m_LexLinks.insert({0xA0084001, 12, 34, 56});
    // extraItem 0 adds nothing; any other value adds a word-association item of that number.
    if (extraItem) store.GetOrCreateActItem(n, 0xA0000000u | (1u << 25) | (DWORD(extraItem) << 17));
    ASSERT_TRUE(store.SaveLessonData(n, folder.Win()));
}

TEST(CLessonsData, SaveAndLoad)
{
    TestFolder folder;
    folder.MakeFolder("Diag");
    SaveLesson(folder, 210023000, 9);
    SaveLesson(folder, 110023000);
    SaveLesson(folder, 210023007);
    CLessonsData empty;
    // A lesson the store does not hold cannot be saved.
    EXPECT_FALSE(empty.SaveLessonData(5, folder.Win()));

    struct Case {
        const char* name;
        BYTE level;
        Lessons lessons;
    };
    const Case cases[] = {
        {"all levels", 0, {110023000, 210023000, 210023007}},
        {"level 1 skips AI210023000.dgn", 1, {110023000}},
        {"level 2", 2, {210023000, 210023007}},
    };
    // The level is the lesson number divided by 100000000, so level 1 keeps only 110023000 and
    // level 2 keeps the two 2xxxxxxxx lessons; the list comes back in ascending order.
    for (const Case& c : cases) {
        CLessonsData store;
        EXPECT_TRUE(store.Load(3, folder.Win(), c.level, nullptr, nullptr)) << c.name;
        Lessons got;
        store.GetLessonNumVect(c.level, &got);
        EXPECT_EQ(got, c.lessons) << c.name;
        EXPECT_EQ(store.GetLessonsLanguage(), 3) << c.name;
        // Load was given the folder without its trailing backslash, yet GetFolder answers the
        // WinFolder form.
        EXPECT_EQ(store.GetFolder(), folder.WinFolder()) << c.name;
    }
    CLessonsData store;
    ASSERT_TRUE(store.Load(3, folder.Win(), 0, nullptr, nullptr));
    const CActItem* item = nullptr;
    ASSERT_TRUE(store.GetActivityItem(210023000, CDiagActTypes::WordOrder, 4, &item, nullptr));
    EXPECT_TRUE(item->SpeechRecoSupported());
    EXPECT_EQ(item->m_LexLinks.size(), 1u);
    // Word-association item 9 is the extra item, saved only with lesson 210023000.
    ASSERT_TRUE(store.GetActivityItem(210023000, CDiagActTypes::WordAssociation, 9, &item, nullptr));
    const std::string before = folder.Get("Diag/AI210023000.dgn");
    // Saving a loaded lesson again writes the same bytes, so load and save agree on every field
    // they handle.
    ASSERT_TRUE(store.SaveLessonData(210023000, folder.Win()));
    EXPECT_EQ(folder.Get("Diag/AI210023000.dgn"), before);

    // Exact bytes of a file: version 3, one type block (11), item 4.
    const std::string saved = folder.Get("Diag/AI110023000.dgn");
    // The header is a 4-byte version, a 4-byte count of type blocks, a one-byte type, a 4-byte
    // item count and a 2-byte item number, all little-endian: 4 + 4 + 1 + 4 + 2 = 15 bytes.
    const std::string head("\x03\0\0\0\x01\0\0\0\x0b\x01\0\0\0\x04\0", 15);
    EXPECT_EQ(saved.substr(0, head.size()), head);

    Lessons listed;
    // The static overload lists lessons from the folder alone, with no store loaded.
    EXPECT_TRUE(CLessonsData::GetLessonNumVect(2, folder.Win(), &listed));
    EXPECT_EQ(listed, (Lessons{210023000, 210023007}));
    // A store of level 1 answers other levels from the files.
    CLessonsData level1;
    ASSERT_TRUE(level1.Load(3, folder.WinFolder(), 1, nullptr, nullptr));
    level1.GetLessonNumVect(2, &listed);
    EXPECT_EQ(listed, (Lessons{210023000, 210023007}));
    // After Reset the member listing leaves the output vector as it was given, 42 included.
    level1.Reset();
    listed = {42};
    level1.GetLessonNumVect(1, &listed);
    EXPECT_EQ(listed, Lessons{42});
}

TEST(CLessonsData, LoadEdges)
{
    CLessonsData store;
    // An empty folder string fails, while a folder whose Diag is empty, or which has no Diag at
    // all, loads as a course with no lessons.
    EXPECT_FALSE(store.Load(1, "", 0, nullptr, nullptr));
    TestFolder empty;
    empty.MakeFolder("Diag");
    EXPECT_TRUE(store.Load(1, empty.Win(), 0, nullptr, nullptr));
    TestFolder none;
    EXPECT_TRUE(store.Load(1, none.Win(), 0, nullptr, nullptr));
}

// A "Diag\" that is there but cannot be listed (no descriptor left to
// open it) is no course without lessons: the load and the listing fail,
// naming the folder and the cause.
TEST(CLessonsData, DiagThatCannotBeListedIsTold)
{
    TestFolder folder;
    folder.MakeFolder("Diag");
    SaveLesson(folder, 110023000);
    const CString diag = folder.Win() + "\\Diag\\";
    // Every descriptor from the lowest free one on is refused while f runs.
    const auto withoutDescriptors = [](const std::function<void()>& f) {
        // dup returns the lowest unused descriptor; closing it again tells which number the next
        // open would get.
        const int lowest = ::dup(0);
        ASSERT_GE(lowest, 0);
        ::close(lowest);
        struct rlimit was;
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
        struct rlimit low = was;
        // With the soft limit set to that number, each new descriptor would lie at or above the
        // limit, so every open, the directory listing included, fails until the old limit is put
        // back.
        low.rlim_cur = static_cast<rlim_t>(lowest);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        f();
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &was), 0);
    };
    CLessonsData store;
    bool loaded = true, listed = true;
    // The listing output starts non-empty, so the failed call must be seen to clear it.
    Lessons lessons{42};
    FailureCause loadCause, listCause;
    withoutDescriptors([&] {
        // The failure cause is global, so it is cleared before each call and read straight after
        // it.
        ClearFailureCause();
        loaded = store.Load(1, folder.Win(), 0, nullptr, nullptr);
        loadCause = GetFailureCause();
        ClearFailureCause();
        listed = CLessonsData::GetLessonNumVect(0, folder.Win(), &lessons);
        listCause = GetFailureCause();
    });
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(listed);
    EXPECT_TRUE(lessons.empty());
    for (const FailureCause& cause : {loadCause, listCause}) {
        // Both failures name the Diag folder with its trailing backslash and give a reason that
        // begins with "cannot be listed: ".
        EXPECT_EQ(cause.file, diag);
        EXPECT_EQ(cause.reason.rfind("cannot be listed: ", 0), 0u) << cause.reason;
    }
    // With descriptors again: the lesson is there.
    EXPECT_TRUE(CLessonsData::GetLessonNumVect(0, folder.Win(), &lessons));
    EXPECT_EQ(lessons, Lessons{110023000});
}

TEST(CLessonsData, BadFilesStopTheLoadAndKeepWhatWasRead)
{
    TestFolder folder;
    folder.MakeFolder("Diag");
    SaveLesson(folder, 110023000);
    SaveLesson(folder, 310023000);
    // The bytes of AI110023000.dgn serve as a well-formed file to damage and then store under the
    // name AI210023000.dgn.
    const std::string good = folder.Get("Diag/AI110023000.dgn");
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string version1 = good;
    // Byte 0 is the low byte of the version, so these files claim versions 1 and 100.
    version1[0] = 1;
    std::string version100 = good;
    version100[0] = 100;
    std::string hugeTypes = good;
    // Bytes 4 to 6 hold the type count and bytes 9 to 11 the item count of the header, here raised
    // far past the size of the file.
    hugeTypes[4] = hugeTypes[5] = hugeTypes[6] = '\xff';
    std::string hugeItems = good;
    hugeItems[9] = hugeItems[10] = hugeItems[11] = '\x7f';
    std::vector<Case> cases = {
        {"version 1", version1}, {"version 100", version100}, {"type count past the bytes", hugeTypes},
        {"item count past the bytes", hugeItems}, {"empty file", ""},
    };
    // Every seventh length from 1 on gives a file cut at a different point of the header or the
    // records.
    for (size_t cut = 1; cut < good.size(); cut += 7) cases.push_back({"truncated", good.substr(0, cut)});
    for (const Case& c : cases) {
        folder.Put("Diag/AI210023000.dgn", c.bytes);
        CLessonsData store;
        bool ok = true;
        const size_t largest =
            LargestAllocationDuring([&] { ok = store.Load(1, folder.Win(), 0, nullptr, nullptr); });
        EXPECT_FALSE(ok) << c.name;
        EXPECT_LT(largest, 64u * 1024) << c.name;
        Lessons got;
        store.GetLessonNumVect(0, &got);
        // AI110023000 was read before; AI310023000 after the bad file is not.
        EXPECT_EQ(got.front(), 110023000u) << c.name;
        EXPECT_EQ(std::count(got.begin(), got.end(), 310023000u), 0) << c.name;
    }
}

}  // namespace
