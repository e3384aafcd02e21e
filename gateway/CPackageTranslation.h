// A text of Content.mdb (a row of t_Translations) with the code page of its
// language. Never stored: its archive form is empty.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CObject.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CPackageTranslation : public CObject {
    DECLARE_DYNAMIC(CPackageTranslation)
public:
    CPackageTranslation();
    ~CPackageTranslation() override;

    DWORD m_IdString = 0;
    BYTE m_IdLanguage = 0;     // a number of the language table
    DWORD m_IdDataType = 0;    // carried through unchanged
    CxWcpString m_String;      // code page 1252 and empty when new
};

template <>
inline constexpr ULONGLONG kArchiveMinBytes<CPackageTranslation> = 0;
