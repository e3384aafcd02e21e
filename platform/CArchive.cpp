/*
 * Reads and writes a binary archive over a CFile through one buffer, m_buf. Loading reads ahead
 * into it and storing gathers into it; Flush either writes the gathered bytes or seeks the file
 * back over unread ones. Lengths and counts read from the file are checked against the bytes left,
 * and large reads grow their buffers step by step, so a damaged length cannot force a huge
 * allocation. Storing numbers each class and object from m_nMapCount, and loading appends them to
 * m_loadArray in the order met, so the indices match only when both sides see the same sequence.
 */
#include "CArchive.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "CFile.h"
#include "CodePage.h"

namespace {
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
// A small tag carries indexes below 0x7FFF; this word instead announces a 32-bit index, whose
// kBigClassTag bit marks a class.
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000;
// The largest index either side hands out; one more throws badIndex.
constexpr DWORD kMaxMapCount = 0x3FFFFFFE;
}  // namespace

// The buffer is never smaller than 128 bytes, whatever the caller asks.
CArchive::CArchive(CFile* file, UINT mode, UINT bufferSize)
    : m_pFile(file), m_nMode(mode), m_buf(bufferSize < 128 ? 128 : bufferSize)
{
    // Slot 0 stands for null, so loaded indexes start at 1 as m_nMapCount does when storing.
    m_loadArray.push_back({nullptr, nullptr, 0});
}

CArchive::~CArchive()
{
    // Close or Abort already ran, so there is nothing to flush.
    if (m_closed) return;
    if (!(m_nMode & bNoFlushOnDelete)) {
        // A throwing destructor would terminate the program, so flush errors here are dropped.
        try {
            Flush();
        } catch (...) {
        }
    }
    m_closed = true;
}

void CArchive::Close()
{
    if (m_closed) return;
    Flush();
    m_closed = true;
}

void CArchive::Abort()
{
    // Any bytes still buffered for storing are discarded, not written.
    m_cur = m_max = 0;
    m_fileLeftKnown = false;
    m_closed = true;
}

void CArchive::Flush()
{
    if (IsLoading()) {
        // Gives back what was read ahead, so the file stands after the last byte used.
        const UINT unread = m_max - m_cur;
        m_cur = m_max = 0;
        m_fileLeftKnown = false;
        // The file moved, so its cached size is dropped. For example, with 4096 bytes read ahead
        // and 100 used, this seeks back 3996.
        if (unread > 0) m_pFile->Seek(-static_cast<LONGLONG>(unread), CFile::current);
        return;
    }
    if (m_cur > 0) {
        UINT n = m_cur;
        // The buffer is counted empty before the write, so a throwing Write leaves nothing for a
        // later flush to send twice.
        m_cur = 0;
        m_pFile->Write(m_buf.data(), n);
    }
}

[[noreturn]] void CArchive::ThrowArchive(int cause) const
{
    throw CArchiveException(cause, m_pFile ? m_pFile->GetFilePath().c_str() : nullptr);
}

void CArchive::ThrowIfLoading() const
{
    if (IsLoading()) ThrowArchive(CArchiveException::readOnly);
}

void CArchive::ThrowIfStoring() const
{
    if (IsStoring()) ThrowArchive(CArchiveException::writeOnly);
}

void CArchive::Write(const void* buffer, UINT count)
{
    ThrowIfLoading();
    const unsigned char* p = static_cast<const unsigned char*>(buffer);
    // Example: with a 4096-byte buffer, 5000 bytes flush what is gathered, then go out in one
    // write, keeping the order.
    if (count >= m_buf.size()) {
        // A block as large as the buffer goes to the file directly, after what is buffered.
        Flush();
        m_pFile->Write(p, count);
        return;
    }
    while (count > 0) {
        UINT room = static_cast<UINT>(m_buf.size()) - m_cur;
        UINT n = count < room ? count : room;
        std::memcpy(m_buf.data() + m_cur, p, n);
        m_cur += n;
        p += n;
        count -= n;
        // The buffer is flushed as soon as it fills, so m_cur stays below its size between calls.
        if (m_cur == m_buf.size()) Flush();
    }
}

UINT CArchive::ReadFile(void* buffer, UINT count)
{
    const UINT n = m_pFile->Read(buffer, count);
    // Clamped at zero because the file may have grown since it was last looked at.
    m_fileLeft -= std::min<ULONGLONG>(n, m_fileLeft);
    return n;
}

