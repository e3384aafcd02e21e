// The info list of the videos with paragraphs (type 1003): per resource
// number its title, picture and paragraph languages.
// File r0001003.ari: m_Infos alone.
#pragma once

#include "Export.h"

#include "CKeyedObArray.h"
#include "CResInfoList.h"
#include "CResVideoPictureEntry.h"
#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CResVideoPictureInfos : public CResInfoList {
    DECLARE_DYNAMIC(CResVideoPictureInfos)
public:
    CResVideoPictureInfos();
    ~CResVideoPictureInfos() override;

    [[nodiscard]] bool Load(const CString& file) override;

    // Writes r0001003.ari into destFolder from the type-1003 files under
    // scanFolder (CResInfoWriter's scan): one entry per number, in the order
    // first met, with the title and picture of the file met last and the
    // languages of the first paragraph's translations of the last file that
    // has a paragraph. False when a file did not load (it is left out) or the
    // info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    CKeyedObArray<DWORD, CResVideoPictureEntry> m_Infos;
};
