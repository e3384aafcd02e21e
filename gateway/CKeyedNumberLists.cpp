/*
 * Registers the keyed number lists for run-time type checks; the keyed base deletes the lists.
 */
#include "CKeyedNumberLists.h"

IMPLEMENT_DYNAMIC(CKeyedNumberLists, CObject)

CKeyedNumberLists::CKeyedNumberLists() = default;

CKeyedNumberLists::~CKeyedNumberLists() = default;
