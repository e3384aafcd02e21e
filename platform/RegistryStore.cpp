#include "RegistryStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CString.h"
#include "FailureCause.h"
#include "SqliteVfs.h"
#include "ThreadSafety.h"
#include "Win32Error.h"

// Each store is an SQLite database in WAL mode, synchronous=FULL:
//   keys(id, parent, name, fold): a key; the hives ("HKEY_CURRENT_USER"...)
//     have parent 0; ids are never used again, so a handle holds its key's id.
//   vals(id, key, name, fold, type, data): a value; id gives creation order.
// fold is the name upper-cased in the ANSI code page (the case-blind compare
// of names); (parent, fold) and (key, fold) are unique. Every call is one
// transaction; SQLite's locks order the processes that share a store.

namespace {

constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
constexpr size_t kMaxDepth = 512;
// Keys below a hive: 512 below HKEY_CLASSES_ROOT, itself 2 below its hive.
constexpr size_t kMaxStoredDepth = kMaxDepth + 2;
constexpr REGSAM kDelete = 0x00010000;
constexpr int kApplicationId = 0x564C5247;  // "VLRG"
constexpr int kSchemaVersion = 1;
constexpr int kBusyMs = 30000;

const char* const kSchema[] = {
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name TEXT NOT NULL, "
    "fold BLOB NOT NULL)",
    "CREATE UNIQUE INDEX keys_by_name ON keys(parent, fold)",
    "CREATE TABLE vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name TEXT NOT NULL, fold BLOB NOT NULL, "
    "type INTEGER NOT NULL, data BLOB NOT NULL)",
    "CREATE UNIQUE INDEX vals_by_name ON vals(key, fold)",
    "CREATE INDEX vals_in_order ON vals(key)",
    "PRAGMA application_id = 1447842375",  // kApplicationId
    "PRAGMA user_version = 1",             // kSchemaVersion
};
static_assert(kApplicationId == 1447842375 && kSchemaVersion == 1, "the schema's pragmas");

// Case-blind form of a name: each byte upper-cased in the ANSI code page.
std::string Fold(const std::string& name)
{
    std::string f(name);
    for (char& c : f) c = AnsiToUpper(c);
    return f;
}

// --- Databases ---------------------------------------------------------------

enum StoreId { kNoStore = -1, kUser = 0, kMachine = 1 };

// The result of an SQLite call as a registry error.
DWORD ErrorOf(int rc, bool write)
{
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return ERROR_SUCCESS;
    // Our statements fail otherwise only on a database that is not a store.
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
    case SQLITE_RANGE: return ERROR_BADDB;
    default: {
        // A value too large among them; a failed write, flush or truncation
        // keeps its errno as the cause.
        const DWORD code = write ? ERROR_CANTWRITE : ERROR_CANTREAD;
        const int err = TakeSqliteIoErrno();
        return err ? Win32ErrorWithErrno(code, err) : code;
    }
    }
}

// An open store: one connection and its prepared statements.
class Db {
public:
    explicit Db(sqlite3* db) : m_db(db) {}
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db()
    {
        if (!m_db) return;
        for (auto& [sql, st] : m_statements) sqlite3_finalize(st);
        sqlite3_close_v2(m_db);
    }
    // A process made by fork must not touch its parent's connection.
    void Abandon() { m_db = nullptr; }
    // A damaged store is left exactly as it is.
    void KeepFileOnClose()
    {
        int set = 0;
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &set);
    }
    sqlite3* Get() const { return m_db; }
    // The statement of sql (a literal), prepared once; null with *rc on failure.
    sqlite3_stmt* Statement(const char* sql, int* rc)
    {
        auto it = m_statements.find(sql);
        if (it != m_statements.end()) return it->second;
        sqlite3_stmt* st = nullptr;
        *rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (*rc != SQLITE_OK) {
            sqlite3_finalize(st);
            return nullptr;
        }
        m_statements.emplace(sql, st);
        return st;
    }
    // Changes committed by any connection since the last call give another number.
    unsigned Version() const
    {
        unsigned v = 0;
        sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &v);
        return v;
    }

private:
    sqlite3* m_db;
    std::map<const char*, sqlite3_stmt*> m_statements;
};

