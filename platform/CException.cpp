/*
 * Turns file and archive failure causes into message texts, and maps Win32 error codes and errno
 * values onto file causes. Each message fills the stored file name into its one %s, with a fixed
 * wording when the name is empty. Causes without a text of their own, generic among them, fall to
 * a general message.
 */
#include "CException.h"

#include "Win32Error.h"

namespace {

// Keeps the messages readable when the exception was made without a file name.
CString NameOr(const CString& name) { return name.IsEmpty() ? CString("an unnamed file") : name; }

CString Fill(const char* text, const CString& name)
{
    CString s;
    // The explicit cast hands Format a char pointer, as a variadic %s needs, rather than a CString
    // object.
    s.Format(text, static_cast<const char*>(NameOr(name)));
    return s;
}

}  // namespace

CString CFileException::GetErrorMessage() const
{
    // m_cause is a plain int, so values outside the enum reach the default text.
    switch (m_cause) {
    case none: return "No error occurred.";
    case fileNotFound: return Fill("%s was not found.", m_strFileName);
    case badPath: return Fill("All or part of the path %s is not valid.", m_strFileName);
    case tooManyOpenFiles: return Fill("Too many files are open to open %s.", m_strFileName);
    case accessDenied: return Fill("Access to %s was denied.", m_strFileName);
    case invalidFile: return Fill("An invalid file handle was used with %s.", m_strFileName);
    case removeCurrentDir: return Fill("%s is the current folder and cannot be removed.", m_strFileName);
    case directoryFull: return Fill("%s could not be created: the folder is full.", m_strFileName);
    case badSeek: return Fill("A seek failed on %s.", m_strFileName);
    case hardIO: return Fill("A hardware input/output error occurred while accessing %s.", m_strFileName);
    case sharingViolation: return Fill("A sharing violation occurred while accessing %s.", m_strFileName);
    case lockViolation: return Fill("A locking violation occurred while accessing %s.", m_strFileName);
    case diskFull: return Fill("The disk is full while accessing %s.", m_strFileName);
    case endOfFile: return Fill("An attempt was made to access %s past its end.", m_strFileName);
    default: return Fill("An unexpected error occurred while accessing %s.", m_strFileName);
    }
}

// Several Win32 codes share one cause, and unlisted codes give generic, including -1, the value
// for no code. For example, 206 (name too long) gives badPath, and both 39 and 112 give diskFull.
int CFileException::OsErrorToException(LONG osError)
{
    switch (osError) {
    // Zero is success, so it maps to none rather than generic.
    case 0: return none;
    case 2: return fileNotFound;  // file not found
    case 3:                       // path not found
    case 15:                      // invalid drive
    case 53:                      // bad network path
    case 67:                      // bad network name
    case 123:                     // invalid name
    case 161:                     // bad path name
    case 206: return badPath;     // name too long
    case 4: return tooManyOpenFiles;
    case 5:                       // access denied
    case 19:                      // write protected
    case 65: return accessDenied; // network access denied
    case 6: return invalidFile;   // invalid handle
    case 16: return removeCurrentDir;
    case 82: return directoryFull;  // cannot make
    case 25:                        // seek error
    case 131:                       // negative seek
    case 132: return badSeek;       // seek on device
    case 21:                        // not ready
    case 23:                        // CRC error
    case 27:                        // sector not found
    case 29:                        // write fault
    case 30:                        // read fault
    case 31: return hardIO;         // device failure
    case 32:                        // sharing violation
    case 36: return sharingViolation;
    case 33:                        // lock violation
    case 158:                       // not locked
    case 167: return lockViolation; // lock failed
    case 39:                        // handle disk full
    case 112: return diskFull;
    case 38: return endOfFile;
    default: return generic;
    }
}

int CFileException::ErrnoToException(int err)
{
    // The errno goes through Win32ErrorFromErrno first, so an errno and the Win32 code it is
    // turned into always give the same cause.
    return OsErrorToException(static_cast<LONG>(Win32ErrorFromErrno(err)));
}

CString CArchiveException::GetErrorMessage() const
{
    // As with the file messages, generic and unknown causes take the default text.
    switch (m_cause) {
    case none: return "No error occurred.";
    case readOnly: return Fill("An attempt was made to write to %s while it was being loaded.", m_strFileName);
    case endOfFile: return Fill("An unexpected end of file was found while reading %s.", m_strFileName);
    case writeOnly: return Fill("An attempt was made to read from %s while it was being stored.", m_strFileName);
    case badIndex: return Fill("%s has an invalid format.", m_strFileName);
    case badClass: return Fill("An unexpected object was found while reading %s.", m_strFileName);
    case badSchema: return Fill("%s holds an object of an unsupported version.", m_strFileName);
    default: return Fill("An unexpected error occurred while reading or writing %s.", m_strFileName);
    }
}
