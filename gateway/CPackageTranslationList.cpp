/*
 * Registers the package text list's runtime class, with default construction and destruction.
 */
#include "CPackageTranslationList.h"

IMPLEMENT_DYNAMIC(CPackageTranslationList, CObject)

CPackageTranslationList::CPackageTranslationList() = default;

CPackageTranslationList::~CPackageTranslationList() = default;
