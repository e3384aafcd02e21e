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

    CKeyedObArray<DWORD, CResVideoPictureEntry> m_Infos;
};
