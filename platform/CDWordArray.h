// Array of 32-bit values, archived as a count and the little-endian values.
#pragma once

#include "CArrayBase.h"

class CDWordArray : public CArrayBase<DWORD> {
    DECLARE_SERIAL(CDWordArray)
public:
    void Serialize(CArchive& ar) override;
};
