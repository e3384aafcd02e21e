// The course and its disciplines: Content.ini, cgOpen, cgClose,
// cgGetDisciplines, cgGetPathInfos.
#include "Coursebase.h"
#include "FailureCause.h"

#include <memory>

#include "CClassV6Impl.h"
#include "CContentDatabase.h"
#include "CFile.h"
#include "CDiagnosisInt.h"
#include "CINIFile.h"
#include "CResMedia2000Infos.h"
#include "CResourceInfos.h"
#include "CoursebaseState.h"
#include "FileAndSystemUtilities.h"

namespace {

constexpr const char* kContentIni = "Content.ini";
constexpr const char* kCommon = "Common";
constexpr DWORD kNamesType = 2000;     // the type whose info list names the discipline's entries
constexpr DWORD kGlossaryNumber = 1001;
constexpr DWORD kGrammarNumber = 1002;

CString SectionName(int n)
{
    CString name;
    name.Format("%03d", n);
    return name;
}

// "D%03d\" of the id.
CString DisciplineFolderName(DWORD id)
{
    CString name;
    name.Format("D%03d\\", static_cast<int>(id));
    return name;
}

// The course's Content.ini into ini; false with the cause recorded: the
// reader's for a file that is there (unreadable, too large), else that the
// folder is no course.
bool LoadContentIni(CINIFile& ini, const CString& root)
{
    if (!root.IsEmpty() && ini.Load(root + kContentIni)) return true;
    if (root.IsEmpty() || !FileExists((root + kContentIni).c_str()))
        SetFailureCause(root + kContentIni, "missing or not readable: it is not a course folder");
    return false;
}

// The root given, or fallback when it is empty.
CString OrDefault(const CString& root, const CString& fallback) { return root.IsEmpty() ? fallback : root; }

// "root" + "C0000\r%07d" of the number (no trailing backslash).
CString ContentFolder(const CString& root, DWORD number)
{
    CString folder;
    folder.Format("%sC%04d\\r%07d", root.c_str(), 0, static_cast<int>(number));
    return folder;
}

// Runs a load whose failure leaves its tables empty; false when it kept
// the cause of a file that is there but could not be read (or a lock file
// that stayed), which then stays the failure cause. A missing file is absent.
template <class Load>
bool Readable(Load load)
{
    const FailureCause before = GetFailureCause();
    ClearFailureCause();
    static_cast<void>(load());
    if (!GetFailureCause().IsEmpty()) return false;
    SetFailureCause(before.file, before.reason);
    return true;
}

// Opens the section's discipline: roots, data folder, resource-info lists
// and names, glossary, grammar, lesson and testable data. False, the cause
// recorded, when a course file there could not be read.
bool Fill(CDiscipline& discipline, CINIFile& ini, const CCoursebaseState& state, const CString& root, DWORD id)
    REQUIRES(state.m_lock)
{
    const CString defaultFolder = root + DisciplineFolderName(id);
    discipline.m_Info.m_byType = 0;
    discipline.m_Info.m_dwParam = static_cast<DWORD>(ini.GetInt("Param"));
    discipline.m_strLocalRoot = OrDefault(AddBackslash(ini.GetString("Local")), defaultFolder);
    discipline.m_strUNCRoot = OrDefault(AddBackslash(ini.GetString("UNC")), defaultFolder);
    discipline.m_strURLRoot = OrDefault(ini.GetString("URL"), defaultFolder);
    discipline.m_strDataFolder = state.m_strLocalRoot + DisciplineFolderName(id);

    discipline.m_pResourceInfos = new CResourceInfos(discipline.m_strDataFolder);
    // The discipline is made whole either way; the first file that could
    // not be read keeps its cause.
    bool readable = discipline.m_pResourceInfos->UnreadFile().IsEmpty();
    if (auto* names = static_cast<CResMedia2000Infos*>(discipline.m_pResourceInfos->Find(kNamesType))) {
        names->GetGroups(&discipline.m_Info.m_Groups);
        names->CopyEntries(0, &discipline.m_Names);
    }

    // Tables that fail to load leave the objects empty; a file that cannot
    // be read is a failure.
    readable = readable &&
               Readable([&] { return discipline.m_Glossary.Load(ContentFolder(discipline.m_strLocalRoot, kGlossaryNumber)); });
    readable = readable &&
               Readable([&] { return discipline.m_Grammar.Load(ContentFolder(discipline.m_strLocalRoot, kGrammarNumber)); });
    if (!discipline.m_Glossary.m_pClassification) discipline.m_Glossary.m_pClassification = &GetClassificationObject();
    discipline.m_Glossary.m_Language = static_cast<BYTE>(discipline.m_Info.m_dwParam);
    discipline.m_pLessonsData = CDiagnosisInt::NewLessonsData();
    discipline.m_pTestableData = CDiagnosisInt::NewTestableData();
    return readable;
}

bool Open(CCoursebaseState& state, const char* folder, DWORD wanted) REQUIRES(state.m_lock)
{
    const CString root = AddBackslash(folder ? folder : "");
    CINIFile ini;
    if (!LoadContentIni(ini, root)) return false;

    state.m_strLocalRoot.Empty();
    state.m_strUNCRoot.Empty();
    state.m_strURLRoot.Empty();
    if (ini.SetSection(kCommon)) {
        state.m_strLocalRoot = AddBackslash(ini.GetString("Local"));
        state.m_strUNCRoot = AddBackslash(ini.GetString("UNC"));
        state.m_strURLRoot = ini.GetString("URL");
    }
    state.m_strLocalRoot = OrDefault(state.m_strLocalRoot, root);
    state.m_strUNCRoot = OrDefault(state.m_strUNCRoot, root);
    state.m_strURLRoot = OrDefault(state.m_strURLRoot, root);

    // Tables that fail to load stay empty; a file that cannot be read is a failure.
    if (!Readable([&] { return GetClassificationObject().Load(state.m_strLocalRoot + "Classes"); })) return false;

    for (int n = 1; ini.SetSection(SectionName(n)); ++n) {
        const DWORD id = static_cast<DWORD>(ini.GetInt("Discipline"));
        if (wanted != 0 && id != wanted) continue;
        // An id already open (an earlier section, an earlier cgOpen) keeps
        // its discipline: nothing is made for this section.
        if (state.Find(id)) continue;
        // Another Type is only listed (cgGetDisciplines): nothing is made.
        if (static_cast<BYTE>(ini.GetInt("Type")) != 0) continue;
        if (!Fill(*state.m_Disciplines.AddNew(id), ini, state, root, id)) return false;
    }
    if (state.m_Disciplines.IsEmpty()) {
        SetFailureCause(root + kContentIni,
                        wanted ? "does not list that discipline with Type 0" : "lists no discipline with Type 0");
        return false;
    }
    return true;
}

// Connects the discipline to the Content.mdb of its data folder; false,
// leaving it without a database, when that fails.
bool Connect(CDiscipline& discipline)
{
    CString connect;
    if (!CContentDatabase::ConnectionText(discipline.m_strDataFolder, &connect)) {
        SetFailureCause(discipline.m_strDataFolder, "a folder name holding '}' cannot name a database");
        return false;
    }
    auto database = std::make_unique<CContentDatabase>();
    if (!database->Open(connect, "", "", false)) {
        // A file that cannot be read says why; one that can is no database.
        const CString file = discipline.m_strDataFolder + "Content.mdb";
        CFile probe;
        if (!probe.Open(file, CFile::modeRead | CFile::shareDenyNone | CFile::modeRegularOnly))
            SetFailureCause(file, DescribeSystemError(GetLastError()));
        else if (!database->m_strErrorDescription.empty())
            SetFailureCause(file, "cannot be opened as a database: " + database->m_strErrorDescription);
        else
            SetFailureCause(file, "cannot be opened as a database (damaged?)");
        return false;
    }
    discipline.m_pDatabase = database.release();
    return true;
}

}  // namespace

