/*
 * Runtime class of the riddle-clue list, with defaulted constructor and destructor.
 */
#include "CRiddleClueList.h"

IMPLEMENT_DYNAMIC(CRiddleClueList, CObject)

CRiddleClueList::CRiddleClueList() = default;

CRiddleClueList::~CRiddleClueList() = default;
