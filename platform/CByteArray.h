// Array of bytes, archived as a count and the bytes.
#pragma once

#include "CArrayBase.h"

class CByteArray : public CArrayBase<BYTE> {
    DECLARE_SERIAL(CByteArray)
public:
    void Serialize(CArchive& ar) override;
};
