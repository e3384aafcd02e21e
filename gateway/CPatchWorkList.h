// The pieces of a patchwork (type 20): an owning list of CPatchWorkPiece,
// archived as DWORD count and the pieces; loading deletes the pieces held
// before.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CPatchWork.h"

class VELMORA_EXPORT CPatchWorkPieceList : public COwningObArray<CPatchWorkPiece> {
    DECLARE_DYNAMIC(CPatchWorkPieceList)
public:
    CPatchWorkPieceList();
    ~CPatchWorkPieceList() override;
};
