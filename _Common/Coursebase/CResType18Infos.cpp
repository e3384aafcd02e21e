/*
 * Adds nothing to CResPlainInfos except runtime class registration and default lifetime.
 */
#include "CResType18Infos.h"

IMPLEMENT_DYNAMIC(CResType18Infos, CResPlainInfos)

CResType18Infos::CResType18Infos() = default;

CResType18Infos::~CResType18Infos() = default;
