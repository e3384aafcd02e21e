/*
 * Opens database connections through ODBC drivers for SQLite files, Access (Jet or ACE) files and
 * PostgreSQL servers, runs statements and tracks transactions. Open parses the connection text
 * into attributes. A DBQ file is identified by its first bytes; without DBQ, a PostgreSQL driver
 * name or a server attribute is required. It builds the driver's connection text, connects a fresh
 * DbSession, and only then stores the session, engine and file in Impl. An Access file stays open
 * and reaches the driver by descriptor, after mdbtools' programs have read it whole in time- and
 * memory-limited child processes. Execute rewrites CREATE TABLE text for SQLite and PostgreSQL,
 * and transaction calls reach only drivers whose traits allow transactions.
 */
#include "CDbConnection.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "AtomicFile.h"
#include "ChildProcess.h"
#include "DbSession.h"
#include "FailureCause.h"
#include "PathMap.h"
#include "SqliteVfs.h"
#include "SystemFolders.h"
#include "Win32Error.h"

#ifndef VELMORA_MULTIARCH
// This default is used when the build defines no VELMORA_MULTIARCH; it names the library folder
// under /usr/lib where the drivers are looked for.
#define VELMORA_MULTIARCH "x86_64-linux-gnu"
#endif

namespace {

const char16_t kSource[] = u"CDbConnection";

// Every refusal in this file is thrown as a CDbError carrying kSource and the description
// converted to UTF-16.
[[noreturn]] void Refuse(HRESULT error, const std::string& description)
{
    throw CDbError(error, kSource, DbUtf16(description));
}

// Compares ASCII letters without regard to case and every other byte exactly. For example, "dbq"
// matches "DBQ".
bool SameAscii(const std::string& a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The first attribute in text order that matches any of the names wins. For example,
// "Host=b;Server=a" asked for {"Server", "Host"} gives b.
const std::string* Attribute(const std::vector<DbAttribute>& attributes, std::initializer_list<const char*> names)
{
    for (const DbAttribute& a : attributes)
        for (const char* name : names)
            if (SameAscii(a.name, name)) return &a.value;
    return nullptr;
}

std::string DriverPath(const char* library)
{
    const char* folder = std::getenv("VELMORA_ODBC_DRIVERS");
    // An empty environment value counts as unset.
    std::string path = folder && *folder ? folder : "/usr/lib/" VELMORA_MULTIARCH "/odbc";
    if (path.back() != '/') path += '/';
    path += library;
    // The path is later written inside braces, where a '}' would end the value early.
    if (path.find('}') != std::string::npos) Refuse(DB_E_FAIL, "The driver folder holds '}': " + path);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) Refuse(DB_E_FAIL, "The ODBC driver " + path + " is not installed");
    return path;
}

// A value in braces for a driver that reads them.
std::string Braced(const std::string& value)
{
    // A '}' inside would close the braces early, so such values are refused rather than escaped.
    if (value.find('}') != std::string::npos) Refuse(DB_E_FAIL, "A connection value holds '}'");
    return "{" + value + "}";
}

// The path as an SQLite URI file name (the driver stops a value at ';'),
// opened in mode through the VFS that tells the causes of failures.
std::string UriOf(const std::string& path, const char* mode)
{
    // Everything except letters, digits and -._~/ is percent-encoded, so ';', '?', '#' and '%' in
    // the path cannot end the value or change the query. For example, "a b;c" becomes "a%20b%3Bc".
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    uri += "?mode=";
    uri += mode;
    // The vfs parameter is added only when SqliteVfsName gives a name.
    if (const char* vfs = SqliteVfsName(false)) uri += std::string("&vfs=") + vfs;
    return uri;
}

// The folder of mdbtools' programs.
std::string MdbToolPath(const char* program)
{
    const char* folder = std::getenv("VELMORA_MDBTOOLS");
    std::string path = folder && *folder ? folder : "/usr/bin";
    if (path.back() != '/') path += '/';
    path += program;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) Refuse(DB_E_FAIL, "mdbtools is not installed: " + path);
    return path;
}

// This is 2 GiB.
constexpr off_t kLargestAccessFile = off_t(2) << 30;

