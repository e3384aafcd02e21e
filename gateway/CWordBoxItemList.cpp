/*
 * Runtime class of the word-box item list, with defaulted constructor and destructor.
 */
#include "CWordBoxItemList.h"

IMPLEMENT_DYNAMIC(CWordBoxItemList, CObject)

CWordBoxItemList::CWordBoxItemList() = default;

CWordBoxItemList::~CWordBoxItemList() = default;
