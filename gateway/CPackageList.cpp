/*
 * Registers the package list's runtime class and gives it default construction and destruction.
 */
#include "CPackageList.h"

IMPLEMENT_DYNAMIC(CPackageList, CObject)

CPackageList::CPackageList() = default;

CPackageList::~CPackageList() = default;
