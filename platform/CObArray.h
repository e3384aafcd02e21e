// Array of object pointers; archived as a count and the tagged objects. Owns nothing.
#pragma once

#include "Export.h"

#include "CArrayBase.h"

class VELMORA_EXPORT CObArray : public CArrayBase<CObject*> {
    DECLARE_SERIAL(CObArray)
public:
    void Serialize(CArchive& ar) override;
};
