/*
 * Reads byte ranges of a dictionary text stored either plain or as dictzip, through a Source that
 * is a file or an in-memory string. Open and OpenBytes first close any previous source, then Start
 * checks for the gzip magic. Plain data simply takes the source size. Gzip data goes through
 * ReadHeader, which checks the header, builds the chunk offset table and finds the text size by
 * inflating the last chunk. Read then serves ranges straight from the source or by inflating each
 * chunk the range crosses, with Inflate keeping the most recent chunk in m_cache; every refusal
 * leaves its cause in m_error.
 */
#include "CDictData.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "CException.h"
#include "CFile.h"
#include "SystemMessages.h"
#include "Types.h"

namespace {

// Reads through CFile; the size is taken once at Open and bounds every later ReadAt.
class FileSource : public CDictData::Source {
public:
    bool Open(const CString& path)
    {
        if (!m_file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
        // CFile calls throw CException, so a failed GetLength is turned into false like a failed
        // open.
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
        // Written as count > size - offset so a huge offset plus count cannot wrap past the check;
        // offset == size with count 0 is accepted.
        if (offset > m_size || count > m_size - offset) return false;
        try {
            m_file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
            auto* out = static_cast<char*>(buffer);
            while (count > 0) {
                // CFile::Read takes a UINT count, so reads go in pieces of at most 1 GiB; a read
                // returning 0 means the file ended early and the call fails.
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

// Serves the same interface from a string held by value, so dictzip parsing can run without a
// file.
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

// Little-endian 16-bit value, the byte order of gzip header fields.
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Bits of the gzip FLG byte, header byte 3.
constexpr unsigned char FHCRC = 0x02;
constexpr unsigned char FEXTRA = 0x04;
constexpr unsigned char FNAME = 0x08;
constexpr unsigned char FCOMMENT = 0x10;

}  // namespace

CDictData::CDictData() = default;
CDictData::~CDictData() = default;

// SIZE_MAX in m_cachedChunk marks the cache as empty, since no chunk index reaches it; m_error is
// kept, so a failed Start still reports its cause.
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
    m_error.clear();
    m_readCalls = 0;
    m_bytesRead = 0;
    auto source = std::make_unique<FileSource>();
    if (!source->Open(path)) {
        // The system code is taken before the message is built and set again afterwards, since the
        // formatting calls may change the last error that callers read.
        const DWORD code = GetLastError();
        m_error = std::string(path.c_str()) + ": cannot open";
        CString text = FormatSystemMessage(code);
        text.TrimRight();
        if (!text.IsEmpty()) m_error += std::string(" (") + text.c_str() + ")";
        SetLastError(code);
        return false;
    }
    return Start(std::move(source), path.c_str());
}

bool CDictData::OpenBytes(std::string bytes)
{
    Close();
    m_error.clear();
    m_readCalls = 0;
    m_bytesRead = 0;
    return Start(std::make_unique<MemorySource>(std::move(bytes)), "(memory)");
}

// Every source read passes here, so ReadCalls and BytesRead count failed reads too, with their
// full requested size.
bool CDictData::ReadAt(std::uint64_t offset, void* buffer, std::size_t count)
{
    ++m_readCalls;
    m_bytesRead += count;
    return m_source->ReadAt(offset, buffer, count);
}

bool CDictData::Damaged(const std::string& cause)
{
    m_error = m_name + ": " + cause;
    SetLastError(ERROR_FILE_CORRUPT);
    return false;
}

bool CDictData::Start(std::unique_ptr<Source> source, std::string name)
{
    m_source = std::move(source);
    m_name = std::move(name);
    unsigned char magic[2] = {};
    // A source shorter than 2 bytes, or not starting with the gzip magic 1F 8B, is served as plain
    // text of the source's size.
    const bool gzip = m_source->Size() >= 2 && ReadAt(0, magic, 2) && magic[0] == 0x1F && magic[1] == 0x8B;
    if (!gzip) {
        m_size = m_source->Size();
        return true;
    }
    if (ReadHeader()) return true;
    // Close drops the source, so later Reads fail at once instead of using a half-built table.
    Close();
    return false;
}

bool CDictData::ReadHeader()
{
    const std::uint64_t fileSize = m_source->Size();
    // The whole header in one read; a field that does not end inside it is refused.
    std::string block(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, MAX_HEADER)), '\0');
    // For a small file the block is the whole file, so each field check below is also an
    // end-of-file check.
    if (!ReadAt(0, block.data(), block.size())) return Damaged("cannot read the gzip header");
    const auto* h = reinterpret_cast<const unsigned char*>(block.data());
    // 12 bytes: the 10-byte fixed header plus the 2-byte extra field length.
    if (block.size() < 12) return Damaged("gzip header cut short");
    // Byte 2 is the compression method; 8 is deflate.
    if (h[2] != 8) return Damaged("gzip data not deflated");
    if (!(h[3] & FEXTRA)) return Damaged("gzip header without an extra field: not dictzip");
    const std::size_t extraLength = Le16(h + 10);
    if (12 + extraLength > block.size()) return Damaged("gzip extra field runs past the end of the file");
    const unsigned char* x = h + 12;
    std::size_t pos = 12 + extraLength;

    // The "RA" subfield: version 1, chunk length, chunk count, the compressed sizes.
    bool found = false;
    std::vector<std::uint16_t> sizes;
    // Each subfield is two id bytes, a 2-byte length and that many data bytes; the walk stops once
    // fewer than 4 bytes remain.
    for (size_t at = 0; at + 4 <= extraLength;) {
        const std::uint16_t length = Le16(x + at + 2);
        if (at + 4 + length > extraLength) return Damaged("gzip extra subfield runs past the extra field");
        if (x[at] == 'R' && x[at + 1] == 'A') {
            // The RA data holds version, chunk length and count (6 bytes), then one 2-byte size
            // per chunk, so 3 chunks need a length of at least 12.
            if (length < 6 || Le16(x + at + 4) != 1) return Damaged("dictzip chunk table of an unknown version");
            m_chunkLength = Le16(x + at + 6);
            const std::uint16_t count = Le16(x + at + 8);
            if (m_chunkLength == 0 || count == 0 || length < 6 + 2u * count)
                return Damaged("dictzip chunk table empty or cut short");
            for (std::uint16_t i = 0; i < count; ++i) sizes.push_back(Le16(x + at + 10 + 2u * i));
            found = true;
            break;
        }
        at += 4 + length;
    }
    if (!found) return Damaged("no dictzip chunk table in the gzip extra field");

    // File name and comment, zero-terminated; the header CRC.
    const struct {
        unsigned char flag;
        const char* what;
    } fields[] = {{FNAME, "file name"}, {FCOMMENT, "comment"}};
    // Each present field must end with a zero byte inside the block; pos then moves past that
    // terminator.
    for (const auto& field : fields) {
        if (!(h[3] & field.flag)) continue;
        const std::size_t room = std::min(block.size() - pos, MAX_HEADER_FIELD);
        const void* zero = std::memchr(h + pos, 0, room);
        if (!zero) {
            // The block holds MAX_HEADER_FIELD bytes past pos unless it holds the whole file.
            if (room == MAX_HEADER_FIELD) return Damaged(std::string("gzip ") + field.what + " field longer than 64 KiB");
            return Damaged(std::string("file ends in the gzip ") + field.what + " field");
        }
        pos = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - h) + 1;
    }
    // The 2-byte header CRC is skipped, not checked; if it runs past the file, the end check below
    // refuses it.
    if (h[3] & FHCRC) pos += 2;

