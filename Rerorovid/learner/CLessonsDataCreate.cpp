// CLessonsData::CreateLessonData: building the items of a lesson folder.
#include "CLessonsData.h"

#include <cstdlib>

#include "CENFReader.h"
#include "CException.h"
#include "CFile.h"
#include "CGloV6.h"
#include "CGramV6.h"
#include "CINIFile.h"
#include "CSGBD_Root.h"
#include "CTestableData.h"
#include "CTraceSink.h"
#include "Clock.h"
#include "FileAndSystemUtilities.h"
#include "LanguageTable.h"

namespace {
// Loading the dialogue is tried up to 100 times, with a 100 ms sleep between tries and none after
// the last, so a file that never loads costs 99 sleeps, about 9.9 seconds.
constexpr int kDialogueTries = 100;
constexpr DWORD kDialogueRetryMs = 100;
// Each good-answer record is read through six slots, GetGoodAnswer(0) to GetGoodAnswer(5).
constexpr int kGoodAnswersPerRecord = 6;
// At most five new word-pronunciation items are made per FN level of a lesson; items that already
// exist are not counted.
constexpr int kWordItemsPerLevel = 5;
// Words whose spelled length is 12 or more are skipped, so a crossword item holds at most 11
// letters, which also fits the BYTE it is stored in.
constexpr WORD kCrossWordMaxLength = 12;

// The name of the folder's last component (the folder ends with a backslash).
CString FolderName(const CString& folder)
{
    // The last character is dropped unchecked, so the folder must end with its separator; e.g.
    // "...\\xyz00012\\" gives "xyz00012". With no backslash left, ReverseFind gives -1 and the
    // whole trimmed string is returned.
    const CString trimmed = folder.Left(folder.GetLength() - 1);
    return trimmed.Mid(trimmed.ReverseFind('\\') + 1);
}

// The number in the last count characters of text, as atoi.
int TrailingNumber(const CString& text, int count)
{
    // atoi gives 0 when the tail does not start with a digit; e.g. "xyz00012" with count 5 gives
    // "00012", so 12.
    return std::atoi(text.Right(count).c_str());
}

// The code is 0, so CollectLexLinks drops these links and items made from collected links never
// feed a later collection.
CActItem::CLexLink FNLink(const CGloFN& fn) { return {0, fn.m_wId, fn.m_wWritingId, fn.m_wSoundId}; }
}  // namespace

// operator[] makes a default item when none is keyed by lesson, type and number; isNew is read
// before Init, which runs for old and new items alike.
CActItem& CLessonsData::FindOrCreate(DWORD lessonNum, CDiagActTypes::ID type, WORD itemNum, bool* isNew)
{
    CActItem& item = m_Lessons[lessonNum][type][itemNum];
    *isNew = item.m_Type == CDiagActTypes::NoType;
    item.Init(lessonNum, type, itemNum);
    return item;
}

// Copies of the nonzero-code lex links of every item of the lesson except those of type skip; a
// link held by several items appears once per item, and an unknown lesson gives an empty list.
std::vector<CActItem::CLexLink> CLessonsData::CollectLexLinks(DWORD lessonNum, CDiagActTypes::ID skip) const
{
    std::vector<CActItem::CLexLink> links;
    auto lesson = m_Lessons.find(lessonNum);
    if (lesson == m_Lessons.end()) return links;
    for (const auto& [type, items] : lesson->second) {
        if (type == skip) continue;
        for (const auto& [number, item] : items) {
            std::vector<const CActItem::CLexLink*> found;
            item.GetLexLinks(0, found, true);
            for (const CActItem::CLexLink* link : found)
                if (link->m_Code != 0) links.push_back(*link);
        }
    }
    return links;
}

