/*
 * Tears down a discipline and the data it owns: the resource infos are deleted directly, and the
 * lessons and testable data are released through CDiagnosisInt. GetRoot picks one of the three
 * root paths by kind.
 */
#include "CDiscipline.h"

#include <cassert>

#include "CDiagnosisInt.h"
#include "CDisciplineKey.h"
#include "CResourceInfos.h"

CDiscipline::CDiscipline() = default;

CDiscipline::~CDiscipline()
{
    // The database must already be detached when the discipline is destroyed.
    assert(!m_pDatabase);
    delete m_pResourceInfos;
    m_pLessonsData = CDiagnosisInt::DeleteLessonsData(m_pLessonsData);
    m_pTestableData = CDiagnosisInt::DeleteTestableData(m_pTestableData);
}

void CDiscipline::Serialize(CArchive&) {}

const CString& CDiscipline::GetRoot(DWORD rootKind) const
{
    // Any kind other than URL or UNC falls back to the local root.
    if (rootKind == CDisciplineKey::ROOT_URL) return m_strURLRoot;
    if (rootKind == CDisciplineKey::ROOT_UNC) return m_strUNCRoot;
    return m_strLocalRoot;
}
