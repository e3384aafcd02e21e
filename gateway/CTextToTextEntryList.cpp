/*
 * Runtime class of the text-to-text entry list, with defaulted constructor and destructor.
 */
#include "CTextToTextEntryList.h"

IMPLEMENT_DYNAMIC(CTextToTextEntryList, CObject)

CTextToTextEntryList::CTextToTextEntryList() = default;

CTextToTextEntryList::~CTextToTextEntryList() = default;