// Builds one lesson's items, then its video's if video.ini names one, saving each. Steps are
// chained with ||, so the first failure skips the rest and returns false. The order matters:
// ReadDialogAddInfo makes the lesson's first items, the Build steps fail for a lesson with none,
// sentence items read the dialogue's lex links and grammar items the grammar links read just
// before them.
bool CLessonsData::CreateLessonData(BYTE language, CString lessonFolder, CString contentFolder, CGloV6* glossary,
                                    CGramV6* grammar)
{
    // The harness stays bound, so that the build is traced.
    CProbebenchInt* const harness = m_pProbebench;
    // Reset clears the harness binding too, hence the save before it and the restore after it.
    Reset();
    m_pProbebench = harness;
    m_Language = language;
    m_pGloV6 = glossary;
    m_pGramV6 = grammar;
    // The fields set above stay set when an empty folder makes this fail.
    if (lessonFolder.IsEmpty() || contentFolder.IsEmpty()) return false;
    lessonFolder = WithBackslash(lessonFolder);
    contentFolder = WithBackslash(contentFolder);
    CreateDirectoryPath(contentFolder + DISCIPLINE_DIAG_FOLDER);

    CTestableData testable;
    testable.Reset();
    if (!testable.Load(contentFolder, glossary, grammar)) return false;

    CINIFile courseIni;
    // A missing or unreadable cours.ini gives level 0.
    const int level = courseIni.Load(lessonFolder + "cours.ini") ? courseIni.GetSectionInt("general", "level") : 0;
    const CString name = FolderName(lessonFolder);
    RerorovidTrace::Trace(m_pProbebench, ("Creating lesson act items: " + name).c_str());
    // The lesson number is the last five characters of the folder name, and the lesson's own items
    // use video number 0 in MakeDiagLessonNum.
    const int lesson = TrailingNumber(name, 5);
    const DWORD lessonNum = MakeDiagLessonNum(level, lesson, 0);
    // The first three characters of the folder name must be the code of the requested language;
    // otherwise nothing is built.
    if (GetLanguageFromCode(name.Left(3).c_str()) != language) return false;

    if (!ReadDialogAddInfo(lessonFolder, lessonNum) || !ReadLexLinks(lesson, lessonNum) ||
        !ReadGramConjLinks(lesson, lessonNum) || !BuildWordPrononciationItems(lessonNum) ||
        !BuildSentencePrononciationItems(lessonNum) || !BuildGlossaryItems(lessonNum) ||
        !BuildGramConjItems(lessonNum) || !ReadType3File(lessonFolder, lessonNum) ||
        !ReadRecoExoFile(lessonFolder, lessonNum, CDiagActTypes::RightWord) ||
        !ReadRecoExoFile(lessonFolder, lessonNum, CDiagActTypes::PictureAndWord) ||
        !BuildCrossWordsItems(lessonNum) || !SaveLessonData(lessonNum, contentFolder) ||
        !testable.CreateLessonData(lessonNum, this))
        return false;

    CINIFile videoIni;
    // Only the first 15 characters of the Main/Video value are kept, and the video number is their
    // last three; e.g. 15 characters ending in "042" give 42.
    const CString video = videoIni.Load(lessonFolder + "video.ini") ? videoIni.GetSectionString("Main", "Video").Left(15)
                                                                      : CString();
    // Only 1 to 999 name a video: another number would be the lesson's own.
    const int videoNum = video.IsEmpty() ? 0 : TrailingNumber(video, 3);
    if (videoNum >= 1 && videoNum <= 999) {
        // The video's items get their own diag lesson number, from the same level and lesson with
        // the video number.
        const DWORD videoLessonNum = MakeDiagLessonNum(level, lesson, videoNum);
        // Glossary links are read for the video number, and the video gets no dialogue, grammar or
        // exercise-file steps: only its QCM connections and its word, glossary and crossword
        // items.
        if (!ReadLexLinks(videoNum, videoLessonNum) || !ReadVideoQCMConnections(lessonFolder, videoLessonNum) ||
            !BuildWordPrononciationItems(videoLessonNum) || !BuildGlossaryItems(videoLessonNum) ||
            !BuildCrossWordsItems(videoLessonNum) || !SaveLessonData(videoLessonNum, contentFolder) ||
            !testable.CreateLessonData(videoLessonNum, this))
            return false;
    }
    RerorovidTrace::Trace(m_pProbebench, "Ready");
    return true;
}

