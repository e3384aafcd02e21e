/*
 * Backs the engine's service layer on the platform. File calls put a CFile inside a heap-allocated
 * wrapper and hand out a pointer to it. Heap and global blocks come from calloc and keep their
 * size next to the bytes, and the string helpers work in place on NUL-terminated buffers. The
 * whole-file helpers chain the single calls: open, size, allocate, read or write, then close.
 * g_nOpenFiles and g_nLiveBlocks go up on each successful open or allocation and down on each
 * close or free, which is how GramitAllReleased checks that everything was given back, while
 * GramitFailAllocation arms one countdown shared by heap and global allocation.
 */
#include "GramitServices.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CFile.h"
#include "CNotifier.h"
#include "Clock.h"
#include "FileSystem.h"
#include "Resource.h"
#include "SystemFolders.h"

// Prefix for relative names; GramitSetBaseDir keeps it NUL-terminated inside its 260 bytes.
char g_szBaseDir[260];
int g_nOpenFiles;
int g_nLiveBlocks;
// Running total of the bytes asked for by each successful heap or global allocation; no code here
// subtracts from it.
long long g_nBytesAllocated;

// --- Files -----------------------------------------------------------------

struct GramitFileObject {
    CFile file;
};

namespace {

// name against the base directory, as the layer resolves it.
CString ResolvedName(const char* name)
{
    // An empty name skips the absolute test and resolves to the base directory itself.
    if (!name) return CString();
    if (name[0] && (name[1] == ':' || name[1] == '\\')) return CString(name);
    // No separator is inserted, so the base directory must already end with one: "D:\data\" plus
    // "x.dat" gives "D:\data\x.dat".
    CString full(g_szBaseDir);
    full += name;
    return full;
}

GramitFile OpenWith(const char* name, UINT flags)
{
    // nothrow new turns memory exhaustion into an invalid handle instead of an exception.
    auto* object = new (std::nothrow) GramitFileObject;
    if (!object) return GRAMIT_INVALID_FILE;
    const CString path = ResolvedName(name);
    // On a failed open the wrapper is deleted, so nothing leaks and the open count stays as it
    // was.
    if (path.IsEmpty() || !object->file.Open(path, flags | CFile::typeBinary | CFile::modeRegularOnly)) {
        delete object;
        return GRAMIT_INVALID_FILE;
    }
    // Counted only after a successful open, matching the decrement in GramitCloseFile.
    ++g_nOpenFiles;
    return object;
}

}  // namespace

GramitFile GramitOpenReadWrite(const char* name)
{
    return OpenWith(name, CFile::modeReadWrite | CFile::shareDenyWrite);
}

GramitFile GramitOpenOrCreate(const char* name)
{
    // modeNoTruncate with modeCreate opens an existing file without emptying it and creates it
    // only when it is absent.
    return OpenWith(name, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone);
}

GramitFile GramitOpenFile(const char* name) { return OpenWith(name, CFile::modeRead | CFile::shareDenyWrite); }

GramitFile GramitCreateFile(const char* name)
{
    // Without modeNoTruncate an existing file is emptied.
    return OpenWith(name, CFile::modeReadWrite | CFile::modeCreate | CFile::shareDenyWrite);
}

void GramitCloseFile(GramitFile file)
{
    if (!file) return;
    // Abort closes without throwing, so closing never raises an exception.
    file->file.Abort();
    delete file;
    --g_nOpenFiles;
}

DWORD GramitReadFile(GramitFile file, void* buffer, DWORD n)
{
    if (!file || !buffer) return 0;
    DWORD done = 0;
    try {
        // A Read may return fewer bytes than asked, so the loop keeps reading until n bytes arrive
        // or a Read returns 0 at the end of the file.
        while (done < n) {
            const UINT got = file->file.Read(static_cast<BYTE*>(buffer) + done, n - done);
            if (got == 0) break;
            done += got;
        }
    } catch (const CFileException&) {
    }
    // After a read error the bytes already read still count, so the caller sees a short read
    // rather than 0.
    return done;
}

