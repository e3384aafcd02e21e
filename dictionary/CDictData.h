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
    // when it cannot be read or its chunk table is not sound.
    bool Open(const CString& path);
    bool OpenBytes(std::string bytes);
    void Close();

    bool IsCompressed() const { return m_chunkLength != 0; }
    std::uint32_t ChunkLength() const { return m_chunkLength; }
    std::uint64_t Size() const { return m_size; }
    // The bytes [offset, offset + length); false when past the end, longer
    // than MAX_READ, or a chunk does not inflate to its length.
    bool Read(std::uint64_t offset, std::uint64_t length, std::string& out);

    // Longest text one Read hands out.
    static constexpr std::uint64_t MAX_READ = 16u << 20;

private:
    bool Start(std::unique_ptr<Source> source);
    bool ReadHeader();
    bool Inflate(std::size_t chunk, std::string& out);

    std::unique_ptr<Source> m_source;
    std::uint64_t m_size = 0;
    // dictzip
    std::uint32_t m_chunkLength = 0;
    std::vector<std::uint64_t> m_chunkOffsets;  // chunk i: [offsets[i], offsets[i + 1])
    std::size_t m_cachedChunk = SIZE_MAX;
    std::string m_cache;
};
