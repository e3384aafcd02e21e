/*
 * Out-of-line default constructor and destructor of the owning list of media-list items.
 */
#include "CResMediaListItemList.h"

CResMediaListItemList::CResMediaListItemList() = default;

CResMediaListItemList::~CResMediaListItemList() = default;
