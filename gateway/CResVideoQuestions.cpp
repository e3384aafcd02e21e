/*
 * Reads and writes a type-8 video-questions resource, copies the files of the videos its tags
 * name, and checks those files and the paragraphs its questions point to. The path helpers build
 * paths under the course folder for type 1003. CopyMediaFiles plans every copy first and runs them
 * only at the end, so a missing required file stops it before anything is written. CheckContent
 * collects every problem into one report.
 */
#include "CResVideoQuestions.h"

#include "CCheckReport.h"
#include "CResVideoPicture.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResVideoQuestions, CResource)

namespace {

// Tags of kind 3 with first value 1003 name videos, and the video file itself is kept only in
// quality folder 3.
constexpr WORD kVideoKind = 3;
constexpr DWORD kVideoType = CResVideoPicture::TYPE_ID;
constexpr int kVideoQuality = 3;

// The numbers of the videos the resource's tags name, in tag order.
void NamedVideos(const CResource& resource, CxArray<DWORD>& numbers)
{
    for (DWORD i = 0; i < resource.m_Tags.GetSize(); ++i) {
        const CxWTag& tag = resource.m_Tags[i];
        if (tag.GetKind() == kVideoKind && tag.GetFirstValue() == kVideoType) numbers.Add(tag.GetSecondValue());
    }
}

// root + "C%04d\r%07d\r%07d.ars" of a video.
CString VideoFile(const char* root, DWORD course, DWORD number)
{
    CString path;
    // Example: root "X\", course 12 and number 45 give "X\C0012\r0001003\r0000045.ars".
    path.Format("%sC%04d\\r%07d\\r%07d.ars", root, int(course), int(kVideoType), int(number));
    return path;
}

// root + "C%04d\r%07d\Q3\v%07d": a video's file without its extension.
CString VideoBase(const char* root, DWORD course, DWORD number)
{
    CString path;
    // Example: the same inputs give "X\C0012\r0001003\Q3\v0000045", and the caller appends ".avi"
    // or ".mpg".
    path.Format("%sC%04d\\r%07d\\Q%d\\v%07d", root, int(course), int(kVideoType), kVideoQuality, int(number));
    return path;
}

// root + "C%04d\r%07d\Q%d\p%07d.swf": a video's picture in a quality.
CString VideoPicture(const char* root, DWORD course, BYTE quality, DWORD number)
{
    CString path;
    path.Format("%sC%04d\\r%07d\\Q%d\\p%07d.swf", root, int(course), int(kVideoType), int(quality), int(number));
    return path;
}

}  // namespace

CResVideoQuestions::CResVideoQuestions() = default;

CResVideoQuestions::~CResVideoQuestions() = default;

void CResVideoQuestions::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_byGroup;
    else ar >> m_byGroup;
    m_Questions.Serialize(ar);
}

bool CResVideoQuestions::CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                        const char* source)
{
    // With no tags no video is named, and this counts as a failure rather than as nothing to copy.
    if (m_Tags.IsEmpty()) return false;
    const DWORD course = GetCourseNumber(resourceId);
    CxArray<DWORD> videos;
    NamedVideos(*this, videos);
    FileCopies copies;
    for (DWORD i = 0; i < videos.GetSize(); ++i) {
        const DWORD v = videos[i];
        const CString file = VideoFile(source, course, v);
        // Returning here leaves the planned copies unrun.
        if (!FileExists(file)) return false;
        copies.emplace_back(file, VideoFile(destination, course, v));

        const CString base = VideoBase(source, course, v);
        // .avi wins when both exist, and only the one found is copied.
        const char* extension = FileExists(base + ".avi") ? ".avi" : FileExists(base + ".mpg") ? ".mpg" : nullptr;
        if (!extension) return false;
        copies.emplace_back(base + extension, VideoBase(destination, course, v) + extension);

        for (DWORD q = 0; q < qualities.GetSize(); ++q) {
            const CString picture = VideoPicture(source, course, qualities[q], v);
            // A missing picture does not fail the copy.
            if (FileExists(picture)) copies.emplace_back(picture, VideoPicture(destination, course, qualities[q], v));
        }
    }
    // Copies run in plan order and stop at the first failure, so copies made before it stay in
    // place.
    return CopyPlannedFiles(copies);
}

bool CResVideoQuestions::CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                      DWORD resourceId)
{
    CCheckReport check(report);
    if (m_Tags.IsEmpty()) {
        check.AddFormat("\t\tLinks not found for Item: %d!\n", int(resourceId));
        return false;
    }
    const DWORD course = GetCourseNumber(resourceId);
    CxArray<DWORD> videos;
    NamedVideos(*this, videos);
    for (DWORD i = 0; i < videos.GetSize(); ++i) {
        const DWORD v = videos[i];
        const CString base = VideoBase(folder, course, v);
        // Both forms are listed because either one would satisfy CopyMediaFiles.
        if (!FileExists(base + ".avi") && !FileExists(base + ".mpg")) {
            check.AddFormat("\t\tFile not found: %s%s!\n", base.c_str(), ".avi");
            check.AddFormat("\t\tFile not found: %s%s!\n", base.c_str(), ".mpg");
        }
        for (DWORD q = 0; q < qualities.GetSize(); ++q) {
            const CString picture = VideoPicture(folder, course, qualities[q], v);
            if (!FileExists(picture)) check.AddFormat("\t\tFile not found: %s\n", picture.c_str());
        }
    }
    for (DWORD i = 0; i < m_Questions.GetCount(); ++i) {
        const CxArray<CxWTag>& tags = m_Questions.GetAt(i)->m_Question.m_Tags;
        for (DWORD t = 0; t < tags.GetSize(); ++t) {
            const DWORD first = tags[t].GetFirstValue();
            // The low 16 bits hold the video type and the high 16 bits hold the paragraph. For
            // example, 0x000203EB means type 1003, paragraph 2.
            if ((first & 0xFFFF) != kVideoType) continue;
            const DWORD paragraph = first >> 16;
            const DWORD v = tags[t].GetSecondValue();
            const CString file = VideoFile(folder, course, v);
            // The video file is loaded anew for each paragraph tag, even when several tags name
            // the same video.
            CResVideoPicture video;
            if (!SerializeFile(file, false, video)) {
                check.AddFormat("\t\tCan not open: %s!\n", file.c_str());
            } else if (paragraph == 0 || paragraph > video.m_Paragraphs.GetCount()) {
                check.AddFormat("\t\tParagraph n\xB0%d of video %d does not exist for Item: %d\n", int(paragraph), int(v),
                                int(resourceId));
            } else if (video.m_Paragraphs.GetAt(paragraph - 1)->m_Text.m_Text.GetLength() == 0) {
                check.AddFormat("\t\tParagraph n\xB0%d of video %d is empty for Item: %d\n", int(paragraph), int(v),
                                int(resourceId));
            }
        }
    }
    return check.Passed();
}
