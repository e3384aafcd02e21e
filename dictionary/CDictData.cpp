#include "CDictData.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "CException.h"
#include "CFile.h"

namespace {

class FileSource : public CDictData::Source {
public:
    bool Open(const CString& path)
    {
        if (!m_file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
        try {
            m_size = m_file.GetLength();
        } catch (const CException&) {
            return false;
        }
        return true;
    }
    std::uint64_t Size() const override { return m_size; }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override
    {
        if (offset > m_size || count > m_size - offset) return false;
        try {
            m_file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
            auto* out = static_cast<char*>(buffer);
            while (count > 0) {
                const UINT want = static_cast<UINT>(std::min<std::size_t>(count, 1u << 30));
                const UINT got = m_file.Read(out, want);
                if (got == 0) return false;
                out += got;
                count -= got;
            }
        } catch (const CException&) {
            return false;
        }
        return true;
    }

private:
    CFile m_file;
    std::uint64_t m_size = 0;
};

class MemorySource : public CDictData::Source {
public:
    explicit MemorySource(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override
    {
        if (offset > m_bytes.size() || count > m_bytes.size() - offset) return false;
        if (count) std::memcpy(buffer, m_bytes.data() + offset, count);
        return true;
    }

private:
    std::string m_bytes;
};

std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr unsigned char FHCRC = 0x02;
constexpr unsigned char FEXTRA = 0x04;
constexpr unsigned char FNAME = 0x08;
constexpr unsigned char FCOMMENT = 0x10;

}  // namespace

CDictData::CDictData() = default;
CDictData::~CDictData() = default;

void CDictData::Close()
{
    m_source.reset();
    m_size = 0;
    m_chunkLength = 0;
    m_chunkOffsets.clear();
    m_cachedChunk = SIZE_MAX;
    m_cache.clear();
}

bool CDictData::Open(const CString& path)
{
    Close();
    auto source = std::make_unique<FileSource>();
    if (!source->Open(path)) return false;
    return Start(std::move(source));
}

bool CDictData::OpenBytes(std::string bytes)
{
    Close();
    return Start(std::make_unique<MemorySource>(std::move(bytes)));
}

bool CDictData::Start(std::unique_ptr<Source> source)
{
    m_source = std::move(source);
    unsigned char magic[2] = {};
    const bool gzip = m_source->Size() >= 2 && m_source->ReadAt(0, magic, 2) && magic[0] == 0x1F && magic[1] == 0x8B;
    if (!gzip) {
        m_size = m_source->Size();
        return true;
    }
    if (ReadHeader()) return true;
    Close();
    return false;
}

bool CDictData::ReadHeader()
{
    const std::uint64_t fileSize = m_source->Size();
    unsigned char head[12];
    if (!m_source->ReadAt(0, head, sizeof head)) return false;
    if (head[2] != 8 || !(head[3] & FEXTRA)) return false;  // deflate, with the extra field
    const std::uint16_t extraLength = Le16(head + 10);
    std::string extra(extraLength, '\0');
    if (!m_source->ReadAt(12, extra.data(), extra.size())) return false;
    std::uint64_t pos = 12 + std::uint64_t(extraLength);

    // The "RA" subfield: version 1, chunk length, chunk count, the compressed sizes.
    const auto* x = reinterpret_cast<const unsigned char*>(extra.data());
    bool found = false;
    std::vector<std::uint16_t> sizes;
    for (size_t at = 0; at + 4 <= extra.size();) {
        const std::uint16_t length = Le16(x + at + 2);
        if (at + 4 + length > extra.size()) return false;
        if (x[at] == 'R' && x[at + 1] == 'A') {
            if (length < 6 || Le16(x + at + 4) != 1) return false;
            m_chunkLength = Le16(x + at + 6);
            const std::uint16_t count = Le16(x + at + 8);
            if (m_chunkLength == 0 || count == 0 || length < 6 + 2u * count) return false;
            for (std::uint16_t i = 0; i < count; ++i) sizes.push_back(Le16(x + at + 10 + 2u * i));
            found = true;
            break;
        }
        at += 4 + length;
    }
    if (!found) return false;

    // File name and comment, zero-terminated; the header CRC.
    for (unsigned char flag : {FNAME, FCOMMENT}) {
        if (!(head[3] & flag)) continue;
        char c = 1;
        while (c) {
            if (!m_source->ReadAt(pos, &c, 1)) return false;
            ++pos;
        }
    }
    if (head[3] & FHCRC) pos += 2;

    m_chunkOffsets.clear();
    m_chunkOffsets.reserve(sizes.size() + 1);
    m_chunkOffsets.push_back(pos);
    for (std::uint16_t s : sizes) {
        if (s == 0) return false;
        pos += s;
        m_chunkOffsets.push_back(pos);
    }
    // The chunks and the 8-byte trailer must fit in the file.
    if (pos > fileSize || fileSize - pos < 8) return false;

    // Every chunk but the last inflates to the chunk length; the last says the size.
    std::string last;
    if (!Inflate(sizes.size() - 1, last)) return false;
    m_size = std::uint64_t(m_chunkLength) * (sizes.size() - 1) + last.size();
    unsigned char trailer[4];
    if (!m_source->ReadAt(fileSize - 4, trailer, 4)) return false;
    const std::uint32_t isize = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) | (std::uint32_t(trailer[3]) << 24);
    return isize == static_cast<std::uint32_t>(m_size);
}

bool CDictData::Inflate(std::size_t chunk, std::string& out)
{
    if (chunk == m_cachedChunk) {
        out = m_cache;
        return true;
    }
    const std::uint64_t start = m_chunkOffsets[chunk];
    const std::size_t compressedSize = static_cast<std::size_t>(m_chunkOffsets[chunk + 1] - start);
    std::string compressed(compressedSize, '\0');
    if (!m_source->ReadAt(start, compressed.data(), compressed.size())) return false;
    out.assign(m_chunkLength, '\0');
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_SYNC_FLUSH);
    const std::size_t produced = out.size() - z.avail_out;
    // All the input used, no more output than the chunk length.
    const bool sound = (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR) && z.avail_in == 0 &&
                       produced > 0;
    bool overflow = false;
    if (sound && z.avail_out == 0 && status != Z_STREAM_END) {
        unsigned char probe;
        z.next_out = &probe;
        z.avail_out = 1;
        const int more = inflate(&z, Z_SYNC_FLUSH);
        overflow = (more == Z_OK || more == Z_STREAM_END) && z.avail_out == 0;
    }
    inflateEnd(&z);
    if (!sound || overflow) return false;
    out.resize(produced);
    if (chunk + 1 < m_chunkOffsets.size() - 1 && produced != m_chunkLength) return false;
    m_cachedChunk = chunk;
    m_cache = out;
    return true;
}

bool CDictData::Read(std::uint64_t offset, std::uint64_t length, std::string& out)
{
    out.clear();
    if (!m_source || offset > m_size || length > m_size - offset || length > MAX_READ) return false;
    if (!IsCompressed()) {
        out.resize(static_cast<size_t>(length));
        if (!m_source->ReadAt(offset, out.data(), out.size())) {
            out.clear();
            return false;
        }
        return true;
    }
    out.reserve(static_cast<size_t>(length));
    std::string chunk;
    std::uint64_t at = offset;
    const std::uint64_t end = offset + length;
    while (at < end) {
        const std::size_t index = static_cast<std::size_t>(at / m_chunkLength);
        if (index + 1 >= m_chunkOffsets.size() || !Inflate(index, chunk)) {
            out.clear();
            return false;
        }
        const std::uint64_t inChunk = at - std::uint64_t(index) * m_chunkLength;
        if (inChunk >= chunk.size()) {
            out.clear();
            return false;
        }
        const std::uint64_t take = std::min<std::uint64_t>(chunk.size() - inChunk, end - at);
        out.append(chunk, static_cast<size_t>(inChunk), static_cast<size_t>(take));
        at += take;
    }
    return true;
}
