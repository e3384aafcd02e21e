// The package readers of Content.mdb: cgGetPackages, cgGetPackageTranslations,
// ReadPackageResources, BumpPackageVersions.
#include "PackageExports.h"

#include <unordered_set>

#include "CContentDatabase.h"
#include "CodePage.h"
#include "CPackageList.h"
#include "CPackageTranslationList.h"
#include "Coursebase.h"
#include "FailureCause.h"
#include "LanguageTable.h"
#include "PathMap.h"

namespace {

// Failures met on a row are reported with the recordset's number.
constexpr LONG kReadFailed = 802;

// The thread's failure cause for a table of the discipline's database that
// cannot be read: the file, the table and the driver's description.
void TableFailed(const CDiscipline& discipline, const WCHAR* table, const std::string& why)
{
    SetFailureCause(discipline.m_strDataFolder + CContentDatabase::FILE_NAME,
                    "the table " + CxWString(table).ToMultiByte(CP_UTF8).str() + " cannot be read" +
                        (why.empty() ? std::string() : ": " + why));
}

// The description of the error the database reported last ("[source]
// [description] {message}"), in UTF-8.
std::string ReportedDescription(const CContentDatabase& database)
{
    const std::string text = database.m_strError.str();
    const size_t start = text.find("] [");
    const size_t end = text.rfind("] {");
    if (start == std::string::npos || end == std::string::npos || end < start + 3) return {};
    return PathTextToUtf8(text.substr(start + 3, end - start - 3));
}

// Opens "SELECT * FROM table" of the discipline's database and hands each row
// to handle until the end. False for an unknown discipline, no database, a
// query that fails or has no row, and a row or move that fails (the
// recordset is closed; what handle made stays; the thread's failure cause
// names the database file and says why).
template <typename Handle>
bool ReadRows(CCoursebaseState& state, DWORD id, const WCHAR* table, Handle handle) REQUIRES(state.m_lock)
{
    CDiscipline* discipline = state.Find(id);
    if (!discipline || !discipline->m_pDatabase) return false;
    CContentDatabase& database = *discipline->m_pDatabase;
    CAdoRecordset* recordset = nullptr;
    try {
        recordset = database.OpenRecordset(CxWString(u"SELECT * FROM ") + table);
        if (!recordset) {
            if (database.m_nError == 2) TableFailed(*discipline, table, ReportedDescription(database));
            return false;
        }
        for (CDbRecordset& rows = recordset->Recordset(); !rows.IsEOF(); rows.MoveNext()) handle(*recordset);
        database.CloseRecordset(recordset);
        return true;
    } catch (const CDbError& e) {
        database.ReportComError(kReadFailed, e);
        TableFailed(*discipline, table, CxWString(e.Description().c_str()).ToMultiByte(CP_UTF8).str());
    } catch (...) {
        database.ReportComError(kReadFailed, CDbError(DB_E_OUTOFMEMORY));
        TableFailed(*discipline, table, "out of memory");
    }
    database.CloseRecordset(recordset);
    database.m_nError = 2;
    return false;
}

// The code page of a language number; 1252 beyond the table.
WORD CodePageOf(BYTE language)
{
    return language < LANGUAGE_COUNT ? LanguageTable[language].codePage : WORD(1252);
}

}  // namespace

bool cgGetPackages(DWORD id, CPackageList* packages)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    return ReadPackages(state, id, packages);
}

bool cgGetPackageTranslations(DWORD id, CPackageTranslationList* translations)
{
    CCoursebaseState& state = GetCoursebaseState();
    MutexLock lock(state.m_lock);
    return ReadPackageTranslations(state, id, translations);
}

bool ReadPackages(CCoursebaseState& state, DWORD id, CPackageList* packages)
{
    if (!packages) return false;
    return ReadRows(state, id, CContentDatabase::t_Packages, [&](CAdoRecordset& row) {
        DWORD number;
        row.GetField("f_IdPackage", &number);
        CPackage* package = packages->AddNew(number);
        row.GetField("f_DateLastGeneration", &package->m_DateLastGeneration);
        row.GetField("f_Version", &package->m_Version);
        row.GetField("f_IdString", &package->m_IdString);
    });
}

bool ReadPackageTranslations(CCoursebaseState& state, DWORD id, CPackageTranslationList* translations)
{
    if (!translations) return false;
    return ReadRows(state, id, CContentDatabase::t_Translations, [&](CAdoRecordset& row) {
        CPackageTranslation* translation = translations->AddNew();
        row.GetField("f_IdString", &translation->m_IdString);
        row.GetField("f_IdLanguage", &translation->m_IdLanguage);
        row.GetField("f_IdDataType", &translation->m_IdDataType);
        row.GetField("f_String", &translation->m_String.m_Text);
        translation->m_String.m_CodePage = CodePageOf(translation->m_IdLanguage);
    });
}

bool ReadPackageResources(CCoursebaseState& state, DWORD id, const CxArray<DWORD>* packages,
                          CPackageResourceList* resources)
{
    if (!packages || packages->IsEmpty() || !resources) return false;
    const std::unordered_set<DWORD> wanted(packages->GetData(), packages->GetData() + packages->GetSize());
    return ReadRows(state, id, CContentDatabase::t_PackagesResources, [&](CAdoRecordset& row) {
        DWORD number;
        row.GetField("f_IdPackage", &number);
        if (!wanted.count(number)) return;
        CPackageResource* resource = resources->AddNew(number);
        row.GetField("f_IdResource", &resource->m_IdResource);
        row.GetField("f_IdItem", &resource->m_IdItem);
    });
}

bool BumpPackageVersions(CCoursebaseState& state, DWORD id, const CxArray<DWORD>* packages)
{
    if (!packages) return false;
    const std::unordered_set<DWORD> wanted(packages->GetData(), packages->GetData() + packages->GetSize());
    return ReadRows(state, id, CContentDatabase::t_Packages, [&](CAdoRecordset& row) {
        DWORD number;
        row.GetField("f_IdPackage", &number);
        if (!wanted.count(number)) return;
        DWORD version;
        row.GetField("f_Version", &version);
        row.SetField("f_Version", version + 1);
        row.SetField("f_DateLastGeneration", CTime::GetCurrentTime());
        row.Recordset().Update();
    });
}
