// A writing (spelled form) of the glossary, record of t_Glo_Writings.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGloWriting {
public:
    CGloWriting();
    explicit CGloWriting(WORD id);

    void Reset();
    // Stored: id, text.
    void Serialize(CArchive& ar);
    // By id.
    bool operator<(const CGloWriting& other) const { return m_wId < other.m_wId; }

    WORD m_wId;
    CxWString m_strText;
};
