// The composition (type 14): a value, two texts, two numbers, an array of
// texts, three lists of text arrays, media references, a tagged text and a
// group byte.
//
// File: the resource head, DWORD 14 (another value is refused as a wrong
// magic is), DWORD value, WORD first number, WORD second number, BYTE group,
// then the first and second text (WORD code page, DWORD unit count, the
// units), the text array, the three array lists (CTextArrayList), the media
// references (DWORD count, 7 bytes each), the tagged text. The numbers and
// the group come before the texts in the file.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMediaRefList.h"
#include "CResource.h"
#include "CString.h"
#include "CTextArrayList.h"
#include "CxArray.h"
#include "CxWTaggedString.h"
#include "CxWcpString.h"
#include "CxWcpStringArray.h"
#include "Types.h"

class VELMORA_EXPORT CResComposition : public CResource {
    DECLARE_DYNAMIC(CResComposition)
public:
    static constexpr DWORD TYPE_ID = 14;

    CResComposition();
    ~CResComposition() override;

    void Serialize(CArchive& ar) override;

    // The path of every media reference. No key: nothing.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // Each media reference for each quality, found from that quality on and
    // copied into that quality's folder of type 14 (a video once, into Q3,
    // from the first quality that finds it); a file found nowhere is left
    // out. False at the first folder or copy that fails.
    [[nodiscard]] bool CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                      const char* source) override;
    // "\t\tFile not found: %s!\n" per quality whose media file is gone or
    // found in no quality (the quality's own path); a video is looked for once.
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    DWORD m_dwValue = 0;  // kept as read; not interpreted here
    CxWcpString m_FirstText;
    CxWcpString m_SecondText;
    WORD m_wFirstNumber = 0;
    WORD m_wSecondNumber = 0;
    CxWcpStringArray m_Texts;
    CTextArrayList m_FirstArrays;
    CTextArrayList m_SecondArrays;
    CTextArrayList m_ThirdArrays;
    CMediaRefList m_Media;
    CxWTaggedString m_TaggedText;
    BYTE m_byGroup = 0;
};