// The mdbtools driver loops, its memory growing, on some damaged files. Before
// it is given one, mdbtools' own programs read the whole file in child
// processes held to a time and a memory limit: every table listed, every row
// exported. A file they cannot read within the limits is refused, the
// driver never sees it.
// The limits grow with what the file holds on disk, its allocated blocks
// (zeros padded in sparsely cost no disk and buy no time or memory), up to
// fixed caps.
void CheckAccessFile(int file, const std::string& path, const struct stat& st)
{
    using Clock = std::chrono::steady_clock;
    constexpr unsigned long long kCountedMost = 512ull << 20;
    // The counted size is the least of the file size, the allocated blocks times 512, and 512 MiB.
    // For example, a 100 MiB file with 8 MiB allocated counts as 8 MiB.
    const unsigned long long stored =
        std::min({static_cast<unsigned long long>(st.st_size), static_cast<unsigned long long>(st.st_blocks) * 512,
                  kCountedMost});
    // Seconds: 5, and one more for each 4 MB, 2 minutes and 13 seconds at most.
    const long long budgetMs = 5000 + static_cast<long long>(stored / (4 << 20)) * 1000;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(budgetMs);
    // The children read the descriptor already opened and checked, not whatever the path names by
    // now.
    const std::string held = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(file);
    ChildProcessOptions options;
    // Memory is capped at 256 MiB plus twice the counted size; for example, 8 MiB gives 272 MiB.
    options.memoryLimit = (256ull << 20) + 2ull * stored;
    options.errorOutput = ChildErrorOutput::Discard;
    auto refuse = [&](const std::string& why) { Refuse(DB_E_FAIL, "The Access file " + path + " cannot be read: " + why); };
    auto left = [&]() {
        // All children share one deadline, so the budget covers the whole check, not each program.
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return ms > 0 ? static_cast<int>(ms) : 0;
    };
    // Runs a program to its end; what it printed, up to keep bytes.
    auto run = [&](const char* program, std::vector<std::string> arguments, size_t keep) {
        CChildProcess child;
        options.arguments = std::move(arguments);
        // A program that cannot be started refuses the file, with the recorded failure cause.
        if (!child.Start(MdbToolPath(program), options)) refuse(program + (": " + GetFailureCause().reason));
        std::string out, block;
        ChildRead got;
        // What is not kept is read and dropped, a megabyte at a time.
        while ((got = child.ReadToEnd(block, left(), 1 << 20)) == ChildRead::TooLong) {
            if (keep) refuse(std::string(program) + " printed more than it should");
        }
        // block holds the last read, which is the whole output when keep is set.
        out.swap(block);
        int status = -1;
        // A read that timed out, or a wait that does not end within the time left, kills the child
        // and refuses the file.
        if (got == ChildRead::TimedOut || !child.Wait(left(), status)) {
            child.Kill();
            refuse("reading it did not end within " + std::to_string(budgetMs / 1000) +
                   " seconds (the file is damaged)");
        }
        if (got != ChildRead::Ok || status != 0)
            refuse(std::string(program) + " failed on it" +
                   (status > 128 ? " (ended by signal " + std::to_string(status - 128) + ")"
                                 : " (exit status " + std::to_string(status) + ")") +
                   ": the file is damaged or too large");
        return keep ? out : std::string();
    };
    // With "-1", mdb-tables prints one table name per line, and "--" ends its options before the
    // path.
    const std::string tables = run("mdb-tables", {"-1", "--", held}, 1 << 20);
    std::size_t start = 0;
    while (start < tables.size()) {
        std::size_t end = tables.find('\n', start);
        if (end == std::string::npos) end = tables.size();
        const std::string table = tables.substr(start, end - start);
        start = end + 1;
        // Each non-empty line names one table, which is exported in full and its output dropped.
        // The empty piece after a trailing newline is skipped.
        if (!table.empty()) run("mdb-export", {"--", held, table}, 0);
    }
}

}  // namespace

// Holds the connection's state: the open flag, engine, held Access descriptor and the session in
// use.
struct CDbConnection::Impl {
    long mode = DB_MODE_READWRITE;
    bool createMissing = false;
    DbEngine engine = DbEngine::None;
    bool open = false;
    bool inTransaction = false;
    // The value is -1 while no Access file is held, including for SQLite and PostgreSQL
    // connections.
    int file = -1;  // the Access file the driver reads, held open
    // The pointer starts as an unconnected session, so Session() returns a non-null pointer even
    // before the first Open.
    std::shared_ptr<DbSession> session = std::make_shared<DbSession>();

