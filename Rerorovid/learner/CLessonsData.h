// The activity items of the lessons of one discipline, kept as one item file
// per lesson in the discipline's "Diag\" folder, and the numbering schemes that
// tie diag lesson and item numbers to the numbers of the course content.
#pragma once

#include "Export.h"

#include <map>
#include <vector>

#include "CActItem.h"
#include "CString.h"
#include "Types.h"

class CGloV6;
class CGramV6;
class CProbebenchInt;
class CSGBD_Root;
class CTestableData;

class VELMORA_EXPORT CLessonsData {
public:
    static constexpr const char* DISCIPLINE_DIAG_FOLDER = "Diag\\";
    static constexpr const char* LESSON_ACTITEMS_FILE_FORMAT = "AI%d.dgn";
    static constexpr const char* LESSON_ACTITEMS_FILE_SEARCH = "AI*.dgn";
    static constexpr const char* LESSON_ACTITEMS_FILE_FMT_SEARCH_LESSON = "AI?%d???.dgn";
    static constexpr const char* LESSON_ACTITEMS_FILE_FMT_SEARCH_VIDEO = "AI??????%03d.dgn";
    static constexpr const char* FICH_INFO_COMPRE = "QcmAnswe.lst";
    static constexpr LONG VERSION = 3;

    using ItemMap = std::map<WORD, CActItem>;
    using TypeMap = std::map<BYTE, ItemMap>;
    using LessonMap = std::map<DWORD, TypeMap>;

    CLessonsData() { Reset(); }
    CLessonsData(const CLessonsData&) = delete;
    CLessonsData& operator=(const CLessonsData&) = delete;

    // Numbering.
    static DWORD MakeDiagLessonNum(int level, int lesson, int subNum);
    static void ParseDiagLessonNum(DWORD lessonNum, int* lesson, int* subNum, BYTE* level);
    static BYTE GetLessonCDLevel(DWORD lessonNum);
    static DWORD GetResourceLessonIdV6(DWORD lessonNum);
    static DWORD GetExerciseIdV6(const CActItem* item);
    static WORD GetItemNumFromIdV6(DWORD id, CDiagActTypes::ID type, DWORD unused = 0);

    void Reset();
    // Reads every item file of folder's "Diag\" (of the level, 0 for all), in
    // name order; false (the cause set) when "Diag\" cannot be listed, or at
    // the first file that cannot be read, keeping what was read.
    bool Load(BYTE language, CString folder, BYTE level, CGloV6* glossary, CGramV6* grammar);
    // Writes the item file of lesson N under folder; false without lesson N or when writing fails.
    bool SaveLessonData(DWORD lessonNum, CString folder);

    bool GetActivityItem(DWORD lessonNum, CDiagActTypes::ID type, WORD itemNum, const CActItem** item,
                         WORD* next) const;
    bool GetActTypeAndItemNumber(DWORD lessonNum, DWORD code, CDiagActTypes::ID* type, WORD* itemNum) const;
    // Finds or creates the item that holds the code; null when the code names none.
    CActItem* GetOrCreateActItem(DWORD lessonNum, DWORD code);

    void GetLessonNumVect(BYTE level, std::vector<DWORD>* out) const;
    // The lessons of the item files in folder's "Diag\"; false, the cause set,
    // when that folder exists but cannot be listed.
    [[nodiscard]] static bool GetLessonNumVect(BYTE level, CString folder, std::vector<DWORD>* out);

    // Copies the item and detailed-data files of the lessons (five-digit folder
    // numbers) or videos (sub-numbers below 1000) into package's "Diag\" and
    // makes the package's lesson sets; each failure appends a line to errors.
    static bool GeneratePackage(BYTE unused, CGloV6* glossary, CGramV6* grammar, CString source,
                                const std::vector<DWORD>& numbers, CString package, CString* errors);
    // Copies a package's item and detailed-data files into content's "Diag\",
    // removes content's lesson sets and makes them again.
    static bool MergePackages(CGloV6* glossary, CGramV6* grammar, CString package, CString content,
                              CString* errors);

    // Builds the items of one lesson folder (ANG10023: dialogue, links,
    // exercise files) and of its video, writes their item files and detailed
    // tables under content's "Diag\". Stops with false at the first step that fails;
    // the files written before stay. The store keeps the items; a bound harness stays.
    bool CreateLessonData(BYTE language, CString lessonFolder, CString contentFolder, CGloV6* glossary,
                          CGramV6* grammar);

    CGloV6* GetGloV6Ptr() const { return m_pGloV6; }
    CGramV6* GetGramV6Ptr() const { return m_pGramV6; }
    BYTE GetLessonsLanguage() const { return m_Language; }
    void SetProbebenchInt(CProbebenchInt* harness) { m_pProbebench = harness; }
    CProbebenchInt* GetProbebenchInt() const { return m_pProbebench; }
    const CString& GetFolder() const { return m_Folder; }
    BYTE GetLevel() const { return m_Level; }
    const LessonMap& GetLessons() const { return m_Lessons; }

private:
    // The folder with a backslash behind, unless it is empty or ends with one.
    static CString WithBackslash(CString folder);
    // The item files of folder (ending with a backslash) in name order, with
    // their lesson numbers; none without the folder. False, the cause set,
    // when the folder cannot be listed.
    [[nodiscard]] static bool ListItemFiles(const CString& folder, std::vector<std::pair<CString, DWORD>>& files);
    // Makes the lesson sets of the levels 0 to 4 of folder's lessons. A lesson
    // table that cannot be read is named in errors as the file of that name
    // in shownDiag (the folder it was copied from).
    static bool MakeLessonSets(CGloV6* glossary, CGramV6* grammar, const CString& folder, const CString& shownDiag,
                               CString* errors);
    static bool ReadItemFile(const CString& path, TypeMap& lesson);

    // The steps of CreateLessonData (folders end with a backslash).
    bool ReadDialogAddInfo(const CString& lessonFolder, DWORD lessonNum);
    bool FindReachableQuestions(const CString& lessonFolder, DWORD lessonNum, const CSGBD_Root* dialogue);
    bool ReadLexLinks(int contentLesson, DWORD lessonNum);
    bool ReadGramConjLinks(int contentLesson, DWORD lessonNum);
    bool BuildWordPrononciationItems(DWORD lessonNum);
    bool BuildSentencePrononciationItems(DWORD lessonNum);
    bool BuildGlossaryItems(DWORD lessonNum);
    bool BuildGramConjItems(DWORD lessonNum);
    bool ReadType3File(const CString& lessonFolder, DWORD lessonNum);
    bool ReadRecoExoFile(const CString& lessonFolder, DWORD lessonNum, CDiagActTypes::ID type);
    bool BuildCrossWordsItems(DWORD lessonNum);
    bool ReadVideoQCMConnections(const CString& lessonFolder, DWORD lessonNum);
    // The complete lexical links with a code of the items of lesson N, in type,
    // item and link order, skipping the items of type skip.
    std::vector<CActItem::CLexLink> CollectLexLinks(DWORD lessonNum, CDiagActTypes::ID skip) const;
    // The item (N, type, number), made when missing; new tells whether it was.
    CActItem& FindOrCreate(DWORD lessonNum, CDiagActTypes::ID type, WORD itemNum, bool* isNew);

    CProbebenchInt* m_pProbebench = nullptr;
    BYTE m_Language = 0;
    CString m_Folder;
    BYTE m_Level = 255;
    CGloV6* m_pGloV6 = nullptr;
    CGramV6* m_pGramV6 = nullptr;
    LessonMap m_Lessons;
};
