/*
 * Builds and loads the type-9 info list, which adds a byte index after the infos recording whether
 * each resource holds any string.
 */
#include "CResPictureWordAssociationInfos.h"

#include "CResInfoWriter.h"
#include "CResPictureWordAssociation.h"

IMPLEMENT_DYNAMIC(CResPictureWordAssociationInfos, CResPlainInfos)

CResPictureWordAssociationInfos::CResPictureWordAssociationInfos() = default;

CResPictureWordAssociationInfos::~CResPictureWordAssociationInfos() = default;

bool CResPictureWordAssociationInfos::Load(const CString& file)
{
    // Loads the infos and then the byte index that follows them in the same file.
    return LoadWithIndex(file, m_Index);
}

bool CResPictureWordAssociationInfos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CResPictureWordAssociation work;
    CResByteIndex index;
    return CResInfoWriter::Generate(
        scanFolder, destFolder, work,
        [&](DWORD number) {
            // Runs once per loaded resource, so each number gets one entry: 2 strings give 1 and
            // no string gives 0. The group byte is still returned as the group key.
            index.Add(number, BYTE(work.m_Strings.GetSize() > 0 ? 1 : 0));
            return work.m_byGroup;
        },
        &index);
}
