// Growable array of plain elements, archived as element size, count and
// grow-by (32-bit each) followed by the raw element block.
#pragma once

#include "Export.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "CArchive.h"
#include "CException.h"
#include "CObject.h"
#include "Types.h"

class CxWString;
class CxWcpString;

// The run-time class name of each instance ("CxArray<unsigned char>").
template <typename T>
constexpr const char* CxArrayClassName = "CxArray";
template <> inline constexpr const char* CxArrayClassName<unsigned char> = "CxArray<unsigned char>";
template <> inline constexpr const char* CxArrayClassName<unsigned short> = "CxArray<unsigned short>";
template <> inline constexpr const char* CxArrayClassName<unsigned int> = "CxArray<unsigned int>";
template <> inline constexpr const char* CxArrayClassName<int> = "CxArray<int>";
template <> inline constexpr const char* CxArrayClassName<void*> = "CxArray<void*>";
template <> inline constexpr const char* CxArrayClassName<CxWString*> = "CxArray<CxWString*>";
template <> inline constexpr const char* CxArrayClassName<CxWcpString*> = "CxArray<CxWcpString*>";

template <typename T>
class CxArray : public CObject {
public:
    static inline CRuntimeClass classCxArray = {CxArrayClassName<T>, 0, 0xFFFF, nullptr, &CObject::classCObject};
    CRuntimeClass* GetRuntimeClass() const override { return &classCxArray; }

    CxArray() = default;
    ~CxArray() override { std::free(m_pData); }
    CxArray(const CxArray&) = delete;
    CxArray& operator=(const CxArray&) = delete;

    DWORD GetSize() const { return m_nSize; }
    DWORD GetCount() const { return m_nSize; }
    int GetUpperBound() const { return static_cast<int>(m_nSize) - 1; }
    DWORD GetCapacity() const { return m_nMaxSize; }
    DWORD GetGrowBy() const { return m_nGrowBy; }
    bool IsEmpty() const { return m_nSize == 0; }
    const T* GetData() const { return m_pData; }
    T* GetData() { return m_pData; }

    // No bounds check: callers keep indexes below the count.
    T GetAt(DWORD i) const { return m_pData[i]; }
    void SetAt(DWORD i, T e) { m_pData[i] = e; }
    T& ElementAt(DWORD i) { return m_pData[i]; }
    T& operator[](DWORD i) { return m_pData[i]; }
    T operator[](DWORD i) const { return m_pData[i]; }

    void SetSize(DWORD n, int growBy = -1)
    {
        if (growBy != -1) m_nGrowBy = static_cast<DWORD>(growBy);
        if (n == 0) {
            std::free(m_pData);
            m_pData = nullptr;
            m_nSize = m_nMaxSize = 0;
            return;
        }
        if (!m_pData) {
            m_pData = Allocate(n);
            m_nSize = m_nMaxSize = n;
            return;
        }
        if (n <= m_nMaxSize) {
            m_nSize = n;
            return;
        }
        DWORD g = m_nGrowBy;
        if (g == 0) g = m_nSize < 32 ? 4 : m_nSize < 8200 ? m_nSize / 8 : 1024;
        ULONGLONG wanted = ULONGLONG(m_nMaxSize) + g;
        DWORD capacity = wanted > n ? (wanted > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(wanted)) : n;
        T* block = Allocate(capacity);
        std::memcpy(static_cast<void*>(block), m_pData, size_t(m_nSize) * sizeof(T));
        std::free(m_pData);
        m_pData = block;
        m_nMaxSize = capacity;
        m_nSize = n;
    }

    DWORD Add(T e)
    {
        DWORD index = m_nSize;
        SetAtGrow(index, e);
        return index;
    }

    void SetAtGrow(DWORD i, T e)
    {
        if (i >= m_nSize) SetSize(i + 1);
        m_pData[i] = e;
    }

    void InsertAt(DWORD i, T e, DWORD k = 1)
    {
        if (k == 0) return;
        if (i < m_nSize) {
            DWORD old = m_nSize;
            SetSize(m_nSize + k);
            std::memmove(static_cast<void*>(m_pData + i + k), m_pData + i, size_t(old - i) * sizeof(T));
        } else {
            SetSize(i + k);
        }
        for (DWORD j = i; j < i + k; ++j) m_pData[j] = e;
    }

    void RemoveAt(DWORD i, DWORD k = 1)
    {
        if (i >= m_nSize || k == 0) return;
        if (k > m_nSize - i) k = m_nSize - i;
        std::memmove(static_cast<void*>(m_pData + i), m_pData + i + k, size_t(m_nSize - i - k) * sizeof(T));
        m_nSize -= k;
    }

    void RemoveAll() { SetSize(0); }

    void Swap(DWORD i, DWORD j)
    {
        T t = m_pData[i];
        m_pData[i] = m_pData[j];
        m_pData[j] = t;
    }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << static_cast<DWORD>(sizeof(T)) << m_nSize << m_nGrowBy;
            if (m_nSize) ar.Write(m_pData, static_cast<UINT>(size_t(m_nSize) * sizeof(T)));
            return;
        }
        SetSize(0);
        DWORD elementSize, count, growBy;
        ar >> elementSize >> count >> growBy;
        if (growBy != 0xFFFFFFFF) m_nGrowBy = growBy;
        if (count == 0) return;
        // A count that no array can hold, or larger than the data left, is a damaged
        // archive: refused as end of file before allocating.
        const ULONGLONG bytes = ULONGLONG(count) * sizeof(T);
        if (bytes > kMaxBytes) ar.ThrowEndOfFile();
        ar.CheckAvailable(bytes);
        // A block the archive takes at once is read in place.
        if (bytes <= CArchive::kTrustedBytes) {
            T* data = Allocate(count);
            try {
                ar.ReadExact(data, static_cast<UINT>(bytes));
            } catch (...) {
                std::free(data);
                throw;
            }
            m_pData = data;
            m_nSize = m_nMaxSize = count;
            return;
        }
        // A larger block arrives first, so a count the file vouches for but
        // does not hold allocates no more than the file gives.
        std::vector<BYTE> raw;
        ar.ReadGrowing(raw, bytes);
        m_pData = Allocate(count);
        m_nSize = m_nMaxSize = count;
        std::memcpy(static_cast<void*>(m_pData), raw.data(), raw.size());
    }

private:
    static constexpr ULONGLONG kMaxBytes = 0x7FFFFFFF;  // the largest block an array holds

    static T* Allocate(DWORD n)
    {
        if (ULONGLONG(n) * sizeof(T) > kMaxBytes) throw CMemoryException();
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw CMemoryException();
        return static_cast<T*>(p);
    }

    T* m_pData = nullptr;
    DWORD m_nSize = 0;
    DWORD m_nMaxSize = 0;
    DWORD m_nGrowBy = 0;
};

// Byte array with a search and a copy.
class VELMORA_EXPORT CxByteArray : public CxArray<unsigned char> {
public:
    // Becomes a copy of source: its count, capacity and grow-by, and its
    // bytes; no element block when the source's capacity is 0.
    void Copy(const CxArray<unsigned char>& source);

    // The first position not below start that holds value.
    bool Find(unsigned char value, unsigned* index, unsigned start) const
    {
        for (DWORD i = start; i < GetSize(); ++i)
            if (GetAt(i) == value) {
                if (index) *index = i;
                return true;
            }
        return false;
    }
};