bool CLessonsData::ReadDialogAddInfo(const CString& lessonFolder, DWORD lessonNum)
{
    CSGBD_Root dialogue(CSGBD_Root::VERSION);
    dialogue.SetPath(lessonFolder + "cours.al");
    bool loaded = false;
    for (int attempt = 0; attempt < kDialogueTries && !loaded; ++attempt) {
        // Load returns 0 on failure; the loop stops at the first success.
        loaded = dialogue.Load() != 0;
        if (!loaded && attempt + 1 < kDialogueTries) Sleep(kDialogueRetryMs);
    }
    // The count is read even after a failed load; a failed load or zero questions makes this fail.
    const int questions = dialogue.GetQuestionCount();
    if (!loaded || questions == 0) return false;

    // The raw record block of the records' archive form, without its count.
    CCompreInfoArray goodAnswers;
    try {
        CFile file(lessonFolder + FICH_INFO_COMPRE, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        // One record more than there are questions is read, and records are indexed by question
        // number from 1, so record 0 is never used for a question.
        const INT_PTR records = static_cast<INT_PTR>(questions) + 1;
        std::vector<BYTE> bytes(static_cast<size_t>(records) * CCompreInfoArray::RECORD_SIZE);
        try {
            size_t done = 0;
            // Read may return fewer bytes than asked, so reading goes on until the buffer is full
            // or a read returns 0, and SetRecords gets only the bytes actually read.
            while (done < bytes.size()) {
                const UINT n = file.Read(bytes.data() + done, static_cast<UINT>(bytes.size() - done));
                if (n == 0) break;
                done += n;
            }
            goodAnswers.SetRecords(records, bytes.data(), done);
        } catch (const CException&) {
            // A read error drops any partial records, so the dialogue is built as if the file held
            // no good answers.
            goodAnswers.RemoveAll();
        }
    } catch (const CException&) {
        // No good answers.
    }

    // Each question goes into the Dialogue item numbered by its part, so a lesson has at most two
    // dialogue items; a part other than 1 or 2 fails the whole lesson.
    for (int q = 1; q <= questions; ++q) {
        const BYTE part = dialogue.GetQuestionPart(static_cast<WORD>(q));
        if (part != 1 && part != 2) return false;
        bool isNew;
        CActItem& item = FindOrCreate(lessonNum, CDiagActTypes::Dialogue, part, &isNew);
        auto* info = dynamic_cast<CActItem::CAddInfoDialog*>(item.GetAddInfo());
        // The item's add info must be a CAddInfoDialog, or the lesson fails.
        if (!info) return false;
        CActItem::CAddInfoDialog::CQuestion question;
        question.m_Number = static_cast<BYTE>(q);
        const WORD answers = dialogue.GetAnswerCount(static_cast<WORD>(q));
        // Answers are numbered from 1 and pushed in order, so answer a sits at index a-1.
        for (WORD a = 1; a <= answers; ++a) {
            CActItem::CAddInfoDialog::CAnswer answer;
            answer.m_PartCount = static_cast<BYTE>(dialogue.GetPartCount(static_cast<WORD>(q), a));
            answer.m_NextQuestion = dialogue.GetNextQuestion(static_cast<WORD>(q), a);
            question.m_Answers.push_back(answer);
        }
        if (!goodAnswers.IsEmpty()) {
            // A good answer number above the answer count names no answer.
            for (int i = 0; i < kGoodAnswersPerRecord; ++i) {
                // Slots hold 1-based answer numbers and 0 or a negative value marks nothing; e.g.
                // a slot of 2 marks m_Answers[1].
                const short good = goodAnswers[q].GetGoodAnswer(i);
                if (good > 0 && good <= static_cast<int>(question.m_Answers.size()))
                    question.m_Answers[static_cast<size_t>(good - 1)].m_Good = true;
            }
        }
        info->m_Questions.push_back(question);
    }
    // Without good-answer data no reachability check runs and the dialogue is accepted as read.
    if (goodAnswers.IsEmpty()) return true;
    bool ok = true;
    // Each run marks the targets of good answers of already reachable questions, in question
    // order, so a link back to an earlier question of the same part only takes effect in a later
    // run. The call stands before && so every run executes, and a fault is traced again in each
    // run that finds it.
    for (int run = 0; run < 3; ++run) ok = FindReachableQuestions(lessonFolder, lessonNum, &dialogue) && ok;
    return ok;
}

bool CLessonsData::FindReachableQuestions(const CString&, DWORD lessonNum, const CSGBD_Root* dialogue)
{
    bool ok = true;
    // For each question its part's item is looked up again; any missing item, dialog info or
    // question record fails at once.
    for (int q = 1; q <= dialogue->GetQuestionCount(); ++q) {
        const BYTE part = dialogue->GetQuestionPart(static_cast<WORD>(q));
        auto lesson = m_Lessons.find(lessonNum);
        if (lesson == m_Lessons.end()) return false;
        auto items = lesson->second.find(CDiagActTypes::Dialogue);
        if (items == lesson->second.end()) return false;
        auto found = items->second.find(part);
        if (found == items->second.end()) return false;
        auto* info = dynamic_cast<CActItem::CAddInfoDialog*>(found->second.GetAddInfo());
        if (!info || info->m_Questions.empty()) return false;
        // first and last are the lowest and highest question numbers of the part, since questions
        // were pushed in ascending order.
        const BYTE first = info->m_Questions.front().m_Number;
        const BYTE last = info->m_Questions.back().m_Number;
        // The record of a question of the item (parts that interleave leave gaps).
        auto record = [&](int number) -> CActItem::CAddInfoDialog::CQuestion* {
            for (auto& rec : info->m_Questions)
                if (rec.m_Number == number) return &rec;
            return nullptr;
        };
        CActItem::CAddInfoDialog::CQuestion* question = record(q);
        if (!question) return false;
        // The first question of each part is reachable; questions never reached are not checked.
        if (q == first) question->m_Reachable = true;
        if (!question->m_Reachable) continue;
        bool valid = false;
        for (size_t a = 0; a < question->m_Answers.size(); ++a) {
            if (!question->m_Answers[a].m_Good) continue;
            // Index a is 0-based while GetNextQuestion takes 1-based answer numbers.
            const BYTE next = dialogue->GetNextQuestion(static_cast<WORD>(q), static_cast<WORD>(a + 1));
            // A good answer leading before the part's first question is traced and does not count
            // as valid; e.g. part 2 starting at question 5 with an answer leading to 3.
            if (next < first) {
                RerorovidTrace::TraceFormat(m_pProbebench, ", dialog question : %d, answer:%d link to first part!\n", q,
                                            static_cast<int>(a + 1));
                ok = false;
                continue;
            }
            valid = true;
            // A target above last is still a valid answer but marks nothing; a target inside the
            // range that belongs to the other part has no record here and is skipped.
            if (next <= last)
                if (auto* target = record(next)) target->m_Reachable = true;
        }
        // A reachable question whose good answers all lead before the part, or which has none,
        // fails the check.
        if (!valid) {
            RerorovidTrace::TraceFormat(m_pProbebench, ", dialog question : %d, no good answer valid!\n", q);
            ok = false;
        }
    }
    return ok;
}

bool CLessonsData::ReadLexLinks(int contentLesson, DWORD lessonNum)
{
    // Without a glossary there are no links and this succeeds.
    if (!m_pGloV6) return true;
    std::vector<CGloLink> links;
    m_pGloV6->GetLinks(static_cast<DWORD>(contentLesson), links);
    for (const CGloLink& link : links) {
        const DWORD code = link.m_dwToId;
        // Each link's target code picks the item; a code that gives no item is skipped.
        CActItem* item = GetOrCreateActItem(lessonNum, code);
        if (!item) continue;
        // The FN id is kept only when the link's FN flag is 1, otherwise 0.
        item->m_LexLinks.insert(
            {code, static_cast<WORD>(link.m_bFNFlag == 1 ? link.m_wFNId : 0), link.m_wWritingId, link.m_wSoundId});
    }
    return true;
}

bool CLessonsData::ReadGramConjLinks(int contentLesson, DWORD lessonNum)
{
    if (!m_pGramV6) return true;
    std::vector<CGramLink> links;
    m_pGramV6->GetLinks(links, 2, static_cast<DWORD>(contentLesson));
    for (const CGramLink& link : links) {
        // Only links of type 1 are used; each goes to the item chosen by its item code, paired
        // with its target.
        if (link.m_bType != 1) continue;
        CActItem* item = GetOrCreateActItem(lessonNum, link.m_dwItem);
        if (item) item->m_GramLinks.insert({link.m_dwItem, link.m_dwTarget});
    }
    return true;
}

bool CLessonsData::BuildWordPrononciationItems(DWORD lessonNum)
{
    // The lesson must already have items or this fails; without a glossary nothing is made and it
    // succeeds.
    if (m_Lessons.find(lessonNum) == m_Lessons.end()) return false;
    if (!m_pGloV6) return true;
    std::map<BYTE, int> made;  // by FN level
    for (const CActItem::CLexLink& link : CollectLexLinks(lessonNum, CDiagActTypes::WordPronunciation)) {
        CGloFN fn;
        // Only FNs the glossary knows that have both sound and recognition data get an item.
        if (!m_pGloV6->GetFN(link.m_FN, fn) || !m_pGloV6->HasSoundAndReco(fn.m_wSoundId)) continue;
        if (made[fn.m_bLevel] >= kWordItemsPerLevel) continue;
        bool isNew;
        // Items are keyed by FN id, so an FN linked from several items gets one item; repeats are
        // skipped and not counted toward the level's five.
        CActItem& item = FindOrCreate(lessonNum, CDiagActTypes::WordPronunciation, fn.m_wId, &isNew);
        if (!isNew) continue;
        item.m_LexLinks.insert(FNLink(fn));
        ++made[fn.m_bLevel];
    }
    return true;
}

bool CLessonsData::BuildGlossaryItems(DWORD lessonNum)
{
    if (m_Lessons.find(lessonNum) == m_Lessons.end()) return false;
    if (!m_pGloV6) return true;
    for (const CActItem::CLexLink& link : CollectLexLinks(lessonNum, CDiagActTypes::Glossary)) {
        CGloFN fn;
        // Every FN found in the glossary gets one Glossary item, keyed by its id.
        if (!m_pGloV6->GetFN(link.m_FN, fn)) continue;
        bool isNew;
        CActItem& item = FindOrCreate(lessonNum, CDiagActTypes::Glossary, fn.m_wId, &isNew);
        if (isNew) item.m_LexLinks.insert(FNLink(fn));
    }
    return true;
}

bool CLessonsData::BuildCrossWordsItems(DWORD lessonNum)
{
    if (m_Lessons.find(lessonNum) == m_Lessons.end()) return false;
    if (!m_pGloV6) return true;
    for (const CActItem::CLexLink& link : CollectLexLinks(lessonNum, CDiagActTypes::CrossWords)) {
        WORD length = 0;
        bool hasSound = false, spellable = false;
        CxWString writing;
        // IsSpellableFN must succeed and give a length under 12.
        if (!m_pGloV6->IsSpellableFN(link.m_FN, length, hasSound, spellable, writing) ||
            length >= kCrossWordMaxLength)
            continue;
        CGloFN fn;
        if (!m_pGloV6->GetFN(link.m_FN, fn)) continue;
        bool isNew;
        CActItem& item = FindOrCreate(lessonNum, CDiagActTypes::CrossWords, fn.m_wId, &isNew);
        if (!isNew) continue;
        item.m_LexLinks.insert(FNLink(fn));
        // Length and sound are set only when the item's add info is a CAddInfoType11.
        if (auto* info = dynamic_cast<CActItem::CAddInfoType11*>(item.GetAddInfo())) {
            info->m_Length = static_cast<BYTE>(length);
            info->m_Sound = hasSound;
        }
    }
    return true;
}

bool CLessonsData::BuildGramConjItems(DWORD lessonNum)
{
    auto lesson = m_Lessons.find(lessonNum);
    if (lesson == m_Lessons.end()) return false;
    std::vector<DWORD> targets;
    // Targets are gathered first, from all items but Grammar and Conjugation ones, so the items
    // made below are never walked here.
    for (const auto& [type, items] : lesson->second) {
        if (type == CDiagActTypes::Grammar || type == CDiagActTypes::Conjugation) continue;
        for (const auto& [number, item] : items)
            for (const CActItem::CGramLink& link : item.m_GramLinks) targets.push_back(link.m_GramID);
    }
    for (DWORD target : targets) {
        // Targets above 100000000 make Conjugation items, others Grammar; e.g. 123456789 gives
        // Conjugation item 1234 with sub-point 1234567.
        const auto type = target > 100000000u ? CDiagActTypes::Conjugation : CDiagActTypes::Grammar;
        bool isNew;
        CActItem& item = FindOrCreate(lessonNum, type, static_cast<WORD>(target / 100000u), &isNew);
        // A repeated target adds nothing to an existing item.
        if (!isNew) continue;
        const DWORD subpoint = target / 100u;
        DWORD keywords = 0;
        // Without grammar, or when no count is found, keywords stays 0 and only the sub-point
        // itself, k = 0, is linked.
        if (m_pGramV6) m_pGramV6->GetKeywordCount(subpoint, keywords);
        // The sub-point and each of its keywords.
        for (DWORD k = 0; k <= keywords && k < 100; ++k) item.m_GramLinks.insert({0, subpoint * 100u + k});
    }
    return true;
}

bool CLessonsData::BuildSentencePrononciationItems(DWORD lessonNum)
{
    // Links are collected first and items made afterwards, so the dialogue walk does not see items
    // being added.
    std::vector<std::pair<WORD, CActItem::CLexLink>> made;
    const CActItem* dialogue = nullptr;
    WORD next = 0;
    // GetActivityItem gives each Dialogue item in turn and the index of the next; 0xFFFF ends the
    // walk.
    for (WORD index = 0; GetActivityItem(lessonNum, CDiagActTypes::Dialogue, index, &dialogue, &next); index = next) {
        std::vector<const CActItem::CLexLink*> links;
        dialogue->GetLexLinks(0, links, true);
        for (const CActItem::CLexLink* link : links) {
            // Only codes whose top three bits equal 3 are taken.
            if ((link->m_Code >> 29) != 3) continue;
            BYTE question = 0, answer = 0, part = 0;
            // Its result is not checked; question, answer and part stay 0 when not filled.
            dialogue->IsLocuPartOfGoodAnswer(link->m_Code, &question, &answer, &part);
            // The item number packs question, answer and part as decimal digits; e.g. question 3,
            // answer 2, part 1 gives 321.
            made.emplace_back(static_cast<WORD>(question * 100 + answer * 10 + part), *link);
        }
        if (next == 0xFFFF) break;
    }
    for (const auto& [number, link] : made) {
        bool isNew;
        // Every link goes to its number's item, new or existing, so links sharing a number share
        // an item.
        FindOrCreate(lessonNum, CDiagActTypes::SentencePronunciation, number, &isNew).m_LexLinks.insert(link);
    }
    return true;
}

bool CLessonsData::ReadType3File(const CString& lessonFolder, DWORD lessonNum)
{
    CString path;
    // Reads EXERCICE\\Type3.enf in the lesson folder; a missing file, lesson or FillInText item
    // leaves everything as is and succeeds.
    path.Format("%sEXERCICE\\Type%d.enf", lessonFolder.c_str(), 3);
    if (!FileExists(path)) return true;
    auto lesson = m_Lessons.find(lessonNum);
    if (lesson == m_Lessons.end()) return true;
    auto items = lesson->second.find(CDiagActTypes::FillInText);
    if (items == lesson->second.end()) return true;
    try {
        CENFReader reader(path);
        for (auto& [number, item] : items->second) {
            auto* info = dynamic_cast<CActItem::CAddInfoType3*>(item.GetAddInfo());
            if (!info) continue;
            // TEXT1, TEXT2 and so on are read from the item's block until one is empty, each
            // giving one hole count.
            for (int n = 1;; ++n) {
                CString key;
                key.Format("TEXT%d", n);
                const CString value = reader.GetBlockString(number, "Type3", key);
                if (value.IsEmpty()) break;
                int holes = 0;
                // Holes are underscores; e.g. "a _ b __" gives 3, and more than 255 is stored as
                // 255.
                for (int i = 0; i < value.GetLength(); ++i)
                    if (value[i] == '_') ++holes;
                info->m_Holes.push_back(static_cast<BYTE>(holes > 255 ? 255 : holes));
            }
        }
    } catch (const CException&) {
        // An unreadable file gives no holes.
    }
    // Hole counts read before an error are kept, and this always succeeds.
    return true;
}

bool CLessonsData::ReadRecoExoFile(const CString& lessonFolder, DWORD lessonNum, CDiagActTypes::ID type)
{
    // RightWord reads Type7.enf, every other type Type9.enf, each with a section of the same name.
    const int exercise = type == CDiagActTypes::RightWord ? 7 : 9;
    CString path, section;
    path.Format("%sEXERCICE\\Type%d.enf", lessonFolder.c_str(), exercise);
    section.Format("Type%d", exercise);
    if (!FileExists(path)) return true;
    auto lesson = m_Lessons.find(lessonNum);
    if (lesson == m_Lessons.end()) return true;
    auto items = lesson->second.find(type);
    if (items == lesson->second.end()) return true;
    try {
        CENFReader reader(path);
        // m_Reco is true only when RECO reads as 1, so a missing or other value gives false; items
        // whose add info is not a CAddInfoReco are left alone.
        for (auto& [number, item] : items->second)
            if (auto* info = dynamic_cast<CActItem::CAddInfoReco*>(item.GetAddInfo()))
                info->m_Reco = std::atoi(reader.GetBlockString(number, section, "RECO").c_str()) == 1;
    } catch (const CException&) {
        // An unreadable file leaves the flags.
    }
    return true;
}

bool CLessonsData::ReadVideoQCMConnections(const CString& lessonFolder, DWORD lessonNum)
{
    CINIFile ini;
    // Without a readable file the video questions stay unconnected.
    if (!ini.Load(lessonFolder + "EXERCICE\\EXERCICE.INI")) return true;
    auto lesson = m_Lessons.find(lessonNum);
    if (lesson == m_Lessons.end()) return true;
    auto videos = lesson->second.find(CDiagActTypes::Video);
    auto questions = lesson->second.find(CDiagActTypes::VideoQuestions);
    // Both Video and VideoQuestions items are needed, or nothing is connected.
    if (videos == lesson->second.end() || questions == lesson->second.end()) return true;
    for (const auto& [paragraph, video] : videos->second) {
        CString key;
        // Section Type8, key PV with the video item's number, holds colon-separated question
        // numbers; e.g. PV2=3:5 adds section 2 to questions 3 and 5.
        key.Format("PV%d", static_cast<int>(paragraph));
        const CString value = ini.GetSectionString("Type8", key);
        // The loop runs up to and including the end, so an empty value or a trailing colon gives
        // an empty piece, which atoi reads as 0 and is skipped.
        for (int start = 0; start <= value.GetLength();) {
            int end = value.Find(':', start);
            if (end < 0) end = value.GetLength();
            // Numbers are taken modulo 256, so 258 matches question 2.
            const DWORD number = static_cast<DWORD>(std::atoi(value.Mid(start, end - start).c_str())) % 256u;
            auto question = questions->second.find(static_cast<WORD>(number));
            if (number != 0 && question != questions->second.end())
                if (auto* info = dynamic_cast<CActItem::CAddInfoQCMVideo*>(question->second.GetAddInfo()))
                    info->m_Sections.push_back(static_cast<BYTE>(paragraph));
            start = end + 1;
        }
    }
    return true;
}