    void CheckOpen() const
    {
        if (!open) throw CDbError(DB_E_CLOSED, kSource, u"The connection is closed");
    }
};

CDbConnection::CDbConnection() : m_impl(std::make_unique<Impl>()) {}

CDbConnection::~CDbConnection()
{
    try {
        // Errors from closing are dropped here; the driver rolls back on disconnect, as Close
        // notes.
        Close();
    } catch (const CDbError&) {
    }
}

void CDbConnection::SetMode(long mode) { m_impl->mode = mode; }

long CDbConnection::GetMode() const { return m_impl->mode; }

void CDbConnection::SetCreateMissing(bool on) { m_impl->createMissing = on; }

// Spaces and ';' separate attributes, a name runs to '=' with trailing spaces trimmed, and a value
// runs to ';' unless it is braced. For example, "DBQ={a;b.db}; X=1" gives DBQ "a;b.db" and X "1".
std::vector<DbAttribute> ParseConnectionText(const char* connect)
{
    if (!connect) Refuse(DB_E_FAIL, "No connection text");
    std::vector<DbAttribute> attributes;
    const std::string text(connect);
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == ';')) ++i;
        if (i >= n) break;
        const std::size_t equals = text.find_first_of("=;", i);
        // Text such as "abc;" or "abc" with no '=' is refused.
        if (equals == std::string::npos || text[equals] != '=') Refuse(DB_E_FAIL, "An attribute without a value");
        std::string name = text.substr(i, equals - i);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name.empty()) Refuse(DB_E_FAIL, "An attribute without a name");
        if (name.find_first_of("{}") != std::string::npos) Refuse(DB_E_FAIL, "A brace in an attribute's name");
        i = equals + 1;
        std::string value;
        if (i < n && text[i] == '{') {
            const std::size_t close = text.find('}', i + 1);
            if (close == std::string::npos) Refuse(DB_E_FAIL, "An unclosed brace");
            value = text.substr(i + 1, close - i - 1);
            i = close + 1;
            while (i < n && text[i] == ' ') ++i;
            // After a closing brace, only spaces and then ';' or the end may follow.
            if (i < n && text[i] != ';') Refuse(DB_E_FAIL, "A value holding '}'");
        } else {
            const std::size_t end = std::min(text.find(';', i), n);
            value = text.substr(i, end - i);
            if (value.find('}') != std::string::npos) Refuse(DB_E_FAIL, "A value holding '}'");
            i = end;
        }
        attributes.push_back({std::move(name), std::move(value)});
    }
    return attributes;
}

