// One place of the word list in writing order, record of t_Glo_FNSorted.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGloSortedFN {
public:
    CGloSortedFN();
    explicit CGloSortedFN(WORD position);

    void Reset();
    // Stored: position, FN id (4 bytes).
    void Serialize(CArchive& ar);
    // By position.
    bool operator<(const CGloSortedFN& other) const { return m_wPosition < other.m_wPosition; }

    WORD m_wPosition;  // from 1
    WORD m_wFNId;
};
