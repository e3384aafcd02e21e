// Array of 16-bit values, archived as a count and the little-endian values.
#pragma once

#include "CArrayBase.h"

class CWordArray : public CArrayBase<WORD> {
    DECLARE_SERIAL(CWordArray)
public:
    void Serialize(CArchive& ar) override;
};
