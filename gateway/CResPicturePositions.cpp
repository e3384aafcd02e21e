/*
 * Handles the picture-positions resource. It archives the value, picture number, group byte,
 * position ids and strings after the common head. CheckContent checks that the picture's .swf and
 * its type-1006 resource file exist. It then loads that file and checks that each position id is
 * one of its keys.
 */
#include "CResPicturePositions.h"

#include "CCheckReport.h"
#include "CResMedia1006.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResPicturePositions, CResource)

CResPicturePositions::CResPicturePositions() = default;

CResPicturePositions::~CResPicturePositions() = default;

void CResPicturePositions::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_dwValue << m_dwPicture << m_byGroup;
    else ar >> m_dwValue >> m_dwPicture >> m_byGroup;
    m_Positions.Serialize(ar);
    m_Strings.Serialize(ar);
}

bool CResPicturePositions::CheckContent(const CString& folder, const CxArray<BYTE>&, CString* report,
                                        DWORD resourceId)
{
    CCheckReport check(report);
    const int course = int(GetCourseNumber(resourceId));
    const int type = int(CResMedia1006::TYPE_ID);
    CString picture, file;
    // Only quality 3 is looked at; for course 3 and picture 42 the path ends in
    // C0003\r0001006\Q3\p0000042.swf.
    picture.Format("%sC%04d\\r%07d\\Q3\\p%07d.swf", folder.c_str(), course, type, int(m_dwPicture));
    if (!FileExists(picture)) check.AddFormat("\t\tFile not found: %s!\n", picture.c_str());
    file.Format("%sC%04d\\r%07d\\r%07d.ars", folder.c_str(), course, type, int(m_dwPicture));
    if (!FileExists(file)) {
        check.AddFormat("\t\tFile not found: %s!\n", file.c_str());
        // Without the type-1006 file the ids cannot be checked, so the check ends here as failed.
        return false;
    }
    CResMedia1006 positions;
    // A file that does not load is reported, and no position id is checked.
    if (!SerializeFile(file, false, positions)) {
        check.AddFormat("\t\tCan not open file: %s!\n", file.c_str());
    } else {
        // Each id missing from the loaded positions adds one line, so an id listed twice is
        // reported twice.
        for (DWORD i = 0; i < m_Positions.GetSize(); ++i)
            if (!positions.m_Positions.Find(m_Positions[i], nullptr))
                check.AddFormat("\t\tPositon Id: %d not found for Item : %d!\n", int(m_Positions[i]), int(resourceId));
    }
    return check.Passed();
}