    // The table holds count + 1 offsets: with data starting at 40 and sizes {100, 50} it is {40,
    // 140, 190}, and the file then needs at least 198 bytes for the 8-byte trailer.
    m_chunkOffsets.clear();
    m_chunkOffsets.reserve(sizes.size() + 1);
    std::uint64_t end = pos;
    m_chunkOffsets.push_back(end);
    for (std::uint16_t s : sizes) {
        if (s == 0) return Damaged("dictzip chunk of size 0");
        end += s;
        m_chunkOffsets.push_back(end);
    }
    // The chunks and the 8-byte trailer must fit in the file.
    if (end > fileSize || fileSize - end < 8) return Damaged("dictzip chunks run past the end of the file");

    // Every chunk but the last inflates to the chunk length; the last says the size.
    std::string last;
    // The last chunk is inflated now so the text size is known; it also becomes the cached chunk.
    if (!Inflate(sizes.size() - 1, last)) return Damaged("the last dictzip chunk does not inflate to its size");
    // With chunk length 1000, 3 chunks and a last chunk of 400 bytes, the text is 2400 bytes.
    m_size = std::uint64_t(m_chunkLength) * (sizes.size() - 1) + last.size();
    unsigned char trailer[4];
    if (!ReadAt(fileSize - 4, trailer, 4)) return Damaged("cannot read the gzip trailer");
    // The trailer holds the size modulo 2^32, hence the comparison against m_size truncated to 32
    // bits.
    const std::uint32_t isize = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) | (std::uint32_t(trailer[3]) << 24);
    if (isize != static_cast<std::uint32_t>(m_size)) return Damaged("gzip trailer size differs from the chunks' size");
    return true;
}

