// Array of CString, archived as a count and the strings.
#pragma once

#include "Export.h"

#include "CArrayBase.h"
#include "CString.h"

class VELMORA_EXPORT CStringArray : public CArrayBase<CString> {
    DECLARE_SERIAL(CStringArray)
public:
    void Serialize(CArchive& ar) override;
};
