/*
 * Adds nothing to CResPlainInfos except runtime class registration and default lifetime.
 */
#include "CResWordAssociationInfos.h"

IMPLEMENT_DYNAMIC(CResWordAssociationInfos, CResPlainInfos)

CResWordAssociationInfos::CResWordAssociationInfos() = default;

CResWordAssociationInfos::~CResWordAssociationInfos() = default;
