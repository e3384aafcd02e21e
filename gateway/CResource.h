// The abstract resource: what every resource type shares. Its file (".ars")
// is an archive that starts with the head written here: DWORD magic
// 0x00535241 ("ARS" and a zero byte), DWORD version, the tag list in
// CxArray form; each type's Serialize writes this head first, then its own
// part. The slot order (CObject's, then ResolveMediaPaths, GetTypeId, a
// reserved slot, CopyMediaFiles, CheckContent) is shared with the host,
// which builds its own resource objects from these headers.
#pragma once

#include "Export.h"

#include <utility>
#include <vector>

#include "CArchive.h"
#include "CCheckReport.h"
#include "CDisciplineKey.h"
#include "CMediaRef.h"
#include "CObject.h"
#include "CString.h"
#include "CxArray.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CResource : public CObject {
    DECLARE_DYNAMIC(CResource)
public:
    static constexpr DWORD MAGIC = 0x00535241;

    CResource();
    ~CResource() override;
    CResource(const CResource&) = delete;
    CResource& operator=(const CResource&) = delete;

    // The head. A wrong magic throws CFileException invalidFile (OS error -1, no file name).
    void Serialize(CArchive& ar) override;

    // Gives every media reference its path for the root the key chooses;
    // folder is the discipline's Local root. Default: nothing.
    virtual void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root);
    // The type id, also the number of the type's folder.
    virtual DWORD GetTypeId() const = 0;
    // Reserved; nothing calls it.
    virtual bool Reserved(const void* argument);
    // Copies the media files (and those of resources it names) from the source
    // discipline folder into destination, trying each quality. Default: true.
    [[nodiscard]] virtual bool CopyMediaFiles(const char* destination, DWORD resourceId,
                                              const CxArray<BYTE>& qualities, const char* source);
    // Checks that the media and the resources it names exist under folder,
    // writing a report (CCheckReport). Default: the report emptied, true.
    [[nodiscard]] virtual bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities,
                                            CString* report, DWORD resourceId);

    // Files to copy, in order: source path, destination path. The copies
    // gather them first, so that a resource or file that is missing fails
    // the copy before anything is written.
    using FileCopies = std::vector<std::pair<CString, CString>>;
    // Copies each file (overwriting), making the destination's folder first
    // when it is missing. False at the first folder or copy that fails.
    [[nodiscard]] static bool CopyPlannedFiles(const FileCopies& copies);

    CxArray<CxWTag> m_Tags;
    DWORD m_dwVersion = 0;

protected:
    // One media file of the resource for one quality: when it is found under
    // source from quality on (the nearest quality that holds it), its copy to
    // "%sC%04d\r%07d\Q%d\" of destination (course of resourceId, the type,
    // destinationQuality) with its file name is added. True when it was
    // found; a file found nowhere is left out.
    bool PlanMediaFile(const CMediaRef& media, const char* destination, DWORD resourceId, BYTE quality,
                       BYTE destinationQuality, const char* source, FileCopies& copies) const;
    // The same into the folder of destinationType in place of this type's.
    static bool PlanMediaFileInto(const CMediaRef& media, const char* destination, DWORD resourceId, BYTE quality,
                                  DWORD destinationType, BYTE destinationQuality, const char* source,
                                  FileCopies& copies);
    // One media file of the resource checked for one quality under folder:
    // when it is found (from quality on) but its file is gone, or when a
    // reference that names a file is found in no quality, lineFormat with the
    // path (the quality's own path when found nowhere; a video's in Q3, where
    // it is copied) is added. True when it was found.
    static bool CheckMediaFile(const CMediaRef& media, const CString& folder, BYTE quality, const char* lineFormat,
                               CCheckReport& report);
};
