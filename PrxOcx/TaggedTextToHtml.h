// Tagged text to an 8-bit HTML text that keeps the bold, italic and
// underline switches and the text and background colours of the runs.
#pragma once

#include "CString.h"
#include "CxWString.h"
#include "Types.h"

// codePage 0 gives UTF-8 (as CxWString::ToUTF8), any other that Windows code
// page (as CxWString::ToMultiByte). wholePage wraps the fragment in an HTML
// page whose meta line names UTF-8 whatever the code page.
CString TaggedTextToHtml(const CxWString& taggedText, bool wholePage, WORD codePage);
