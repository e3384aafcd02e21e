#include "ItemCompression.h"

#include <bzlib.h>

#include <algorithm>
#include <vector>

#include "AtomicFile.h"
#include "CFile.h"
#include "CSaveFile.h"
#include "CxThreadLog.h"
#include "MailAccounts.h"
#include "PathMap.h"

namespace {

constexpr int kBlockSize100k = 5;
constexpr int kWorkFactor = 30;
constexpr DWORD kOutBlock = 64 * 1024;
// A buffer of "the source's length" never grows past this.
constexpr DWORD kLargestBuffer = 1024 * 1024;

enum : DWORD { kPlaceCompress = 720, kPlaceDecompress = 721 };

DWORD BufferSize(DWORD blockSize, ULONGLONG length)
{
    if (blockSize) return blockSize;
    return static_cast<DWORD>(std::clamp<ULONGLONG>(length, 1, kLargestBuffer));
}

// Ends a bzip2 stream whatever happens.
struct CompressStream {
    bz_stream s{};
    bool live = false;
    ~CompressStream()
    {
        if (live) BZ2_bzCompressEnd(&s);
    }
};
struct DecompressStream {
    bz_stream s{};
    bool live = false;
    ~DecompressStream()
    {
        if (live) BZ2_bzDecompressEnd(&s);
    }
};

}  // namespace

bool IsBzip2File(const char* path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return false;
    BYTE head[4];
    try {
        if (file.Read(head, 4) != 4) return false;
    } catch (const CException&) {
        return false;
    }
    return head[0] == 'B' && head[1] == 'Z' && head[2] == 'h' && head[3] >= '1' && head[3] <= '9';
}

bool CompressItemFile(const char* source, const char* destination, DWORD blockSize)
{
    CFile in;
    if (!in.Open(source, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return false;
    try {
        std::vector<char> buffer(BufferSize(blockSize, in.GetLength()));
        std::vector<char> out(kOutBlock);
        // Nothing has the destination's name until the stream is whole.
        CSaveFile save;
        if (!save.Open(destination, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary))
            return false;
        CompressStream z;
        if (BZ2_bzCompressInit(&z.s, kBlockSize100k, 0, kWorkFactor) != BZ_OK) return false;
        z.live = true;
        auto pump = [&](int action) {
            for (;;) {
                z.s.next_out = out.data();
                z.s.avail_out = kOutBlock;
                const int status = BZ2_bzCompress(&z.s, action);
                if (status < 0) return false;
                const UINT made = kOutBlock - z.s.avail_out;
                if (made) save.Write(out.data(), made);
                if (action == BZ_RUN ? z.s.avail_in == 0 : status == BZ_STREAM_END) return true;
            }
        };
        for (;;) {
            const UINT got = in.Read(buffer.data(), static_cast<UINT>(buffer.size()));
            if (got) {
                z.s.next_in = buffer.data();
                z.s.avail_in = got;
                if (!pump(BZ_RUN)) return false;
            }
            if (got < buffer.size()) break;
        }
        if (!pump(BZ_FINISH)) return false;
        // The count of the stream's bytes follows it.
        const DWORD count = z.s.total_out_lo32;
        const BYTE tail[4] = {static_cast<BYTE>(count), static_cast<BYTE>(count >> 8), static_cast<BYTE>(count >> 16),
                              static_cast<BYTE>(count >> 24)};
        save.Write(tail, 4);
        in.Close();
        save.Commit();
    } catch (const CException& e) {
        LogException(kPlaceCompress, e);
        return false;
    }
    return true;
}

bool DecompressItemFile(const char* source, const char* destination, DWORD blockSize)
{
    if (!IsBzip2File(source)) return false;
    bool refused = false;
    const std::string target = MapPath(destination, &refused);
    if (refused || target.empty()) return false;
    CFile in;
    if (!in.Open(source, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return false;
    const ULONGLONG limit = GetItemSizeLimit();
    try {
        // Reads and writes go in blocks of at least kOutBlock bytes, whatever
        // the buffer asked for: the work is bzip2's, not the calls'.
        std::vector<char> input(std::max<DWORD>(BufferSize(blockSize, in.GetLength()), kOutBlock));
        std::vector<char> out(std::max<DWORD>(BufferSize(blockSize, in.GetLength()), 4 * kOutBlock));
        // The working copy is named only once it is whole; it needs no flush
        // to disk, being made again from the item whenever it is wanted.
        AtomicFile save;
        if (save.Begin(target, true, false) != ERROR_SUCCESS) return false;
        DecompressStream z;
        if (BZ2_bzDecompressInit(&z.s, 0, 0) != BZ_OK) return false;
        z.live = true;
        ULONGLONG total = 0;
        bool end = false;
        bool sourceEnd = false;
        while (!end) {
            if (z.s.avail_in == 0 && !sourceEnd) {
                const UINT got = in.Read(input.data(), static_cast<UINT>(input.size()));
                sourceEnd = got == 0;
                z.s.next_in = input.data();
                z.s.avail_in = got;
            }
            z.s.next_out = out.data();
            z.s.avail_out = static_cast<unsigned>(out.size());
            const int status = BZ2_bzDecompress(&z.s);
            if (status != BZ_OK && status != BZ_STREAM_END) return false;
            end = status == BZ_STREAM_END;
            const DWORD made = static_cast<DWORD>(out.size() - z.s.avail_out);
            if (!end && made == 0 && sourceEnd) return false;  // the stream is cut
            total += made;
            if (total > limit) return false;
            if (made && save.Write(out.data(), made) != ERROR_SUCCESS) return false;
        }
        in.Close();
        if (save.Commit(false, AtomicFile::Flush::byCaller) != ERROR_SUCCESS) return false;
    } catch (const CException& e) {
        LogException(kPlaceDecompress, e);
        return false;
    }
    return true;
}
