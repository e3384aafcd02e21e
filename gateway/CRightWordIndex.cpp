/*
 * Runtime class of the right-word index, with defaulted constructor and destructor.
 */
#include "CRightWordIndex.h"

IMPLEMENT_DYNAMIC(CRightWordIndex, CObject)

CRightWordIndex::CRightWordIndex() = default;

CRightWordIndex::~CRightWordIndex() = default;