void CDbConnection::Open(const char* connect, const char* user, const char* password)
{
    Impl& d = *m_impl;
    // Closing first means a failed Open leaves the connection closed.
    Close();
    const std::vector<DbAttribute> attributes = ParseConnectionText(connect);
    const std::string userText = user ? PathTextToUtf8(user) : std::string();
    const std::string passwordText = password ? PathTextToUtf8(password) : std::string();

    DbDriverTraits traits;
    std::string driverText;
    std::u16string source;
    DbEngine engine = DbEngine::None;
    int file = -1;
    if (const std::string* dbq = Attribute(attributes, {"DBQ"})) {
        bool refused = false;
        const std::string path = MapPath(dbq->c_str(), &refused);
        if (refused || path.empty()) Refuse(DB_E_FAIL, "The database path cannot be used: " + PathTextToUtf8(*dbq));
        // The file as it is: opened, made only when asked.
        file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // A missing file is created only when createMissing is set and the mode is not read-only.
        if (file < 0 && errno == ENOENT && d.createMissing && d.mode != DB_MODE_READ) {
            // Made whole, never over a file: one that appeared meanwhile is opened as it is.
            try {
                CreateDatabase(connect);
            } catch (const CDbError&) {
                struct stat made;
                // If creation failed but something now exists at the path, it is opened as it is;
                // otherwise the creation error stands.
                if (::lstat(path.c_str(), &made) != 0) throw;
            }
            file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        }
        // Only a file that is not there is not found: another failure says why.
        if (file < 0 && errno != ENOENT && errno != ENOTDIR) {
            const int err = errno;
            SetLastError(Win32ErrorFromErrno(err, path));
            Refuse(DB_E_FAIL, "Cannot open the database file " + path + ": " + DescribeErrno(err));
        }
        if (file < 0) Refuse(DB_E_FAIL, "Could not find the database file " + path);
        struct stat st;
        unsigned char head[24] = {};
        const bool regular = ::fstat(file, &st) == 0 && S_ISREG(st.st_mode);
        // pread reads from offset 0 whatever the file position. A file that is not regular reads
        // as -1 and ends as "Not a database file".
        const ssize_t got = regular ? ::pread(file, head, sizeof head, 0) : -1;
        // The comparison covers 16 bytes, including the literal's terminating zero.
        if (got >= 16 && std::memcmp(head, "SQLite format 3", 16) == 0) {
            engine = DbEngine::SQLite;
        } else if (got >= 21 && (std::memcmp(head + 4, "Standard Jet DB", 15) == 0 || std::memcmp(head + 4, "Standard ACE DB", 15) == 0)) {
            // Whole pages (2048 bytes in version 3 files, 4096 after), the
            // catalog's among them: the driver takes a cut file for an empty one.
            const off_t page = head[0x14] == 0 ? 2048 : 4096;
            if (st.st_size < 3 * page || st.st_size % page != 0) {
                ::close(file);
                Refuse(DB_E_FAIL, "A cut Access file: " + path);
            }
            // The format's own bound: no Access file is larger.
            if (st.st_size > kLargestAccessFile) {
                ::close(file);
                Refuse(DB_E_FAIL, "The Access file " + path + " cannot be read: it is larger than an Access file can be (" +
                                      std::to_string(st.st_size) + " bytes, 2 GiB at most; damaged?)");
            }
            engine = DbEngine::Access;
            try {
                CheckAccessFile(file, path, st);
            } catch (...) {
                ::close(file);
                throw;
            }
        } else {
            ::close(file);
            Refuse(DB_E_FAIL, "Not a database file: " + path);
        }
        // Access files are always read-only, whatever the mode.
        const bool readOnly = engine == DbEngine::Access || d.mode == DB_MODE_READ;
        if (engine == DbEngine::SQLite) {
            ::close(file);
            file = -1;
            traits.narrowText = true;
            traits.sqliteCodes = true;
            traits.datesAsText = true;
            // A busy database is waited for (milliseconds), not failed.
            driverText = "DRIVER=" + Braced(DriverPath("libsqlite3odbc.so")) + ";Database=" +
                         UriOf(path, readOnly ? "ro" : "rw") + ";NoCreat=1;Timeout=60000";
            source = u"sqlite3odbc.so";
        } else {
            // The driver reads the file we checked, whatever its path holds.
            traits.narrowText = true;
            traits.inlineValues = true;
            traits.zeroDateNull = true;
            traits.leaksQueries = true;
            traits.transactions = false;
            // The driver is given the held descriptor's /proc path. The descriptor stays open in
            // d.file until Close.
            driverText = "DRIVER=" + Braced(DriverPath("libmdbodbcW.so")) + ";DBQ=/proc/self/fd/" + std::to_string(file);
            source = u"libmdbodbcW.so";
        }
        traits.readOnly = readOnly;
    } else {
        const std::string* driver = Attribute(attributes, {"DRIVER"});
        const std::string* server = Attribute(attributes, {"Server", "Servername", "Host"});
        // PostgreSQL is chosen when the DRIVER value contains "PostgreSQL" or when any server
        // attribute is present.
        const bool postgres = (driver && driver->find("PostgreSQL") != std::string::npos) || server;
        if (!postgres) Refuse(DB_E_FAIL, "The connection text names no database file (DBQ) and no server");
        engine = DbEngine::PostgreSQL;
        traits.foldsLowerCase = true;
        traits.strictTypes = true;
        traits.readOnly = d.mode == DB_MODE_READ;
        driverText = "DRIVER=" + Braced(DriverPath("psqlodbcw.so"));
        // The driver takes no braces: a value ends at ';'.
        auto plain = [](const std::string& value) {
            if (value.find_first_of(";{}") != std::string::npos) Refuse(DB_E_FAIL, "A server value holds ';', '{' or '}'");
            return value;
        };
        auto add = [&](const char* name, const std::string* value) {
            if (value) driverText += std::string(";") + name + "=" + plain(PathTextToUtf8(*value));
        };
        add("Server", server);
        add("Port", Attribute(attributes, {"Port"}));
        add("Database", Attribute(attributes, {"Database", "DB"}));
        const std::string* uid = Attribute(attributes, {"UID", "User", "Username"});
        const std::string* pwd = Attribute(attributes, {"PWD", "Password"});
        // Non-empty user and password arguments take the place of UID and PWD in the connection
        // text.
        if (!userText.empty()) driverText += ";UID=" + plain(userText);
        else add("UID", uid);
        if (!passwordText.empty()) driverText += ";PWD=" + plain(passwordText);
        else add("PWD", pwd);
        if (traits.readOnly) driverText += ";ReadOnly=1";
        source = u"psqlodbcw.so";
    }

    // The new session is built on its own, and d changes only after Connect succeeds.
    auto session = std::make_shared<DbSession>();
    try {
        session->Connect(driverText, traits, source);
    } catch (...) {
        // Only an Access connection still holds a descriptor at this point; for SQLite it is
        // already -1.
        if (file >= 0) ::close(file);
        throw;
    }
    if (engine == DbEngine::SQLite && !traits.readOnly) {
        // SQLite opens read-only, without a word, a file it cannot open for
        // writing: writes are refused with the cause, and the run goes on,
        // told so unless the file is only read-only (its rights, its medium).
        const SqliteFileFault fault = TakeSqliteFileFault();
        if (fault.error && fault.readOnly) {
            const std::string why = "is open read only: it cannot be opened for writing (" + DescribeErrno(fault.error) + ")";
            // A cause outside EACCES, EPERM and EROFS also raises a warning. The session is made
            // read-only in every case.
            if (fault.error != EACCES && fault.error != EPERM && fault.error != EROFS)
                NoteWarning(CString(fault.file.c_str()), why);
            session->SetReadOnly(fault.file + " " + why, fault.error);
        }
    }
    d.session = std::move(session);
    d.engine = engine;
    d.file = file;
    d.open = true;
    d.inTransaction = false;
}

