#include "CResInfoList.h"

#include "CFile.h"

IMPLEMENT_DYNAMIC(CResInfoList, CObject)

CResInfoList::CResInfoList() = default;

CResInfoList::~CResInfoList() = default;

bool CResInfoList::Load(const CString& /*file*/)
{
    return false;
}

BYTE CResInfoList::GetResourceByte(DWORD /*id*/)
{
    return 1;
}

bool CResInfoList::LoadThrough(const CString& file, const std::function<void(CArchive&)>& read)
{
    CFile f;
    if (!f.Open(file, CFile::modeRead | CFile::shareDenyNone)) return false;
    try {
        CArchive ar(&f, CArchive::load, 4096);
        read(ar);
        ar.Close();
        f.Close();
    } catch (...) {
        // The platform's exceptions and any other.
        f.Abort();
        return false;
    }
    return true;
}
