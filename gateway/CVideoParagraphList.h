// The paragraphs of a video with paragraphs (type 1003): an owning list of
// CVideoParagraph, archived as DWORD count and the paragraphs; loading
// deletes the paragraphs held before.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CVideoParagraph.h"

class VELMORA_EXPORT CVideoParagraphList : public COwningObArray<CVideoParagraph> {
    DECLARE_DYNAMIC(CVideoParagraphList)
public:
    CVideoParagraphList();
    ~CVideoParagraphList() override;
};
