// A syntactic function of the classification (table t_Expression_SyntacticFunction): its 16-bit id, name and value.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CClassSyntacticFunction {
public:
    CClassSyntacticFunction();
    explicit CClassSyntacticFunction(WORD id);

    // Id and value 0, name empty.
    void Reset();
    // Stored form: the id, the name, the value.
    void Serialize(CArchive& ar);

    WORD m_wId;
    CxWString m_strName;
    WORD m_wValue;
};