DWORD GramitWriteFile(GramitFile file, const void* buffer, DWORD n)
{
    // A null buffer is accepted only for a write of zero bytes.
    if (!file || (!buffer && n)) return 0;
    try {
        // Write either stores all n bytes or throws, so success reports n.
        file->file.Write(buffer, n);
        return n;
    } catch (const CFileException&) {
        return 0;
    }
}

DWORD GramitWriteString(GramitFile file, const char* text)
{
    return text ? GramitWriteFile(file, text, static_cast<DWORD>(std::strlen(text))) : 0;
}

DWORD GramitSeek(GramitFile file, LONG offset, int origin)
{
    // Origins 0 to 2 are passed straight through as CFile's begin, current and end; any other
    // origin fails.
    if (!file || origin < 0 || origin > 2) return 0xFFFFFFFF;
    try {
        const ULONGLONG at = file->file.Seek(offset, static_cast<UINT>(origin));
        // Positions that do not fit in 32 bits are turned into the failure value, because a DWORD
        // cannot hold them.
        return at > 0xFFFFFFFFull ? 0xFFFFFFFF : static_cast<DWORD>(at);
    } catch (const CFileException&) {
        return 0xFFFFFFFF;
    }
}

DWORD GramitFileSize(GramitFile file)
{
    if (!file) return 0;
    try {
        return static_cast<DWORD>(file->file.GetLength());
    } catch (const CFileException&) {
        return 0;
    }
}

int GramitReadWholeFile(const char* name, BYTE** buffer)
{
    GramitFile file = GramitOpenFile(name);
    if (!file) return -1;
    const DWORD size = GramitFileSize(file);
    // The extra byte, zero from calloc, ends the content so a text file can be parsed as a string:
    // a 10-byte file gets an 11-byte block with block[10] == 0. Sizes of INT_MAX or more are
    // refused because the size comes back as an int.
    BYTE* block = size < static_cast<DWORD>(INT_MAX) ? static_cast<BYTE*>(GramitHeapAlloc(size_t{size} + 1)) : nullptr;
    // A short read is a failure too; freeing a null block here does nothing.
    if (!block || GramitReadFile(file, block, size) != size) {
        GramitHeapFree(block);
        GramitCloseFile(file);
        return -1;
    }
    GramitCloseFile(file);
    *buffer = block;
    // The caller owns the block and frees it with GramitHeapFree.
    return static_cast<int>(size);
}

int GramitAppendToFile(const char* name, const void* data, DWORD n)
{
    GramitFile file = GramitOpenReadWrite(name);
    if (!file) return 0;
    // Seeking to the end (origin 2) first turns the write into an append, and the && skips the
    // write when the seek fails.
    const bool done = GramitSeek(file, 0, 2) != 0xFFFFFFFF && GramitWriteFile(file, data, n) == n;
    GramitCloseFile(file);
    return done ? 1 : 0;
}

int GramitWriteWholeFile(const char* name, const void* data, DWORD n)
{
    GramitFile file = GramitCreateFile(name);
    if (!file) return 0;
    const bool done = GramitWriteFile(file, data, n) == n;
    GramitCloseFile(file);
    return done ? 1 : 0;
}

int GramitCopyFile(const char* from, const char* to)
{
    BYTE* data = nullptr;
    const int size = GramitReadWholeFile(from, &data);
    // An empty source reads as size 0 and counts as failure, so no target is made; on -1, data is
    // still null and freeing it does nothing.
    if (size <= 0) {
        GramitHeapFree(data);
        return 0;
    }
    const int done = GramitWriteWholeFile(to, data, static_cast<DWORD>(size));
    GramitHeapFree(data);
    return done;
}

int GramitRenameFile(const char* from, const char* to)
{
    // Both names are resolved against the base directory before the move.
    return MoveFile(ResolvedName(from), ResolvedName(to)) ? 1 : 0;
}

