// Coursebase's classification: the five tables of CClassV6 read from and
// written to CRC-guarded .set files of the course's classification folder.
// One object per process (GetClassificationObject).
#pragma once

#include <map>
#include <vector>

#include "CClassV6.h"
#include "CString.h"
#include "Types.h"

class CClassV6Impl : public CClassV6 {
public:
    CClassV6Impl();
    ~CClassV6Impl() override;

    bool Reserved02(DWORD a, DWORD b) override;
    bool GetSemanticFamilies(CodeNameMap& families) override;
    bool GetGramCategories(CodeNameMap& categories) override;
    // The record's name for the language of "ALL", "AME", "ANG", "DUT", "ESP",
    // "FRA", "ITA", "CHS" or "JPN"; empty for other languages and unknown ids.
    CxWString GetGramCategoryName(BYTE language, DWORD id) override;
    // Empties the map; false.
    bool GetGramCategoriesByName(DWORD value, NameCodeMap& names) override;
    bool GetSyntacticFunctions(CodeNameMap& functions, DWORD unused) override;
    bool GetVerbTenses(CodeNameMap& tenses, DWORD unused) override;
    bool GetGrammarPointCategories(CodeNameMap& categories, DWORD unused) override;
    WORD GetGramCategoryValue(DWORD id) override;
    WORD GetSemanticFamilyValue(DWORD id) override;
    WORD GetSyntacticFunctionValue(WORD id) override;
    WORD GetVerbTenseValue(DWORD id) override;
    WORD GetGrammarPointCategoryValue(DWORD id) override;

    // The folder gets a trailing backslash (an empty one stays empty).
    void SetFolder(const CString& folder);
    CString GetFolder() const { return m_strFolder; }
    // Sets the folder and reads the five tables in order; false at the first
    // that fails, the later ones left as they were.
    bool Load(const CString& folder);
    // Writes the five tables into the folder; false at the first that fails.
    bool Save();
    // Empties the five tables; the folder stays.
    void Reset();

    // Read (load true) or write one table file.
    bool SerializeSemanticFamilies(bool load);
    bool SerializeGramCategories(bool load);
    bool SerializeGrammarPointCategories(bool load);
    bool SerializeVerbTenses(bool load);
    bool SerializeSyntacticFunctions(bool load);

    // Insert records; an id already present keeps its record.
    void AddSemanticFamilies(const std::vector<CClassSemFamily>& records);
    void AddGramCategories(const std::vector<CClassGramCategory>& records);
    void AddGrammarPointCategories(const std::vector<CClassGramPointCategory>& records);
    void AddVerbTenses(const std::vector<CClassVerbTense>& records);
    void AddSyntacticFunctions(const std::vector<CClassSyntacticFunction>& records);

    CString m_strFolder;
    DWORD m_dwVersion;  // the one table version read and written
    std::map<DWORD, CClassSemFamily> m_semFamilies;
    std::map<DWORD, CClassGramCategory> m_gramCategories;
    std::map<DWORD, CClassGramPointCategory> m_gramPointCategories;
    std::map<DWORD, CClassVerbTense> m_verbTenses;
    std::map<WORD, CClassSyntacticFunction> m_syntacticFunctions;

private:
    CString TablePath(const WCHAR* tableName) const;
    template <class Map, class KeyOf>
    bool SerializeTable(bool load, const WCHAR* tableName, Map& table, KeyOf keyOf);
};

// Coursebase's one classification object, alive while the library is loaded.
CClassV6Impl& GetClassificationObject();
