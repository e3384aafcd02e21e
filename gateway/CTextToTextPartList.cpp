/*
 * Runtime class of the text-to-text part list, with defaulted constructor and destructor.
 */
#include "CTextToTextPartList.h"

IMPLEMENT_DYNAMIC(CTextToTextPartList, CObject)

CTextToTextPartList::CTextToTextPartList() = default;

CTextToTextPartList::~CTextToTextPartList() = default;