bool CDictData::Inflate(std::size_t chunk, std::string& out)
{
    // A hit copies the cached text, so consecutive reads within one chunk read the source once.
    if (chunk == m_cachedChunk) {
        out = m_cache;
        return true;
    }
    const std::uint64_t start = m_chunkOffsets[chunk];
    const std::size_t compressedSize = static_cast<std::size_t>(m_chunkOffsets[chunk + 1] - start);
    std::string compressed(compressedSize, '\0');
    if (!ReadAt(start, compressed.data(), compressed.size())) return false;
    out.assign(m_chunkLength, '\0');
    z_stream z{};
    // Window bits -15 select raw deflate, as a dictzip chunk has no zlib or gzip wrapper of its
    // own.
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // Chunks end on a flush rather than a stream end, so Z_OK and Z_BUF_ERROR count as finished,
    // provided all input was used.
    const int status = inflate(&z, Z_SYNC_FLUSH);
    const std::size_t produced = out.size() - z.avail_out;
    // All the input used, no more output than the chunk length.
    const bool sound = (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR) && z.avail_in == 0 &&
                       produced > 0;
    bool overflow = false;
    // A chunk that filled its buffer exactly might hold more; one extra output byte is asked for,
    // and getting it marks the chunk as too long.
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
    // chunk + 1 < offsets.size() - 1 holds for every chunk but the last, which alone may be
    // shorter than the chunk length.
    if (chunk + 1 < m_chunkOffsets.size() - 1 && produced != m_chunkLength) return false;
    // The cache changes only after every check, so a chunk that failed is never the cached one.
    m_cachedChunk = chunk;
    m_cache = out;
    return true;
}

bool CDictData::Read(std::uint64_t offset, std::uint64_t length, std::string& out)
{
    out.clear();
    if (!m_source) return false;
    // Tested as length > size - offset so that offset + length cannot overflow.
    if (offset > m_size || length > m_size - offset)
        return Damaged("no " + std::to_string(length) + " bytes at " + std::to_string(offset) + " in " +
                       std::to_string(m_size));
    if (length > MAX_READ) return Damaged("a read of " + std::to_string(length) + " bytes, above 16 MiB");
    if (!IsCompressed()) {
        out.resize(static_cast<size_t>(length));
        if (!ReadAt(offset, out.data(), out.size())) {
            out.clear();
            return Damaged("cannot read " + std::to_string(length) + " bytes at " + std::to_string(offset));
        }
        return true;
    }
    out.reserve(static_cast<size_t>(length));
    std::string chunk;
    std::uint64_t at = offset;
    const std::uint64_t end = offset + length;
    while (at < end) {
        // With chunk length 1000, a read of 800 bytes at 1500 takes bytes 500 to 999 of chunk 1,
        // then 0 to 299 of chunk 2.
        const std::size_t index = static_cast<std::size_t>(at / m_chunkLength);
        // The table check keeps Inflate from indexing past the chunk offsets.
        if (index + 1 >= m_chunkOffsets.size() || !Inflate(index, chunk)) {
            out.clear();
            return Damaged("dictzip chunk " + std::to_string(index) + " does not inflate to its size");
        }
        const std::uint64_t inChunk = at - std::uint64_t(index) * m_chunkLength;
        // The last chunk may be short; an offset beyond its text fails instead of reading past it.
        if (inChunk >= chunk.size()) {
            out.clear();
            return Damaged("dictzip chunk " + std::to_string(index) + " shorter than the data size");
        }
        const std::uint64_t take = std::min<std::uint64_t>(chunk.size() - inChunk, end - at);
        out.append(chunk, static_cast<size_t>(inChunk), static_cast<size_t>(take));
        at += take;
    }
    return true;
}
