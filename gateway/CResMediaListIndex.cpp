/*
 * Only construction and runtime type support live here; all storage is inherited.
 */
#include "CResMediaListIndex.h"

IMPLEMENT_DYNAMIC(CResMediaListIndex, CObject)

CResMediaListIndex::CResMediaListIndex() = default;

CResMediaListIndex::~CResMediaListIndex() = default;