void CArchive::FillBuffer()
{
    m_cur = 0;
    // m_max is zeroed first so that a throwing read leaves the buffer empty rather than stale.
    m_max = 0;
    m_max = ReadFile(m_buf.data(), static_cast<UINT>(m_buf.size()));
}

UINT CArchive::Read(void* buffer, UINT count)
{
    ThrowIfStoring();
    unsigned char* p = static_cast<unsigned char*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_cur == m_max) {
            if (count - done >= m_buf.size()) {
                // A block as large as the buffer comes from the file directly.
                const UINT n = ReadFile(p + done, count - done);
                if (n == 0) break;
                done += n;
                continue;
            }
            FillBuffer();
            // Nothing more in the file: the short count is returned.
            if (m_max == 0) break;
        }
        UINT n = m_max - m_cur;
        if (n > count - done) n = count - done;
        std::memcpy(p + done, m_buf.data() + m_cur, n);
        m_cur += n;
        done += n;
    }
    return done;
}

void CArchive::ReadBlock(void* buffer, ULONGLONG count)
{
    // Pieces of 2^30 bytes each fit a UINT; ReadExact throws on the first short piece.
    constexpr ULONGLONG kPiece = 1u << 30;
    unsigned char* p = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        const UINT n = static_cast<UINT>(std::min(count, kPiece));
        ReadExact(p, n);
        p += n;
        count -= n;
    }
}

void CArchive::WriteBlock(const void* buffer, ULONGLONG count)
{
    constexpr ULONGLONG kPiece = 1u << 30;
    const unsigned char* p = static_cast<const unsigned char*>(buffer);
    while (count > 0) {
        const UINT n = static_cast<UINT>(std::min(count, kPiece));
        Write(p, n);
        p += n;
        count -= n;
    }
}

void CArchive::ReadExact(void* buffer, UINT count)
{
    if (Read(buffer, count) != count) ThrowArchive(CArchiveException::endOfFile);
}

void CArchive::LookAtFile() const
{
    const ULONGLONG length = m_pFile->GetLength();
    const ULONGLONG pos = m_pFile->GetPosition();
    // A position past the end counts as nothing left.
    m_fileLeft = length > pos ? length - pos : 0;
    m_fileLeftKnown = true;
}

ULONGLONG CArchive::GetBytesLeft() const
{
    const ULONGLONG buffered = m_cur < m_max ? m_max - m_cur : 0;
    LookAtFile();
    return buffered + m_fileLeft;
}

void CArchive::CheckAvailable(ULONGLONG count) const
{
    // Storing has no limit to check.
    if (!IsLoading()) return;
    const ULONGLONG buffered = m_cur < m_max ? m_max - m_cur : 0;
    if (count <= buffered) return;
    // The cached count answers without asking the file. Example: with 100 bytes buffered and 5000
    // cached, a need of 1000 returns here.
    if (m_fileLeftKnown && count - buffered <= m_fileLeft) return;
    LookAtFile();
    if (count - buffered > m_fileLeft) ThrowArchive(CArchiveException::endOfFile);
}

namespace {

// The next size of a buffer that grows towards count as data arrives (done
// elements so far): the largest of the sizes count / kGrowAhead^k that is at
// most kGrowAhead times what arrived (or first), and at least need. Sizes on
// that path copy few elements on the way to count.
ULONGLONG NextGrowth(ULONGLONG count, ULONGLONG need, ULONGLONG done, ULONGLONG first)
{
    // Example: count 10,000,000 with first 262,144 gives 156,250, then 1,250,000, then 10,000,000.
    // need = done + 1 makes every round grow.
    const ULONGLONG allowed = std::max(first, done * CArchive::kGrowAhead);
    ULONGLONG target = count;
    while (target > allowed) target = (target + CArchive::kGrowAhead - 1) / CArchive::kGrowAhead;
    return std::max(target, need);
}

}  // namespace

// count is in elements of the buffer.
template <typename Buffer>
void CArchive::ReadGrowingInto(Buffer& out, ULONGLONG count)
{
    using T = typename Buffer::value_type;
    out.clear();
    // A count no buffer can hold is treated as damaged data.
    if (count > out.max_size() || count > ~0ull / sizeof(T)) ThrowArchive(CArchiveException::endOfFile);
    constexpr ULONGLONG kFirst = kTrustedBytes / sizeof(T);
    ULONGLONG done = 0;
    while (done < count) {
        // Each round reads only the new part, so a short file throws before the next growth.
        const ULONGLONG target = NextGrowth(count, done + 1, done, kFirst);
        out.resize(static_cast<size_t>(target));
        ReadBlock(out.data() + done, (target - done) * sizeof(T));
        done = target;
    }
}

