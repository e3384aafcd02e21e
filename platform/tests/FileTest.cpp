/*
 * Checks the CFile layer's Windows-style behaviour on a Linux file system. A failed open must
 * report a CFileException cause and an OS code, and that code must also become the last error,
 * with wording that DescribeSystemError takes from the errno behind it. Paths are passed in
 * Windows form through TestFolder::Win and checked on disk through Linux, Get and Put. Some cases
 * spell a name in another case than the one on disk. In the share-mode cases, the second open runs
 * both in a forked child through InChild and in this process, and its result is compared as
 * TryOpen's code.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>

#include "CFile.h"
#include "FailureCause.h"
#include "Win32Error.h"
#include "FileTestSupport.h"

namespace {

// Short names for the access modes that the tables below combine with share and create flags.
constexpr UINT kRead = CFile::modeRead;
constexpr UINT kWrite = CFile::modeWrite;
constexpr UINT kReadWrite = CFile::modeReadWrite;

// 0 when the open succeeds, else its Win32 error code.
int TryOpen(const std::string& path, UINT flags)
{
    // On failure the OS code comes from the exception that Open filled in. Returning it as a plain
    // int lets a child process carry it as its exit status through InChild, whose 0xFF mask keeps
    // small codes such as 32 intact.
    CFile file;
    CFileException error;
    if (file.Open(path.c_str(), flags, &error)) return 0;
    return static_cast<int>(error.m_lOsError);
}

}  // namespace

// Each row is a failing open checked two ways. Open with an exception pointer must return false
// and fill in the cause, OS code, file name and last error, and the throwing constructor must
// raise the same cause.
TEST(CFile, OpenFailuresGiveTheirCause)
{
    TestFolder t;
    // The folder is made as Diag, yet the folder rows open diag and expect 'Is a directory' rather
    // than a missing path, so the name matches regardless of case; RO.DGN finds ro.dgn the same
    // way.
    t.MakeFolder("Diag");
    // The next line gives ro.dgn mode 0444, so opening it for writing, or creating it again, is
    // denied.
    t.Put("ro.dgn", "x");
    ::chmod(t.Linux("ro.dgn").c_str(), 0444);
    // reason: the cause in words for a person (DescribeSystemError), as errno words it.
    struct Case { const char* name; std::string path; UINT flags; int cause; LONG osError; const char* reason; };
    // A missing last component gives fileNotFound with code 2, while a missing parent gives
    // badPath with code 3, even with modeCreate. A UNC path is also a bad path, and combining the
    // write and read-write flags is rejected as generic with code 87.
    const Case cases[] = {
        {"missing file", t.Win("Diag\\none.dgn"), kRead, CFileException::fileNotFound, 2, "No such file or directory"},
        {"missing folder", t.Win("NoFolder\\none.dgn"), kRead, CFileException::badPath, 3, "No such file or directory"},
        {"missing folder with create", t.Win("NoFolder\\new.dgn"), kWrite | CFile::modeCreate, CFileException::badPath, 3,
         "No such file or directory"},
        {"a folder", t.Win("diag"), kRead, CFileException::accessDenied, 5, "Is a directory"},
        {"a folder, regular files only", t.Win("diag"), kRead | CFile::modeRegularOnly, CFileException::accessDenied, 5,
         "Is a directory"},
        {"read-only file for writing", t.Win("RO.DGN"), kWrite, CFileException::accessDenied, 5, "Permission denied"},
        {"read-only file created again", t.Win("ro.dgn"), kWrite | CFile::modeCreate, CFileException::accessDenied, 5,
         "Permission denied"},
        {"UNC path", "\\\\server\\share\\a.dgn", kRead, CFileException::badPath, 3, "No such file or directory"},
        {"read and write both", t.Win("ro.dgn"), kWrite | kReadWrite, CFileException::generic, 87, "Invalid argument"},
    };
    for (const Case& c : cases) {
        CFile file;
        CFileException error;
        // The last error is cleared first so that the check below proves Open itself set it to the
        // row's code.
        SetLastError(0);
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error)) << c.name;
        EXPECT_EQ(error.m_cause, c.cause) << c.name;
        EXPECT_EQ(error.m_lOsError, c.osError) << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.osError)) << c.name;
        // The wording follows the errno recorded with the code, so the folder rows read 'Is a
        // directory' and the read-only rows 'Permission denied', although all four share code 5.
        EXPECT_EQ(DescribeSystemError(GetLastError()), c.reason) << c.name;
        // The exception keeps the path exactly as it was passed, backslashes included.
        EXPECT_STREQ(error.m_strFileName, c.path.c_str()) << c.name;
        EXPECT_FALSE(file.IsOpen()) << c.name;
        // The constructor throws the same, by value.
        try {
            // The constructor has no error out-parameter, so reaching the next line means it
            // opened a path that should have failed.
            CFile thrown(c.path.c_str(), c.flags);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.name;
        }
    }
    // Even the modeCreate attempt on the read-only file left its one byte, so a denied create does
    // not truncate first.
    EXPECT_EQ(t.Get("ro.dgn"), "x");
}

// The errno behind a code describes only the last error that came from it.
TEST(CFile, CausesInWordsComeFromTheLastErrorsErrno)
{
    // Each row runs steps that change the last error, then asks DescribeSystemError about a code
    // that may or may not be the last error's.
    struct Case { const char* name; std::function<void()> steps; DWORD code; const char* reason; };
    // A mapped errno stays attached to its code until another SetLastError replaces it. EISDIR and
    // EROFS both map to 5 but keep their own words, while 5 set directly has only its plain
    // wording. Codes 112 and 13, asked while the last error is something else, get their own
    // wording, and EBUSY's code 32 is worded as the code rather than the errno.
    const Case cases[] = {
        {"mapped and set", [] { SetLastError(Win32ErrorFromErrno(EISDIR)); }, 5, "Is a directory"},
        {"read-only file system", [] { SetLastError(Win32ErrorFromErrno(EROFS)); }, 5, "Read-only file system"},
        {"set without an errno", [] { SetLastError(5); }, 5, "Permission denied"},
        {"an errno mapped, another code set, then its code",
         [] {
             // The mapped code is thrown away here. Setting 2 next drops the errno, so the 5 set
             // afterwards carries none.
             static_cast<void>(Win32ErrorFromErrno(EISDIR));
             SetLastError(2);
             SetLastError(5);
         },
         5, "Permission denied"},
        {"a code mapped and not yet set",
         [] {
             // The mapping below is never set as the last error, yet the expected wording shows
             // EISDIR is still attached to 5.
             SetLastError(0);
             static_cast<void>(Win32ErrorFromErrno(EISDIR));
         },
         5, "Is a directory"},
        {"a code other than the last error's", [] { SetLastError(Win32ErrorFromErrno(EISDIR)); }, 112,
         "No space left on device"},
        {"a code of its own words", [] { SetLastError(Win32ErrorFromErrno(EBUSY)); }, 32, "in use by another program"},
        {"a code with no errno", [] { SetLastError(0); }, 13, "The data is invalid"},
    };
    for (const Case& c : cases) {
        // Every row calls SetLastError in its own steps, so no row's state carries into the next
        // row's expectation.
        c.steps();
        EXPECT_EQ(DescribeSystemError(c.code), c.reason) << c.name;
    }
}

// Writes two bytes at the start of f.bin under each flag set, starting either from ten bytes of
// content or from no file, and compares what is left on disk.
TEST(CFile, CreateTruncateAndNoTruncate)
{
    TestFolder t;
    struct Case { const char* name; bool exists; UINT flags; std::string want; };
    const Case cases[] = {
        {"create truncates", true, CFile::modeCreate | kWrite, "ab"},
        {"create without truncating keeps the tail", true, CFile::modeCreate | CFile::modeNoTruncate | kWrite, "ab23456789"},
        {"open for writing keeps the tail", true, kWrite, "ab23456789"},
        {"read-write keeps the tail", true, kReadWrite | CFile::shareExclusive, "ab23456789"},
        {"create makes a new file", false, CFile::modeCreate | kWrite, "ab"},
        {"create without truncating makes a new file", false, CFile::modeCreate | CFile::modeNoTruncate | kWrite, "ab"},
    };
    for (const Case& c : cases) {
        // Every row resets f.bin, so the result reflects only that row's flags.
        if (c.exists) t.Put("f.bin", "0123456789");
        else ::unlink(t.Linux("f.bin").c_str());
        {
            // Flags that failed to open would throw here and end the test, so every row must open.
            CFile file(t.Win("f.bin").c_str(), c.flags);
            // Every mode, including plain write on an existing file, starts at offset 0 rather
            // than at the end.
            EXPECT_EQ(file.GetPosition(), 0u) << c.name;
            // Overwriting positions 0 and 1 of '0123456789' leaves 'ab23456789' when nothing
            // truncated, and leaves 'ab' when modeCreate without modeNoTruncate emptied the file
            // first.
            file.Write("ab", 2);
            // GetFileName gives only the last component, not the whole Windows path passed in.
            EXPECT_EQ(std::string(file.GetFileName()), "f.bin") << c.name;
            file.Close();
            EXPECT_FALSE(file.IsOpen()) << c.name;
        }
        EXPECT_EQ(t.Get("f.bin"), c.want) << c.name;
    }
    // Plain write does not create: a missing file fails with the same code 2 as a missing file
    // opened for reading.
    EXPECT_EQ(TryOpen(t.Win("new.bin"), kWrite), 2) << "no create, no file";
}

// Drives one read-write handle through writing, seeking from each origin, reading, truncating and
// flushing. It then misuses a read-only handle and a closed one.
TEST(CFile, ReadWriteSeekAndLength)
{
    TestFolder t;
    CFile file(t.Win("data.bin").c_str(), CFile::modeCreate | kReadWrite | CFile::shareExclusive);
    file.Write("0123456789", 10);
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(file.GetPosition(), 10u);
    // Each row seeks, checks the new position and reads three bytes, which move the position on by
    // three before the next row.
    struct Case { LONGLONG offset; UINT from; ULONGLONG pos; const char* next3; };
    const Case cases[] = {
        {2, CFile::begin, 2, "234"}, {1, CFile::current, 6, "678"}, {-4, CFile::end, 6, "678"}, {-9, CFile::current, 0, "012"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file.Seek(c.offset, c.from), c.pos) << c.offset;
        char buf[3];
        EXPECT_EQ(file.Read(buf, 3), 3u) << c.offset;
        EXPECT_EQ(std::string(buf, 3), c.next3) << c.offset;
    }
    EXPECT_EQ(file.SeekToEnd(), 10u);
    char buf[4];
    // Reading at the end returns zero bytes and does not throw.
    EXPECT_EQ(file.Read(buf, 4), 0u) << "at the end";
    try {
        // Offset -11 from an end of 10 would be position -1, so the seek throws badSeek.
        file.Seek(-11, CFile::end);
        ADD_FAILURE() << "seek before the start";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badSeek);
    }
    // Shrinking to 4 keeps '0123', as the on-disk check after Close confirms.
    file.SetLength(4);
    EXPECT_EQ(file.GetLength(), 4u);
    file.Flush();
    file.Close();
    EXPECT_EQ(t.Get("data.bin"), "0123");

    // The earlier exclusive handle is closed, so this deny-write reader opens without conflict.
    CFile reader(t.Win("data.bin").c_str(), kRead | CFile::shareDenyWrite);
    try {
        // A handle opened for reading refuses writes with accessDenied.
        reader.Write("x", 1);
        ADD_FAILURE() << "write on a read-only open";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
    reader.Close();
    try {
        // After Close the object still exists, but any read throws invalidFile.
        reader.Read(buf, 1);
        ADD_FAILURE() << "read on a closed file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    }
}

// The share mode of one open against a second open from another process and
// from this process (another descriptor).
TEST(CFile, ShareModesBetweenProcesses)
{
    TestFolder t;
    t.Put("shared.dgn", "0123456789");
    // The file is created as shared.dgn but opened as Shared.dgn, so every open here also relies
    // on lookup ignoring case.
    const std::string path = t.Win("Shared.dgn");
    struct Case { const char* name; UINT held; UINT other; int want; };
    // The last test of this file maps 32 to sharingViolation, and 0 means the second open
    // succeeded. Compatibility mode conflicts like exclusive, and deny-read blocks readers but
    // admits writers.
    const Case cases[] = {
        {"deny-write refuses a writer", kRead | CFile::shareDenyWrite, kWrite | CFile::shareDenyNone, 32},
        {"deny-write refuses a read-writer", kRead | CFile::shareDenyWrite, kReadWrite | CFile::shareDenyNone, 32},
        {"deny-write admits a reader", kRead | CFile::shareDenyWrite, kRead | CFile::shareDenyNone, 0},
        {"deny-write admits a deny-write reader", kRead | CFile::shareDenyWrite, kRead | CFile::shareDenyWrite, 0},
        {"a reader refuses an exclusive open", kRead | CFile::shareDenyWrite, kRead | CFile::shareExclusive, 32},
        {"a writer refuses a deny-write reader", kWrite | CFile::shareDenyNone, kRead | CFile::shareDenyWrite, 32},
        {"exclusive refuses a reader", kReadWrite | CFile::shareExclusive, kRead | CFile::shareDenyNone, 32},
        {"exclusive refuses a writer", kWrite | CFile::shareExclusive, kWrite | CFile::shareDenyNone, 32},
        {"compatibility mode is exclusive", kRead | CFile::shareCompat, kRead | CFile::shareDenyNone, 32},
        {"deny-read refuses a reader", kWrite | CFile::shareDenyRead, kRead | CFile::shareDenyNone, 32},
        {"deny-read admits a writer", kWrite | CFile::shareDenyRead, kWrite | CFile::shareDenyNone, 0},
        {"deny-none admits a writer", kRead | CFile::shareDenyNone, kWrite | CFile::shareDenyNone, 0},
        {"two deny-none writers", kWrite | CFile::shareDenyNone, kReadWrite | CFile::shareDenyNone, 0},
    };
    for (const Case& c : cases) {
        // The held open stays alive while the other open is tried twice.
        CFile held(path.c_str(), c.held);
        // The child's TryOpen result comes back as its exit code, so a refused open reads 32 and
        // an abnormal end reads -1.
        EXPECT_EQ(InChild([&] { return TryOpen(path, c.other); }), c.want) << c.name << " (other process)";
        // A second descriptor in this same process is held to the same share rules as another
        // process.
        EXPECT_EQ(TryOpen(path, c.other), c.want) << c.name << " (same process)";
        held.Close();
        // Once the held handle is closed, the same open must succeed from a fresh process.
        EXPECT_EQ(InChild([&] { return TryOpen(path, c.other); }), 0) << c.name << " (after close)";
    }

    // A refused create leaves the file as it was.
    CFile reader(path.c_str(), kRead | CFile::shareDenyWrite);
    CFileException error;
    CFile writer;
    // A create with exclusive sharing, tried against a deny-write reader, is refused as a sharing
    // violation. The content check after the reader closes shows the file was not truncated.
    EXPECT_FALSE(writer.Open(path.c_str(), CFile::modeCreate | kWrite | CFile::shareExclusive, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    // Besides the cause, the last error is set to ERROR_SHARING_VIOLATION.
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    reader.Close();
    EXPECT_EQ(t.Get("shared.dgn"), "0123456789");
}

// A FIFO where a file is expected: the open answers at once instead of waiting for a peer.
TEST(CFile, OpeningAFifoDoesNotWait)
{
    TestFolder t;
    // A named pipe stands where a file is expected. Such an open normally blocks until a peer
    // opens the other end, and the rows show CFile answers at once instead.
    ASSERT_EQ(::mkfifo(t.Linux("pipe.dgn").c_str(), 0666), 0);
    const std::string path = t.Win("Pipe.dgn");
    struct Case { const char* name; UINT flags; int want; };
    const Case cases[] = {
        {"reader without a writer reads nothing", kRead | CFile::shareDenyWrite, 0},
        {"writer without a reader is refused", kWrite | CFile::shareExclusive, 5},
    };
    for (const Case& c : cases) {
        // The child returns the open's OS code, 0 when the read saw no data, or 100 if it read
        // bytes. An alarm kill makes InChild return -1, which no row expects.
        const int got = InChild([&] {
            ::alarm(5);  // a hang ends the child instead of the test run
            CFile file;
            CFileException error;
            if (!file.Open(path.c_str(), c.flags, &error)) return static_cast<int>(error.m_lOsError);
            char buf[4];
            return file.Read(buf, sizeof buf) == 0 ? 0 : 100;
        });
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// Each message names the cause and the file as passed. A null name reads 'an unnamed file', and an
// unknown cause such as 99 gets the unexpected-error wording.
TEST(CFileException, MessagesNameTheCauseAndFile)
{
    struct Case { int cause; const char* file; const char* want; };
    const Case cases[] = {
        {CFileException::none, "a.dgn", "No error occurred."},
        {CFileException::fileNotFound, "C:\\Diag\\AI1.dgn", "C:\\Diag\\AI1.dgn was not found."},
        {CFileException::badPath, "X:\\a", "All or part of the path X:\\a is not valid."},
        {CFileException::accessDenied, "a.dgn", "Access to a.dgn was denied."},
        {CFileException::sharingViolation, "a.dgn", "A sharing violation occurred while accessing a.dgn."},
        {CFileException::diskFull, "a.dgn", "The disk is full while accessing a.dgn."},
        {CFileException::endOfFile, "a.dgn", "An attempt was made to access a.dgn past its end."},
        {CFileException::sharingViolation, nullptr, "A sharing violation occurred while accessing an unnamed file."},
        {99, "a.dgn", "An unexpected error occurred while accessing a.dgn."},
    };
    // Every row passes -1 as the OS code, so only the cause and the file name vary between rows.
    for (const Case& c : cases)
        EXPECT_STREQ(CFileException(c.cause, -1, c.file).GetErrorMessage(), c.want) << c.cause;

    struct ArchiveCase { int cause; const char* want; };
    // Archive exceptions word their causes in terms of reading or writing the named file.
    const ArchiveCase archiveCases[] = {
        {CArchiveException::endOfFile, "An unexpected end of file was found while reading p.dgn."},
        {CArchiveException::badSchema, "p.dgn holds an object of an unsupported version."},
        {CArchiveException::badClass, "An unexpected object was found while reading p.dgn."},
        {CArchiveException::generic, "An unexpected error occurred while reading or writing p.dgn."},
    };
    for (const ArchiveCase& c : archiveCases)
        EXPECT_STREQ(CArchiveException(c.cause, "p.dgn").GetErrorMessage(), c.want) << c.cause;
}

TEST(CFileException, CausesOfOsErrorsAndErrno)
{
    struct Case { LONG os; int cause; };
    // Some codes share a cause: 3 and 206 both give badPath, and 87 and -1 both give generic.
    const Case cases[] = {
        {0, CFileException::none}, {2, CFileException::fileNotFound}, {3, CFileException::badPath},
        {4, CFileException::tooManyOpenFiles}, {5, CFileException::accessDenied}, {6, CFileException::invalidFile},
        {29, CFileException::hardIO}, {32, CFileException::sharingViolation}, {33, CFileException::lockViolation},
        {38, CFileException::endOfFile}, {112, CFileException::diskFull}, {131, CFileException::badSeek},
        {206, CFileException::badPath}, {87, CFileException::generic}, {-1, CFileException::generic},
    };
    for (const Case& c : cases) EXPECT_EQ(CFileException::OsErrorToException(c.os), c.cause) << c.os;

    struct ErrnoCase { int err; int cause; };
    // EROFS maps like EACCES to accessDenied, while EEXIST has no cause of its own and gives
    // generic.
    const ErrnoCase errnoCases[] = {
        {ENOENT, CFileException::fileNotFound}, {ENOTDIR, CFileException::badPath}, {EACCES, CFileException::accessDenied},
        {EROFS, CFileException::accessDenied}, {EMFILE, CFileException::tooManyOpenFiles}, {ENOSPC, CFileException::diskFull},
        {EIO, CFileException::hardIO}, {EBADF, CFileException::invalidFile}, {EEXIST, CFileException::generic},
    };
    for (const ErrnoCase& c : errnoCases) EXPECT_EQ(CFileException::ErrnoToException(c.err), c.cause) << c.err;
}
