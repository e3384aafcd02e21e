/*
 * Reads and writes a file list in archive form: a magic value, a version, the total size, a
 * relative flag, a name and a stored date, then a CRC array, a size array of the same count and
 * that many paths. Load parses into a local list and copies it into this one only when the whole
 * file has been read, so a failed load leaves this list unchanged and records its cause through
 * SetFailureCause. Save writes through a CSaveFile and commits it with CommitTogether. When only
 * the folder could not be flushed, Save reports that through unflushed and not as a failure.
 * ComputeFileCrc feeds a file's bytes, from an offset on, into a CRC.
 */
#include "CXflList.h"

#include <cstring>
#include <string>
#include <vector>

#include "CArchive.h"
#include "CFile.h"
#include "CSaveFile.h"
#include "FailureCause.h"

namespace {

// An array in its archive form: element size, count, grow-by, raw elements.
// Only 4-byte elements, and expected elements when expected is not null.
void ReadArray(CArchive& ar, CxArray<DWORD>& array, const DWORD* expected)
{
    DWORD elementSize = 0, count = 0, growBy = 0;
    ar >> elementSize >> count >> growBy;
    // Any element size other than four bytes is treated as a damaged file.
    if (elementSize != sizeof(DWORD)) ar.ThrowEndOfFile();
    // Used by Load to require the size array to match the CRC array's count.
    if (expected && count != *expected) ar.ThrowEndOfFile();
    std::vector<DWORD> values;
    ar.ReadValues(values, count);  // checks the count against the bytes left first
    // An all-ones grow-by is the stored form of -1.
    array.SetSize(count, growBy == 0xFFFFFFFF ? -1 : static_cast<int>(growBy));
    if (count) std::memcpy(array.GetData(), values.data(), values.size() * sizeof(DWORD));
}

void CopyArray(CxArray<DWORD>& to, const CxArray<DWORD>& from)
{
    to.SetSize(from.GetSize(), static_cast<int>(from.GetGrowBy()));
    if (from.GetSize()) std::memcpy(to.GetData(), from.GetData(), from.GetSize() * sizeof(DWORD));
}

}  // namespace

void CXflList::CopyFrom(const CXflList& other)
{
    // Without this check, emptying m_crcs and m_sizes below would also empty the source.
    if (this == &other) return;
    // What allocates comes first, so that a failure leaves this list whole.
    CStringArray paths;
    paths.Copy(other.m_paths);
    CxArray<DWORD> crcs, sizes;
    CopyArray(crcs, other.m_crcs);
    CopyArray(sizes, other.m_sizes);
    m_crcs.SetSize(0);
    m_sizes.SetSize(0);
    CopyArray(m_crcs, crcs);
    CopyArray(m_sizes, sizes);
    m_paths.Copy(paths);
    m_name = other.m_name;
    m_date = other.m_date;
    m_totalSize = other.m_totalSize;
    m_relative = other.m_relative;
}

bool CXflList::Load(const char* path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
        SetFailureCause(path, DescribeSystemError(GetLastError()));
        return false;
    }
    CXflList read;
    try {
        CArchive ar(&file, CArchive::load);
        DWORD magic = 0, version = 0;
        ar >> magic;
        if (magic != kMagic) {
            SetFailureCause(path, "not a file list (no \"XFL \" at its start)");
            return false;
        }
        ar >> version;
        // Newer versions are refused; older ones are read with the same layout.
        if (version > kVersion) {
            SetFailureCause(path, "version " + std::to_string(version) + " not supported");
            return false;
        }
        BYTE relative = 0;
        DWORD date = 0;
        ar >> read.m_totalSize >> relative;
        // Only the byte value 1 counts as relative; any other value reads as not relative.
        read.m_relative = relative == 1;
        ar >> read.m_name >> date;
        read.m_date = CTime::FromStored32(date);
        ReadArray(ar, read.m_crcs, nullptr);
        const DWORD count = read.m_crcs.GetSize();
        ReadArray(ar, read.m_sizes, &count);
        // Each path takes at least its length byte.
        if (ar.ReadCheckedCount(1) != count) ar.ThrowEndOfFile();
        read.m_paths.SetSize(count);
        for (DWORD i = 0; i < count; ++i) ar >> read.m_paths[i];
        ar.Close();
    } catch (const CException& e) {
        SetFailureCause(e, path);
        return false;
    } catch (const std::exception&) {
        SetFailureCause(path, "cannot be read (damaged)");
        return false;
    }
    file.Abort();
    // Reached only after the whole file parsed, so this list changes on success alone.
    CopyFrom(read);
    return true;
}

bool CXflList::Save(const char* path, std::string* unflushed)
{
    // Cleared first, so an empty string after a true return means the folder was flushed.
    if (unflushed) unflushed->clear();
    CSaveFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
        SetFailureCause(path, DescribeSystemError(GetLastError()));
        return false;
    }
    try {
        CArchive ar(&file, CArchive::store);
        // The write order must match Load's read order field for field.
        ar << kMagic << kVersion << m_totalSize << static_cast<BYTE>(m_relative ? 1 : 0) << m_name
           << m_date.ToStored32();
        m_crcs.Serialize(ar);
        m_sizes.Serialize(ar);
        m_paths.Serialize(ar);
        ar.Close();
    } catch (const CException& e) {
        file.Abort();
        SetFailureCause(e, path);
        return false;
    } catch (const std::exception&) {
        file.Abort();
        SetFailureCause(path, "cannot be written");
        return false;
    }
    // Committed as the joint commit does, which tells a list in place whose
    // folder alone was not flushed.
    CSaveFile* const saves[1] = {&file};
    CommitFailure failure;
    if (!CommitTogether(saves, 1, &failure)) {
        const std::string why = DescribeSystemError(GetLastError());
        // If the new file is not in place, the list file is unchanged and the save fails.
        // Otherwise the save counts as done, and only the reason the folder was not flushed is
        // returned.
        if (!failure.placed) {
            SetFailureCause(path, why);
            return false;
        }
        if (unflushed) *unflushed = why;
    }
    return true;
}

bool ComputeFileCrc(CxCRC32& crc, const char* path, LONG offset)
{
    // A negative offset fails without opening the file.
    if (offset < 0) return false;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary | CFile::modeRegularOnly))
        return false;
    // The file is closed whatever the update returns, and that result is the function's result.
    const bool whole = crc.UpdateFromCFile(file, static_cast<DWORD>(offset));
    file.Abort();
    return whole;
}
