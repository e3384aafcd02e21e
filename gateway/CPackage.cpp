/*
 * Registers the package for run-time type checks and gives it a defaulted lifetime.
 */
#include "CPackage.h"

IMPLEMENT_DYNAMIC(CPackage, CObject)

CPackage::CPackage() = default;

CPackage::~CPackage() = default;
