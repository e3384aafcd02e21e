// A grammar-point category of the classification (table t_GrammarPoint_Category): its code, name and value.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CClassGramPointCategory {
public:
    CClassGramPointCategory();
    explicit CClassGramPointCategory(DWORD id);

    // Id and value 0, name empty.
    void Reset();
    // Stored form: the id, the name, the value.
    void Serialize(CArchive& ar);

    DWORD m_dwId;
    CxWString m_strName;
    WORD m_wValue;
};
