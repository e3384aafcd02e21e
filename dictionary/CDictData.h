// The text of a dictd dictionary: a plain ".dict" file, or a ".dict.dz"
// (dictzip: gzip whose "RA" extra field lists the compressed size of every
// chunk, each chunk inflated on its own). Chunks are inflated as entries need
// them; the last one is kept.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CString.h"

class CDictData {
public:
    // Where the bytes come from: a file or, for tests, memory.
    class Source {
    public:
        virtual ~Source() = default;
        virtual std::uint64_t Size() const = 0;
        // Exactly count bytes at offset, or false.
        virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
    };

    CDictData();
    ~CDictData();
    CDictData(const CDictData&) = delete;
    CDictData& operator=(const CDictData&) = delete;

    // Opens a file: dictzip when it starts as gzip, else plain text. False
    // when it cannot be read or its header or chunk table is not sound: the
    // last error is then set (ERROR_FILE_CORRUPT for a damaged file) and
    // Error() tells the file and the cause.
    [[nodiscard]] bool Open(const CString& path);
    [[nodiscard]] bool OpenBytes(std::string bytes);
    void Close();

    // "file: cause" of the last refused Open or Read; empty after a good Open.
    const std::string& Error() const { return m_error; }
    // Reads of the file since the last Open, and their bytes.
    std::uint64_t ReadCalls() const { return m_readCalls; }
    std::uint64_t BytesRead() const { return m_bytesRead; }

    bool IsCompressed() const { return m_chunkLength != 0; }
    std::uint32_t ChunkLength() const { return m_chunkLength; }
    std::uint64_t Size() const { return m_size; }
    // The bytes [offset, offset + length); false when past the end, longer
    // than MAX_READ, or a chunk does not inflate to its length.
    [[nodiscard]] bool Read(std::uint64_t offset, std::uint64_t length, std::string& out);

    // Longest text one Read hands out.
    static constexpr std::uint64_t MAX_READ = 16u << 20;
    // Longest gzip file name or comment field, its terminator included.
    static constexpr std::size_t MAX_HEADER_FIELD = 64u << 10;
    // Longest gzip header: fixed part and extra field length, extra field,
    // name, comment, header CRC. It is read in one block.
    static constexpr std::size_t MAX_HEADER = 12 + 0xFFFF + 2 * MAX_HEADER_FIELD + 2;

private:
    bool Start(std::unique_ptr<Source> source, std::string name);
    bool ReadHeader();
    bool Inflate(std::size_t chunk, std::string& out);
    // A counted read of the source.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count);
    // Records "name: cause" as the error of a damaged file; false.
    bool Damaged(const std::string& cause);

    std::unique_ptr<Source> m_source;
    std::string m_name;
    std::string m_error;
    std::uint64_t m_readCalls = 0;
    std::uint64_t m_bytesRead = 0;
    std::uint64_t m_size = 0;
    // dictzip
    std::uint32_t m_chunkLength = 0;
    std::vector<std::uint64_t> m_chunkOffsets;  // chunk i: [offsets[i], offsets[i + 1])
    std::size_t m_cachedChunk = SIZE_MAX;
    std::string m_cache;
};