// Returns the platform result unchanged, nonzero on success.
int GramitDeleteFile(const char* name) { return DeleteFile(ResolvedName(name)); }

int GramitSetBaseDir(const char* path)
{
    if (!path) path = "";
    // The cut keeps room for the NUL: a 300-character path keeps its first 259 characters and
    // returns 260.
    const size_t n = std::min(std::strlen(path), sizeof g_szBaseDir - 1);
    std::memcpy(g_szBaseDir, path, n);
    g_szBaseDir[n] = '\0';
    return static_cast<int>(n + 1);
}

const char* GramitGetBaseDir() { return g_szBaseDir; }

int GramitAllReleased() { return g_nOpenFiles == 0 && g_nLiveBlocks == 0 ? 1 : 0; }

const char* GramitHostPath(const char* name)
{
    // A static buffer, so each call overwrites the last result; callers copy it before calling
    // again.
    static char path[1024];
    char folder[1024];
    const CString program = GetModuleFilePath(nullptr);
    // A program path this long would not fit in folder, so an empty text is returned.
    if (program.GetLength() >= static_cast<int>(sizeof folder)) {
        path[0] = '\0';
        return path;
    }
    // GramitDirectoryOf keeps the trailing backslash, so the name goes straight after it:
    // "C:\app\prog.exe" with "x.dat" gives "C:\app\x.dat".
    GramitDirectoryOf(program, folder);
    const size_t f = std::strlen(folder);
    const size_t n = name ? std::strlen(name) : 0;
    // The folder, the name and the NUL must all fit in 1024 bytes; otherwise the result is an
    // empty text.
    if (f + n >= sizeof path) {
        path[0] = '\0';
        return path;
    }
    std::memcpy(path, folder, f);
    if (n) std::memcpy(path + f, name, n);
    path[f + n] = '\0';
    return path;
}

// --- Memory ----------------------------------------------------------------

namespace {

int g_nFailAllocation;  // 0 off, else the allocations still to pass + 1

bool AllocationRefused()
{
    if (g_nFailAllocation == 0) return false;
    // Counts down, and the call that brings it to 0 is refused, which also disarms it. After
    // GramitFailAllocation(2), the first allocation passes (2 to 1), the second fails (1 to 0),
    // and later ones pass.
    return --g_nFailAllocation == 0;
}

// Each heap block carries its size ahead of its bytes.
struct alignas(std::max_align_t) HeapHead {
    // alignas makes the head a multiple of max_align_t's alignment, so the bytes after it keep
    // calloc's alignment.
    size_t size;
};

// A global block: a head and its bytes, moved by a resize.
struct GlobalBlock {
    BYTE* data;
    DWORD size;
    int locks;
};

}  // namespace

void GramitFailAllocation(int n) { g_nFailAllocation = n < 0 ? 0 : n; }

void* GramitHeapAlloc(size_t n)
{
    // The countdown is checked first, so an armed failure is used up even by a request over 2^31
    // bytes.
    if (AllocationRefused() || n > (size_t{1} << 31)) return nullptr;
    auto* head = static_cast<HeapHead*>(std::calloc(1, sizeof(HeapHead) + n));
    if (!head) return nullptr;
    head->size = n;
    ++g_nLiveBlocks;
    g_nBytesAllocated += static_cast<long long>(n);
    // The caller gets the address just past the head. GramitHeapFree and GramitHeapSize step back
    // one head to find it, so only pointers from this allocator may be passed to them.
    return head + 1;
}

void GramitHeapFree(void* block)
{
    if (!block) return;
    std::free(static_cast<HeapHead*>(block) - 1);
    --g_nLiveBlocks;
}

size_t GramitHeapSize(const void* block) { return block ? (static_cast<const HeapHead*>(block) - 1)->size : 0; }

