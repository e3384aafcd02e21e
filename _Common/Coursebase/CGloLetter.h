// One letter of the word list with its range of places, record of t_Glo_FNLetter.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGloLetter {
public:
    CGloLetter();
    explicit CGloLetter(WORD index);

    void Reset();
    // Stored: text, index, first position, last position.
    void Serialize(CArchive& ar);
    // By index.
    bool operator<(const CGloLetter& other) const { return m_wIndex < other.m_wIndex; }

    CxWString m_strText;  // one character
    WORD m_wIndex;        // from 1
    WORD m_wFirstPosition;
    WORD m_wLastPosition;
};
