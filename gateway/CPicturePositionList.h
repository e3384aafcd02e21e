// The positions of a picture with positions (type 1006): the keyed
// collection with DWORD keys (the position ids) and CPicturePosition
// records, kept in their stored order with their sorted flag.
#pragma once

#include "Export.h"

#include "CKeyedObArray.h"
#include "CPicturePosition.h"
#include "Types.h"

class VELMORA_EXPORT CPicturePositionList : public CKeyedObArray<DWORD, CPicturePosition> {
    DECLARE_DYNAMIC(CPicturePositionList)
public:
    CPicturePositionList();
    ~CPicturePositionList() override;
};