void* GramitHeapRealloc(void* block, size_t n)
{
    // The new block is made first, so the copy reads from a block that is still valid. The copy
    // takes the smaller size: 100 bytes shrunk to 40 keep 40, and grown to 200 keep 100 with the
    // rest zero.
    void* fresh = GramitHeapAlloc(n);
    if (block) {
        if (fresh) std::memcpy(fresh, block, std::min(n, GramitHeapSize(block)));
        GramitHeapFree(block);
    }
    return fresh;
}

GramitGlobal GramitGlobalAlloc(WORD flags, DWORD size)
{
    (void)flags;  // every block is zero-filled
    if (AllocationRefused()) return nullptr;
    // The handle is this descriptor; its data pointer is what a lock returns.
    auto* block = new (std::nothrow) GlobalBlock{nullptr, size, 0};
    if (!block) return nullptr;
    // A zero size still gets one byte, so a null result can only mean calloc failed.
    block->data = static_cast<BYTE*>(std::calloc(size ? size : 1, 1));
    if (!block->data) {
        delete block;
        return nullptr;
    }
    // The descriptor and its data count together as one live block.
    ++g_nLiveBlocks;
    g_nBytesAllocated += size;
    return block;
}

GramitGlobal GramitGlobalReAlloc(GramitGlobal handle, DWORD size, WORD flags)
{
    (void)flags;
    auto* block = static_cast<GlobalBlock*>(handle);
    if (!block || AllocationRefused()) return nullptr;
    // The new bytes are made before the old ones are freed, so on failure the handle keeps its old
    // content. On success only the data pointer moves, so pointers from an earlier lock no longer
    // reach the block's bytes; lock again after a resize.
    auto* data = static_cast<BYTE*>(std::calloc(size ? size : 1, 1));
    if (!data) return nullptr;
    // Bytes past the old size stay zero from calloc.
    std::memcpy(data, block->data, std::min(size, block->size));
    std::free(block->data);
    block->data = data;
    block->size = size;
    // The live-block count and the byte total stay as they were.
    return block;
}

void GramitGlobalFree(GramitGlobal handle)
{
    auto* block = static_cast<GlobalBlock*>(handle);
    if (!block) return;
    std::free(block->data);
    delete block;
    --g_nLiveBlocks;
}

void* GramitGlobalLock(GramitGlobal handle)
{
    auto* block = static_cast<GlobalBlock*>(handle);
    if (!block) return nullptr;
    // The lock count is only recorded; it does not pin the data, and GramitGlobalFree does not
    // read it.
    ++block->locks;
    return block->data;
}

void GramitGlobalUnlock(GramitGlobal handle)
{
    auto* block = static_cast<GlobalBlock*>(handle);
    // Unlocking a block that is not locked is ignored, so the count never drops below 0.
    if (block && block->locks > 0) --block->locks;
}

DWORD GramitGlobalSize(GramitGlobal handle)
{
    const auto* block = static_cast<const GlobalBlock*>(handle);
    return block ? block->size : 0;
}

// --- Strings -----------------------------------------------------------------

int GramitToLower(int c)
{
    // Only the low byte counts, so a signed char of -56 reads as 200.
    c &= 0xFF;
    if (c >= 'A' && c <= 'Z') return std::tolower(c);
    // Bytes 192 to 220 are moved up by 32, the same offset as ASCII letters: 200 becomes 232.
    if (c >= 192 && c <= 220) return c + 32;
    return c;
}

int GramitToUpper(int c)
{
    c &= 0xFF;
    if (c >= 'a' && c <= 'z') return std::toupper(c);
    // Bytes 224 to 252 are moved down by 32: 232 becomes 200.
    if (c >= 224 && c <= 252) return c - 32;
    return c;
}

char* GramitSetCase(char* text, int mode)
{
    if (!text) return text;
    for (size_t i = 0; text[i]; ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        // Mode 1 raises the first character and lowers the rest ("rOMA" becomes "Roma"); any other
        // mode leaves the text unchanged.
        if (mode == 0 || (mode == 1 && i > 0)) text[i] = static_cast<char>(GramitToLower(c));
        else if (mode == 2 || mode == 1) text[i] = static_cast<char>(GramitToUpper(c));
    }
    return text;
}

