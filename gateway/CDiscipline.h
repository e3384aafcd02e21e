// One opened discipline: its section's description, its roots and data
// folder, its glossary and grammar, the copy of its type-2000 entries, its
// resource-info lists and the lesson and testable data Rerorovid makes for
// it. The discipline table owns it (Coursebase.cpp).
#pragma once

#include "CDisciplineInfo.h"
#include "CGloV6Impl.h"
#include "CGramV6Impl.h"
#include "CKeyedObArray.h"
#include "COwningObArray.h"
#include "CObject.h"
#include "CResMedia2000Entry.h"
#include "CString.h"
#include "Types.h"

class CContentDatabase;
class CLessonsData;
class CResourceInfos;
class CTestableData;

class CDiscipline : public CObject {
public:
    CDiscipline();
    // Frees the lesson and testable data through Rerorovid, and the
    // database and resource-info lists when the remover has not.
    ~CDiscipline() override;
    CDiscipline(const CDiscipline&) = delete;
    CDiscipline& operator=(const CDiscipline&) = delete;

    // Never stored: does nothing.
    void Serialize(CArchive& ar) override;

    // The root a key's root kind chooses: 1 URL, 2 UNC, any other Local.
    const CString& GetRoot(DWORD rootKind) const;

    CContentDatabase* m_pDatabase = nullptr;  // made only by cgOpen_Database
    CDisciplineInfo m_Info;
    CString m_strLocalRoot;
    CString m_strUNCRoot;
    CString m_strURLRoot;
    CString m_strDataFolder;
    CGloV6Impl m_Glossary;
    CGramV6Impl m_Grammar;
    CKeyedObArray<DWORD, CResMedia2000Entry> m_Names;
    CResourceInfos* m_pResourceInfos = nullptr;
    CLessonsData* m_pLessonsData = nullptr;
    CTestableData* m_pTestableData = nullptr;
};

// Its archive form is empty: the discipline table stores only its keys.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CDiscipline> = 0;
