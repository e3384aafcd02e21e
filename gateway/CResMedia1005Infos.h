// The info list of the media items (type 1005): per resource number whether
// the item has text and media, and its translation languages.
// File r0001005.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CKeyedObArray.h"
#include "CResInfoList.h"
#include "CResMedia1005Entry.h"
#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CResMedia1005Infos : public CResInfoList {
    DECLARE_DYNAMIC(CResMedia1005Infos)
public:
    CResMedia1005Infos();
    ~CResMedia1005Infos() override;

    [[nodiscard]] bool Load(const CString& file) override;

    // The has-text (has-media) flag of the number's entry into *out (when out
    // is given); false, *out untouched, when the number has no entry.
    [[nodiscard]] bool HasText(DWORD id, BYTE* out) const;
    [[nodiscard]] bool HasMedia(DWORD id, BYTE* out) const;

    // Writes r0001005.ari into destFolder from the type-1005 files under
    // scanFolder (the scan of CResInfoWriter): per number whether the further
    // text is not empty, whether the item has media, and its translation
    // languages; a number met again overwrites its entry. Each file is read
    // into a fresh item, so one in reference form gives flags 0 and no
    // languages. False when a file did not load or the info file could not
    // be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    CKeyedObArray<DWORD, CResMedia1005Entry> m_Infos;
};
