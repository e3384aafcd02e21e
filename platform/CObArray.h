// Array of object pointers; archived as a count and the tagged objects. Owns nothing.
#pragma once

#include "CArrayBase.h"

class CObArray : public CArrayBase<CObject*> {
    DECLARE_SERIAL(CObArray)
public:
    void Serialize(CArchive& ar) override;
};
