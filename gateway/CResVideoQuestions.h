// Video questions (type 8): questions asked about the videos (type 1003) that
// the resource's tags name, and a group byte.
//
// Tags: kind 3 with first value 1003 names a video resource of the same
// course by its number (second value). Question texts point to a paragraph
// of a video (CVideoQuestion).
//
// File, after the head of CResource: DWORD 8 (another value is refused as a
// wrong magic is), BYTE m_byGroup, the questions (DWORD count and the
// questions).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CResource.h"
#include "CString.h"
#include "CVideoQuestionList.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResVideoQuestions : public CResource {
    DECLARE_DYNAMIC(CResVideoQuestions)
public:
    static constexpr DWORD TYPE_ID = 8;

    CResVideoQuestions();
    ~CResVideoQuestions() override;

    void Serialize(CArchive& ar) override;

    DWORD GetTypeId() const override { return TYPE_ID; }
    // For each video the tags name (course of resourceId): its type-1003
    // file, its video from Q3 (".avi", else ".mpg"), and its picture
    // "p%07d.swf" for each quality where the source has one. False with no
    // tag at all, or when a named video's file or video is missing: then
    // nothing is written. False at the first folder or copy that fails.
    [[nodiscard]] bool CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                      const char* source) override;
    // "\t\tLinks not found for Item: %d!\n" alone with no tag; otherwise per
    // named video the two lines of a video in neither form in Q3
    // ("\t\tFile not found: %s%s!\n" with ".avi", then ".mpg") and
    // "\t\tFile not found: %s\n" per quality missing its picture; then per
    // paragraph tag of the questions "\t\tCan not open: %s!\n" for a video
    // file that does not load, or the paragraph lines: one that does not
    // exist (numbers from 1; paragraph 0 does not exist) or is empty.
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    CVideoQuestionList m_Questions;
    BYTE m_byGroup = 0;
};
