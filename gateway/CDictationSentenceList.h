// The sentences of a dictation: an owning list of CDictationSentence,
// archived as DWORD count and the sentences.
#pragma once

#include "Export.h"

#include "CDictationSentence.h"
#include "COwningObArray.h"

class VELMORA_EXPORT CDictationSentenceList : public COwningObArray<CDictationSentence> {
public:
    CDictationSentenceList();
    ~CDictationSentenceList() override;
};
