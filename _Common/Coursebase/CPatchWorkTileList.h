// The tiles of a patchwork (type 20): an owning list of CPatchWorkTile,
// archived as DWORD count and the tiles; loading deletes the tiles held
// before.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CPatchWorkTile.h"

class VELMORA_EXPORT CPatchWorkTileList : public COwningObArray<CPatchWorkTile> {
    DECLARE_DYNAMIC(CPatchWorkTileList)
public:
    CPatchWorkTileList();
    ~CPatchWorkTileList() override;
};
