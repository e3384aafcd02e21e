/*
 * Registers the run-time class information, with CObject as the base.
 */
#include "CTaggedValues.h"

IMPLEMENT_DYNAMIC(CTaggedValues, CObject)