namespace {

// A folder of the user's temporary folder, made for one use and removed with
// what is in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // mkdtemp replaces the XXXXXX in place, so pattern ends up holding the made folder's path.
        std::string pattern = MapPath(GetTempFolder().c_str());
        if (pattern.empty()) Refuse(DB_E_FAIL, "No temporary folder");
        if (pattern.back() != '/') pattern += '/';
        pattern += "db-XXXXXX";
        if (!::mkdtemp(pattern.data())) Refuse(DB_E_FAIL, "Cannot make a folder in " + pattern);
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        // Removal reaches one level only: entries are unlinked, then the folder is removed, and
        // failures are ignored.
        if (DIR* dir = ::opendir(m_path.c_str())) {
            while (const dirent* entry = ::readdir(dir))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    ::unlink((m_path + "/" + entry->d_name).c_str());
            ::closedir(dir);
        }
        ::rmdir(m_path.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The bytes of a small file (the driver's empty database).
std::string ReadSmallFile(const std::string& path)
{
    // This is 1 MiB; an empty or larger file is read as nothing and then refused below.
    constexpr off_t kLargest = 1 << 20;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        SetLastError(Win32ErrorFromErrno(err, path));
        Refuse(DB_E_FAIL, "Cannot open the database made in " + path + ": " + DescribeErrno(err));
    }
    struct stat st;
    std::string bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kLargest) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            // A read interrupted by a signal is retried.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        bytes.resize(done);
    }
    ::close(fd);
    // Fewer than 100 bytes, SQLite's file header size, is refused, as is a wrong magic string.
    if (bytes.size() < 100 || std::memcmp(bytes.data(), "SQLite format 3", 16) != 0)
        Refuse(DB_E_FAIL, "The driver made no database file");
    return bytes;
}

}  // namespace

