// Speech-recognition data of a sound, record of t_Glo_Reco1600.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGloReco {
public:
    static constexpr WORD RESET_VALUE = 11111;

    CGloReco();
    explicit CGloReco(WORD id);

    void Reset();
    // Stored: id, value word, kind, two texts.
    void Serialize(CArchive& ar);
    // By id.
    bool operator<(const CGloReco& other) const { return m_wId < other.m_wId; }

    WORD m_wId;
    WORD m_wValue;  // RESET_VALUE when reset
    BYTE m_bKind;   // 3: the recognition data is available
    CxWString m_strText1;
    CxWString m_strText2;
};
