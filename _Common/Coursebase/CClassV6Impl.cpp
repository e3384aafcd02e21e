/*
 * Keeps the five classification tables as maps keyed by id and answers the CClassV6 queries from
 * them under m_lock. Readers either copy every name into a caller's map, converted to code page
 * 1252, or fetch one record's value; the Add methods insert records. Load, Save and the
 * single-table Serialize methods all reach SerializeTable, which builds the table's .set path from
 * the folder and reads or writes it with the constructor's version. Public entry points take the
 * lock themselves, while TablePath, SerializeTable and SerializeAll expect it already held.
 */
#include "CClassV6Impl.h"

#include "CxCRCFile2.h"
#include "FileAndSystemUtilities.h"
#include "LanguageTable.h"

namespace {

// Code page for every name handed out as 8-bit text and for the table names in file paths.
constexpr int kCodePage = 1252;

const WCHAR kFamSem[] = u"t_FamSem";
const WCHAR kCatGram[] = u"t_CatGram";
const WCHAR kGrammarPointCategory[] = u"t_GrammarPoint_Category";
const WCHAR kVerbTense[] = u"t_Verb_Tense";
const WCHAR kSyntacticFunction[] = u"t_Expression_SyntacticFunction";

template <class Map>
void FillNames(const Map& table, CClassV6::CodeNameMap& out)
{
    // The caller's map is emptied first, so it ends up holding exactly this table's ids, in
    // ascending order.
    out.clear();
    for (const auto& [id, record] : table) out[id] = record.m_strName.ToMultiByte(kCodePage);
}

template <class Map, class Key>
WORD ValueOf(const Map& table, Key id)
{
    const auto it = table.find(id);
    // An unknown id gives 0, the same answer as a record whose value is 0.
    return it == table.end() ? 0 : it->second.m_wValue;
}

template <class Map, class Record, class KeyOf>
void AddAll(Map& table, const std::vector<Record>& records, KeyOf keyOf)
{
    // emplace leaves an existing key untouched, so a duplicate id, whether within the vector or
    // already in the table, keeps the record inserted first.
    for (const Record& record : records) table.emplace(keyOf(record), record);
}

DWORD IdOf(const CClassSemFamily& r) { return r.m_dwId; }
DWORD IdOfCategory(const CClassGramCategory& r) { return r.m_dwId; }
DWORD IdOfPointCategory(const CClassGramPointCategory& r) { return r.m_dwId; }
DWORD IdOfTense(const CClassVerbTense& r) { return r.m_dwId; }
WORD IdOfFunction(const CClassSyntacticFunction& r) { return r.m_wId; }

}  // namespace

// Version 1 is the only one Save writes and the only one Load accepts.
CClassV6Impl::CClassV6Impl() : m_dwVersion(1) {}

CClassV6Impl::~CClassV6Impl() = default;

bool CClassV6Impl::Reserved02(DWORD, DWORD) { return false; }

bool CClassV6Impl::GetSemanticFamilies(CodeNameMap& families)
{
    // Names are copied out under the lock, so the caller's map does not change with later changes
    // to the table.
    MutexLock lock(m_lock);
    FillNames(m_semFamilies, families);
    return true;
}

bool CClassV6Impl::GetGramCategories(CodeNameMap& categories)
{
    MutexLock lock(m_lock);
    FillNames(m_gramCategories, categories);
    return true;
}

CxWString CClassV6Impl::GetGramCategoryName(BYTE language, DWORD id)
{
    MutexLock lock(m_lock);
    const auto it = m_gramCategories.find(id);
    // An unknown id gives an empty name before the language is looked at.
    if (it == m_gramCategories.end()) return CxWString();
    static const struct {
        const char* code;
        int position;
    } kLanguages[] = {{"ALL", 3}, {"AME", 7}, {"ANG", 1}, {"DUT", 6}, {"ESP", 4},
                      {"FRA", 2}, {"ITA", 5}, {"CHS", 8}, {"JPN", 9}};
    // Each code is turned into a language through GetLanguageFromCode, and the first match picks
    // the slot in m_strNames; e.g. the language of "FRA" reads m_strNames[2].
    for (const auto& entry : kLanguages)
        if (language == GetLanguageFromCode(entry.code)) return it->second.m_strNames[entry.position];
    return CxWString();
}

bool CClassV6Impl::GetGramCategoriesByName(DWORD, NameCodeMap& names)
{
    // The map is emptied so the caller never keeps stale entries; the value argument is not used.
    names.clear();
    return false;
}

bool CClassV6Impl::GetSyntacticFunctions(CodeNameMap& functions, DWORD)
{
    MutexLock lock(m_lock);
    FillNames(m_syntacticFunctions, functions);
    return true;
}

bool CClassV6Impl::GetVerbTenses(CodeNameMap& tenses, DWORD)
{
    MutexLock lock(m_lock);
    FillNames(m_verbTenses, tenses);
    return true;
}

bool CClassV6Impl::GetGrammarPointCategories(CodeNameMap& categories, DWORD)
{
    MutexLock lock(m_lock);
    FillNames(m_gramPointCategories, categories);
    return true;
}

WORD CClassV6Impl::GetGramCategoryValue(DWORD id)
{
    MutexLock lock(m_lock);
    return ValueOf(m_gramCategories, id);
}

WORD CClassV6Impl::GetSemanticFamilyValue(DWORD id)
{
    MutexLock lock(m_lock);
    return ValueOf(m_semFamilies, id);
}