char* GramitSplice(char* text, int position, int count, const char* insert)
{
    if (!text) return text;
    const int length = static_cast<int>(std::strlen(text));
    if (position < 0) position = 0;
    if (position > length) position = length;
    if (count < 0) count = 0;
    // Position and count are held inside the text, so a count that runs past the end removes only
    // up to the NUL.
    if (count > length - position) count = length - position;
    const int added = insert ? static_cast<int>(std::strlen(insert)) : 0;
    // Moves the tail, NUL included, to just after the inserted text, so the buffer needs length -
    // count + added + 1 bytes. With "abcdef", position 2, count 1 and insert "XY", "def" moves to
    // index 4 and the result is "abXYdef".
    std::memmove(text + position + added, text + position + count, static_cast<size_t>(length - position - count + 1));
    if (added) std::memcpy(text + position, insert, static_cast<size_t>(added));
    return text;
}

char* GramitSubstring(char* text, int start, int count, char* out)
{
    if (!text) return out;
    // Without out, the result replaces text in place; memmove allows out to overlap text.
    char* target = out ? out : text;
    const int length = static_cast<int>(std::strlen(text));
    if (start < 0) {
        // A negative start takes the part before the text off count: start -2 and count 5 become
        // start 0 and count 3.
        count += start;
        start = 0;
    }
    if (start >= length || count < 1) {
        target[0] = '\0';
        return target;
    }
    if (count > length - start) count = length - start;
    std::memmove(target, text + start, static_cast<size_t>(count));
    target[count] = '\0';
    return target;
}

const char* GramitFindNth(const char* text, const char* pattern, int n, int* count, int direction)
{
    // An empty pattern finds nothing.
    if (!text || !pattern || !*pattern) return nullptr;
    const size_t length = std::strlen(text), p = std::strlen(pattern);
    if (length < p) return nullptr;
    if (direction != 1 && direction != 2) return nullptr;
    const char* found = nullptr;
    int seen = 0;
    if (direction == 1) {
        // Matches may overlap: "aaa" with "aa" matches at 0 and at 1.
        for (size_t i = 0; i + p <= length; ++i) {
            if (std::memcmp(text + i, pattern, p) != 0) continue;
            // The scan goes on after the n-th match so that *count reports every match. An n of 0
            // or less, or above the total, leaves the result null.
            if (++seen == n && !found) found = text + i;
        }
    } else {
        // Starts at the last position where the pattern fits; decrementing in the test keeps the
        // unsigned index from wrapping below 0.
        for (size_t i = length - p + 1; i-- > 0;) {
            if (std::memcmp(text + i, pattern, p) != 0) continue;
            if (++seen == n && !found) found = text + i;
        }
    }
    if (count) *count = seen;
    return found;
}

char* GramitDirectoryOf(const char* path, char* out)
{
    if (!out) return out;
    out[0] = '\0';
    if (!path) return out;
    size_t last = 0;
    bool any = false;
    // Starting at 1 skips a backslash in the first position, so "\x" has no directory.
    for (size_t i = 1; path[i]; ++i)
        if (path[i] == '\\') {
            last = i;
            any = true;
        }
    if (any) {
        // Keeps the trailing backslash ("C:\a\b.txt" gives "C:\a\"); memmove lets out be path
        // itself. A path with no backslash gives an empty text.
        std::memmove(out, path, last + 1);
        out[last + 1] = '\0';
    }
    return out;
}

char* GramitFileNameOf(const char* path, char* out)
{
    if (!out) return out;
    if (!path) {
        out[0] = '\0';
        return out;
    }
    const char* slash = std::strrchr(path, '\\');
    const char* name = slash ? slash + 1 : path;
    // Copies the part after the last backslash, or the whole path when there is none, with its
    // NUL; memmove lets out be path itself.
    std::memmove(out, name, std::strlen(name) + 1);
    return out;
}

