// The media list (type 40): items, each with a media item, media references
// and two lists of parts built from media items, and a group byte.
//
// File: the resource head, DWORD 40 (another value is refused as a wrong
// magic is), BYTE group, DWORD item count, the items (CResMediaListItem).
// Storing gives every item's media item and every part's own media item the
// resource's version; the parts' media items are stored with version 1.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResMediaListItemList.h"
#include "CResource.h"
#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResMediaList : public CResource {
    DECLARE_DYNAMIC(CResMediaList)
public:
    static constexpr DWORD TYPE_ID = 40;

    CResMediaList();
    ~CResMediaList() override;

    void Serialize(CArchive& ar) override;

    // Every item's media references, then its media item, then the parts'
    // own media items and their media items, first list then second. Media
    // items in reference form take the content of their file. No key: nothing.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // For every item: each media reference for each quality (a video once,
    // into Q3), the media item's type-1005 file and media, then those of the
    // parts' media items and of their own media items with a number.
    // False with no item, or at the first failure.
    [[nodiscard]] bool CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                      const char* source) override;
    // "\t\tNo media found for Item n°%d!\n" with no item; otherwise a line per
    // missing media file ("\t\tFile not found : %s\n") and per missing
    // type-1005 file (CheckMedia1005File).
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    CResMediaListItemList m_Items;
    BYTE m_byGroup = 0;
};

// Writes a resolved copy of every media list of every discipline of the
// package whose Content.ini is in root (ending with a backslash): each
// number of the discipline's r0000040.ari, found in any course folder of
// the section's Local root, is loaded, resolved (UNC, quality 3, media items
// taken in place) and saved beside its file as ".arh" (clearPaths) or
// ".aro". A section whose Local root lies outside root gets nothing written.
// False when Content.ini cannot be read, and when any section, info file,
// resource or copy fails; the other sections and numbers are still done.
[[nodiscard]] VELMORA_EXPORT bool WriteResolvedMediaLists(const CString& root, bool clearPaths);
