// The info list of the picture collection (type 1010): the group bytes in
// display order, the numbers grouped by group byte (m_Infos), an entry per
// picture, and the word index: every keyword as first written, the same
// simplified, and the pictures that carry it.
// File r0001010.ari, in this order: the ordered group bytes (CxArray form),
// m_Infos, the entries (keyed-collection forms), the words and the simplified
// words (wide-string array form), the pictures per word.
#pragma once

#include "Export.h"

#include "CKeyedObArray.h"
#include "CNumberListArray.h"
#include "CResPicturesEntry.h"
#include "CResPlainInfos.h"
#include "CString.h"
#include "CxArray.h"
#include "CxWStringArray.h"
#include "Types.h"

class VELMORA_EXPORT CResPicturesInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResPicturesInfos)
public:
    CResPicturesInfos();
    ~CResPicturesInfos() override;

    // The six members through one archive; false when the file cannot be
    // opened or any exception is raised while reading.
    [[nodiscard]] bool Load(const CString& file) override;

    CxArray<BYTE> m_GroupOrder;
    CKeyedObArray<DWORD, CResPicturesEntry> m_Entries;
    CxWStringArray m_Words;
    CxWStringArray m_SimplifiedWords;
    CNumberListArray m_WordPictures;
};