// One run of a prepared statement with its parameters bound.
class Query {
public:
    Query(Db& db, const char* sql) : m_st(db.Statement(sql, &m_rc)) {}
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query()
    {
        if (m_st) {
            sqlite3_reset(m_st);
            sqlite3_clear_bindings(m_st);
        }
    }
    Query& Int(int i, sqlite3_int64 v)
    {
        if (m_st && m_rc == SQLITE_OK) m_rc = sqlite3_bind_int64(m_st, i, v);
        return *this;
    }
    // Names are bound with their length (no text of ours is ever SQL), and
    // copied: the statement never reads a buffer that has changed since.
    Query& Text(int i, const std::string& s)
    {
        if (m_st && m_rc == SQLITE_OK)
            m_rc = sqlite3_bind_text(m_st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& Blob(int i, const void* p, size_t n)
    {
        if (m_st && m_rc == SQLITE_OK)
            m_rc = n > INT_MAX ? SQLITE_TOOBIG
                               : sqlite3_bind_blob(m_st, i, n ? p : "", static_cast<int>(n), SQLITE_TRANSIENT);
        return *this;
    }
    Query& Blob(int i, const std::string& s) { return Blob(i, s.data(), s.size()); }
    // SQLITE_ROW, SQLITE_DONE or the error.
    int Step()
    {
        if (!m_st || m_rc != SQLITE_OK) return m_rc == SQLITE_OK ? SQLITE_ERROR : m_rc;
        return sqlite3_step(m_st);
    }
    sqlite3_int64 Int(int col) const { return sqlite3_column_int64(m_st, col); }
    bool IsNull(int col) const { return sqlite3_column_type(m_st, col) == SQLITE_NULL; }
    std::string Bytes(int col) const
    {
        const void* p = sqlite3_column_blob(m_st, col);
        const int n = sqlite3_column_bytes(m_st, col);
        return p && n > 0 ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }

private:
    int m_rc = SQLITE_OK;
    sqlite3_stmt* m_st;
};

// Runs a statement that returns no rows of interest.
int Run(Db& db, const char* sql)
{
    Query q(db, sql);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
    }
    return rc;
}

// The transaction of one call: rolled back unless committed.
class Transaction {
public:
    Transaction(Db& db, bool write) : m_db(db), m_write(write)
    {
        m_rc = Run(db, write ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction()
    {
        if (!sqlite3_get_autocommit(m_db.Get())) Run(m_db, "ROLLBACK");
    }
    DWORD Begun() const { return m_rc == SQLITE_DONE ? ERROR_SUCCESS : ErrorOf(m_rc, m_write); }
    DWORD Commit() { return ErrorOf(Run(m_db, "COMMIT"), m_write); }

private:
    Db& m_db;
    bool m_write;
    int m_rc;
};

// --- State -------------------------------------------------------------------

struct Cursor {
    bool valid = false;
    unsigned generation = 0;  // of the connection
    unsigned version = 0;     // of the data
    DWORD index = 0;
    sqlite3_int64 id = 0;     // a value's id
    std::string fold;         // a sub-key's folded name
};

struct Handle {
    StoreId store = kNoStore;
    sqlite3_int64 key = 0;          // 0: a root, found by its path on each call
    std::vector<std::string> path;  // a root's path from its hive
    size_t level = 0;               // keys below the predefined root
    REGSAM access = 0;
    Cursor subKeys, values;         // where the last enumeration stood
};

// What tells a store file changed: the file's and its write-ahead log's
// identity, size and times, and SQLite's change counter in the header.
struct FileMark {
    struct Part {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{}, changed{};
        bool operator==(const Part& o) const
        {
            return device == o.device && inode == o.inode && size == o.size &&
                   modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
                   changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
        }
    };
    Part file, log;
    unsigned char counter[4] = {0, 0, 0, 0};
    bool operator==(const FileMark& o) const
    {
        return file == o.file && log == o.log && std::memcmp(counter, o.counter, sizeof counter) == 0;
    }
};

FileMark MarkOf(const std::string& file)
{
    FileMark m;
    auto part = [](const std::string& path, FileMark::Part& p) {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return;
        p = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    };
    part(file, m.file);
    part(file + "-wal", m.log);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (::pread(fd, m.counter, sizeof m.counter, 24) != static_cast<ssize_t>(sizeof m.counter))
            std::memset(m.counter, 0, sizeof m.counter);
        ::close(fd);
    }
    return m;
}

struct State {
    bool configured = false;
    std::string folder;
    pid_t owner = 0;
    unsigned generation = 0;
    std::unique_ptr<Db> db[2];
    Handle roots[7];
    std::map<std::uintptr_t, Handle> handles;
    std::uintptr_t next = 0x1000;
    // Each store file as it stood when this process last found it whole.
    std::map<std::string, FileMark> whole;
};

Mutex g_lock;
State g_state GUARDED_BY(g_lock);

void Configure(State& s)
{
    if (s.configured) return;
    s.configured = true;
    s.folder.clear();
    const char* dir = std::getenv("VELMORA_REGISTRY_DIR");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dir && *dir) s.folder = dir;
    else if (xdg && xdg[0] == '/') s.folder = std::string(xdg) + "/velmora/registry";
    else if (home && *home) s.folder = std::string(home) + "/.local/share/velmora/registry";
    while (s.folder.size() > 1 && s.folder.back() == '/') s.folder.pop_back();
    const std::vector<std::string> paths[7] = {
        {"HKEY_LOCAL_MACHINE", "Software", "Classes"}, {"HKEY_CURRENT_USER"}, {"HKEY_LOCAL_MACHINE"},
        {"HKEY_USERS"}, {}, {"HKEY_CURRENT_CONFIG"}, {}};
    const StoreId stores[7] = {kMachine, kUser, kMachine, kMachine, kNoStore, kMachine, kNoStore};
    for (int i = 0; i < 7; ++i) {
        s.roots[i] = Handle();
        s.roots[i].store = stores[i];
        s.roots[i].path = paths[i];
        s.roots[i].access = KEY_ALL_ACCESS;
    }
}

std::string StoreFile(const State& s, StoreId id) { return s.folder + (id == kUser ? "/user.db" : "/machine.db"); }

bool MakeFolders(const std::string& path)
{
    std::string part;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        part = path.substr(0, pos);
        if (part.empty()) continue;
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// After a fork the parent's connections are dropped unused: the child opens
// its own.
void LeaveParentStores(State& s)
{
    if (s.owner == ::getpid()) return;
    for (auto& db : s.db) {
        if (db) db->Abandon();
        db.reset();
    }
    s.owner = ::getpid();
}

// True when the database holds nothing yet (or only what an interrupted
// first call of ours left: its journal mode).
DWORD IsFresh(Db& db, bool& fresh)
{
    fresh = false;
    sqlite3_int64 n[3] = {0, 0, 0};
    const char* const sql[3] = {"PRAGMA page_count", "PRAGMA application_id",
                                "SELECT count(*) FROM sqlite_master"};
    for (int i = 0; i < 3; ++i) {
        Query q(db, sql[i]);
        const int rc = q.Step();
        if (rc != SQLITE_ROW) return ErrorOf(rc, false);
        n[i] = q.Int(0);
    }
    fresh = n[0] == 0 || (n[1] == 0 && n[2] == 0);
    return ERROR_SUCCESS;
}

// FNV-1a of a value's bytes, in 32 bits: the fingerprint of a fold.
void FoldHash(sqlite3_context* context, int, sqlite3_value** args)
{
    const auto* p = static_cast<const unsigned char*>(sqlite3_value_blob(args[0]));
    const int n = sqlite3_value_bytes(args[0]);
    std::uint32_t h = 2166136261u;
    for (int i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    sqlite3_result_int64(context, h);
}

// The checks that read the whole store, each table and index once: SQLite's
// quick check of its pages and records; the columns' types as the calls write
// them (a key whose fold is text, not the blob we write, passes the quick
// check, and a listing then stops short of what a count gives); and each
// index against its table, by the count and sums of the columns it holds (a
// quick check takes an index that no longer matches its table for whole, and
// reads through it then count one set of values and list another); and the
// keys' parents form one tree below the hives.
DWORD CheckWhole(Db& db)
{
    {
        Query check(db, "PRAGMA quick_check(1)");
        const int rc = check.Step();
        if (rc != SQLITE_ROW) return ErrorOf(rc, false);
        if (check.Bytes(0) != "ok") return ERROR_BADDB;
    }
    if (sqlite3_create_function_v2(db.Get(), "velmora_fold_hash", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   FoldHash, nullptr, nullptr, nullptr) != SQLITE_OK)
        return ERROR_CANTREAD;
    // Pairs of the same sums, through the table and through an index; the
    // tables' also count the columns of another type than ours.
    static const char* const kPairs[][2] = {
        {"SELECT count(*), sum(id), sum(parent), sum(velmora_fold_hash(fold)), ifnull(sum(typeof(parent) <> 'integer' "
         "OR typeof(name) <> 'text' OR typeof(fold) <> 'blob'), 0) FROM keys NOT INDEXED",
         "SELECT count(*), sum(id), sum(parent), sum(velmora_fold_hash(fold)), 0 FROM keys INDEXED BY keys_by_name"},
        {"SELECT count(*), sum(id), sum(key), sum(velmora_fold_hash(fold)), ifnull(sum(typeof(key) <> 'integer' "
         "OR typeof(name) <> 'text' OR typeof(fold) <> 'blob' OR typeof(type) <> 'integer' "
         "OR typeof(data) <> 'blob'), 0) FROM vals NOT INDEXED",
         "SELECT count(*), sum(id), sum(key), sum(velmora_fold_hash(fold)), 0 FROM vals INDEXED BY vals_by_name"},
        {"SELECT count(*), sum(id), sum(key) FROM vals NOT INDEXED",
         "SELECT count(*), sum(id), sum(key) FROM vals INDEXED BY vals_in_order"},
    };
    const int columns[] = {5, 5, 3};
    for (size_t i = 0; i < std::size(kPairs); ++i) {
        std::vector<std::string> sums[2];
        for (int side = 0; side < 2; ++side) {
            Query q(db, kPairs[i][side]);
            const int rc = q.Step();
            if (rc != SQLITE_ROW) return ErrorOf(rc, false);
            for (int c = 0; c < columns[i]; ++c) sums[side].push_back(q.Bytes(c));
        }
        if (sums[0] != sums[1]) return ERROR_BADDB;
    }
    // Every value in a key, every key below a hive or a key: a row whose
    // owner is gone would be adopted by the key that next takes the id.
    static const char* const kStrays[] = {
        "SELECT count(*) FROM vals v WHERE NOT EXISTS (SELECT 1 FROM keys k WHERE k.id = v.key)",
        "SELECT count(*) FROM keys c WHERE c.parent <> 0 AND NOT EXISTS (SELECT 1 FROM keys k WHERE k.id = c.parent)",
    };
    for (const char* sql : kStrays) {
        Query q(db, sql);
        const int rc = q.Step();
        if (rc != SQLITE_ROW) return ErrorOf(rc, false);
        if (q.Int(0) != 0) return ERROR_BADDB;
    }
    // Every key reached from a hive: keys whose parents form a loop (a key
    // its own parent, two keys each other's) hide the tree below them.
    {
        Query q(db,
                "WITH RECURSIVE tree(id) AS (SELECT id FROM keys WHERE parent = 0 "
                "UNION SELECT k.id FROM keys k JOIN tree t ON k.parent = t.id) "
                "SELECT (SELECT count(*) FROM tree) = (SELECT count(*) FROM keys) "
                "AND NOT EXISTS (SELECT 1 FROM keys WHERE id = parent)");
        const int rc = q.Step();
        if (rc != SQLITE_ROW) return ErrorOf(rc, false);
        if (q.Int(0) != 1) return ERROR_BADDB;
    }
    return ERROR_SUCCESS;
}

// A fresh database becomes an empty store; any other must be one, whole.
// whole: the store changed since this process last found it whole, so that
// the checks that read all of it run.
DWORD Prepare(Db& db, bool create, bool whole, bool& empty)
{
    empty = false;
    int rc = Run(db, "PRAGMA synchronous = FULL");
    if (rc != SQLITE_DONE) return ErrorOf(rc, create);
    bool fresh = false;
    DWORD e = IsFresh(db, fresh);
    if (e != ERROR_SUCCESS) return e;
    if (fresh) {
        if (!create) {
            empty = true;
            return ERROR_SUCCESS;
        }
        {
            Query q(db, "PRAGMA journal_mode = WAL");
            if ((rc = q.Step()) != SQLITE_ROW) return ErrorOf(rc, true);
            if (q.Bytes(0) != "wal") return ERROR_CANTWRITE;
        }
        Transaction t(db, true);
        if ((e = t.Begun()) != ERROR_SUCCESS) return e;
        if ((e = IsFresh(db, fresh)) != ERROR_SUCCESS) return e;
        if (fresh) {  // not made meanwhile by another process
            for (const char* sql : kSchema)
                if ((rc = Run(db, sql)) != SQLITE_DONE) return ErrorOf(rc, true);
        }
        if ((e = t.Commit()) != ERROR_SUCCESS) return e;
    }
    const struct {
        const char* sql;
        sqlite3_int64 want;
    } marks[] = {{"PRAGMA application_id", kApplicationId}, {"PRAGMA user_version", kSchemaVersion}};
    for (const auto& mark : marks) {
        Query q(db, mark.sql);
        if ((rc = q.Step()) != SQLITE_ROW) return ErrorOf(rc, false);
        if (q.Int(0) != mark.want) return ERROR_BADDB;
    }
    // Our tables and indexes as we made them, and nothing else (no trigger
    // runs behind a call).
    size_t statements = 1;  // and SQLite's sequence table of AUTOINCREMENT
    for (const char* sql : kSchema) {
        if (std::strncmp(sql, "CREATE", 6) != 0) continue;
        ++statements;
        Query q(db, "SELECT 1 FROM sqlite_master WHERE sql = ?1");
        rc = q.Text(1, sql).Step();
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? ERROR_BADDB : ErrorOf(rc, false);
    }
    {
        Query q(db, "SELECT count(*) FROM sqlite_master WHERE sql IS NOT NULL");
        if ((rc = q.Step()) != SQLITE_ROW) return ErrorOf(rc, false);
        if (q.Int(0) != static_cast<sqlite3_int64>(statements)) return ERROR_BADDB;
    }
    return whole ? CheckWhole(db) : ERROR_SUCCESS;
}


// The open store; null with ERROR_SUCCESS when it does not exist and create
// is false (it reads as empty).
DWORD OpenStore(State& s, StoreId id, bool create, Db*& out)
{
    out = nullptr;
    LeaveParentStores(s);
    std::unique_ptr<Db>& slot = s.db[id];
    if (slot) {
        out = slot.get();
        return ERROR_SUCCESS;
    }
    if (s.folder.empty()) return ERROR_CANTOPEN;
    const std::string file = StoreFile(s, id);
    struct stat st;
    bool made = false;  // the file is new: a store that cannot be made leaves none
    if (::stat(file.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return ERROR_CANTREAD;
        if (!create) return ERROR_SUCCESS;
        if (!MakeFolders(s.folder)) return Win32ErrorWithErrno(ERROR_CANTWRITE, errno);
        // Made here so that it (and the journal files after it) is private.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return Win32ErrorWithErrno(ERROR_CANTWRITE, errno);
        made = fd >= 0;
        if (fd >= 0) ::close(fd);
    } else if (!S_ISREG(st.st_mode)) {
        return ERROR_BADDB;
    }
    // Taken before the checks: a change made meanwhile is checked next time.
    const FileMark mark = MarkOf(file);
    const auto known = s.whole.find(file);
    const bool checkWhole = known == s.whole.end() || !(known->second == mark);
    const char* vfs = SqliteVfsName(true);
    if (!vfs) return ERROR_CANTOPEN;
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, vfs);
    auto db = std::make_unique<Db>(handle);
    if (rc != SQLITE_OK) {
        // SQLite's cause, where the system gave one.
        const int noted = TakeSqliteIoErrno();
        const int err = noted ? noted : handle ? sqlite3_system_errno(handle) : 0;
        const DWORD code = create ? ERROR_CANTWRITE : ERROR_CANTREAD;
        return err ? Win32ErrorWithErrno(code, err) : code;
    }
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, kBusyMs);
    bool empty = false;
    const DWORD e = Prepare(*db, create, checkWhole, empty);
    if (e != ERROR_SUCCESS) {
        if (e == ERROR_BADDB) db->KeepFileOnClose();
        s.whole.erase(file);
        if (made) {
            db.reset();
            for (const char* suffix : {"-wal", "-shm", "-journal", ""}) ::unlink((file + suffix).c_str());
        }
        return e;
    }
    if (checkWhole) s.whole[file] = mark;
    if (empty) return ERROR_SUCCESS;
    ++s.generation;
    slot = std::move(db);
    out = slot.get();
    return ERROR_SUCCESS;
}

std::uintptr_t Id(HKEY key) { return reinterpret_cast<std::uintptr_t>(key); }

// The handle's state; with a right, the handle must have been opened with it.
DWORD FindHandle(State& s, HKEY key, Handle*& h, REGSAM right = 0)
{
    Configure(s);
    static_cast<void>(TakeSqliteIoErrno());
    const std::uintptr_t id = Id(key);
    if (id >= 0x80000000u && id <= 0x80000006u) {
        h = &s.roots[id - 0x80000000u];
    } else {
        auto it = s.handles.find(id);
        if (it == s.handles.end()) return ERROR_INVALID_HANDLE;
        h = &it->second;
    }
    return right && !(h->access & right) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

HKEY NewHandle(State& s, const Handle& h)
{
    const std::uintptr_t id = s.next;
    s.next += 4;
    Handle& made = s.handles[id];
    made = h;
    made.subKeys = Cursor();
    made.values = Cursor();
    return reinterpret_cast<HKEY>(id);
}

// Components of a key path; one trailing backslash is allowed.
DWORD SplitPath(const char* path, std::vector<std::string>& parts)
{
    parts.clear();
    if (!path || !*path) return ERROR_SUCCESS;
    std::string p(path);
    if (p[0] == '\\') return ERROR_BAD_PATHNAME;
    if (p.back() == '\\') p.pop_back();
    size_t start = 0;
    for (;;) {
        const size_t end = p.find('\\', start);
        const std::string part = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty()) return ERROR_BAD_PATHNAME;
        if (part.size() > kMaxKeyName) return ERROR_INVALID_PARAMETER;
        parts.push_back(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

// The sub-key of parent named name (any case); 0 when there is none.
DWORD FindSub(Db& db, sqlite3_int64 parent, const std::string& name, sqlite3_int64& id)
{
    Query q(db, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
    const int rc = q.Int(1, parent).Blob(2, Fold(name)).Step();
    id = 0;
    if (rc == SQLITE_DONE) return ERROR_SUCCESS;
    if (rc != SQLITE_ROW) return ErrorOf(rc, false);
    id = q.Int(0);
    // Keys form a tree below the hives (parent 0); a key that is its own
    // parent could only be reached through itself.
    return id == 0 || id == parent ? ERROR_BADDB : ERROR_SUCCESS;
}

DWORD AddSub(Db& db, sqlite3_int64 parent, const std::string& name, sqlite3_int64& id)
{
    Query q(db, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
    const int rc = q.Int(1, parent).Text(2, name).Blob(3, Fold(name)).Step();
    if (rc != SQLITE_DONE) return ErrorOf(rc, true);
    id = sqlite3_last_insert_rowid(db.Get());
    return ERROR_SUCCESS;
}

DWORD KeyExists(Db& db, sqlite3_int64 key)
{
    Query q(db, "SELECT 1 FROM keys WHERE id = ?1");
    const int rc = q.Int(1, key).Step();
    return rc == SQLITE_ROW ? ERROR_SUCCESS : rc == SQLITE_DONE ? ERROR_KEY_DELETED : ErrorOf(rc, false);
}

// The key of a handle inside a transaction. A root's missing key reads as
// empty (id 0); for a change, makeBase makes it, else it is not found.
DWORD KeyOf(Db& db, const Handle& h, bool write, bool makeBase, sqlite3_int64& id)
{
    if (h.key) {
        id = h.key;
        return KeyExists(db, h.key);
    }
    id = 0;
    for (const std::string& part : h.path) {
        sqlite3_int64 sub = 0;
        DWORD e = FindSub(db, id, part, sub);
        if (e != ERROR_SUCCESS) return e;
        if (!sub) {
            if (!write) {
                id = 0;
                return ERROR_SUCCESS;
            }
            if (!makeBase) return ERROR_FILE_NOT_FOUND;
            if ((e = AddSub(db, id, part, sub)) != ERROR_SUCCESS) return e;
        }
        id = sub;
    }
    return ERROR_SUCCESS;
}

// Opens the handle's store for a call. Null without error: the store does not
// exist, and the handle's key neither (an opened key was deleted with it).
DWORD StoreOf(State& s, const Handle& h, bool create, Db*& db)
{
    const DWORD e = OpenStore(s, h.store, create, db);
    if (e == ERROR_SUCCESS && !db && h.key) return ERROR_KEY_DELETED;
    return e;
}

std::string NameOf(const char* name) { return name ? std::string(name) : std::string(); }

// Copies a value's bytes as RegQueryValueEx and RegEnumValue give them.
DWORD GiveData(const std::string& bytes, BYTE* data, DWORD* size)
{
    const DWORD n = static_cast<DWORD>(bytes.size());
    if (data) {
        if (*size < n) {
            *size = n;
            return ERROR_MORE_DATA;
        }
        if (n) std::memcpy(data, bytes.data(), n);
    }
    if (size) *size = n;
    return ERROR_SUCCESS;
}

bool HasZero(const std::string& name) { return name.find('\0') != std::string::npos; }

}  // namespace

LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM access, PHKEY result)
{
    if (!result) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    MutexLock hold(g_lock);
    State& s = g_state;
    Handle* h = nullptr;
    std::vector<std::string> parts;
    DWORD e = FindHandle(s, key, h);
    if (e == ERROR_SUCCESS) e = SplitPath(subKey, parts);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    Handle opened = *h;
    opened.access = access;
    if (h->store == kNoStore) {
        if (!parts.empty()) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
        *result = NewHandle(s, opened);
        return ERROR_SUCCESS;
    }
    Db* db = nullptr;
    if ((e = StoreOf(s, *h, false, db)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (!db) {
        if (!parts.empty()) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
        *result = NewHandle(s, opened);
        return ERROR_SUCCESS;
    }
    Transaction t(*db, false);
    if ((e = t.Begun()) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    sqlite3_int64 id = 0;
    if ((e = KeyOf(*db, *h, false, false, id)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (!parts.empty()) {
        if (!id) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
        size_t level = h->level;
        for (const std::string& part : parts) {
            if ((e = FindSub(*db, id, part, id)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
            if (!id) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
            // Deeper than the calls make keys: only a damaged store holds one.
            if (++level > kMaxStoredDepth) return static_cast<LSTATUS>(ERROR_BADDB);
        }
        opened.key = id;
        opened.path.clear();
        opened.level += parts.size();
    }
    if ((e = t.Commit()) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    *result = NewHandle(s, opened);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM access, const void*, PHKEY result,
                       DWORD* disposition)
{
    if (!result) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    MutexLock hold(g_lock);
    State& s = g_state;
    Handle* h = nullptr;
    std::vector<std::string> parts;
    DWORD e = FindHandle(s, key, h);
    if (e == ERROR_SUCCESS) e = SplitPath(subKey, parts);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (h->level + parts.size() > kMaxDepth) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    Handle opened = *h;
    opened.access = access;
    bool created = false;
    if (h->store == kNoStore) {
        if (!parts.empty()) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    } else {
        Db* db = nullptr;
        if ((e = StoreOf(s, *h, true, db)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
        Transaction t(*db, true);
        if ((e = t.Begun()) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
        sqlite3_int64 id = 0;
        if ((e = KeyOf(*db, *h, true, true, id)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
        for (const std::string& part : parts) {
            const sqlite3_int64 parent = id;
            if ((e = FindSub(*db, parent, part, id)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
            if (!id) {
                if (!(h->access & KEY_CREATE_SUB_KEY)) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
                if ((e = AddSub(*db, parent, part, id)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
                created = true;
            }
        }
        if ((e = t.Commit()) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
        if (!parts.empty()) {
            opened.key = id;
            opened.path.clear();
            opened.level += parts.size();
        }
    }
    *result = NewHandle(s, opened);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key)
{
    MutexLock hold(g_lock);
    State& s = g_state;
    const std::uintptr_t id = Id(key);
    if (id >= 0x80000000u && id <= 0x80000006u) return ERROR_SUCCESS;
    return s.handles.erase(id) ? ERROR_SUCCESS : static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
}

LSTATUS RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    MutexLock hold(g_lock);
    State& s = g_state;
    Handle* h = nullptr;
    DWORD e = FindHandle(s, key, h, KEY_QUERY_VALUE);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (data && !size) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    if (h->store == kNoStore) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    Db* db = nullptr;
    if ((e = StoreOf(s, *h, false, db)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (!db) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    // An opened key is read in one statement (its own transaction); a root's
    // path is walked first.
    std::unique_ptr<Transaction> t;
    sqlite3_int64 id = h->key;
    if (!id) {
        t = std::make_unique<Transaction>(*db, false);
        if ((e = t->Begun()) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
        if ((e = KeyOf(*db, *h, false, false, id)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
        if (!id) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    }
    Query q(*db,
            "SELECT v.type, v.data FROM keys k LEFT JOIN vals v ON v.key = k.id AND v.fold = ?2 WHERE k.id = ?1");
    const int rc = q.Int(1, id).Blob(2, Fold(NameOf(name))).Step();
    if (rc == SQLITE_DONE) return static_cast<LSTATUS>(ERROR_KEY_DELETED);
    if (rc != SQLITE_ROW) return static_cast<LSTATUS>(ErrorOf(rc, false));
    if (q.IsNull(0)) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    if (type) *type = static_cast<DWORD>(q.Int(0));
    e = GiveData(q.Bytes(1), data, size);
    if (t && e == ERROR_SUCCESS) {
        const DWORD c = t->Commit();
        if (c != ERROR_SUCCESS) return static_cast<LSTATUS>(c);
    }
    return static_cast<LSTATUS>(e);
}

LSTATUS RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    MutexLock hold(g_lock);
    State& s = g_state;
    Handle* h = nullptr;
    DWORD e = FindHandle(s, key, h, KEY_SET_VALUE);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    const std::string n = NameOf(name);
    if ((!data && size) || n.size() > kMaxValueName) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    if (h->store == kNoStore) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    Db* db = nullptr;
    if ((e = StoreOf(s, *h, true, db)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    Transaction t(*db, true);
    if ((e = t.Begun()) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    sqlite3_int64 id = 0;
    if ((e = KeyOf(*db, *h, true, true, id)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    // A value set again keeps its name and its place.
    Query q(*db,
            "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    const int rc = q.Int(1, id).Text(2, n).Blob(3, Fold(n)).Int(4, type).Blob(5, data, size).Step();
    if (rc != SQLITE_DONE) return static_cast<LSTATUS>(ErrorOf(rc, true));
    return static_cast<LSTATUS>(t.Commit());
}

LSTATUS RegDeleteValue(HKEY key, const char* name)
{
    MutexLock hold(g_lock);
    State& s = g_state;
    Handle* h = nullptr;
    DWORD e = FindHandle(s, key, h, KEY_SET_VALUE);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (h->store == kNoStore) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    Db* db = nullptr;
    if ((e = StoreOf(s, *h, false, db)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (!db) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    Transaction t(*db, true);
    if ((e = t.Begun()) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    sqlite3_int64 id = 0;
    if ((e = KeyOf(*db, *h, true, false, id)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    Query q(*db, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
    const int rc = q.Int(1, id).Blob(2, Fold(NameOf(name))).Step();
    if (rc != SQLITE_DONE) return static_cast<LSTATUS>(ErrorOf(rc, true));
    if (sqlite3_changes(db->Get()) == 0) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    return static_cast<LSTATUS>(t.Commit());
}

LSTATUS RegDeleteKey(HKEY key, const char* subKey)
{
    MutexLock hold(g_lock);
    State& s = g_state;
    Handle* h = nullptr;
    std::vector<std::string> parts;
    DWORD e = FindHandle(s, key, h);
    if (e == ERROR_SUCCESS) e = SplitPath(subKey, parts);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (parts.empty()) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    if (!(h->access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | kDelete))) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    if (h->store == kNoStore) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    Db* db = nullptr;
    if ((e = StoreOf(s, *h, false, db)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (!db) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    Transaction t(*db, true);
    if ((e = t.Begun()) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    sqlite3_int64 id = 0;
    if ((e = KeyOf(*db, *h, true, false, id)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    for (const std::string& part : parts) {
        if ((e = FindSub(*db, id, part, id)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
        if (!id) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    }
    {
        Query q(*db, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
        const int rc = q.Int(1, id).Step();
        if (rc == SQLITE_ROW) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
        if (rc != SQLITE_DONE) return static_cast<LSTATUS>(ErrorOf(rc, true));
    }
    for (const char* sql : {"DELETE FROM vals WHERE key = ?1", "DELETE FROM keys WHERE id = ?1"}) {
        Query q(*db, sql);
        const int rc = q.Int(1, id).Step();
        if (rc != SQLITE_DONE) return static_cast<LSTATUS>(ErrorOf(rc, true));
    }
    return static_cast<LSTATUS>(t.Commit());
}

// Runs list(db, id, generation) on the stored key of h in a read
// transaction, which commits after it; a key that has no store, or is not
// stored, has nothing to list.
template <typename List>
DWORD ListKey(State& s, Handle& h, List list)
{
    if (h.store == kNoStore) return ERROR_NO_MORE_ITEMS;
    Db* db = nullptr;
    DWORD e = StoreOf(s, h, false, db);
    if (e != ERROR_SUCCESS) return e;
    if (!db) return ERROR_NO_MORE_ITEMS;
    Transaction t(*db, false);
    if ((e = t.Begun()) != ERROR_SUCCESS) return e;
    sqlite3_int64 id = 0;
    if ((e = KeyOf(*db, h, false, false, id)) != ERROR_SUCCESS) return e;
    if (!id) return ERROR_NO_MORE_ITEMS;
    if ((e = list(*db, id, s.generation)) != ERROR_SUCCESS) return e;
    return t.Commit();
}

// Where the row at index of a listing in order is sought: listing on from
// the cursor's row while nothing changed, the row after it (or that row
// again); else index rows from the start.
enum class ListFrom { kNext, kSame, kStart };

ListFrom WhereFrom(const Cursor& c, unsigned generation, unsigned version, DWORD index)
{
    const bool on = c.valid && c.generation == generation && c.version == version;
    if (on && index == c.index + 1) return ListFrom::kNext;
    if (on && index == c.index) return ListFrom::kSame;
    return ListFrom::kStart;
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, char* className,
                     DWORD* classLength, FILETIME* lastWriteTime)
{
    MutexLock hold(g_lock);
    State& s = g_state;
    Handle* h = nullptr;
    DWORD e = FindHandle(s, key, h, KEY_ENUMERATE_SUB_KEYS);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (!name || !nameLength) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    return static_cast<LSTATUS>(ListKey(s, *h, [&](Db& db, sqlite3_int64 id, unsigned generation) -> DWORD {
        Cursor& c = h->subKeys;
        const unsigned version = db.Version();
        const ListFrom from = WhereFrom(c, generation, version, index);
        const char* const sql[] = {
            "SELECT name, fold FROM keys WHERE parent = ?1 AND fold > ?2 ORDER BY fold LIMIT 1",
            "SELECT name, fold FROM keys WHERE parent = ?1 AND fold >= ?2 ORDER BY fold LIMIT 1",
            "SELECT name, fold FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?3",
        };
        Query q(db, sql[static_cast<int>(from)]);
        q.Int(1, id);
        if (from != ListFrom::kStart) q.Blob(2, c.fold);
        else q.Int(3, index);
        const int rc = q.Step();
        if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
        if (rc != SQLITE_ROW) return ErrorOf(rc, false);
        const std::string n = q.Bytes(0);
        // Only a damaged store holds a name the calls cannot make.
        if (n.empty() || n.size() > kMaxKeyName || HasZero(n) || n.find('\\') != std::string::npos)
            return ERROR_BADDB;
        c = Cursor{true, generation, version, index, 0, q.Bytes(1)};
        if (*nameLength <= n.size()) return ERROR_MORE_DATA;
        std::memcpy(name, n.c_str(), n.size() + 1);
        *nameLength = static_cast<DWORD>(n.size());
        if (className && classLength && *classLength) className[0] = '\0';
        if (classLength) *classLength = 0;
        if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    }));
}

LSTATUS RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, DWORD* type, BYTE* data,
                     DWORD* size)
{
    MutexLock hold(g_lock);
    State& s = g_state;
    Handle* h = nullptr;
    DWORD e = FindHandle(s, key, h, KEY_QUERY_VALUE);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (!name || !nameLength || (data && !size)) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    return static_cast<LSTATUS>(ListKey(s, *h, [&](Db& db, sqlite3_int64 id, unsigned generation) -> DWORD {
        Cursor& c = h->values;
        const unsigned version = db.Version();
        const ListFrom from = WhereFrom(c, generation, version, index);
        const char* const sql[] = {
            "SELECT id, name, type, data FROM vals WHERE key = ?1 AND id > ?2 ORDER BY id LIMIT 1",
            "SELECT id, name, type, data FROM vals WHERE key = ?1 AND id >= ?2 ORDER BY id LIMIT 1",
            "SELECT id, name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?3",
        };
        Query q(db, sql[static_cast<int>(from)]);
        q.Int(1, id);
        if (from != ListFrom::kStart) q.Int(2, c.id);
        else q.Int(3, index);
        const int rc = q.Step();
        if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
        if (rc != SQLITE_ROW) return ErrorOf(rc, false);
        const std::string n = q.Bytes(1);
        if (n.size() > kMaxValueName || HasZero(n)) return ERROR_BADDB;
        c = Cursor{true, generation, version, index, q.Int(0), {}};
        if (*nameLength <= n.size()) return ERROR_MORE_DATA;
        std::memcpy(name, n.c_str(), n.size() + 1);
        *nameLength = static_cast<DWORD>(n.size());
        if (type) *type = static_cast<DWORD>(q.Int(2));
        return GiveData(q.Bytes(3), data, size);
    }));
}

LSTATUS RegQueryInfoKey(HKEY key, char* className, DWORD* classLength, DWORD*, DWORD* subKeys,
                        DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                        DWORD* maxValueLength, DWORD* securityDescriptorLength, FILETIME* lastWriteTime)
{
    MutexLock hold(g_lock);
    State& s = g_state;
    Handle* h = nullptr;
    DWORD e = FindHandle(s, key, h, KEY_QUERY_VALUE);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    // Counts and longest lengths: sub-keys, then values.
    sqlite3_int64 counts[2] = {0, 0}, maxName[2] = {0, 0}, maxData = 0;
    Db* db = nullptr;
    if (h->store != kNoStore && (e = StoreOf(s, *h, false, db)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (db) {
        Transaction t(*db, false);
        if ((e = t.Begun()) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
        sqlite3_int64 id = 0;
        if ((e = KeyOf(*db, *h, false, false, id)) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
        if (id) {
            const char* const sql[2] = {
                "SELECT count(*), max(length(CAST(name AS BLOB))), 0 FROM keys WHERE parent = ?1",
                "SELECT count(*), max(length(CAST(name AS BLOB))), max(length(CAST(data AS BLOB))) FROM vals "
                "WHERE key = ?1"};
            for (int i = 0; i < 2; ++i) {
                Query q(*db, sql[i]);
                const int rc = q.Int(1, id).Step();
                if (rc != SQLITE_ROW) return static_cast<LSTATUS>(ErrorOf(rc, false));
                counts[i] = q.Int(0);
                maxName[i] = q.Int(1);
                if (i == 1) maxData = q.Int(2);
            }
        }
        if ((e = t.Commit()) != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    }
    if (className && classLength && *classLength) className[0] = '\0';
    if (classLength) *classLength = 0;
    if (subKeys) *subKeys = static_cast<DWORD>(counts[0]);
    if (maxSubKeyLength) *maxSubKeyLength = static_cast<DWORD>(maxName[0]);
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = static_cast<DWORD>(counts[1]);
    if (maxValueNameLength) *maxValueNameLength = static_cast<DWORD>(maxName[1]);
    if (maxValueLength) *maxValueLength = static_cast<DWORD>(maxData);
    if (securityDescriptorLength) *securityDescriptorLength = 0;
    if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

std::string TakeRegistryStoreFault()
{
    const SqliteFileFault fault = TakeSqliteFileFault();
    const int err = fault.error;
    const std::string& file = fault.file;
    if (!err) return {};
    return (file.empty() ? GetRegistryStoreFolder() : file) + ": " + DescribeErrno(err);
}

std::string GetRegistryStoreFolder()
{
    MutexLock hold(g_lock);
    Configure(g_state);
    return g_state.folder;
}

void ResetRegistryStore()
{
    MutexLock hold(g_lock);
    State& s = g_state;
    LeaveParentStores(s);
    for (auto& db : s.db) db.reset();
    s.handles.clear();
    s.configured = false;
    Configure(s);
}
