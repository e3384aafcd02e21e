/*
 * Linear scan of g_aSubFiles comparing at most each name field's bytes; null or no match gives
 * 65535.
 */
#include "GramitContainer.h"

#include <cstring>

#include "GramitState.h"

WORD GramitFindSubFile(const char* name)
{
    if (!name) return 65535;
    for (int i = 0; i < kGramitSubFileCount; ++i)
        if (std::strncmp(g_aSubFiles[i].name, name, sizeof g_aSubFiles[i].name) == 0) return static_cast<WORD>(i);
    return 65535;
}
