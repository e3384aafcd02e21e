// What a record object offers the database wrapper's AddRecord: its
// identifier, its table and the table's number in t_Identifiers. The copy
// between a row and the object is the database class's ExchangeRecord.
#pragma once

#include "CObject.h"
#include "CxWString.h"
#include "Types.h"

class CAdoRecord : public CObject {
public:
    virtual void SetId(DWORD id) = 0;
    // 0 while the object has no identifier.
    virtual DWORD GetId() = 0;
    virtual CxWString GetTableName() = 0;
    // f_IdTable of the table's row in t_Identifiers.
    virtual DWORD GetTableId() = 0;
};
