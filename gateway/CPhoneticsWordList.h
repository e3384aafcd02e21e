// The words of a phonetics resource: an owning list of CPhoneticsWord,
// archived as DWORD count and the words; loading deletes the words held before.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CPhoneticsWord.h"

class VELMORA_EXPORT CPhoneticsWordList : public COwningObArray<CPhoneticsWord> {
    DECLARE_DYNAMIC(CPhoneticsWordList)
public:
    CPhoneticsWordList();
    ~CPhoneticsWordList() override;
};
