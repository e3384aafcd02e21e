// The base of every resource type's info list: what one "r%07d.ari" file of
// a discipline's data folder holds. Each type derives its list from it and
// declares its own m_Infos (with an index after it for some types); the
// host reads the lists in place through CResourceInfos.
#pragma once

#include "Export.h"

#include <functional>

#include "CArchive.h"
#include "CObject.h"
#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CResInfoList : public CObject {
    DECLARE_DYNAMIC(CResInfoList)
public:
    CResInfoList();
    ~CResInfoList() override;
    CResInfoList(const CResInfoList&) = delete;
    CResInfoList& operator=(const CResInfoList&) = delete;

    // Reads the info file; false when it cannot be opened or is damaged (what
    // was read stays, and the caller drops the list). Base: false.
    [[nodiscard]] virtual bool Load(const CString& file);
    // The type's byte for a resource number. Base: 1 for every number.
    virtual BYTE GetResourceByte(DWORD id);

    DWORD m_dwReserved = 0;  // kept as it was made; nothing reads it

protected:
    // Opens the file for reading (others may read and write it meanwhile)
    // and hands read a loading archive over it with a 4096-byte buffer.
    // False when the file cannot be opened or read raises any exception.
    [[nodiscard]] static bool LoadThrough(const CString& file, const std::function<void(CArchive&)>& read);
};
