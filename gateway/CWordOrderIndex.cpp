/*
 * Runtime class of the word-order index, with defaulted constructor and destructor.
 */
#include "CWordOrderIndex.h"

IMPLEMENT_DYNAMIC(CWordOrderIndex, CObject)

CWordOrderIndex::CWordOrderIndex() = default;

CWordOrderIndex::~CWordOrderIndex() = default;
