// Icon handles. An icon is named by its file, its index in the file and its
// size; no image is extracted. Handles are freed with DestroyIcon.
#pragma once

#include "Export.h"

#include "CString.h"
#include "Types.h"

struct VELMORA_EXPORT HICON__ {
    CString m_File;
    LONG m_Index;
    BOOL m_Large;
};
using HICON = HICON__*;

// Makes handles for icon index of file: the large form into *large and the
// small form into *small (either may be null); returns the number made.
inline UINT ExtractIconEx(const char* file, int index, HICON* large, HICON* small, UINT icons)
{
    if (!file || !*file || icons == 0) return 0;
    UINT made = 0;
    if (large) {
        *large = new HICON__{CString(file), index, TRUE};
        ++made;
    }
    if (small) {
        *small = new HICON__{CString(file), index, FALSE};
        ++made;
    }
    return made;
}

inline BOOL DestroyIcon(HICON icon)
{
    if (!icon) return FALSE;
    delete icon;
    return TRUE;
}
