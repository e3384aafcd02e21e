// Array of bytes, archived as a count and the bytes.
#pragma once

#include "Export.h"

#include "CArrayBase.h"

class VELMORA_EXPORT CByteArray : public CArrayBase<BYTE> {
    DECLARE_SERIAL(CByteArray)
public:
    void Serialize(CArchive& ar) override;
};
