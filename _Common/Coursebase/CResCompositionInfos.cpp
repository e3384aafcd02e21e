/*
 * Adds nothing to CResPlainInfos except runtime class registration and default lifetime.
 */
#include "CResCompositionInfos.h"

IMPLEMENT_DYNAMIC(CResCompositionInfos, CResPlainInfos)

CResCompositionInfos::CResCompositionInfos() = default;

CResCompositionInfos::~CResCompositionInfos() = default;
