/*
 * Adds nothing to CResPlainInfos beyond runtime class registration and default lifetime.
 */
#include "CResGrammaticalNatureInfos.h"

IMPLEMENT_DYNAMIC(CResGrammaticalNatureInfos, CResPlainInfos)

CResGrammaticalNatureInfos::CResGrammaticalNatureInfos() = default;

CResGrammaticalNatureInfos::~CResGrammaticalNatureInfos() = default;
