// The sentences resource (type 28): a list of sentences, each a media item
// (a type-1005 resource, in place or naming its file), and a group byte.
//
// File: the resource head, DWORD 28 (another value is refused as a wrong
// magic is), BYTE group, DWORD sentence count, the sentences in the type-1005
// form (stored with version 1). Copying media: nothing (the base's true).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CPartMediaList.h"
#include "CResource.h"
#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResSentences : public CResource {
    DECLARE_DYNAMIC(CResSentences)
public:
    static constexpr DWORD TYPE_ID = 28;

    CResSentences();
    ~CResSentences() override;

    void Serialize(CArchive& ar) override;

    // Every sentence in order (CResMedia1005::ResolveMediaPaths). No key: nothing.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // "\t\tNo sentences found for Item n°%d!\n" with no sentence; otherwise
    // "\t\tFile not found: %s!\n" per sentence whose type-1005 file (by its
    // linked number) is missing. The qualities are not used.
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    // Writes the offline copies of every sentences resource of the package
    // whose Content.ini is in root (OfflineCopies.h): ".arh" when clearPaths
    // is not 0, else ".aro".
    [[nodiscard]] static bool PrepareOffline(const CString& root, BYTE clearPaths);

    CPartMediaList m_Sentences;
    BYTE m_byGroup = 0;
};
