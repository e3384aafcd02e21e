// The phonetics resource (type 10): a rule name and words, each with its
// media items (type-1005 resources, in place or naming their files). A tag of
// kind 3 with first value 1004 names a Flash video (type 1004) of the
// resource's course by its second value.
//
// File: the resource head, DWORD 10 (another value is refused as a wrong
// magic is), BYTE group, the rule name (tagged-text form), the words (DWORD
// count and the words, CPhoneticsWord).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CPhoneticsWordList.h"
#include "CResource.h"
#include "CString.h"
#include "CxArray.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CResPhonetics : public CResource {
    DECLARE_DYNAMIC(CResPhonetics)
public:
    static constexpr DWORD TYPE_ID = 10;

    CResPhonetics();
    ~CResPhonetics() override;

    void Serialize(CArchive& ar) override;

    // Every word's media items in order (CResMedia1005::ResolveMediaPaths:
    // one that names its file takes that file's content). No key: nothing.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // Each media item's type-1005 file (by its linked number) with its media,
    // then for each type-1004 tag the video's resource file and its
    // "v%07d.swf" in each quality. Gathered first: false, nothing written,
    // with no word or when a file is missing; false at the first folder or
    // copy that fails.
    [[nodiscard]] bool CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                      const char* source) override;
    // "\t\tNo words found for Item n°%d!\n" with no word; otherwise
    // "\t\tFile not found: %s!\n" per missing type-1005 file and per type-1004
    // video missing in a quality.
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    // Writes the offline copies of every phonetics resource of the package
    // whose Content.ini is in root (OfflineCopies.h): ".arh" when clearPaths
    // is not 0, else ".aro".
    [[nodiscard]] static bool PrepareOffline(const CString& root, BYTE clearPaths);

    CxWTaggedString m_RuleName;
    CPhoneticsWordList m_Words;
    BYTE m_byGroup = 0;
};
