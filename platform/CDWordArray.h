// Array of 32-bit values, archived as a count and the little-endian values.
#pragma once

#include "Export.h"

#include "CArrayBase.h"

class VELMORA_EXPORT CDWordArray : public CArrayBase<DWORD> {
    DECLARE_SERIAL(CDWordArray)
public:
    void Serialize(CArchive& ar) override;
};