void CDbConnection::CreateDatabase(const char* connect)
{
    const std::vector<DbAttribute> attributes = ParseConnectionText(connect);
    const std::string* dbq = Attribute(attributes, {"DBQ"});
    if (!dbq) Refuse(DB_E_FAIL, "The connection text names no database file (DBQ)");
    bool refused = false;
    const std::string path = MapPath(dbq->c_str(), &refused);
    if (refused || path.empty()) Refuse(DB_E_FAIL, "The database path cannot be used: " + PathTextToUtf8(*dbq));
    struct stat st;
    // lstat counts any entry at the path as existing, a dangling symbolic link included.
    if (::lstat(path.c_str(), &st) == 0) Refuse(DB_E_FAIL, "The database file exists already: " + path);

    // The driver writes the database's first page once something is set in it.
    ScratchFolder scratch;
    const std::string made = scratch.Path() + "/new.db";
    {
        DbDriverTraits traits;
        traits.narrowText = true;
        traits.sqliteCodes = true;
        DbSession session;
        // Mode "rwc" lets the driver create the file, inside the scratch folder only.
        session.Connect("DRIVER=" + Braced(DriverPath("libsqlite3odbc.so")) + ";Database=" + UriOf(made, "rwc") +
                            ";Timeout=60000",
                        traits, u"sqlite3odbc.so");
        session.Run(u"PRAGMA user_version = 0", {}, false);
        // Disconnecting before reading ensures the file is complete on disk.
        session.Disconnect();
    }
    const std::string bytes = ReadSmallFile(made);

    AtomicFile file;
    DWORD error = file.Begin(path, true, false);
    if (error == ERROR_SUCCESS) error = file.Write(bytes.data(), bytes.size());
    if (error == ERROR_SUCCESS) error = file.Commit(true);
    if (error != ERROR_SUCCESS) {
        // Every failure discards the partial file, so nothing is left at the path.
        // ERROR_FILE_EXISTS gets its own message.
        file.Discard();
        Refuse(DB_E_FAIL, error == ERROR_FILE_EXISTS ? "The database file exists already: " + path
                                                    : "Cannot write the database file " + path + " (" +
                                                          DescribeSystemError(error) + ")");
    }
}

void CDbConnection::Close()
{
    Impl& d = *m_impl;
    // Closing a closed connection does nothing, so Open and the destructor can always call it.
    if (!d.open) return;
    // The flag is cleared first, so the connection counts as closed even if a later step throws.
    d.open = false;
    // Only drivers that support transactions are asked to roll back.
    if (d.inTransaction && d.session->Traits().transactions) {
        try {
            d.session->EndTransaction(false);
        } catch (const CDbError&) {
            // The driver rolls back what is left when it disconnects.
        }
    }
    d.inTransaction = false;
    d.session->Disconnect();
    if (d.file >= 0) {
        ::close(d.file);
        d.file = -1;
    }
    d.engine = DbEngine::None;
}

long CDbConnection::State() const { return m_impl->open ? DB_STATE_OPEN : DB_STATE_CLOSED; }

DbEngine CDbConnection::Engine() const { return m_impl->engine; }

bool CDbConnection::IsReadOnly() const { return m_impl->open && m_impl->session->Traits().readOnly; }

std::u16string CDbConnection::DriverName() const { return m_impl->open ? m_impl->session->Source() : std::u16string(); }

std::shared_ptr<DbSession> CDbConnection::Session() const { return m_impl->session; }

void CDbConnection::Execute(const WCHAR* statement, const std::vector<CDbVariant>& values)
{
    Impl& d = *m_impl;
    d.CheckOpen();
    if (!statement) throw CDbError(DB_E_POINTER, kSource, u"No statement");
    const std::u16string text(statement);
    // A read-only session refuses, before the driver sees it, any statement that DbReadsOnly does
    // not accept.
    if (d.session->Traits().readOnly && !DbReadsOnly(text))
        throw d.session->ReadOnlyError();
    // CREATE TABLE text is rewritten for the connected engine; other statements pass unchanged.
    d.session->Run(RewriteCreateTable(text, d.engine), values, false);
}

void CDbConnection::BeginTrans()
{
    Impl& d = *m_impl;
    d.CheckOpen();
    if (d.inTransaction) throw CDbError(DB_E_FAIL, kSource, u"A transaction is already open");
    // For drivers without transactions, only the flag is recorded.
    if (d.session->Traits().transactions) d.session->SetAutoCommit(false);
    d.inTransaction = true;
}

void CDbConnection::CommitTrans()
{
    Impl& d = *m_impl;
    d.CheckOpen();
    if (!d.inTransaction) throw CDbError(DB_E_FAIL, kSource, u"No transaction is open");
    if (d.session->Traits().transactions) {
        // A commit that fails leaves the transaction open for RollbackTrans.
        d.session->EndTransaction(true);
        d.session->SetAutoCommit(true);
    }
    d.inTransaction = false;
}

