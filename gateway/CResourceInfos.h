// The info lists of one discipline: for every known resource type whose info
// file "r%07d.ari" loads from the discipline's data folder, the type's list,
// in the types' loading order. Built once when the discipline is opened and
// never changed; the host reads the lists in place until the discipline is
// closed. A type whose file is missing or damaged is left out, silently.
#pragma once

#include "Export.h"

#include "CKeyedPtrArray.h"
#include "CResInfoList.h"
#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResourceInfos {
public:
    // The types in loading order (types 6 and 11 have no info file).
    static constexpr DWORD TYPE_COUNT = 26;
    static const DWORD TYPE_IDS[TYPE_COUNT];

    // folder: the discipline's data folder, ending with a backslash.
    explicit CResourceInfos(const CString& folder);
    // Deletes every list in table order.
    ~CResourceInfos();
    CResourceInfos(const CResourceInfos&) = delete;
    CResourceInfos& operator=(const CResourceInfos&) = delete;

    // The list of the type, or null when the type is not in the table.
    CResInfoList* Find(DWORD typeId) const;
    // Empties ids, then gives it the table's type ids in table order; false
    // when there is none.
    bool GetTypeIds(CxArray<DWORD>& ids) const;

    // A new empty list of the type's class; null for a type without an info file.
    static CResInfoList* NewList(DWORD typeId);

    // The first info file that is there but could not be read (the failure
    // cause said why); empty when none.
    const CString& UnreadFile() const { return m_strUnread; }

private:
    CKeyedPtrArray m_Lists;  // type id -> CResInfoList*, owned
    CString m_strUnread;
};
