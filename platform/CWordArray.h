// Array of 16-bit values, archived as a count and the little-endian values.
#pragma once

#include "Export.h"

#include "CArrayBase.h"

class VELMORA_EXPORT CWordArray : public CArrayBase<WORD> {
    DECLARE_SERIAL(CWordArray)
public:
    void Serialize(CArchive& ar) override;
};
