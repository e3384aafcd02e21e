/*
 * Adds nothing to CResPlainInfos beyond runtime class registration and default lifetime.
 */
#include "CResMysteriousPhraseInfos.h"

IMPLEMENT_DYNAMIC(CResMysteriousPhraseInfos, CResPlainInfos)

CResMysteriousPhraseInfos::CResMysteriousPhraseInfos() = default;

CResMysteriousPhraseInfos::~CResMysteriousPhraseInfos() = default;