void CDbConnection::RollbackTrans()
{
    Impl& d = *m_impl;
    d.CheckOpen();
    if (!d.inTransaction) throw CDbError(DB_E_FAIL, kSource, u"No transaction is open");
    // The flag is cleared first, and autocommit is restored whether or not the rollback succeeds.
    d.inTransaction = false;
    if (d.session->Traits().transactions) {
        try {
            d.session->EndTransaction(false);
        } catch (...) {
            d.session->SetAutoCommit(true);
            throw;
        }
        d.session->SetAutoCommit(true);
    }
}

// ---------------------------------------------------------------------------
// CREATE TABLE texts.

namespace {

bool IsNameChar(char16_t c)
{
    // Any unit from 0x80 up counts as a name character.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' ||
           c >= 0x80;
}

[[noreturn]] void SyntaxError(const char* what) { throw CDbError(DB_E_SYNTAX, kSource, DbUtf16(what)); }

// The end of the quoted text that starts at i.
std::size_t QuotedEnd(const std::u16string& s, std::size_t i)
{
    // '[' is closed by ']', and any other quote by itself. For example, 'it''s' is one token
    // because the doubled quote stands inside it.
    const char16_t close = s[i] == u'[' ? u']' : s[i];
    for (std::size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] != close) continue;
        // A doubled quote stands for itself.
        if (close != u']' && j + 1 < s.size() && s[j + 1] == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    SyntaxError("An unclosed quote in CREATE TABLE");
}

bool IsQuote(char16_t c) { return c == u'\'' || c == u'"' || c == u'`' || c == u'['; }

std::size_t SkipSpace(const std::u16string& s, std::size_t i)
{
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n')) ++i;
    return i;
}

// The word at i (empty when none).
std::u16string WordAt(const std::u16string& s, std::size_t i)
{
    std::size_t j = i;
    while (j < s.size() && IsNameChar(s[j])) ++j;
    return s.substr(i, j - i);
}

// One item of the column list rewritten; table is the table's bare name.
std::u16string RewriteItem(const std::u16string& item, bool column, DbEngine engine, const std::u16string& table)
{
    std::u16string out;
    std::size_t i = 0;
    // The first word of a column item is its name, so it is never taken for a type.
    bool first = true;  // the column's name is never a type
    bool afterConstraint = false;
    while (i < item.size()) {
        const char16_t c = item[i];
        if (IsQuote(c)) {
            const std::size_t end = QuotedEnd(item, i);
            std::u16string token = item.substr(i, end - i);
            // For PostgreSQL, a quoted constraint name gets "_" and the table name inside its
            // quotes, and brackets become double quotes. For example, [pk] in table T becomes
            // "pk_T".
            if (afterConstraint && engine == DbEngine::PostgreSQL && c != u'\'') {
                const char16_t close = token.back();
                token.insert(token.size() - 1, u"_" + table);
                if (close == u']') token = u'"' + token.substr(1, token.size() - 2) + u'"';
            }
            out += token;
            afterConstraint = false;
            first = false;
            i = end;
            continue;
        }
        if (!IsNameChar(c)) {
            out += c;
            ++i;
            continue;
        }
        const std::u16string word = WordAt(item, i);
        i += word.size();
        std::u16string replaced = word;
        if (afterConstraint) {
            if (engine == DbEngine::PostgreSQL) {
                // For example, pk in table Orders becomes pk_Orders.
                replaced = word + u"_" + table;
                bool plain = true;
                for (char16_t ch : table)
                    if (!IsNameChar(ch) || ch >= 0x80) plain = false;
                // A table name with characters outside plain ASCII name characters quotes the
                // whole name, doubling any '"' inside it.
                if (!plain) {
                    std::u16string quoted = u"\"";
                    for (char16_t ch : replaced) {
                        if (ch == u'"') quoted += u'"';
                        quoted += ch;
                    }
                    replaced = quoted + u"\"";
                }
            }
            afterConstraint = false;
        } else if (DbSameName(word, u"CONSTRAINT")) {
            afterConstraint = true;
        } else if (column && !first) {
            // MEMO becomes TEXT for both engines. DATETIME becomes TIMESTAMP, and TEXT followed by
            // '(' becomes VARCHAR, for PostgreSQL only.
            if (DbSameName(word, u"MEMO")) {
                replaced = u"TEXT";
            } else if (engine == DbEngine::PostgreSQL && DbSameName(word, u"DATETIME")) {
                replaced = u"TIMESTAMP";
            } else if (engine == DbEngine::PostgreSQL && DbSameName(word, u"TEXT")) {
                const std::size_t next = SkipSpace(item, i);
                if (next < item.size() && item[next] == u'(') replaced = u"VARCHAR";
            }
        }
        first = false;
        out += replaced;
    }
    return out;
}

}  // namespace

