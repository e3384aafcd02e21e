// Binary archive over a file, in the platform's encoding: little-endian
// integers, the string and count forms, and tagged run-time-class objects.
#pragma once

#include "Export.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "CException.h"
#include "CObject.h"
#include "CString.h"

class CFile;

// The archive's byte order is little-endian; these put values of the host's
// order into it and back (the same swap both ways, nothing on a little-endian host).
namespace ArchiveOrder {
template <typename T>
void ReverseBytes(T* values, size_t count)
{
    static_assert(std::is_trivially_copyable_v<T>);
    for (size_t i = 0; i < count; ++i) {
        unsigned char* b = reinterpret_cast<unsigned char*>(values + i);
        for (size_t lo = 0, hi = sizeof(T) - 1; lo < hi; ++lo, --hi) {
            const unsigned char t = b[lo];
            b[lo] = b[hi];
            b[hi] = t;
        }
    }
}
template <typename T>
void HostToLittleEndian(T* values, size_t count)
{
    if constexpr (std::endian::native != std::endian::little && sizeof(T) > 1) ReverseBytes(values, count);
}
}  // namespace ArchiveOrder

class VELMORA_EXPORT CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

    static constexpr UINT kBufferSize = 4096;

    CArchive(CFile* file, UINT mode, UINT bufferSize = kBufferSize);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return (m_nMode & load) != 0; }
    bool IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    // Writes what is buffered (storing), or seeks the file back over what was
    // read ahead (loading), and detaches from the file. The destructor does the
    // same unless bNoFlushOnDelete is set.
    void Close();
    // Detaches without writing or seeking; never throws.
    void Abort();
    void Flush();

    UINT Read(void* buffer, UINT count);          // may return less at the end of the data
    void Write(const void* buffer, UINT count);
    // Reads exactly count bytes or throws end of file.
    void ReadExact(void* buffer, UINT count);

    // Bytes that remain to be read (buffered and in the file); asks the file.
    ULONGLONG GetBytesLeft() const;
    // Throws end of file when fewer than count bytes remain; nothing is read.
    // What the file holds is asked once and kept; a count beyond what was kept
    // asks again (the file may have grown).
    void CheckAvailable(ULONGLONG count) const;
    // Reads exactly count bytes into out (replacing its content). Up to
    // kTrustedBytes are taken at once; beyond, the buffer grows with the bytes
    // that arrive, never more than kGrowAhead times ahead of them, so a length
    // that a file vouches for but does not hold allocates no more than a small
    // multiple of what the file gives. Throws end of file.
    void ReadGrowing(std::string& out, ULONGLONG count);
    void ReadGrowing(std::vector<BYTE>& out, ULONGLONG count);
    static constexpr ULONGLONG kTrustedBytes = 256 * 1024;
    static constexpr ULONGLONG kGrowAhead = 8;

    // Values of a fixed size in bulk, little-endian. ReadValues reads count
    // values into out (replacing its content): a count that the bytes left
    // cannot hold is end of file before anything is allocated, and out grows
    // as ReadGrowing's buffer does. For the integer and floating types.
    template <typename T>
        requires std::is_arithmetic_v<T>
    void ReadValues(std::vector<T>& out, ULONGLONG count);
    template <typename T>
        requires std::is_arithmetic_v<T>
    void WriteValues(const T* values, size_t count);

    // The collection count form: 16 bits, or 0xFFFF then 32 bits.
    void WriteCount(DWORD count);
    DWORD ReadCount();
    // A collection's count, for a loader: a count no collection can hold (2^31
    // or more), or one that the bytes left cannot hold at minBytesEach bytes an
    // element, throws end of file before anything is allocated.
    DWORD ReadCheckedCount(ULONGLONG minBytesEach);
    // For loaders that find a count damaged: the end-of-file exception, naming the file.
    [[noreturn]] void ThrowEndOfFile() const { ThrowArchive(CArchiveException::endOfFile); }
    // The largest count or string length a loader accepts.
    static constexpr DWORD kMaxLoadCount = 0x7FFFFFFF;

    // The string forms.
    void WriteString(const CString& s);
    void ReadString(CString& s);

    // Objects with their class tags.
    void WriteObject(const CObject* obj);
    CObject* ReadObject(const CRuntimeClass* expected);
    void WriteClass(const CRuntimeClass* cls);
    CRuntimeClass* ReadClass(const CRuntimeClass* expected = nullptr, UINT* schema = nullptr);

    CArchive& operator<<(std::uint8_t v) { return Put(v); }
    CArchive& operator<<(std::int8_t v) { return Put(v); }
    CArchive& operator<<(char v) { return Put(v); }
    CArchive& operator<<(std::uint16_t v) { return Put(v); }
    CArchive& operator<<(std::int16_t v) { return Put(v); }
    CArchive& operator<<(std::uint32_t v) { return Put(v); }
    CArchive& operator<<(std::int32_t v) { return Put(v); }
    CArchive& operator<<(std::uint64_t v) { return Put(v); }
    CArchive& operator<<(std::int64_t v) { return Put(v); }
    CArchive& operator<<(float v) { return Put(v); }
    CArchive& operator<<(double v) { return Put(v); }
    CArchive& operator<<(const CString& s) { WriteString(s); return *this; }
    CArchive& operator<<(const CObject* obj) { WriteObject(obj); return *this; }

    CArchive& operator>>(std::uint8_t& v) { return Get(v); }
    CArchive& operator>>(std::int8_t& v) { return Get(v); }
    CArchive& operator>>(char& v) { return Get(v); }
    CArchive& operator>>(std::uint16_t& v) { return Get(v); }
    CArchive& operator>>(std::int16_t& v) { return Get(v); }
    CArchive& operator>>(std::uint32_t& v) { return Get(v); }
    CArchive& operator>>(std::int32_t& v) { return Get(v); }
    CArchive& operator>>(std::uint64_t& v) { return Get(v); }
    CArchive& operator>>(std::int64_t& v) { return Get(v); }
    CArchive& operator>>(float& v) { return Get(v); }
    CArchive& operator>>(double& v) { return Get(v); }
    CArchive& operator>>(CString& s) { ReadString(s); return *this; }
    CArchive& operator>>(CObject*& obj) { obj = ReadObject(nullptr); return *this; }

    // The schema of the object being loaded (for versionable classes).
    UINT GetObjectSchema() const { return m_nObjectSchema; }
    // Sets it for the records that follow (all bits set until a caller sets it).
    void SetObjectSchema(UINT schema) { m_nObjectSchema = schema; }

