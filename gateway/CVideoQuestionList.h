// The questions of a video-questions resource (type 8): an owning list of
// CVideoQuestion, archived as DWORD count and the questions; loading deletes
// the questions held before.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CVideoQuestion.h"

class VELMORA_EXPORT CVideoQuestionList : public COwningObArray<CVideoQuestion> {
    DECLARE_DYNAMIC(CVideoQuestionList)
public:
    CVideoQuestionList();
    ~CVideoQuestionList() override;
};
