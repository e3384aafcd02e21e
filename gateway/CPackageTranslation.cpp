/*
 * Registers the package text's runtime class, with default construction and destruction.
 */
#include "CPackageTranslation.h"

IMPLEMENT_DYNAMIC(CPackageTranslation, CObject)

CPackageTranslation::CPackageTranslation() = default;

CPackageTranslation::~CPackageTranslation() = default;
