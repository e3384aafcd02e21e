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

    // Writes r0001010.ari into destFolder from the type-1010 files under
    // scanFolder (CResInfoWriter's scan; a file that does not load is left
    // out and does not change the result): the group bytes in display order
    // (GroupRank), the numbers grouped by group byte in the order met, an
    // entry per picture (its first text and translations), and the word
    // index: each keyword as first met (compared ignoring case, _wcsicmp),
    // simplified (GetSimplified(0x01)), with the numbers of the pictures that
    // carry it, each once. False when the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);
    // The display rank of a group byte: 0 for 0 to 10; 15, 16, 20, 12, 17,
    // 11, 13, 14, 19, 18 rank 1 to 10; a byte above 20 ranks byte - 10.
    static BYTE GroupRank(BYTE group);

    CxArray<BYTE> m_GroupOrder;
    CKeyedObArray<DWORD, CResPicturesEntry> m_Entries;
    CxWStringArray m_Words;
    CxWStringArray m_SimplifiedWords;
    CNumberListArray m_WordPictures;
};