private:
    template <typename T>
    CArchive& Put(T v)
    {
        unsigned char b[sizeof(T)];
        std::uint64_t bits = 0;
        static_assert(sizeof(T) <= 8);
        __builtin_memcpy(&bits, &v, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(bits >> (8 * i));
        // A value that fits the buffer goes straight in; the buffer never fills here.
        if (IsStoring() && m_cur + sizeof(T) < m_buf.size()) {
            __builtin_memcpy(m_buf.data() + m_cur, b, sizeof(T));
            m_cur += sizeof(T);
            return *this;
        }
        Write(b, sizeof(T));
        return *this;
    }
    template <typename T>
    CArchive& Get(T& v)
    {
        unsigned char b[sizeof(T)];
        if (m_cur < m_max && m_max - m_cur >= sizeof(T)) {
            __builtin_memcpy(b, m_buf.data() + m_cur, sizeof(T));
            m_cur += sizeof(T);
        } else {
            ReadExact(b, sizeof(T));
        }
        std::uint64_t bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i) bits |= std::uint64_t(b[i]) << (8 * i);
        __builtin_memcpy(&v, &bits, sizeof(T));
        return *this;
    }

    template <typename Buffer>
    void ReadGrowingInto(Buffer& out, ULONGLONG count);
    // Reads exactly count bytes (any size) or throws end of file.
    void ReadBlock(void* buffer, ULONGLONG count);
    void WriteBlock(const void* buffer, ULONGLONG count);
    void FillBuffer();
    // Reads from the file (not the buffer), keeping the count of what it holds.
    UINT ReadFile(void* buffer, UINT count);
    // Asks the file what it holds after the buffered bytes.
    void LookAtFile() const;
    void ThrowIfLoading() const;
    void ThrowIfStoring() const;
    [[noreturn]] void ThrowArchive(int cause) const;
    void WriteTag(DWORD index, WORD smallFlag);
    struct Tag {
        bool isClass;
        bool isNew;
        DWORD index;
    };
    Tag ReadTag();
    CRuntimeClass* LoadClass(const Tag& tag, const CRuntimeClass* expected, UINT* schema);

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<unsigned char> m_buf;
    UINT m_cur = 0;   // next byte to read or write
    UINT m_max = 0;   // bytes valid (loading)
    bool m_closed = false;
    // Bytes in the file after those read into the buffer, as of the last look
    // at the file less what was read since; valid when m_fileLeftKnown.
    mutable ULONGLONG m_fileLeft = 0;
    mutable bool m_fileLeftKnown = false;
    UINT m_nObjectSchema = 0xFFFFFFFF;

    // Classes and objects met so far, by their index in the archive (index 0 is null).
    std::unordered_map<const void*, DWORD> m_storeMap;
    struct LoadEntry {
        CRuntimeClass* cls;
        CObject* obj;
        UINT schema;  // of a class: the schema the archive gave it
    };
    std::vector<LoadEntry> m_loadArray;
    DWORD m_nMapCount = 1;
};
