// The clues of a riddle: an owning list of CRiddleClue, archived as DWORD
// count and the clues; loading deletes the clues held before.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CRiddleClue.h"

class VELMORA_EXPORT CRiddleClueList : public COwningObArray<CRiddleClue> {
    DECLARE_DYNAMIC(CRiddleClueList)
public:
    CRiddleClueList();
    ~CRiddleClueList() override;
};
