// Array of untyped pointers; not archivable. Owns nothing.
#pragma once

#include "Export.h"

#include "CArrayBase.h"

class VELMORA_EXPORT CPtrArray : public CArrayBase<void*> {
    DECLARE_DYNAMIC(CPtrArray)
};
