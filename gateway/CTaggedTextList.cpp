/*
 * Runtime class of the tagged-text list, with defaulted constructor and destructor.
 */
#include "CTaggedTextList.h"

IMPLEMENT_DYNAMIC(CTaggedTextList, CObject)

CTaggedTextList::CTaggedTextList() = default;

CTaggedTextList::~CTaggedTextList() = default;
