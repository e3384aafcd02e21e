// The translation of an entry into a language, record of t_Glo_FNTranslations.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGloFNTranslation {
public:
    CGloFNTranslation();
    CGloFNTranslation(BYTE language, WORD fnId);

    void Reset();
    // Stored: language, FN id, text.
    void Serialize(CArchive& ar);
    // By language, then FN id.
    bool operator<(const CGloFNTranslation& other) const
    {
        return m_bLanguage != other.m_bLanguage ? m_bLanguage < other.m_bLanguage : m_wFNId < other.m_wFNId;
    }

    BYTE m_bLanguage;
    WORD m_wFNId;
    CxWString m_strText;  // meanings separated by 0x7F
};