void CArchive::ReadGrowing(std::string& out, ULONGLONG count) { ReadGrowingInto(out, count); }

void CArchive::ReadGrowing(std::vector<BYTE>& out, ULONGLONG count) { ReadGrowingInto(out, count); }

template <typename T>
    requires std::is_arithmetic_v<T>
void CArchive::ReadValues(std::vector<T>& out, ULONGLONG count)
{
    out.clear();
    if (count > ~0ull / sizeof(T) || count > out.max_size()) ThrowArchive(CArchiveException::endOfFile);
    // Capacity grows as ReadGrowing's buffer does (a file may vouch for bytes
    // it does not hold); within it the values are read a cache-sized piece at
    // a time, each piece zeroed by the vector just before the file's bytes
    // overwrite it, so the array is written once, not zeroed and then filled.
    CheckAvailable(count * sizeof(T));
    constexpr ULONGLONG kFirst = kTrustedBytes / sizeof(T);
    constexpr size_t kPiece = 64 * 1024 / sizeof(T);
    while (out.size() < count) {
        const size_t done = out.size();
        // The vector is reserved only when full, along NextGrowth's path, so it is never zeroed
        // and refilled.
        if (done == out.capacity()) out.reserve(static_cast<size_t>(NextGrowth(count, done + 1, done, kFirst)));
        const size_t n = std::min({kPiece, out.capacity() - done, static_cast<size_t>(count - done)});
        out.resize(done + n);
        ReadBlock(out.data() + done, ULONGLONG(n) * sizeof(T));
    }
    // The swap is the same in both directions, so this turns the file's little-endian values into
    // host order.
    ArchiveOrder::HostToLittleEndian(out.data(), out.size());
}

template <typename T>
    requires std::is_arithmetic_v<T>
void CArchive::WriteValues(const T* values, size_t count)
{
    // Here the file's layout equals memory; otherwise values are swapped in a stack copy, leaving
    // the caller's array as it was.
    if constexpr (std::endian::native == std::endian::little || sizeof(T) == 1) {
        WriteBlock(values, ULONGLONG(count) * sizeof(T));
    } else {
        T piece[1024];
        while (count > 0) {
            const size_t n = std::min(count, std::size(piece));
            std::memcpy(piece, values, n * sizeof(T));
            ArchiveOrder::HostToLittleEndian(piece, n);
            WriteBlock(piece, n * sizeof(T));
            values += n;
            count -= n;
        }
    }
}

// The templates are defined in this file, so each supported type is instantiated explicitly.
#define VELMORA_ARCHIVE_VALUES(T)                                        \
    template void CArchive::ReadValues<T>(std::vector<T>&, ULONGLONG);   \
    template void CArchive::WriteValues<T>(const T*, size_t);
VELMORA_ARCHIVE_VALUES(char)
VELMORA_ARCHIVE_VALUES(std::int8_t)
VELMORA_ARCHIVE_VALUES(std::uint8_t)
VELMORA_ARCHIVE_VALUES(std::int16_t)
VELMORA_ARCHIVE_VALUES(std::uint16_t)
VELMORA_ARCHIVE_VALUES(std::int32_t)
VELMORA_ARCHIVE_VALUES(std::uint32_t)
VELMORA_ARCHIVE_VALUES(std::int64_t)
VELMORA_ARCHIVE_VALUES(std::uint64_t)
VELMORA_ARCHIVE_VALUES(float)
VELMORA_ARCHIVE_VALUES(double)
#undef VELMORA_ARCHIVE_VALUES

void CArchive::WriteCount(DWORD count)
{
    // 0xFFFF itself escapes: 1000 is one word, while 65535 is written as 0xFFFF followed by 65535
    // as 32 bits.
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
    } else {
        *this << static_cast<WORD>(0xFFFF) << count;
    }
}

DWORD CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    if (w != 0xFFFF) return w;
    DWORD d;
    *this >> d;
    return d;
}

DWORD CArchive::ReadCheckedCount(ULONGLONG minBytesEach)
{
    const DWORD n = ReadCount();
    if (n > kMaxLoadCount) ThrowArchive(CArchiveException::endOfFile);
    // Example: n = 1,000,000 at 4 bytes each needs 4,000,000 bytes left.
    CheckAvailable(ULONGLONG(n) * minBytesEach);
    return n;
}

