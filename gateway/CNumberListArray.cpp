/*
 * Registers the list for run-time type checks; the owning base deletes every number array.
 */
#include "CNumberListArray.h"

IMPLEMENT_DYNAMIC(CNumberListArray, CObject)

CNumberListArray::CNumberListArray() = default;

CNumberListArray::~CNumberListArray() = default;
