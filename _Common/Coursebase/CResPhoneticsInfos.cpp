/*
 * Adds nothing to CResPlainInfos except runtime class registration and default lifetime.
 */
#include "CResPhoneticsInfos.h"

IMPLEMENT_DYNAMIC(CResPhoneticsInfos, CResPlainInfos)

CResPhoneticsInfos::CResPhoneticsInfos() = default;

CResPhoneticsInfos::~CResPhoneticsInfos() = default;
