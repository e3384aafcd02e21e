/*
 * Reads the whole m_Infos collection from one file through SerializeFile in load mode, then
 * answers per resource number its has-text and has-media bytes. Both queries return false for an
 * unknown number and leave out untouched; out may be null to test presence only.
 */
#include "CResMedia1005Infos.h"

#include "FileContentAndFolderTrees.h"

IMPLEMENT_DYNAMIC(CResMedia1005Infos, CResInfoList)

CResMedia1005Infos::CResMedia1005Infos() = default;

CResMedia1005Infos::~CResMedia1005Infos() = default;

bool CResMedia1005Infos::Load(const CString& file)
{
    return SerializeFile(file, false, m_Infos);
}

bool CResMedia1005Infos::HasText(DWORD id, BYTE* out) const
{
    const CResMedia1005Entry* entry = m_Infos.Find(id);
    if (!entry) return false;
    if (out) *out = entry->m_byHasText;
    return true;
}

bool CResMedia1005Infos::HasMedia(DWORD id, BYTE* out) const
{
    const CResMedia1005Entry* entry = m_Infos.Find(id);
    if (!entry) return false;
    if (out) *out = entry->m_byHasMedia;
    return true;
}