void CArchive::WriteString(const CString& s)
{
    DWORD len = static_cast<DWORD>(s.GetLength());
    // Example: length 300 is written as 0xFF then the word 300. 0xFFFE is never used as a length
    // because the reader takes it as the wide marker.
    if (len < 255) {
        *this << static_cast<BYTE>(len);
    } else if (len < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(len);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << len;
    }
    Write(s.c_str(), len);
}

void CArchive::ReadString(CString& s)
{
    // A short string whole in the buffer is taken from it directly.
    if (m_cur < m_max) {
        const UINT n = m_buf[m_cur];
        // n < m_max - m_cur means the length byte and all n characters are already buffered.
        if (n < 0xFF && n < m_max - m_cur) {
            s = CString(std::string_view(reinterpret_cast<const char*>(m_buf.data()) + m_cur + 1, n));
            m_cur += 1 + n;
            return;
        }
    }
    bool wide = false;
    DWORD len;
    // The 0xFFFE marker sets wide and loops round to the real length; a second marker is an error.
    for (;;) {
        BYTE b;
        *this >> b;
        if (b < 0xFF) { len = b; break; }
        WORD w;
        *this >> w;
        if (w == 0xFFFE) {  // marker: UTF-16 text follows, with its own length
            if (wide) ThrowArchive(CArchiveException::generic);
            wide = true;
            continue;
        }
        if (w < 0xFFFF) { len = w; break; }
        *this >> len;
        break;
    }
    // A length no string can hold is damage, whatever size the file claims.
    if (len > (wide ? kMaxLoadCount / 2 : kMaxLoadCount)) ThrowArchive(CArchiveException::endOfFile);
    const ULONGLONG bytes = wide ? ULONGLONG(len) * 2 : len;
    CheckAvailable(bytes);
    if (!wide) {
        // The whole text is buffered, so it is copied without ReadGrowing.
        if (m_cur < m_max && bytes <= m_max - m_cur) {
            s = CString(std::string_view(reinterpret_cast<const char*>(m_buf.data()) + m_cur, bytes));
            m_cur += static_cast<UINT>(bytes);
            return;
        }
        std::string text;
        ReadGrowing(text, bytes);
        s = CString(std::move(text));
        return;
    }
    std::vector<BYTE> raw;
    ReadGrowing(raw, bytes);
    std::vector<WCHAR> units(len);
    // Units are built from the little-endian byte pairs, independent of host order.
    for (DWORD i = 0; i < len; ++i) units[i] = static_cast<WCHAR>(raw[2 * i] | raw[2 * i + 1] << 8);
    // The raw bytes are freed before conversion to lower the peak memory.
    raw = std::vector<BYTE>();
    const int n = static_cast<int>(len);
    // The first call measures the result and the second fills it; zero units or a failed measure
    // give an empty string.
    int need = n ? WideCharToMultiByte(CP_ACP, 0, units.data(), n, nullptr, 0, nullptr, nullptr) : 0;
    std::string text(static_cast<size_t>(need > 0 ? need : 0), '\0');
    if (need > 0) WideCharToMultiByte(CP_ACP, 0, units.data(), n, text.data(), need, nullptr, nullptr);
    s = CString(std::move(text));
}

void CArchive::WriteTag(DWORD index, WORD smallFlag)
{
    // Example: class index 5 gives 0x8005; object index 40000 gives 0x7FFF followed by 40000.
    if (index < kBigObjectTag) {
        *this << static_cast<WORD>(smallFlag | index);
    } else {
        *this << kBigObjectTag << static_cast<DWORD>((smallFlag ? kBigClassTag : 0) | index);
    }
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    ThrowIfLoading();
    if (!cls || cls->m_wSchema == 0xFFFF) ThrowArchive(CArchiveException::badClass);
    auto it = m_storeMap.find(cls);
    // A class already written is sent as a reference to its index.
    if (it != m_storeMap.end()) {
        WriteTag(it->second, kClassTag);
        return;
    }
    *this << kNewClassTag;
    WORD nameLen = static_cast<WORD>(std::strlen(cls->m_lpszClassName));
    *this << static_cast<WORD>(cls->m_wSchema) << nameLen;
    Write(cls->m_lpszClassName, nameLen);
    if (m_nMapCount > kMaxMapCount) ThrowArchive(CArchiveException::badIndex);
    // The new class takes the next index, which LoadClass's push_back matches on reading.
    m_storeMap[cls] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* obj)
{
    ThrowIfLoading();
    if (!obj) {
        *this << kNullTag;
        return;
    }
    auto it = m_storeMap.find(obj);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, 0);
        return;
    }
    // The object's index is given before Serialize, so references to itself inside it resolve to a
    // back-reference.
    WriteClass(obj->GetRuntimeClass());
    if (m_nMapCount > kMaxMapCount) ThrowArchive(CArchiveException::badIndex);
    m_storeMap[obj] = m_nMapCount++;
    const_cast<CObject*>(obj)->Serialize(*this);
}