WORD CClassV6Impl::GetSyntacticFunctionValue(WORD id)
{
    // This table is keyed by WORD, unlike the four DWORD-keyed ones, to match the 16-bit id of
    // CClassSyntacticFunction.
    MutexLock lock(m_lock);
    return ValueOf(m_syntacticFunctions, id);
}

WORD CClassV6Impl::GetVerbTenseValue(DWORD id)
{
    MutexLock lock(m_lock);
    return ValueOf(m_verbTenses, id);
}

WORD CClassV6Impl::GetGrammarPointCategoryValue(DWORD id)
{
    MutexLock lock(m_lock);
    return ValueOf(m_gramPointCategories, id);
}

void CClassV6Impl::SetFolder(const CString& folder)
{
    MutexLock lock(m_lock);
    m_strFolder = AddBackslash(folder);
}

CString CClassV6Impl::GetFolder() const
{
    MutexLock lock(m_lock);
    return m_strFolder;
}

// One hold of the lock for the folder and the five tables, so that readers
// on other threads see the tables before or after, never between.
bool CClassV6Impl::Load(const CString& folder)
{
    MutexLock lock(m_lock);
    // The folder has to be set before reading, because each table's path is built from it.
    m_strFolder = AddBackslash(folder);
    return SerializeAll(true);
}

bool CClassV6Impl::Save()
{
    MutexLock lock(m_lock);
    return SerializeAll(false);
}

bool CClassV6Impl::SerializeAll(bool load)
{
    // Nothing is rolled back here: the tables handled before the failing one stay as their own
    // step left them.
    return SerializeTable(load, kFamSem, m_semFamilies, IdOf) &&
           SerializeTable(load, kCatGram, m_gramCategories, IdOfCategory) &&
           SerializeTable(load, kGrammarPointCategory, m_gramPointCategories, IdOfPointCategory) &&
           SerializeTable(load, kVerbTense, m_verbTenses, IdOfTense) &&
           SerializeTable(load, kSyntacticFunction, m_syntacticFunctions, IdOfFunction);
}

void CClassV6Impl::Reset()
{
    MutexLock lock(m_lock);
    // The lock is taken once for all five tables, so no reader sees some emptied and others not.
    m_semFamilies.clear();
    m_gramCategories.clear();
    m_gramPointCategories.clear();
    m_verbTenses.clear();
    m_syntacticFunctions.clear();
}

CString CClassV6Impl::TablePath(const WCHAR* tableName) const
{
    // E.g. folder "D:\Course\" and t_CatGram give "D:\Course\t_CatGram.set"; with an empty folder
    // the result is a bare file name.
    return m_strFolder + CxWString(tableName).ToMultiByte(kCodePage) + ".set";
}

template <class Map, class KeyOf>
bool CClassV6Impl::SerializeTable(bool load, const WCHAR* tableName, Map& table, KeyOf keyOf)
{
    const CString path = TablePath(tableName);
    // Saving stamps m_dwVersion. Loading passes a check that accepts only a file whose version
    // equals it, and hands keyOf on for keying the records read.
    if (!load) return SaveSetTable(path, m_dwVersion, table);
    return LoadSetTable(path, [this](DWORD version) { return version == m_dwVersion; }, table, keyOf);
}

bool CClassV6Impl::SerializeSemanticFamilies(bool load)
{
    // Each single-table call holds the lock itself and then uses the same helper as Load and Save.
    MutexLock lock(m_lock);
    return SerializeTable(load, kFamSem, m_semFamilies, IdOf);
}

bool CClassV6Impl::SerializeGramCategories(bool load)
{
    MutexLock lock(m_lock);
    return SerializeTable(load, kCatGram, m_gramCategories, IdOfCategory);
}

bool CClassV6Impl::SerializeGrammarPointCategories(bool load)
{
    MutexLock lock(m_lock);
    return SerializeTable(load, kGrammarPointCategory, m_gramPointCategories, IdOfPointCategory);
}

bool CClassV6Impl::SerializeVerbTenses(bool load)
{
    MutexLock lock(m_lock);
    return SerializeTable(load, kVerbTense, m_verbTenses, IdOfTense);
}

bool CClassV6Impl::SerializeSyntacticFunctions(bool load)
{
    MutexLock lock(m_lock);
    return SerializeTable(load, kSyntacticFunction, m_syntacticFunctions, IdOfFunction);
}

void CClassV6Impl::AddSemanticFamilies(const std::vector<CClassSemFamily>& records)
{
    MutexLock lock(m_lock);
    AddAll(m_semFamilies, records, IdOf);
}

void CClassV6Impl::AddGramCategories(const std::vector<CClassGramCategory>& records)
{
    MutexLock lock(m_lock);
    AddAll(m_gramCategories, records, IdOfCategory);
}

void CClassV6Impl::AddGrammarPointCategories(const std::vector<CClassGramPointCategory>& records)
{
    MutexLock lock(m_lock);
    AddAll(m_gramPointCategories, records, IdOfPointCategory);
}

void CClassV6Impl::AddVerbTenses(const std::vector<CClassVerbTense>& records)
{
    MutexLock lock(m_lock);
    AddAll(m_verbTenses, records, IdOfTense);
}

void CClassV6Impl::AddSyntacticFunctions(const std::vector<CClassSyntacticFunction>& records)
{
    MutexLock lock(m_lock);
    AddAll(m_syntacticFunctions, records, IdOfFunction);
}

CClassV6Impl& GetClassificationObject()
{
    // Made once even when threads make their first calls together.
    static CClassV6Impl classification;
    return classification;
}
