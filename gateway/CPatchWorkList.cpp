/*
 * Registers the patchwork piece list's runtime class, with default construction and destruction.
 */
#include "CPatchWorkList.h"

IMPLEMENT_DYNAMIC(CPatchWorkPieceList, CObject)

CPatchWorkPieceList::CPatchWorkPieceList() = default;

CPatchWorkPieceList::~CPatchWorkPieceList() = default;
