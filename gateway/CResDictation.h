// The dictation (type 5): sentences, each with its texts and one media file
// (its own reference, or that of a type-1005 resource it names), a caption
// and a group byte.
//
// File: the resource head, DWORD 5 (another value is refused as a wrong magic
// is), BYTE group, the caption (code-paged wide text), the sentences (DWORD
// count and the sentences).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CDictationSentenceList.h"
#include "CResource.h"
#include "CString.h"
#include "CxArray.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CResDictation : public CResource {
    DECLARE_DYNAMIC(CResDictation)
public:
    static constexpr DWORD TYPE_ID = 5;

    CResDictation();
    ~CResDictation() override;

    void Serialize(CArchive& ar) override;

    // A linked sentence takes the media reference of its type-1005 resource
    // (folder, 1005, its number); one that does not load gives the empty
    // reference. Then every sentence's path. No key: nothing.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // Per sentence: a linked one's type-1005 file and its media; its own
    // media for each quality, found from that quality on and copied into
    // that quality's folder. False with no sentence, or at the first failure.
    [[nodiscard]] bool CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                      const char* source) override;
    // "\t\tNo sentences found for Item n°%d!\n" with no sentence; otherwise
    // "\t\tFile not found: %s!\n" per missing type-1005 file and
    // "\t\tFile not found: %s\n" per quality missing a media file.
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    // Writes the offline copies of every dictation of the package whose
    // Content.ini is in root (OfflineCopies.h): ".arh" when clearPaths is not
    // 0, else ".aro".
    [[nodiscard]] static bool PrepareOffline(const CString& root, BYTE clearPaths);

    CxWcpString m_Caption;
    CDictationSentenceList m_Sentences;
    BYTE m_byGroup = 0;
};