std::u16string RewriteCreateTable(const std::u16string& statement, DbEngine engine)
{
    // For any other engine, the statement is returned unchanged.
    if (engine != DbEngine::SQLite && engine != DbEngine::PostgreSQL) return statement;
    std::size_t i = SkipSpace(statement, 0);
    if (!DbSameName(WordAt(statement, i), u"CREATE")) return statement;
    // The word matched CREATE exactly, so it is 6 units long; TABLE below is 5.
    i = SkipSpace(statement, i + 6);
    if (!DbSameName(WordAt(statement, i), u"TABLE")) return statement;
    i = SkipSpace(statement, i + 5);
    if (DbSameName(WordAt(statement, i), u"IF")) {
        // IF must be followed by NOT EXISTS; each word is checked and skipped in turn.
        for (const char16_t* word : {u"IF", u"NOT", u"EXISTS"}) {
            const std::u16string w = WordAt(statement, i);
            if (!DbSameName(w, word)) SyntaxError("CREATE TABLE IF without NOT EXISTS");
            i = SkipSpace(statement, i + w.size());
        }
    }
    // The table's name, bare for the constraint names.
    std::u16string table;
    // A quoted name keeps its inner text without the outer quotes. A single-quoted token is not
    // taken as a name.
    if (i < statement.size() && IsQuote(statement[i]) && statement[i] != u'\'') {
        const std::size_t end = QuotedEnd(statement, i);
        table = statement.substr(i + 1, end - i - 2);
        i = end;
    } else {
        table = WordAt(statement, i);
        i += table.size();
        // schema.table
        while (i < statement.size() && statement[i] == u'.') {
            table = WordAt(statement, i + 1);
            i += 1 + table.size();
        }
    }
    if (table.empty()) SyntaxError("CREATE TABLE without a table name");
    i = SkipSpace(statement, i);
    // Without a column list (for example, CREATE TABLE x AS SELECT ...), the statement passes
    // unchanged.
    if (i >= statement.size() || statement[i] != u'(') return statement;
    const std::size_t open = i;

    // The items of the column list, split at its top-level commas.
    std::vector<std::u16string> items;
    std::size_t start = open + 1;
    std::size_t close = std::u16string::npos;
    int depth = 0;
    // Quoted text is skipped and nested parentheses are counted, so only depth-0 commas split
    // items. The first ')' at depth 0 closes the list.
    for (std::size_t j = open + 1; j < statement.size();) {
        const char16_t c = statement[j];
        if (IsQuote(c)) {
            j = QuotedEnd(statement, j);
            continue;
        }
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth == 0) {
                close = j;
                break;
            }
            --depth;
        } else if (c == u',' && depth == 0) {
            items.push_back(statement.substr(start, j - start));
            start = j + 1;
        }
        ++j;
    }
    if (close == std::u16string::npos) SyntaxError("An unbalanced parenthesis in CREATE TABLE");
    items.push_back(statement.substr(start, close - start));

    std::vector<std::u16string> columns, constraints;
    for (const std::u16string& item : items) {
        const std::u16string word = WordAt(item, SkipSpace(item, 0));
        // An item starting with one of these words is a table constraint.
        const bool constraint = DbSameName(word, u"CONSTRAINT") || DbSameName(word, u"PRIMARY") ||
                                DbSameName(word, u"UNIQUE") || DbSameName(word, u"FOREIGN") || DbSameName(word, u"CHECK");
        (constraint ? constraints : columns).push_back(RewriteItem(item, !constraint, engine, table));
    }
    // Columns come before constraints, rejoined by commas, and the text from the closing ')' on is
    // kept. For example, "(PRIMARY KEY (a), a INT)" becomes "( a INT,PRIMARY KEY (a))".
    std::u16string out = statement.substr(0, open + 1);
    bool firstItem = true;
    for (const auto* list : {&columns, &constraints}) {
        for (const std::u16string& item : *list) {
            if (!firstItem) out += u',';
            out += item;
            firstItem = false;
        }
    }
    out += statement.substr(close);
    return out;
}
