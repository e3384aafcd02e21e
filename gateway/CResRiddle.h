// The riddle (type 21): a caption, two tagged texts and clues, each a text
// with an optional media file, grouped in its info file under two keys. A tag
// of kind 3 with first value 1010 names a picture (type 1010) of the riddle's
// course by its second value.
//
// File: the resource head, DWORD 21 (another value is refused as a wrong
// magic is), BYTE first group key, BYTE second group key, the caption (WORD
// code page, DWORD unit count, the units), the two texts (tagged-text form),
// DWORD clue count and the clues (CRiddleClue). Copying media: nothing (the
// base's true).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResource.h"
#include "CRiddleClueList.h"
#include "CString.h"
#include "CxArray.h"
#include "CxWTaggedString.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CResRiddle : public CResource {
    DECLARE_DYNAMIC(CResRiddle)
public:
    static constexpr DWORD TYPE_ID = 21;

    CResRiddle();
    ~CResRiddle() override;

    void Serialize(CArchive& ar) override;

    // The path of every clue with media. No key: nothing.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // "\t\tNo Clues found for Item: %d!\n" with no clue; otherwise, for each
    // clue with media and each quality, "\t\tFile noy found: %s!\n" when the
    // file is gone or found in no quality (the quality's own path), and
    // "\t\tFile not found: %s!\n" per type-1010 tag whose resource file is missing.
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    CxWcpString m_Caption;
    CxWTaggedString m_FirstText;
    CxWTaggedString m_SecondText;
    CRiddleClueList m_Clues;
    BYTE m_byFirstGroup = 0;
    BYTE m_bySecondGroup = 0;
};
