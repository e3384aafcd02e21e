// A package of Content.mdb (a row of t_Packages; its number is the record's
// key in its collection). Never stored: its archive form is empty.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CObject.h"
#include "CTime.h"
#include "Types.h"

class VELMORA_EXPORT CPackage : public CObject {
    DECLARE_DYNAMIC(CPackage)
public:
    CPackage();
    ~CPackage() override;

    CTime m_DateLastGeneration;  // 0 until read (a NULL date leaves it)
    DWORD m_Version = 0;
    DWORD m_IdString = 0;        // the name's f_IdString in t_Translations
};

template <>
inline constexpr ULONGLONG kArchiveMinBytes<CPackage> = 0;