namespace {

// Copies up to an end character (at most max characters stored); the next
// line's address or null at the text's end.
const char* ReadUpTo(const char* text, char* out, int max, bool field)
{
    if (!text || !out) return nullptr;
    int i = 0, stored = 0;
    for (;; ++i) {
        const char c = text[i];
        // Stops at NUL, CR, LF or vertical tab, and in field mode also at a comma or colon.
        if (c == '\0' || c == '\r' || c == '\n' || c == '\v' || (field && (c == ',' || c == ':'))) break;
        // A negative max stores everything. Otherwise characters past max are skipped rather than
        // stored, so out needs max + 1 bytes.
        if (max < 0 || stored < max) out[stored++] = c;
    }
    out[stored] = '\0';
    const char c = text[i];
    if (c == '\0') return nullptr;
    if (c == '\r') {
        if (text[i + 1] == '\0') return nullptr;
        // A CR is stepped over together with the character after it, which is taken as its LF.
        i += 2;
        if (field && (text[i - 1] != '\0') && (text[i] == ',' || text[i] == ':')) ++i;
    } else {
        ++i;
    }
    // Null when nothing follows, so a caller loops until null; the last line is still stored in
    // out.
    return text[i] ? text + i : nullptr;
}

}  // namespace

const char* GramitReadLine(const char* text, char* out) { return ReadUpTo(text, out, -1, false); }
// Here a negative max becomes 0 and stores an empty text, where GramitReadLine stores without
// limit.
const char* GramitReadLineMax(const char* text, char* out, int max) { return ReadUpTo(text, out, max < 0 ? 0 : max, false); }
const char* GramitReadField(const char* text, char* out) { return ReadUpTo(text, out, -1, true); }

int GramitHexValue(const char* text)
{
    if (!text) return -1;
    unsigned value = 0;
    for (size_t i = 0; text[i]; ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        // Characters that are not hex digits count as 0 but still shift the value, so "1z" gives
        // 16. Only the last eight digits survive the unsigned arithmetic.
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<int>(value);
}

void GramitCopyBytes(const void* from, void* to, size_t n)
{
    // memmove, so the ranges may overlap; null pointers or an n of 0 do nothing.
    if (from && to && n) std::memmove(to, from, n);
}

// --- Platform aids ----------------------------------------------------------

BYTE* GramitLoadResource(WORD id, const char* type, int* size)
{
    if (size) *size = -1;
    // A null module means the module that created the process.
    HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(id), type);
    if (!found) return nullptr;
    const DWORD n = SizeofResource(nullptr, found);
    const void* bytes = LockResource(LoadResource(nullptr, found));
    // One extra zero byte ends the copy, so a text resource can be read as a string; an empty
    // resource gives just that NUL.
    auto* block = static_cast<BYTE*>(GramitHeapAlloc(size_t{n} + 1));
    if (!block || (n && !bytes)) {
        GramitHeapFree(block);
        return nullptr;
    }
    if (n) std::memcpy(block, bytes, n);
    if (size) *size = static_cast<int>(n);
    return block;
}

DWORD GramitTimer()
{
    // Starts at 0, so the first call returns the raw tick count.
    static DWORD stored;
    const DWORD now = GetTickCount();
    // Unsigned subtraction stays correct across the tick count's wrap: 10 minus 4294967290 gives
    // 16.
    const DWORD elapsed = now - stored;
    stored = now;
    return elapsed;
}

DWORD GramitShowTimer()
{
    // Resets the stored tick like any other GramitTimer call.
    const DWORD value = GramitTimer();
    CString text;
    text.Format("Timer value: %lu", static_cast<unsigned long>(value));
    GetNotifier().MessageBox(text, "TIMER", MB_OK);
    return value;
}
