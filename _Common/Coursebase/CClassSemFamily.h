// A semantic family of the classification (table t_FamSem): its code, name and value.
#pragma once

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class CClassSemFamily {
public:
    CClassSemFamily();
    explicit CClassSemFamily(DWORD id);

    // Id and value 0, name empty.
    void Reset();
    // Stored form: the id, the name, the value.
    void Serialize(CArchive& ar);

    DWORD m_dwId;
    CxWString m_strName;
    WORD m_wValue;
};
