#include "FailureCause.h"

#include "CException.h"
#include "SystemMessages.h"

namespace {

thread_local FailureCause t_cause;

std::string FileReason(const CFileException& e)
{
    if (e.m_lOsError > 0) return DescribeSystemError(static_cast<DWORD>(e.m_lOsError));
    switch (e.m_cause) {
    case CFileException::fileNotFound: return "not found";
    case CFileException::badPath: return "the path is not valid";
    case CFileException::accessDenied: return "access denied";
    case CFileException::sharingViolation: return "in use by another program";
    case CFileException::diskFull: return "the disk is full";
    case CFileException::endOfFile: return "the file ends early";
    default: return "cannot be read or written";
    }
}

std::string ArchiveReason(const CArchiveException& e)
{
    switch (e.m_cause) {
    case CArchiveException::endOfFile: return "the file ends early (truncated or damaged)";
    case CArchiveException::badIndex: return "not in the expected format (damaged)";
    case CArchiveException::badClass: return "holds an unexpected object (damaged)";
    case CArchiveException::badSchema: return "written in a version this program does not read";
    default: return "cannot be read (damaged)";
    }
}

}  // namespace

void SetFailureCause(const CString& file, const std::string& reason)
{
    t_cause.file = file;
    t_cause.reason = reason;
}

void SetFailureCause(const CException& error, const CString& file)
{
    if (const auto* e = dynamic_cast<const CFileException*>(&error)) {
        SetFailureCause(e->m_strFileName.IsEmpty() ? file : e->m_strFileName, FileReason(*e));
    } else if (const auto* a = dynamic_cast<const CArchiveException*>(&error)) {
        SetFailureCause(a->m_strFileName.IsEmpty() ? file : a->m_strFileName, ArchiveReason(*a));
    } else if (dynamic_cast<const CMemoryException*>(&error)) {
        SetFailureCause(file, "out of memory (the file may be damaged)");
    } else {
        SetFailureCause(file, error.GetErrorMessage().c_str());
    }
}

std::string DescribeSystemError(DWORD code)
{
    CString text = FormatSystemMessage(code);
    text.TrimRight();
    if (text.IsEmpty()) text.Format("error %lu", static_cast<unsigned long>(code));
    std::string reason = text.c_str();
    // One clause: "The system cannot find the file specified." loses its stop.
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    return reason;
}

FailureCause GetFailureCause() { return t_cause; }

void ClearFailureCause() { t_cause = FailureCause(); }
