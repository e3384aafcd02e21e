/*
 * Adds nothing to CResPlainInfos beyond runtime class registration and default lifetime.
 */
#include "CResPicturePositionsInfos.h"

IMPLEMENT_DYNAMIC(CResPicturePositionsInfos, CResPlainInfos)

CResPicturePositionsInfos::CResPicturePositionsInfos() = default;

CResPicturePositionsInfos::~CResPicturePositionsInfos() = default;
