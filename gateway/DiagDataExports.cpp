// The lesson-data and content-object exports: cgOpenDiagData,
// cgCloseDiagData and the getters that lend the discipline's objects.
#include "Coursebase.h"

#include "CClassV6Impl.h"
#include "CDiagnosisInt.h"
#include "CLessonsData.h"
#include "CTestableData.h"
#include "CoursebaseState.h"

namespace {

// Printed with %07d into the names of the glossary's and grammar's media folders below.
constexpr DWORD kGlossaryNumber = 1001;
constexpr DWORD kGrammarNumber = 1002;

// The glossary's sound-path format for the root: root (its '%' doubled) +
// "C0000", "r0001001", "Q%d", "%03d", "%02d.swf" joined by "/" (URL) or "\"
// (UNC); empty for another root kind (no sound paths).
CString SoundPathFormat(DWORD rootKind, const CString& root)
{
    const char* separator;
    if (rootKind == CDisciplineKey::ROOT_URL) separator = "/";
    else if (rootKind == CDisciplineKey::ROOT_UNC) separator = "\\";
    else return CString();
    // The root is text, not format: its '%' signs stay as written.
    CString literal(root);
    // Example: a UNC root "\\srv\50%\" becomes "\\srv\50%%\", so the finished pattern, used later
    // as a format, prints "50%" again instead of reading "%\" as a conversion.
    literal.Replace("%", "%%");
    CString format;
    format.Format("%sC%04d%sr%07d%sQ%%d%s%%03d%s%%02d.swf", literal.c_str(), 0, separator,
                  static_cast<int>(kGlossaryNumber), separator, separator, separator);
    return format;
}

// The grammar's media folder: root + "C0000\r0001002", backslashes whatever the root.
CString GrammarMediaFolder(const CString& root)
{
    CString folder;
    // Example: root "D:\Course\" gives "D:\Course\C0000\r0001002".
    folder.Format("%sC%04d\\r%07d", root.c_str(), 0, static_cast<int>(kGrammarNumber));
    return folder;
}

}  // namespace

bool cgOpenDiagData(DWORD id, BYTE level, BYTE checkOnly)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    try {
        // Counts the successful loads, at most two per discipline.
        DWORD count = 0;
        for (DWORD i = 0; i < state.m_Disciplines.GetCount(); ++i) {
            if (id != 0 && state.m_Disciplines.GetKeyAt(i) != id) continue;
            CDiscipline& discipline = *state.m_Disciplines.GetAt(i);
            // Only the first matching discipline is asked.
            if (checkOnly)
                return CDiagnosisInt::IsValidForUser(discipline.m_strLocalRoot, discipline.m_pLessonsData, level, 0, 0);
            // Only the low byte of the info's parameter is taken as the language number.
            const BYTE language = static_cast<BYTE>(discipline.m_Info.m_dwParam);
            if (discipline.m_pLessonsData &&
                discipline.m_pLessonsData->Load(language, discipline.m_strLocalRoot, level, &discipline.m_Glossary,
                                                &discipline.m_Grammar))
                ++count;
            if (discipline.m_pTestableData &&
                discipline.m_pTestableData->Load(discipline.m_strLocalRoot, &discipline.m_Glossary,
                                                 &discipline.m_Grammar))
                ++count;
        }
        // Example: id 0 with three disciplines needs 6 successes, and a given id needs 2, since
        // each id is in the table once. A missing lessons or testable object, or an id that
        // matches nothing, gives false; id 0 with an empty table gives true.
        return id == 0 ? count == 2 * state.m_Disciplines.GetCount() : count == 2;
    } catch (...) {
        // Loads that finished before the exception stay loaded.
        return false;
    }
}

bool cgCloseDiagData()
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    for (DWORD i = 0; i < state.m_Disciplines.GetCount(); ++i) {
        CDiscipline& discipline = *state.m_Disciplines.GetAt(i);
        // Reset keeps the objects themselves, so the pointers lent by the getters still point at
        // them.
        if (discipline.m_pLessonsData) discipline.m_pLessonsData->Reset();
        if (discipline.m_pTestableData) discipline.m_pTestableData->Reset();
    }
    return true;
}

CLessonsData* cgGetDiagLessonsData(const CDisciplineKey* key)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    const CDiscipline* discipline = state.Find(key);
    // The lock ends with the call; the caller uses the pointer after it is released.
    return discipline ? discipline->m_pLessonsData : nullptr;
}

CTestableData* cgGetDiagTestableData(const CDisciplineKey* key)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    const CDiscipline* discipline = state.Find(key);
    return discipline ? discipline->m_pTestableData : nullptr;
}

CGloV6* cgGetGlossary(const CDisciplineKey* key)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    CDiscipline* discipline = state.Find(key);
    if (!discipline) return nullptr;
    try {
        // The pattern is stored in the discipline's one glossary, so each call sets it again for
        // its key's root kind, and every holder of the pointer sees the change.
        discipline->m_Glossary.m_SoundPathPattern =
            SoundPathFormat(key->m_dwRootKind, discipline->GetRoot(key->m_dwRootKind));
    } catch (...) {
        // The pattern may be left as it was, and no pointer is lent.
        return nullptr;
    }
    return &discipline->m_Glossary;
}

CGramV6* cgGetGrammar(const CDisciplineKey* key)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    CDiscipline* discipline = state.Find(key);
    if (!discipline) return nullptr;
    try {
        // As with the glossary, each call replaces the media root of the one shared grammar.
        discipline->m_Grammar.SetMediaRoot(GrammarMediaFolder(discipline->GetRoot(key->m_dwRootKind)));
    } catch (...) {
        return nullptr;
    }
    return &discipline->m_Grammar;
}

// Takes no lock, since the object is reached directly and not through the discipline table.
CClassV6* cgGetClassification() { return &GetClassificationObject(); }
