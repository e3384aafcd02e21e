/*
 * Compresses and decompresses mailbox item files with bzip2, working through fixed buffers.
 * CompressItemFile reads the source in chunks and feeds each through a pump that drains bzip2's
 * output into a save file. It then appends the stream's byte count and commits only at the end.
 * Both decompress entry points share Decompress, which checks the bzip2 magic, maps the
 * destination name and streams output into an atomic file. It bounds the output by the
 * ItemSizeLimit setting or, for field files, by the length the header declares.
 */
#include "ItemCompression.h"

#include <bzlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "CFile.h"
#include "CSaveFile.h"
#include "CxThreadLog.h"
#include "FailureCause.h"
#include "MailAccounts.h"
#include "NoFollowScope.h"
#include "PathMap.h"

namespace {

// bzip2 counts block size in units of 100,000 bytes, so 5 gives the 500,000-byte blocks; both
// values are fixed, so every item is compressed the same way.
constexpr int kBlockSize100k = 5;
constexpr int kWorkFactor = 30;
constexpr DWORD kOutBlock = 64 * 1024;
// A buffer of "the source's length" never grows past this.
constexpr DWORD kLargestBuffer = 1024 * 1024;

// Codes passed to LogException to tell which routine caught the exception.
enum : DWORD { kPlaceCompress = 720, kPlaceDecompress = 721 };

std::string OverLimit(ULONGLONG limit)
{
    return "it decompresses to more than " + std::to_string(limit) + " bytes (setting ItemSizeLimit)";
}

// A nonzero blockSize wins; otherwise the source's length, kept between 1 and kLargestBuffer:
// length 0 gives 1, 300 gives 300, 5,000,000 gives 1,048,576.
DWORD BufferSize(DWORD blockSize, ULONGLONG length)
{
    if (blockSize) return blockSize;
    return static_cast<DWORD>(std::clamp<ULONGLONG>(length, 1, kLargestBuffer));
}

// Ends a bzip2 stream whatever happens.
struct CompressStream {
    bz_stream s{};
    // Set only once the matching Init has succeeded, so End never runs on a stream bzip2 has not
    // set up.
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
    // An open failure, a file under 4 bytes or a read exception all give false rather than an
    // error.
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
    if (!in.Open(source, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
        SetFailureCause(source, DescribeSystemError(::GetLastError()));
        return false;
    }
    try {
        std::vector<char> buffer(BufferSize(blockSize, in.GetLength()));
        std::vector<char> out(kOutBlock);
        // Nothing has the destination's name until the stream is whole.
        CSaveFile save;
        // An item file is never written where a link in its place leads.
        BOOL opened;
        {
            const NoFollowScope noLinks;
            // The no-follow rule holds only while the destination is opened, not for the later
            // writes.
            opened = save.Open(destination, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
        }
        if (!opened) {
            SetFailureCause(destination, DescribeSystemError(::GetLastError()));
            return false;
        }
        CompressStream z;
        if (BZ2_bzCompressInit(&z.s, kBlockSize100k, 0, kWorkFactor) != BZ_OK) {
            SetFailureCause(destination, "no memory to compress it");
            return false;
        }
        z.live = true;
        // Drains bzip2 in kOutBlock pieces, writing each nonempty piece. With BZ_RUN it stops once
        // all input is taken; with BZ_FINISH it stops once bzip2 reports the stream's end. A
        // negative status gives false, and the early return leaves the save file uncommitted.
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
            // A read shorter than the buffer ends the loop; a source whose length is an exact
            // multiple of the buffer takes one more read that returns 0.
            if (got < buffer.size()) break;
        }
        if (!pump(BZ_FINISH)) return false;
        // The count of the stream's bytes follows it.
        const DWORD count = z.s.total_out_lo32;
        // Only the low 32 bits of bzip2's output count are kept, written little-endian: a count of
        // 70,000 (hex 11170) is written as the bytes 70, 11, 01, 00 in hex.
        const BYTE tail[4] = {static_cast<BYTE>(count), static_cast<BYTE>(count >> 8), static_cast<BYTE>(count >> 16),
                              static_cast<BYTE>(count >> 24)};
        save.Write(tail, 4);
        // The source is closed first; Commit, the last step, is where the new file takes effect.
        in.Close();
        save.Commit();
    } catch (const CException& e) {
        LogException(kPlaceCompress, e);
        SetFailureCause(e, destination);
        return false;
    }
    return true;
}

namespace {

// The field file's header: its magic, and where it declares its length.
constexpr BYTE kFieldMagic[4] = {'A', 'M', 'S', 0};
constexpr ULONGLONG kFieldHeaderSize = 22;
constexpr size_t kDeclaredLengthAt = 14;

bool Decompress(const char* source, const char* destination, DWORD blockSize, bool fieldFile, bool fromOutside,
                std::string* why, bool* local);

}  // namespace

bool DecompressItemFile(const char* source, const char* destination, DWORD blockSize)
{
    return Decompress(source, destination, blockSize, false, false, nullptr, nullptr);
}

bool DecompressItemFieldFile(const char* source, const char* destination, DWORD blockSize, std::string* why,
                             bool fromOutside, bool* local)
{
    return Decompress(source, destination, blockSize, true, fromOutside, why, local);
}

namespace {

bool Decompress(const char* source, const char* destination, DWORD blockSize, bool fieldFile, bool fromOutside,
                std::string* why, bool* local)
{
    // Cleared first, so a caller's flag reads true only for a failure of this call on this
    // machine's side.
    if (local) *local = false;
    const auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // This machine's side failed: the reason with the system's words.
    const auto failHere = [&fail, local](std::string reason, DWORD code) {
        if (local) *local = true;
        // ERROR_SUCCESS means no system code applies, so the reason stands alone.
        return fail(code == ERROR_SUCCESS ? reason : reason + ": " + DescribeSystemError(code));
    };
    // A file that cannot be opened or read is no verdict on its bytes.
    CFile in;
    if (!in.Open(source, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return failHere("it cannot be opened", ::GetLastError());
    try {
        BYTE head[4];
        if (in.Read(head, 4) != 4 || head[0] != 'B' || head[1] != 'Z' || head[2] != 'h' || head[3] < '1' || head[3] > '9')
            return fail("not a compressed item file");
        // Rewound so bzip2 sees the stream from its own header.
        in.SeekToBegin();
    } catch (const CFileException& e) {
        return failHere("it cannot be read", e.m_lOsError > 0 ? static_cast<DWORD>(e.m_lOsError) : ERROR_READ_FAULT);
    }
    bool refused = false;
    const std::string target = MapPath(destination, &refused);
    if (refused || target.empty()) return failHere("the working copy cannot be named", ERROR_SUCCESS);
    const ULONGLONG limit = GetItemSizeLimit();
    const ULONGLONG ratio = GetItemRatioLimit();
    try {
        const ULONGLONG stored = in.GetLength();
        // Reads and writes go in blocks of at least kOutBlock bytes, whatever
        // the buffer asked for: the work is bzip2's, not the calls'.
        std::vector<char> input(std::max<DWORD>(BufferSize(blockSize, in.GetLength()), kOutBlock));
        std::vector<char> out(std::max<DWORD>(BufferSize(blockSize, in.GetLength()), 4 * kOutBlock));
        // The working copy is named only once it is whole; it needs no flush
        // to disk, being made again from the item whenever it is wanted.
        AtomicFile save;
        if (const DWORD error = save.Begin(target, true, false); error != ERROR_SUCCESS)
            return failHere("the working copy cannot be made", error);
        DecompressStream z;
        if (BZ2_bzDecompressInit(&z.s, 0, 0) != BZ_OK) return fail("no memory to decompress it");
        z.live = true;
        ULONGLONG total = 0;
        bool end = false;
        bool sourceEnd = false;
        // A field file: its header first, then no more than it declares.
        BYTE header[kFieldHeaderSize];
        // Before the header is checked, the bound is the header's size, so no byte past the header
        // is made until its magic and length pass.
        ULONGLONG bound = fieldFile ? kFieldHeaderSize : limit;
        bool declared = !fieldFile;
        while (!end) {
            if (z.s.avail_in == 0 && !sourceEnd) {
                const UINT got = in.Read(input.data(), static_cast<UINT>(input.size()));
                sourceEnd = got == 0;
                z.s.next_in = input.data();
                z.s.avail_in = got;
            }
            // One byte past the bound is enough to tell that it is passed.
            z.s.next_out = out.data();
            // A plain item with limit 100 and total 100 gets room for 1 byte; making it turns
            // total into 101 and fails the bound check. An undeclared field file gets exactly the
            // header's missing bytes.
            z.s.avail_out =
                static_cast<unsigned>(std::min<ULONGLONG>(out.size(), declared ? bound + 1 - total : bound - total));
            const unsigned asked = z.s.avail_out;
            const int status = BZ2_bzDecompress(&z.s);
            if (status != BZ_OK && status != BZ_STREAM_END)
                return fail(status == BZ_MEM_ERROR ? "no memory to decompress it" : "bad compressed data");
            end = status == BZ_STREAM_END;
            const DWORD made = static_cast<DWORD>(asked - z.s.avail_out);
            // No progress, with the input used up and no stream end, means the stream is
            // truncated.
            if (!end && made == 0 && sourceEnd) return fail("it is cut short");
            if (!declared) {
                const size_t take = static_cast<size_t>(std::min<ULONGLONG>(made, kFieldHeaderSize - total));
                std::copy(out.data(), out.data() + take, header + total);
            }
            total += made;
            if (total > bound) {
                if (!fieldFile) return fail(OverLimit(limit));
                return fail("it holds more than its header declares");
            }
            if (!declared && total == kFieldHeaderSize) {
                if (!std::equal(kFieldMagic, kFieldMagic + 4, header)) return fail("not an item file");
                // Offsets 14 to 17, least significant first: the bytes 00 10 00 00 in hex give
                // 4,096.
                const ULONGLONG length = ULONGLONG(header[kDeclaredLengthAt]) | ULONGLONG(header[kDeclaredLengthAt + 1]) << 8 |
                                         ULONGLONG(header[kDeclaredLengthAt + 2]) << 16 |
                                         ULONGLONG(header[kDeclaredLengthAt + 3]) << 24;
                if (length < kFieldHeaderSize) return fail("not an item file");
                // For an item from outside, the product is then taken in 128 bits so it cannot
                // overflow: with ratio 1000 and 2,000 stored bytes, a declared 1,500,000 passes
                // and 2,500,000 fails.
                if (length > limit) return fail(OverLimit(limit));
                // From outside: what it declares is bounded by what it is stored in.
                if (fromOutside && length > kItemRatioGrace &&
                    length > static_cast<unsigned __int128>(ratio) * stored)
                    return fail("it declares " + std::to_string(length) + " bytes, more than " + std::to_string(ratio) +
                                " times the " + std::to_string(stored) + " bytes it is stored in (setting ItemRatioLimit)");
                // From here the bound is the declared length, so output past it fails as holding
                // more than the header declares.
                bound = length;
                declared = true;
            }
            // Output reaches the working copy only after the bound checks, so nothing past a bound
            // is ever written.
            if (made)
                if (const DWORD error = save.Write(out.data(), made); error != ERROR_SUCCESS)
                    return failHere("the working copy cannot be written", error);
        }
        // A field file shorter than its header is none.
        if (!declared) return fail("not an item file");
        in.Close();
        // Only a whole stream that ended within its bound gets here; every earlier return leaves
        // the atomic file uncommitted.
        if (const DWORD error = save.Commit(false, AtomicFile::Flush::byCaller); error != ERROR_SUCCESS)
            return failHere("the working copy cannot be written", error);
    } catch (const CException& e) {
        // An exception counts as this machine's side: it is logged, recorded against the source,
        // and its recorded reason goes into why.
        LogException(kPlaceDecompress, e);
        SetFailureCause(e, source);
        return failHere("it cannot be read: " + GetFailureCause().reason, ERROR_SUCCESS);
    }
    return true;
}

}  // namespace
