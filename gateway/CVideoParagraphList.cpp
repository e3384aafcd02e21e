/*
 * Runtime class of the video-paragraph list, with defaulted constructor and destructor.
 */
#include "CVideoParagraphList.h"

IMPLEMENT_DYNAMIC(CVideoParagraphList, CObject)

CVideoParagraphList::CVideoParagraphList() = default;

CVideoParagraphList::~CVideoParagraphList() = default;
