// A grammatical category of the classification (table t_CatGram): its code,
// name, value and its names in the course languages.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CClassGramCategory {
public:
    // Positions of m_strNames: 0 is not read by any operation; then the
    // course codes "ANG", "FRA", "ALL", "ESP", "ITA", "DUT", "AME", "CHS", "JPN".
    static constexpr int NAME_COUNT = 10;

    CClassGramCategory();
    explicit CClassGramCategory(DWORD id);

    // Id and value 0, every name empty.
    void Reset();
    // Stored form: the id, the name, the value, the ten names.
    void Serialize(CArchive& ar);

    DWORD m_dwId;
    CxWString m_strName;
    WORD m_wValue;
    CxWString m_strNames[NAME_COUNT];
};
