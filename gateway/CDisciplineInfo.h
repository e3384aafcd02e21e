// The description of one discipline section of Content.ini: its Type (the
// low byte), its Param (the low byte is the discipline's language) and the
// distinct group bytes of its type-2000 entries in ascending order. The
// records of the list cgGetDisciplines fills are made here and deleted by
// the caller's collection, so the class lives in the library both link.
#pragma once

#include "Export.h"

#include "COwningObArray.h"
#include "CObject.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CDisciplineInfo : public CObject {
public:
    CDisciplineInfo();
    ~CDisciplineInfo() override;
    CDisciplineInfo(const CDisciplineInfo&) = delete;
    CDisciplineInfo& operator=(const CDisciplineInfo&) = delete;

    // Never stored: does nothing.
    void Serialize(CArchive& ar) override;

    BYTE m_byType = 0;        // 0: opened by cgOpen; another value: listed only
    DWORD m_dwParam = 0;
    CxArray<BYTE> m_Groups;  // ascending, each once
};

// Its archive form is empty: a collection of them stores only its keys.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CDisciplineInfo> = 0;
