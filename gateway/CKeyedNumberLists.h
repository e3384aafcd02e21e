// Lists of numbers kept under DWORD keys (the keyed collection with CxArrays
// of DWORD as records), as a named group entry holds them; the list under
// 1002 names the grammar points of a lesson.
// Archive form: the keyed-collection form, each list in CxArray form.
#pragma once

#include "Export.h"

#include "CKeyedObArray.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CKeyedNumberLists : public CKeyedObArray<DWORD, CxArray<DWORD>> {
    DECLARE_DYNAMIC(CKeyedNumberLists)
public:
    CKeyedNumberLists();
    ~CKeyedNumberLists() override;
};
