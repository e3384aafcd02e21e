/*
 * Releases what a discipline owns when it goes away, and picks one of its three roots by the root
 * kind a key carries.
 */
#include "CDiscipline.h"

#include "CContentDatabase.h"
#include "CDiagnosisInt.h"
#include "CDisciplineKey.h"
#include "CResourceInfos.h"

CDiscipline::CDiscipline() = default;

CDiscipline::~CDiscipline()
{
    // cgClose closes the database; one left at unload goes here.
    delete m_pDatabase;
    // Both pointers start null, and delete of null does nothing, so a discipline whose database or
    // lists were never made ends here too.
    delete m_pResourceInfos;
    // Each field takes back whatever the matching delete call returns.
    m_pLessonsData = CDiagnosisInt::DeleteLessonsData(m_pLessonsData);
    m_pTestableData = CDiagnosisInt::DeleteTestableData(m_pTestableData);
}

void CDiscipline::Serialize(CArchive&) {}

const CString& CDiscipline::GetRoot(DWORD rootKind) const
{
    if (rootKind == CDisciplineKey::ROOT_URL) return m_strURLRoot;
    if (rootKind == CDisciplineKey::ROOT_UNC) return m_strUNCRoot;
    return m_strLocalRoot;
}
