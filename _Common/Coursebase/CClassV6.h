// The classification interface: the course-wide tables of semantic families,
// grammatical categories, grammar-point categories, verb tenses and syntactic
// functions. Its 27 virtual slots, in this order, are shared by every library
// that passes the classification around.
#pragma once

#include "Export.h"

#include <map>

#include "CClassGramCategory.h"
#include "CClassGramPointCategory.h"
#include "CClassSemFamily.h"
#include "CClassSyntacticFunction.h"
#include "CClassVerbTense.h"
#include "CString.h"
#include "CStringArray.h"
#include "CxWString.h"
#include "Types.h"

// Exact order of wide texts, for maps keyed by them.
struct VELMORA_EXPORT CxWStringLess {
    bool operator()(const CxWString& a, const CxWString& b) const { return a.Compare(b) < 0; }
};

class VELMORA_EXPORT CClassV6 {
public:
    // Code -> name (8-bit, code page 1252), in ascending code order.
    using CodeNameMap = std::map<DWORD, CString>;
    // Name -> code.
    using NameCodeMap = std::map<CxWString, DWORD, CxWStringLess>;

    virtual ~CClassV6() = 0;                                                      // 0
    // Every error line followed by a line feed, without the last character.
    virtual CString GetErrors();                                                  // 1
    virtual bool Reserved02(DWORD a, DWORD b) = 0;                                // 2
    virtual bool GetSemanticFamilies(CodeNameMap& families) = 0;                  // 3
    virtual bool GetGramCategories(CodeNameMap& categories) = 0;                  // 4
    virtual bool Reserved05(DWORD a, DWORD b);                                    // 5
    virtual CxWString GetGramCategoryName(BYTE language, DWORD id) = 0;           // 6
    virtual bool GetGramCategoriesByName(DWORD value, NameCodeMap& names) = 0;    // 7
    virtual bool GetSyntacticFunctions(CodeNameMap& functions, DWORD unused) = 0; // 8
    virtual bool GetVerbTenses(CodeNameMap& tenses, DWORD unused) = 0;            // 9
    virtual bool GetGrammarPointCategories(CodeNameMap& categories, DWORD unused) = 0;  // 10
    virtual WORD GetGramCategoryValue(DWORD id);                                  // 11
    virtual WORD GetSemanticFamilyValue(DWORD id);                                // 12
    virtual WORD GetSyntacticFunctionValue(WORD id);                              // 13
    virtual WORD GetVerbTenseValue(DWORD id);                                     // 14
    virtual WORD GetGrammarPointCategoryValue(DWORD id);                          // 15
    virtual bool Reserved16(DWORD a);                                             // 16
    virtual bool Close();                                                         // 17
    virtual bool Reserved18();                                                    // 18
    virtual DWORD Reserved19(DWORD a, DWORD b, DWORD c);                          // 19
    virtual bool Reserved20(DWORD a);                                             // 20
    virtual bool Reserved21(DWORD a);                                             // 21
    virtual bool Reserved22(DWORD a);                                             // 22
    virtual bool Reserved23(DWORD a);                                             // 23
    virtual bool Reserved24(DWORD a);                                             // 24
    virtual bool Reserved25(DWORD a);                                             // 25
    virtual bool Reserved26(DWORD a);                                             // 26

    // Codes in three levels: x0000 a top group, xxx00 a second-level group,
    // anything else one entry. True when code lies in category.
    static bool IsInCategory(DWORD code, DWORD category);
    // Close, then delete through the virtual destructor; null is ignored.
    static void Delete(CClassV6* object);

    CStringArray m_errors;
};
