/*
 * Registers the package item list's runtime class, with default construction and destruction.
 */
#include "CPackageResourceList.h"

IMPLEMENT_DYNAMIC(CPackageResourceList, CObject)

CPackageResourceList::CPackageResourceList() = default;

CPackageResourceList::~CPackageResourceList() = default;
