/*
 * Registers the byte index's runtime class, with default construction and destruction.
 */
#include "CResByteIndex.h"

IMPLEMENT_DYNAMIC(CResByteIndex, CObject)

CResByteIndex::CResByteIndex() = default;

CResByteIndex::~CResByteIndex() = default;
