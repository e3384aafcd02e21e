/*
 * Keeps, per thread, the cause of the last failure and a list of warnings, and turns platform
 * exceptions, Win32 codes and errno values into short English reasons. SetFailureCause overwrites
 * the single cause, GetFailureCause copies it out and ClearFailureCause empties it, so a caller
 * clears, calls, then reads. NoteWarning appends unless the same file and text are already listed,
 * and TakeWarnings hands the list over and leaves it empty. DescribeSystemError tries its own
 * wording table first, then errno text, then the system message.
 */
#include "FailureCause.h"

#include <cerrno>
#include <cstring>

#include "CException.h"
#include "SystemMessages.h"
#include "Win32Error.h"

namespace {

// One per thread, so a failure recorded on one thread never overwrites another's; each
// SetFailureCause replaces both fields of the previous value.
thread_local FailureCause t_cause;
// Grows until TakeWarnings empties it; NoteWarning keeps out exact duplicates.
thread_local std::vector<FailureCause> t_warnings;

std::string FileReason(const CFileException& e)
{
    // An operating-system code, when positive, is more specific than the generic cause and wins;
    // zero or a negative value falls through to the cause switch.
    if (e.m_lOsError > 0) return DescribeSystemError(static_cast<DWORD>(e.m_lOsError));
    switch (e.m_cause) {
    case CFileException::fileNotFound: return "not found";
    case CFileException::badPath: return "the path is not valid";
    case CFileException::accessDenied: return "access denied";
    case CFileException::sharingViolation: return "in use by another program";
    case CFileException::diskFull: return "the disk is full";
    case CFileException::endOfFile: return "the file ends early";
    case CFileException::invalidFile: return "not in the expected format (damaged)";
    default: return "cannot be read or written";
    }
}

std::string ArchiveReason(const CArchiveException& e)
{
    // Every archive cause not listed is reported as damage.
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
    // Checked most specific first. The file name the exception carries wins, and file is used only
    // when that name is empty; any other exception type gives its own message.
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

namespace {

// Win32 codes in words of their own, where errno has none or worse ones.
struct Words {
    DWORD code;
    const char* text;
};
// Searched before any errno mapping, so a code listed here never gets strerror's text: code 32
// yields "in use by another program".
constexpr Words kWords[] = {
    {15, "no such drive"},
    {32, "in use by another program"},
    {33, "locked by another program"},
    {38, "the file ends early"},
    {123, "the name is not valid"},
    {161, "the path is not valid"},
    {1392, "the file is damaged"},
};

// The errno a Win32 code stands for; 0 none.
int ErrnoOf(DWORD code)
{
    // Several codes share one errno; any code not listed gives 0, which sends DescribeSystemError
    // on to the system message.
    switch (code) {
    case 2:
    case 3: return ENOENT;
    case 4: return EMFILE;
    case 5: return EACCES;
    case 6: return EBADF;
    case 8:
    case 14: return ENOMEM;
    case 17: return EXDEV;
    case 19: return EROFS;
    case 29:
    case 30: return EIO;
    case 39:
    case 112: return ENOSPC;
    case 80:
    case 183: return EEXIST;
    case 87:
    case 131: return EINVAL;
    case 132: return ESPIPE;
    case 145: return ENOTEMPTY;
    case 206: return ENAMETOOLONG;
    case 267: return ENOTDIR;
    default: return 0;
    }
}

}  // namespace

std::string DescribeErrno(int err)
{
    // glibc's strerrordesc_np gives null for a value it does not know, so 9999 yields "error
    // 9999".
    const char* text = ::strerrordesc_np(err);
    return text ? text : "error " + std::to_string(err);
}

std::string DescribeSystemError(DWORD code)
{
    for (const Words& w : kWords)
        if (w.code == code) return w.text;
    // errno's words (untranslated, as strerror gives them in English): those
    // of the errno the code came from, else of the one it stands for.
    int err = ErrnoBehind(code);
    // An errno recorded behind the code takes precedence over the fixed mapping; for code 5 with
    // none behind it, ErrnoOf gives EACCES and the reason is "Permission denied".
    if (!err) err = ErrnoOf(code);
    if (err)
        if (const char* text = ::strerrordesc_np(err)) return text;
    // Last resort: trailing whitespace such as a line end is trimmed, and an empty message becomes
    // "error N" with the decimal code.
    CString text = FormatSystemMessage(code);
    text.TrimRight();
    if (text.IsEmpty()) text.Format("error %lu", static_cast<unsigned long>(code));
    std::string reason = text.c_str();
    // One clause: "The system cannot find the file specified." loses its stop.
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    return reason;
}

// A copy, so later failures on this thread do not change what the caller holds.
FailureCause GetFailureCause() { return t_cause; }

void ClearFailureCause() { t_cause = FailureCause(); }

void NoteWarning(const CString& file, const std::string& what)
{
    // Linear search: an identical file and text pair is kept once, however often it is noted.
    for (const FailureCause& noted : t_warnings)
        if (noted.file == file && noted.reason == what) return;
    t_warnings.push_back(FailureCause{file, what});
}

std::vector<FailureCause> TakeWarnings()
{
    std::vector<FailureCause> taken;
    // Swapping hands the whole list over and leaves the thread's list empty for the next command.
    taken.swap(t_warnings);
    return taken;
}
