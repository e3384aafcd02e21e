/*
 * Runtime class of the text-array list, with defaulted constructor and destructor.
 */
#include "CTextArrayList.h"

IMPLEMENT_DYNAMIC(CTextArrayList, CObject)

CTextArrayList::CTextArrayList() = default;

CTextArrayList::~CTextArrayList() = default;
