/*
 * Runtime class of the video-question list, with defaulted constructor and destructor.
 */
#include "CVideoQuestionList.h"

IMPLEMENT_DYNAMIC(CVideoQuestionList, CObject)

CVideoQuestionList::CVideoQuestionList() = default;

CVideoQuestionList::~CVideoQuestionList() = default;
