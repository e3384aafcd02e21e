// Array of untyped pointers; not archivable. Owns nothing.
#pragma once

#include "CArrayBase.h"

class CPtrArray : public CArrayBase<void*> {
    DECLARE_DYNAMIC(CPtrArray)
};
