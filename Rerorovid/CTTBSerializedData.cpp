#include "CTTBSerializedData.h"

#include <new>

#include "CException.h"
#include "CFile.h"
#include "CSaveFile.h"

bool CTTBSerializedData::Load(const CString& path)
{
    Reset();
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        CArchive ar(&file, CArchive::load);
        LONG version;
        ar >> version;
        if (version == 2 || version == 3) Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        Reset();
        return false;
    } catch (const std::bad_alloc&) {
        Reset();
        return false;
    }
    return true;
}

bool CTTBSerializedData::Save(const CString& path)
{
    try {
        CSaveFile file(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
        CArchive ar(&file, CArchive::store);
        ar << VERSION;
        Serialize(ar);
        ar.Close();
        file.Commit();
    } catch (const CException&) {
        return false;
    }
    return true;
}