CCoursebaseState& GetCoursebaseState()
{
    static CCoursebaseState state;
    return state;
}

bool cgOpen(const char* root, DWORD id)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    try {
        return Open(state, root, id);
    } catch (...) {
        // Memory ran out: the disciplines made so far stay until cgClose.
        return false;
    }
}

bool cgOpen_Database(const char* root, DWORD id)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    try {
        if (!Open(state, root, id)) return false;
        for (DWORD i = 0; i < state.m_Disciplines.GetCount(); ++i) {
            CDiscipline& discipline = *state.m_Disciplines.GetAt(i);
            // Connected by an earlier call: kept.
            if (discipline.m_pDatabase) continue;
            if (!Connect(discipline)) return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

void cgClose()
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    GetClassificationObject().Reset();
    for (DWORD i = 0; i < state.m_Disciplines.GetCount(); ++i) {
        CDiscipline* discipline = state.m_Disciplines.GetAt(i);
        if (discipline->m_pDatabase) {
            static_cast<void>(discipline->m_pDatabase->Close());
            delete discipline->m_pDatabase;
            discipline->m_pDatabase = nullptr;
        }
        delete discipline->m_pResourceInfos;
        discipline->m_pResourceInfos = nullptr;
    }
    state.m_Disciplines.RemoveAll();
    // Back to the state of a library just loaded.
    state.m_strLocalRoot.Empty();
    state.m_strUNCRoot.Empty();
    state.m_strURLRoot.Empty();
}

bool cgGetDisciplines(const char* folder, CKeyedObArray<DWORD, CDisciplineInfo>* disciplines)
{
    if (!disciplines) return false;
    try {
        disciplines->RemoveAll();
        const CString root = AddBackslash(folder ? folder : "");
        CINIFile ini;
        if (!LoadContentIni(ini, root)) return false;
        CString local;
        if (ini.SetSection(kCommon)) local = AddBackslash(ini.GetString("Local"));
        local = OrDefault(local, root);
        for (int n = 1; ini.SetSection(SectionName(n)); ++n) {
            const DWORD id = static_cast<DWORD>(ini.GetInt("Discipline"));
            CDisciplineInfo* info = disciplines->AddNew(id);
            info->m_byType = static_cast<BYTE>(ini.GetInt("Type"));
            info->m_dwParam = static_cast<DWORD>(ini.GetInt("Param"));
            CString path;
            path.Format("%s%sr%07d.ari", local.c_str(), DisciplineFolderName(id).c_str(), static_cast<int>(kNamesType));
            CResMedia2000Infos names;
            if (!names.Load(path)) {
                if (GetFailureCause().file != path) SetFailureCause(path, "missing or damaged");
                return false;
            }
            names.GetGroups(&info->m_Groups);
        }
        return true;
    } catch (...) {
        return false;
    }
}

CString cgGetPathInfos(const CDisciplineKey* key)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    const CDiscipline* discipline = state.Find(key);
    return discipline ? discipline->m_strDataFolder : state.m_strLocalRoot;
}
