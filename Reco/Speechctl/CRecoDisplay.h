// The display text of curve points: for a height below 100 two digits per
// point, else three, with leading zeros, no separator.
#pragma once

#include "CString.h"
#include "Types.h"

CString EncodeDisplayText(const BYTE* points, LONG length, LONG height);