CArchive::Tag CArchive::ReadTag()
{
    WORD w;
    *this >> w;
    Tag t{};
    if (w == kBigObjectTag) {
        DWORD big;
        *this >> big;
        t.isClass = (big & kBigClassTag) != 0;
        t.index = big & ~kBigClassTag;
    } else if (w == kNewClassTag) {
        t.isClass = t.isNew = true;
    } else {
        t.isClass = (w & kClassTag) != 0;
        t.index = w & ~kClassTag;
    }
    return t;
}

CRuntimeClass* CArchive::LoadClass(const Tag& tag, const CRuntimeClass* expected, UINT* schema)
{
    CRuntimeClass* cls;
    UINT stored;
    if (tag.isNew) {
        WORD wSchema, nameLen;
        *this >> wSchema >> nameLen;
        // The name plus its terminator must fit the 64-byte array.
        if (nameLen >= 64) ThrowArchive(CArchiveException::badClass);
        char name[64];
        ReadExact(name, nameLen);
        name[nameLen] = 0;
        cls = CRuntimeClass::Load(name);
        if (!cls) ThrowArchive(CArchiveException::badClass);
        stored = wSchema;
        // A non-versionable class must match the stored schema exactly.
        if (!(cls->m_wSchema & VERSIONABLE_SCHEMA) && cls->m_wSchema != stored)
            ThrowArchive(CArchiveException::badSchema);
        if (m_loadArray.size() > kMaxMapCount) ThrowArchive(CArchiveException::badIndex);
        m_loadArray.push_back({cls, nullptr, stored});
    } else {
        // The index must name a class slot; slot 0 and object slots hold no class.
        if (tag.index == 0 || tag.index >= m_loadArray.size() || !m_loadArray[tag.index].cls)
            ThrowArchive(CArchiveException::badIndex);
        cls = m_loadArray[tag.index].cls;
        stored = m_loadArray[tag.index].schema;
    }
    if (expected && !cls->IsDerivedFrom(expected)) ThrowArchive(CArchiveException::badClass);
    if (schema) *schema = stored;
    return cls;
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, UINT* schema)
{
    ThrowIfStoring();
    Tag tag = ReadTag();
    // ReadClass accepts only a class tag, not a null or object reference.
    if (!tag.isClass) ThrowArchive(CArchiveException::badClass);
    return LoadClass(tag, expected, schema);
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    ThrowIfStoring();
    Tag tag = ReadTag();
    if (!tag.isClass) {
        // Index 0 is the null object.
        if (tag.index == 0) return nullptr;
        if (tag.index >= m_loadArray.size() || !m_loadArray[tag.index].obj) ThrowArchive(CArchiveException::badIndex);
        CObject* obj = m_loadArray[tag.index].obj;
        if (expected && !obj->IsKindOf(expected)) ThrowArchive(CArchiveException::badClass);
        return obj;
    }
    UINT schema = 0;
    CRuntimeClass* cls = LoadClass(tag, expected, &schema);
    // The unique_ptr deletes the object if Serialize throws.
    std::unique_ptr<CObject> obj(cls->CreateObject());
    if (!obj) ThrowArchive(CArchiveException::badClass);
    if (m_loadArray.size() > kMaxMapCount) ThrowArchive(CArchiveException::badIndex);
    size_t slot = m_loadArray.size();
    // The slot is filled before Serialize, mirroring WriteObject, so back-references inside find
    // it.
    m_loadArray.push_back({nullptr, obj.get(), 0});
    UINT saved = m_nObjectSchema;
    // The schema is saved and restored around Serialize, so nested objects do not leave theirs
    // behind.
    m_nObjectSchema = schema;
    try {
        obj->Serialize(*this);
    } catch (...) {
        // The object is about to be deleted, so its slot no longer points at it.
        m_loadArray[slot].obj = nullptr;
        m_nObjectSchema = saved;
        throw;
    }
    m_nObjectSchema = saved;
    return obj.release();
}
