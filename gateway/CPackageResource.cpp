/*
 * Registers the package item's runtime class, with default construction and destruction.
 */
#include "CPackageResource.h"

IMPLEMENT_DYNAMIC(CPackageResource, CObject)

CPackageResource::CPackageResource() = default;

CPackageResource::~CPackageResource() = default;
