/*
 * Runtime type registration and defaulted construction for the entry list.
 */
#include "CCulturalCardEntryList.h"

IMPLEMENT_DYNAMIC(CCulturalCardEntryList, CObject)

CCulturalCardEntryList::CCulturalCardEntryList() = default;

CCulturalCardEntryList::~CCulturalCardEntryList() = default;
