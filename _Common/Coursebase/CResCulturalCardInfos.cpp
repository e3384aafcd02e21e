/*
 * Adds nothing to CResPlainInfos except runtime class registration and default lifetime.
 */
#include "CResCulturalCardInfos.h"

IMPLEMENT_DYNAMIC(CResCulturalCardInfos, CResPlainInfos)

CResCulturalCardInfos::CResCulturalCardInfos() = default;

CResCulturalCardInfos::~CResCulturalCardInfos() = default;
