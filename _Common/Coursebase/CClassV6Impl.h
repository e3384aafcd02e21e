// Coursebase's classification: the five tables of CClassV6 read from and
// written to CRC-guarded .set files of the course's classification folder.
// One object per process (GetClassificationObject), shared between threads:
// every operation takes m_lock, which guards the folder and the tables.
#pragma once

#include "Export.h"

#include <map>
#include <vector>

#include "CClassV6.h"
#include "CString.h"
#include "ThreadSafety.h"
#include "Types.h"

class VELMORA_EXPORT CClassV6Impl : public CClassV6 {
public:
    CClassV6Impl();
    ~CClassV6Impl() override;

    bool Reserved02(DWORD a, DWORD b) override;
    bool GetSemanticFamilies(CodeNameMap& families) override EXCLUDES(m_lock);
    bool GetGramCategories(CodeNameMap& categories) override EXCLUDES(m_lock);
    // The record's name for the language of "ALL", "AME", "ANG", "DUT", "ESP",
    // "FRA", "ITA", "CHS" or "JPN"; empty for other languages and unknown ids.
    CxWString GetGramCategoryName(BYTE language, DWORD id) override EXCLUDES(m_lock);
    // Empties the map; false.
    bool GetGramCategoriesByName(DWORD value, NameCodeMap& names) override;
    bool GetSyntacticFunctions(CodeNameMap& functions, DWORD unused) override EXCLUDES(m_lock);
    bool GetVerbTenses(CodeNameMap& tenses, DWORD unused) override EXCLUDES(m_lock);
    bool GetGrammarPointCategories(CodeNameMap& categories, DWORD unused) override EXCLUDES(m_lock);
    WORD GetGramCategoryValue(DWORD id) override EXCLUDES(m_lock);
    WORD GetSemanticFamilyValue(DWORD id) override EXCLUDES(m_lock);
    WORD GetSyntacticFunctionValue(WORD id) override EXCLUDES(m_lock);
    WORD GetVerbTenseValue(DWORD id) override EXCLUDES(m_lock);
    WORD GetGrammarPointCategoryValue(DWORD id) override EXCLUDES(m_lock);

    // The folder gets a trailing backslash (an empty one stays empty).
    void SetFolder(const CString& folder) EXCLUDES(m_lock);
    CString GetFolder() const EXCLUDES(m_lock);
    // Sets the folder and reads the five tables in order; false at the first
    // that fails, the later ones left as they were.
    bool Load(const CString& folder) EXCLUDES(m_lock);
    // Writes the five tables into the folder; false at the first that fails.
    bool Save() EXCLUDES(m_lock);
    // Empties the five tables; the folder stays.
    void Reset() EXCLUDES(m_lock);

    // Read (load true) or write one table file.
    bool SerializeSemanticFamilies(bool load) EXCLUDES(m_lock);
    bool SerializeGramCategories(bool load) EXCLUDES(m_lock);
    bool SerializeGrammarPointCategories(bool load) EXCLUDES(m_lock);
    bool SerializeVerbTenses(bool load) EXCLUDES(m_lock);
    bool SerializeSyntacticFunctions(bool load) EXCLUDES(m_lock);

    // Insert records; an id already present keeps its record.
    void AddSemanticFamilies(const std::vector<CClassSemFamily>& records) EXCLUDES(m_lock);
    void AddGramCategories(const std::vector<CClassGramCategory>& records) EXCLUDES(m_lock);
    void AddGrammarPointCategories(const std::vector<CClassGramPointCategory>& records) EXCLUDES(m_lock);
    void AddVerbTenses(const std::vector<CClassVerbTense>& records) EXCLUDES(m_lock);
    void AddSyntacticFunctions(const std::vector<CClassSyntacticFunction>& records) EXCLUDES(m_lock);

    // Held by every operation of the class; code that reads or changes the
    // members below directly holds it too.
    mutable Mutex m_lock;
    CString m_strFolder GUARDED_BY(m_lock);
    DWORD m_dwVersion;  // the one table version read and written; set once, by the constructor
    std::map<DWORD, CClassSemFamily> m_semFamilies GUARDED_BY(m_lock);
    std::map<DWORD, CClassGramCategory> m_gramCategories GUARDED_BY(m_lock);
    std::map<DWORD, CClassGramPointCategory> m_gramPointCategories GUARDED_BY(m_lock);
    std::map<DWORD, CClassVerbTense> m_verbTenses GUARDED_BY(m_lock);
    std::map<WORD, CClassSyntacticFunction> m_syntacticFunctions GUARDED_BY(m_lock);

private:
    CString TablePath(const WCHAR* tableName) const REQUIRES(m_lock);
    template <class Map, class KeyOf>
    bool SerializeTable(bool load, const WCHAR* tableName, Map& table, KeyOf keyOf) REQUIRES(m_lock);
    // The five tables in order, stopping at the first that fails.
    bool SerializeAll(bool load) REQUIRES(m_lock);
};

// Coursebase's one classification object, made at the first call (once,
// whatever the threads) and alive while the library is loaded.
VELMORA_EXPORT CClassV6Impl& GetClassificationObject();
