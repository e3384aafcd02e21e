/*
 * Out-of-line default constructor and destructor of the owning list of media-list parts.
 */
#include "CResMediaListPartList.h"

CResMediaListPartList::CResMediaListPartList() = default;

CResMediaListPartList::~CResMediaListPartList() = default;
