// A text as the editor keeps it: carriage returns removed, each tab
// replaced by six spaces (a line break is a single line feed).
#pragma once

#include "CxWString.h"

CxWString NormalizeEditText(const CxWString& text);
