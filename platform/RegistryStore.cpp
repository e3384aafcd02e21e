#include "RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "CString.h"
#include "FileFaults.h"

// Store file: "VREG", DWORD version 1, DWORD payload length, DWORD CRC-32 of
// the payload, then the payload: the file's root key, whose sub-keys are the
// hives named after their roots ("HKEY_CURRENT_USER"...). A key is DWORD name
// length, name, DWORD value count, values, DWORD sub-key count, sub-keys
// (sorted); a value is DWORD name length, name, DWORD type, DWORD data
// length, data. Little-endian throughout; no name holds a zero byte.

namespace {

constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
constexpr size_t kMaxDepth = 512;
constexpr REGSAM kDelete = 0x00010000;
constexpr ULONGLONG kMaxStoreSize = 256ull << 20;
constexpr char kMagic[4] = {'V', 'R', 'E', 'G'};
constexpr DWORD kVersion = 1;
constexpr size_t kHeaderSize = 16;

// Case-blind order of names: bytes compared upper-cased in the ANSI code page.
int CompareNames(const std::string& a, const std::string& b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned ca = static_cast<unsigned char>(AnsiToUpper(a[i]));
        const unsigned cb = static_cast<unsigned char>(AnsiToUpper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::string name;
    std::vector<Value> values;                  // creation order
    std::vector<std::unique_ptr<Key>> subKeys;  // case-blind order

    size_t LowerBound(const std::string& n) const
    {
        size_t lo = 0, hi = subKeys.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (CompareNames(subKeys[mid]->name, n) < 0) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }
    Key* FindSub(const std::string& n) const
    {
        const size_t i = LowerBound(n);
        return i < subKeys.size() && CompareNames(subKeys[i]->name, n) == 0 ? subKeys[i].get() : nullptr;
    }
    Key* AddSub(const std::string& n)
    {
        auto k = std::make_unique<Key>();
        k->name = n;
        Key* p = k.get();
        subKeys.insert(subKeys.begin() + static_cast<std::ptrdiff_t>(LowerBound(n)), std::move(k));
        return p;
    }
    void RemoveSub(const std::string& n)
    {
        const size_t i = LowerBound(n);
        if (i < subKeys.size() && CompareNames(subKeys[i]->name, n) == 0)
            subKeys.erase(subKeys.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const Value* FindValue(const std::string& n) const
    {
        for (const Value& v : values)
            if (CompareNames(v.name, n) == 0) return &v;
        return nullptr;
    }
    Value* FindValue(const std::string& n) { return const_cast<Value*>(static_cast<const Key*>(this)->FindValue(n)); }
};

// --- Store file encoding -----------------------------------------------------

DWORD Crc32(const BYTE* p, size_t n)
{
    static const auto table = [] {
        std::vector<DWORD> t(256);
        for (DWORD i = 0; i < 256; ++i) {
            DWORD c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    DWORD c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void Put32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void PutKey(std::vector<BYTE>& out, const Key& k)
{
    Put32(out, static_cast<DWORD>(k.name.size()));
    out.insert(out.end(), k.name.begin(), k.name.end());
    Put32(out, static_cast<DWORD>(k.values.size()));
    for (const Value& v : k.values) {
        Put32(out, static_cast<DWORD>(v.name.size()));
        out.insert(out.end(), v.name.begin(), v.name.end());
        Put32(out, v.type);
        Put32(out, static_cast<DWORD>(v.data.size()));
        out.insert(out.end(), v.data.begin(), v.data.end());
    }
    Put32(out, static_cast<DWORD>(k.subKeys.size()));
    for (const auto& s : k.subKeys) PutKey(out, *s);
}

std::vector<BYTE> Encode(const Key& root)
{
    std::vector<BYTE> payload;
    PutKey(payload, root);
    std::vector<BYTE> out(kMagic, kMagic + 4);
    Put32(out, kVersion);
    Put32(out, static_cast<DWORD>(payload.size()));
    Put32(out, Crc32(payload.data(), payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

class Reader {
public:
    Reader(const BYTE* p, size_t n) : m_p(p), m_left(n) {}
    bool Get32(DWORD& v)
    {
        if (m_left < 4) return false;
        v = DWORD(m_p[0]) | DWORD(m_p[1]) << 8 | DWORD(m_p[2]) << 16 | DWORD(m_p[3]) << 24;
        Skip(4);
        return true;
    }
    bool GetText(std::string& s, size_t max)
    {
        DWORD n = 0;
        if (!Get32(n) || n > max || n > m_left) return false;
        s.assign(reinterpret_cast<const char*>(m_p), n);
        Skip(n);
        return true;
    }
    bool GetBytes(std::vector<BYTE>& b)
    {
        DWORD n = 0;
        if (!Get32(n) || n > m_left) return false;
        b.assign(m_p, m_p + n);
        Skip(n);
        return true;
    }
    size_t Left() const { return m_left; }

private:
    void Skip(size_t n)
    {
        m_p += n;
        m_left -= n;
    }
    const BYTE* m_p;
    size_t m_left;
};

// The calls never make a name holding a zero byte: in a file it is damage.
bool HasZero(const std::string& name) { return name.find('\0') != std::string::npos; }

// Each value and each key takes at least 12 bytes, which bounds the counts.
std::unique_ptr<Key> GetKey(Reader& r, size_t depth)
{
    auto k = std::make_unique<Key>();
    DWORD n = 0;
    if (depth > kMaxDepth + 4 || !r.GetText(k->name, kMaxKeyName) || HasZero(k->name) || !r.Get32(n) ||
        n > r.Left() / 12)
        return nullptr;
    k->values.resize(n);
    for (Value& v : k->values)
        if (!r.GetText(v.name, kMaxValueName) || HasZero(v.name) || !r.Get32(v.type) || !r.GetBytes(v.data))
            return nullptr;
    if (!r.Get32(n) || n > r.Left() / 12) return nullptr;
    k->subKeys.reserve(n);
    for (DWORD i = 0; i < n; ++i) {
        auto s = GetKey(r, depth + 1);
        if (!s || s->name.empty() || s->name.find('\\') != std::string::npos) return nullptr;
        if (!k->subKeys.empty() && CompareNames(k->subKeys.back()->name, s->name) >= 0) return nullptr;
        k->subKeys.push_back(std::move(s));
    }
    return k;
}

std::unique_ptr<Key> Decode(const std::vector<BYTE>& file)
{
    if (file.size() < kHeaderSize || std::memcmp(file.data(), kMagic, 4) != 0) return nullptr;
    Reader head(file.data() + 4, kHeaderSize - 4);
    DWORD version = 0, length = 0, crc = 0;
    head.Get32(version);
    head.Get32(length);
    head.Get32(crc);
    if (version != kVersion || length != file.size() - kHeaderSize) return nullptr;
    const BYTE* payload = file.data() + kHeaderSize;
    if (Crc32(payload, length) != crc) return nullptr;
    Reader r(payload, length);
    auto root = GetKey(r, 0);
    if (!root || r.Left() != 0) return nullptr;
    return root;
}

// --- Files -------------------------------------------------------------------

enum StoreId { kNoStore = -1, kUser = 0, kMachine = 1 };

struct Signature {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const Signature&) const = default;
};

Signature SignatureOf(const struct stat& st)
{
    const long long ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return {st.st_dev, st.st_ino, st.st_size, ns};
}

struct Cache {
    bool valid = false;
    bool missing = false;  // the file did not exist
    Signature sig;
    // The file's header (length and CRC of the payload): a file rewritten in
    // place with the same inode, size and time stamp still differs here.
    std::array<BYTE, kHeaderSize> header{};
    std::unique_ptr<Key> root;
};

struct Handle {
    StoreId store = kNoStore;
    std::vector<std::string> path;  // from the file's root
    size_t base = 0;                // leading components that always exist
    REGSAM access = 0;
};

struct State {
    std::mutex mutex;
    bool configured = false;
    std::string folder;
    Cache cache[2];
    std::map<std::uintptr_t, Handle> handles;
    std::uintptr_t next = 0x1000;
};

State& TheState()
{
    static State s;
    return s;
}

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
}

std::string StoreFile(const State& s, StoreId id) { return s.folder + (id == kUser ? "/user.dat" : "/machine.dat"); }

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

// The lock file beside a store file: shared while reading, exclusive while
// changing. Without a folder a read needs no lock (there is nothing to read).
class StoreLock {
public:
    ~StoreLock()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    DWORD Take(const std::string& folder, const std::string& file, bool write)
    {
        if (write && !MakeFolders(folder)) return ERROR_CANTWRITE;
        m_fd = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            if (!write && (errno == ENOENT || errno == EACCES || errno == EROFS)) return ERROR_SUCCESS;
            return write ? ERROR_CANTWRITE : ERROR_CANTREAD;
        }
        while (::flock(m_fd, write ? LOCK_EX : LOCK_SH) != 0)
            if (errno != EINTR) return write ? ERROR_CANTWRITE : ERROR_CANTREAD;
        return ERROR_SUCCESS;
    }

private:
    int m_fd = -1;
};

// True when the file begins with these header bytes.
bool HeaderIs(const std::string& path, const std::array<BYTE, kHeaderSize>& header)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::array<BYTE, kHeaderSize> got{};
    size_t done = 0;
    while (done < got.size()) {
        const ssize_t n = ::read(fd, got.data() + done, got.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == got.size() && got == header;
}

bool ReadAll(const std::string& path, std::vector<BYTE>& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && static_cast<ULONGLONG>(st.st_size) <= kMaxStoreSize;
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ok = got == out.size();
    }
    ::close(fd);
    return ok;
}

// Brings the cache of a store up to the file; ERROR_BADDB for a damaged file.
DWORD Load(State& s, StoreId id)
{
    Cache& c = s.cache[id];
    const std::string file = StoreFile(s, id);
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return ERROR_CANTREAD;
        if (!c.valid || !c.missing) {
            c.root = std::make_unique<Key>();
            c.valid = true;
            c.missing = true;
        }
        return ERROR_SUCCESS;
    }
    if (!S_ISREG(st.st_mode)) return ERROR_BADDB;
    if (c.valid && !c.missing && c.sig == SignatureOf(st) && HeaderIs(file, c.header)) return ERROR_SUCCESS;
    c.valid = false;
    c.root.reset();
    std::vector<BYTE> bytes;
    if (static_cast<ULONGLONG>(st.st_size) > kMaxStoreSize) return ERROR_BADDB;
    if (!ReadAll(file, bytes)) return ERROR_CANTREAD;
    auto root = Decode(bytes);
    if (!root) return ERROR_BADDB;
    c.root = std::move(root);
    std::copy(bytes.begin(), bytes.begin() + kHeaderSize, c.header.begin());
    c.sig = SignatureOf(st);
    c.missing = false;
    c.valid = true;
    return ERROR_SUCCESS;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes the cached tree to a new file beside the store file and renames it
// over the old one.
DWORD Save(State& s, StoreId id)
{
    Cache& c = s.cache[id];
    const std::string file = StoreFile(s, id);
    const std::vector<BYTE> bytes = Encode(*c.root);
    // A store too large to be read back is not written.
    if (bytes.size() > kMaxStoreSize) return ERROR_CANTWRITE;
    thread_local std::mt19937 gen{std::random_device{}()};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(gen()));
        temp = file + "." + tag + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return ERROR_CANTWRITE;
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const size_t want = static_cast<size_t>(FileFaults::Allow(bytes.size() - done));
        if (want == 0) {
            ok = false;
            break;
        }
        const ssize_t n = ::write(fd, bytes.data() + done, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    struct stat st;
    ok = ok && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return ERROR_CANTWRITE;
    }
    SyncFolder(s.folder);
    std::copy(bytes.begin(), bytes.begin() + kHeaderSize, c.header.begin());
    c.sig = SignatureOf(st);
    c.missing = false;
    return ERROR_SUCCESS;
}

// Runs op on the tree of a store with the store locked. op sets dirty when it
// changed the tree: a successful change is written, a failed one forgotten.
template <typename Op>
LSTATUS WithStore(State& s, StoreId id, bool write, Op op)
{
    if (s.folder.empty()) return static_cast<LSTATUS>(ERROR_CANTOPEN);
    StoreLock lock;
    DWORD e = lock.Take(s.folder, StoreFile(s, id), write);
    if (e == ERROR_SUCCESS) e = Load(s, id);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    bool dirty = false;
    const DWORD r = op(*s.cache[id].root, dirty);
    if (dirty) {
        if (r == ERROR_SUCCESS) e = Save(s, id);
        if (r != ERROR_SUCCESS || e != ERROR_SUCCESS) {
            s.cache[id].valid = false;
            s.cache[id].root.reset();
        }
    }
    return static_cast<LSTATUS>(r != ERROR_SUCCESS ? r : e);
}

// --- Handles and paths -------------------------------------------------------

std::uintptr_t Id(HKEY key) { return reinterpret_cast<std::uintptr_t>(key); }

bool RootHandle(HKEY key, Handle& h)
{
    const std::uintptr_t id = Id(key);
    if (id < 0x80000000u || id > 0x80000006u) return false;
    h = Handle();
    h.access = KEY_ALL_ACCESS;
    switch (id - 0x80000000u) {
    case 0: h.store = kMachine; h.path = {"HKEY_LOCAL_MACHINE", "Software", "Classes"}; break;
    case 1: h.store = kUser; h.path = {"HKEY_CURRENT_USER"}; break;
    case 2: h.store = kMachine; h.path = {"HKEY_LOCAL_MACHINE"}; break;
    case 3: h.store = kMachine; h.path = {"HKEY_USERS"}; break;
    case 5: h.store = kMachine; h.path = {"HKEY_CURRENT_CONFIG"}; break;
    default: h.store = kNoStore; break;
    }
    h.base = h.path.size();
    return true;
}

// Applies the store settings and finds the handle's key; with a right, the
// handle must have been opened with it.
DWORD FindHandle(State& s, HKEY key, Handle& h, REGSAM right = 0)
{
    Configure(s);
    if (!RootHandle(key, h)) {
        auto it = s.handles.find(Id(key));
        if (it == s.handles.end()) return ERROR_INVALID_HANDLE;
        h = it->second;
    }
    return right && !(h.access & right) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

HKEY NewHandle(State& s, const Handle& h)
{
    const std::uintptr_t id = s.next;
    s.next += 4;
    s.handles[id] = h;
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

Key* Walk(const Key& root, const std::vector<std::string>& path, size_t count)
{
    Key* k = const_cast<Key*>(&root);
    for (size_t i = 0; i < count && k; ++i) k = k->FindSub(path[i]);
    return k;
}

const Key& EmptyKey()
{
    static const Key empty;
    return empty;
}

// The key of a handle for reading: a root's missing key reads as empty.
DWORD KeyOf(const Key& root, const Handle& h, const Key*& out)
{
    out = Walk(root, h.path, h.path.size());
    if (out) return ERROR_SUCCESS;
    if (h.path.size() == h.base) {
        out = &EmptyKey();
        return ERROR_SUCCESS;
    }
    return ERROR_KEY_DELETED;
}

// The key of a handle for changing; a root's missing keys are made when asked.
DWORD KeyForWrite(Key& root, const Handle& h, bool makeBase, bool& dirty, Key*& out)
{
    out = &root;
    for (size_t i = 0; i < h.path.size(); ++i) {
        Key* next = out->FindSub(h.path[i]);
        if (!next) {
            if (i >= h.base) return ERROR_KEY_DELETED;
            if (!makeBase) return ERROR_FILE_NOT_FOUND;
            next = out->AddSub(h.path[i]);
            dirty = true;
        }
        out = next;
    }
    return ERROR_SUCCESS;
}

std::string NameOf(const char* name) { return name ? std::string(name) : std::string(); }

}  // namespace

LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM access, PHKEY result)
{
    if (!result) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.mutex);
    Handle h;
    std::vector<std::string> parts;
    DWORD e = FindHandle(s, key, h);
    if (e == ERROR_SUCCESS) e = SplitPath(subKey, parts);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    Handle opened = h;
    opened.access = access;
    if (h.store == kNoStore) {
        if (!parts.empty()) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
        *result = NewHandle(s, opened);
        return ERROR_SUCCESS;
    }
    const LSTATUS r = WithStore(s, h.store, false, [&](Key& root, bool&) -> DWORD {
        const Key* k = nullptr;
        const DWORD found = KeyOf(root, h, k);
        if (found != ERROR_SUCCESS) return found;
        for (const std::string& part : parts) {
            k = k->FindSub(part);
            if (!k) return ERROR_FILE_NOT_FOUND;
            opened.path.push_back(k->name);
        }
        return ERROR_SUCCESS;
    });
    if (r == ERROR_SUCCESS) *result = NewHandle(s, opened);
    return r;
}

LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM access, const void*, PHKEY result,
                       DWORD* disposition)
{
    if (!result) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.mutex);
    Handle h;
    std::vector<std::string> parts;
    DWORD e = FindHandle(s, key, h);
    if (e == ERROR_SUCCESS) e = SplitPath(subKey, parts);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (h.path.size() - h.base + parts.size() > kMaxDepth) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    Handle opened = h;
    opened.access = access;
    bool created = false;
    if (h.store == kNoStore) {
        if (!parts.empty()) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    } else {
        const LSTATUS r = WithStore(s, h.store, true, [&](Key& root, bool& dirty) -> DWORD {
            Key* k = nullptr;
            const DWORD found = KeyForWrite(root, h, true, dirty, k);
            if (found != ERROR_SUCCESS) return found;
            for (const std::string& part : parts) {
                Key* next = k->FindSub(part);
                if (!next) {
                    if (!(h.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
                    next = k->AddSub(part);
                    created = dirty = true;
                }
                opened.path.push_back(next->name);
                k = next;
            }
            return ERROR_SUCCESS;
        });
        if (r != ERROR_SUCCESS) return r;
    }
    *result = NewHandle(s, opened);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key)
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.mutex);
    Handle h;
    if (RootHandle(key, h)) return ERROR_SUCCESS;
    return s.handles.erase(Id(key)) ? ERROR_SUCCESS : static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
}

LSTATUS RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.mutex);
    Handle h;
    const DWORD e = FindHandle(s, key, h, KEY_QUERY_VALUE);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (data && !size) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    if (h.store == kNoStore) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    return WithStore(s, h.store, false, [&](Key& root, bool&) -> DWORD {
        const Key* k = nullptr;
        const DWORD found = KeyOf(root, h, k);
        if (found != ERROR_SUCCESS) return found;
        const Value* v = k->FindValue(NameOf(name));
        if (!v) return ERROR_FILE_NOT_FOUND;
        if (type) *type = v->type;
        const DWORD n = static_cast<DWORD>(v->data.size());
        if (data) {
            if (*size < n) {
                *size = n;
                return ERROR_MORE_DATA;
            }
            if (n) std::memcpy(data, v->data.data(), n);
        }
        if (size) *size = n;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.mutex);
    Handle h;
    const DWORD e = FindHandle(s, key, h, KEY_SET_VALUE);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    const std::string n = NameOf(name);
    if ((!data && size) || n.size() > kMaxValueName) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    if (h.store == kNoStore) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    return WithStore(s, h.store, true, [&](Key& root, bool& dirty) -> DWORD {
        Key* k = nullptr;
        const DWORD found = KeyForWrite(root, h, true, dirty, k);
        if (found != ERROR_SUCCESS) return found;
        Value* v = k->FindValue(n);
        if (!v) {
            k->values.push_back(Value{n, REG_NONE, {}});
            v = &k->values.back();
        }
        v->type = type;
        v->data.assign(data, data + size);
        dirty = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValue(HKEY key, const char* name)
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.mutex);
    Handle h;
    const DWORD e = FindHandle(s, key, h, KEY_SET_VALUE);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (h.store == kNoStore) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    const std::string n = NameOf(name);
    return WithStore(s, h.store, true, [&](Key& root, bool& dirty) -> DWORD {
        Key* k = nullptr;
        const DWORD found = KeyForWrite(root, h, false, dirty, k);
        if (found != ERROR_SUCCESS) return found;
        for (auto it = k->values.begin(); it != k->values.end(); ++it)
            if (CompareNames(it->name, n) == 0) {
                k->values.erase(it);
                dirty = true;
                return ERROR_SUCCESS;
            }
        return ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegDeleteKey(HKEY key, const char* subKey)
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.mutex);
    Handle h;
    std::vector<std::string> parts;
    DWORD e = FindHandle(s, key, h);
    if (e == ERROR_SUCCESS) e = SplitPath(subKey, parts);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (parts.empty()) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    if (!(h.access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | kDelete))) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    if (h.store == kNoStore) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    return WithStore(s, h.store, true, [&](Key& root, bool& dirty) -> DWORD {
        Key* k = nullptr;
        const DWORD found = KeyForWrite(root, h, false, dirty, k);
        if (found != ERROR_SUCCESS) return found;
        for (size_t i = 0; i + 1 < parts.size() && k; ++i) k = k->FindSub(parts[i]);
        Key* target = k ? k->FindSub(parts.back()) : nullptr;
        if (!target) return ERROR_FILE_NOT_FOUND;
        if (!target->subKeys.empty()) return ERROR_ACCESS_DENIED;
        k->RemoveSub(parts.back());
        dirty = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, char* className,
                     DWORD* classLength, FILETIME* lastWriteTime)
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.mutex);
    Handle h;
    const DWORD e = FindHandle(s, key, h, KEY_ENUMERATE_SUB_KEYS);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (!name || !nameLength) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    if (h.store == kNoStore) return static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS);
    return WithStore(s, h.store, false, [&](Key& root, bool&) -> DWORD {
        const Key* k = nullptr;
        const DWORD found = KeyOf(root, h, k);
        if (found != ERROR_SUCCESS) return found;
        if (index >= k->subKeys.size()) return ERROR_NO_MORE_ITEMS;
        const std::string& n = k->subKeys[index]->name;
        if (*nameLength <= n.size()) return ERROR_MORE_DATA;
        std::memcpy(name, n.c_str(), n.size() + 1);
        *nameLength = static_cast<DWORD>(n.size());
        if (className && classLength && *classLength) className[0] = '\0';
        if (classLength) *classLength = 0;
        if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, DWORD* type, BYTE* data,
                     DWORD* size)
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.mutex);
    Handle h;
    const DWORD e = FindHandle(s, key, h, KEY_QUERY_VALUE);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    if (!name || !nameLength || (data && !size)) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    if (h.store == kNoStore) return static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS);
    return WithStore(s, h.store, false, [&](Key& root, bool&) -> DWORD {
        const Key* k = nullptr;
        const DWORD found = KeyOf(root, h, k);
        if (found != ERROR_SUCCESS) return found;
        if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
        const Value& v = k->values[index];
        if (*nameLength <= v.name.size()) return ERROR_MORE_DATA;
        std::memcpy(name, v.name.c_str(), v.name.size() + 1);
        *nameLength = static_cast<DWORD>(v.name.size());
        if (type) *type = v.type;
        const DWORD n = static_cast<DWORD>(v.data.size());
        if (data) {
            if (*size < n) {
                *size = n;
                return ERROR_MORE_DATA;
            }
            if (n) std::memcpy(data, v.data.data(), n);
        }
        if (size) *size = n;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegQueryInfoKey(HKEY key, char* className, DWORD* classLength, DWORD*, DWORD* subKeys,
                        DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                        DWORD* maxValueLength, DWORD* securityDescriptorLength, FILETIME* lastWriteTime)
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.mutex);
    Handle h;
    const DWORD e = FindHandle(s, key, h, KEY_QUERY_VALUE);
    if (e != ERROR_SUCCESS) return static_cast<LSTATUS>(e);
    auto fill = [&](const Key& k) {
        DWORD maxSub = 0, maxName = 0, maxData = 0;
        for (const auto& sub : k.subKeys) maxSub = std::max(maxSub, static_cast<DWORD>(sub->name.size()));
        for (const Value& v : k.values) {
            maxName = std::max(maxName, static_cast<DWORD>(v.name.size()));
            maxData = std::max(maxData, static_cast<DWORD>(v.data.size()));
        }
        if (className && classLength && *classLength) className[0] = '\0';
        if (classLength) *classLength = 0;
        if (subKeys) *subKeys = static_cast<DWORD>(k.subKeys.size());
        if (maxSubKeyLength) *maxSubKeyLength = maxSub;
        if (maxClassLength) *maxClassLength = 0;
        if (values) *values = static_cast<DWORD>(k.values.size());
        if (maxValueNameLength) *maxValueNameLength = maxName;
        if (maxValueLength) *maxValueLength = maxData;
        if (securityDescriptorLength) *securityDescriptorLength = 0;
        if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
    };
    if (h.store == kNoStore) {
        fill(EmptyKey());
        return ERROR_SUCCESS;
    }
    return WithStore(s, h.store, false, [&](Key& root, bool&) -> DWORD {
        const Key* k = nullptr;
        const DWORD found = KeyOf(root, h, k);
        if (found != ERROR_SUCCESS) return found;
        fill(*k);
        return ERROR_SUCCESS;
    });
}

std::string GetRegistryStoreFolder()
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.mutex);
    Configure(s);
    return s.folder;
}

void ResetRegistryStore()
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.configured = false;
    for (Cache& c : s.cache) c = Cache();
    s.handles.clear();
    Configure(s);
}
