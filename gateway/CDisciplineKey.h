// The record through which the host names a discipline and the root that
// media paths are written for. The fields keep the host's order and layout.
#pragma once

#include "Types.h"

struct CDisciplineKey {
    // Root kinds: which root of the discipline media paths are built under.
    enum ROOT_KIND : DWORD { ROOT_LOCAL = 0, ROOT_URL = 1, ROOT_UNC = 2 };

    BYTE m_byHost = 0;              // the host's; carried, never read
    DWORD m_dwDisciplineId = 0;
    BYTE m_byPreferredQuality = 1;  // quality folder tried first: 1, 2 or 3
    DWORD m_dwRootKind = ROOT_LOCAL;
};
static_assert(sizeof(CDisciplineKey) == 16);
