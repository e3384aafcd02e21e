/*
 * Registers the tile list's runtime class and defaults its constructor and destructor.
 */
#include "CPatchWorkTileList.h"

IMPLEMENT_DYNAMIC(CPatchWorkTileList, CObject)

CPatchWorkTileList::CPatchWorkTileList() = default;

CPatchWorkTileList::~CPatchWorkTileList() = default;
