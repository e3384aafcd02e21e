// Array of CString, archived as a count and the strings.
#pragma once

#include "CArrayBase.h"
#include "CString.h"

class CStringArray : public CArrayBase<CString> {
    DECLARE_SERIAL(CStringArray)
public:
    void Serialize(CArchive& ar) override;
};
