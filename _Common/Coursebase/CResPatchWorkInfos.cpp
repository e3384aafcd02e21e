/*
 * Adds nothing to CResPlainInfos except runtime class registration and default lifetime.
 */
#include "CResPatchWorkInfos.h"

IMPLEMENT_DYNAMIC(CResPatchWorkInfos, CResPlainInfos)

CResPatchWorkInfos::CResPatchWorkInfos() = default;

CResPatchWorkInfos::~CResPatchWorkInfos() = default;
