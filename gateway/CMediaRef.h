// One media file of a resource: kind, the resource type whose folder holds
// it and its media id; the path is resolved for a root, never stored.
// Archive form (7 bytes): BYTE kind, WORD type, DWORD media id.
//
// On disk a media file lies under the discipline's Local root in
// "C%04d\r%07d\Q%d\" (course number, type, quality 1 to 3), named
// "s%07d.swf" (sound), "p%07d.swf" (picture) or "v%07d" with ".mpg", ".avi"
// or ".swf" (video), with the file number of the media id.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "COwningObArray.h"
#include "CObject.h"
#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CMediaRef : public CObject {
    DECLARE_DYNAMIC(CMediaRef)
public:
    enum KIND : BYTE { KIND_SOUND = 1, KIND_PICTURE = 2, KIND_VIDEO = 3 };

    CMediaRef() = default;
    CMediaRef(BYTE kind, WORD type, DWORD mediaId) : m_byKind(kind), m_wType(type), m_dwMediaId(mediaId) {}
    CMediaRef(const CMediaRef&) = default;
    CMediaRef& operator=(const CMediaRef&) = default;
    ~CMediaRef() override;

    void Serialize(CArchive& ar) override;

    // Finds the file under folder (the discipline's Local root), trying the
    // quality folders from the preferred one (1: 1 2 3; 2: 2 3 1; 3: 3 2 1;
    // any other as 1), and sets the path to root + "C%04d", "r%07d", "Q%d" and
    // the file name, joined by "/" for root kind 1 or "\" for root kind 2.
    // False, the path unchanged, for another root kind, type 0, an unknown
    // kind (last error ERROR_INVALID_PARAMETER) or a file found in no quality
    // folder (ERROR_FILE_NOT_FOUND).
    [[nodiscard]] bool ResolvePath(const CString& folder, DWORD rootKind, const CString& root, BYTE preferredQuality);

    // True when the reference names a file: a media id, a known kind and a type.
    bool NamesFile() const;
    // Where the file belongs under folder in that quality: "C%04d\r%07d\Q%d\"
    // and the file name with the kind's first extension (video ".mpg").
    // Empty when the reference names no file.
    CString GetExpectedPath(const CString& folder, BYTE quality) const;

    BYTE m_byKind = 0;
    WORD m_wType = 0;
    DWORD m_dwMediaId = 0;
    CString m_strPath;  // resolved path; empty until resolved
};

template <>
inline constexpr ULONGLONG kArchiveMinBytes<CMediaRef> = 7;
