/*
 * Registers the picture position list's runtime class, with default construction and destruction.
 */
#include "CPicturePositionList.h"

IMPLEMENT_DYNAMIC(CPicturePositionList, CObject)

CPicturePositionList::CPicturePositionList() = default;

CPicturePositionList::~CPicturePositionList() = default;
