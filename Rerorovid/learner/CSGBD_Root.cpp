/*
 * Reads a lesson database file into memory and answers queries about its questions, answer lines,
 * messages, word timings and the media files stored beside it. Load reads the whole file. Parse
 * checks the header, trailer and optional checksum, decodes the packed record area and the text
 * area, and then commits the results to the object. ReadHeader reads only the header. Question,
 * line and message numbers passed in start at 1, and 0 or an empty string means out of range. The
 * media getters call ScanMedia first; it probes the folder and records what it found in bits of
 * header dwords 60 and 64, guarded by a process-wide busy flag.
 */
#include "CSGBD_Root.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "CArchive.h"
#include "CException.h"
#include "CFile.h"
#include "CNotifier.h"
#include "CTime.h"
#include "FileAndSystemUtilities.h"
#include "LanguageTable.h"
#include "SystemMetrics.h"
#include "ThreadSafety.h"

namespace {

// Magic dword and trailer of files before version 6; version 6 and later files start with the text
// "BDLA" and end with kTrailer.
constexpr DWORD kMagicOld = 285762;
constexpr DWORD kTrailerOld = 287937;
constexpr DWORD kTrailer = 0x42444C41;  // "ALDB"
constexpr size_t kTrailerSize = 4;
// The largest file the header can describe: R, and S for the longest texts.
constexpr uint64_t kMaxTextArea = 63ull * 65535 + 511ull * 255 + 255ull * 255;
// Header, up to 65535 bytes of records (the 16-bit record size in dword 20), the largest text area
// and the trailer; ReadFileBytes refuses any longer file before allocating.
constexpr uint64_t kMaxFileSize = CSGBD_Root::HEADER_SIZE + 65535ull + kMaxTextArea + kTrailerSize;

// The process-wide busy flag of the media scan.
std::atomic<bool> g_ScanBusy{false};

// Guards g_Hook, which ScanMedia calls once per question through MediaScanTestHook::Call.
Mutex g_HookLock;
MediaScanTestHook::Hook g_Hook GUARDED_BY(g_HookLock);

// Header fields are little-endian: Get32 of bytes 01 02 03 04 is 0x04030201. The record area
// instead stores its 16-bit values high byte first (see RecordReader::Words).
DWORD Get32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD Get16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
void Put32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
void Put16(BYTE* p, WORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

// The constants of the dialogue checksum, from VELMORA_DIALOGUE_CHECKSUM
// ("initial,bound1,bound2,offset"); none when unset or not four numbers
// whose shifts stay below 32.
struct ChecksumParms {
    DWORD initial, bound1, bound2, offset;
};

// Parses the variable on each call. Each number must start with a digit, so signs and leading
// spaces are refused, while strtoull with base 0 also accepts hexadecimal with 0x and octal with a
// leading 0. parms is written before the range check, so after a false return it may hold the
// refused values.
bool ReadChecksumParms(ChecksumParms* parms)
{
    const char* text = std::getenv("VELMORA_DIALOGUE_CHECKSUM");
    if (!text || !*text) return false;
    DWORD values[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9') return false;
        char* end = nullptr;
        const unsigned long long v = std::strtoull(p, &end, 0);
        if (end == p || v > 0xFFFFFFFFull) return false;
        values[i] = static_cast<DWORD>(v);
        p = end;
        // Each of the first three numbers must be followed by a comma, which the pointer then
        // steps past.
        if (i < 3 && *p++ != ',') return false;
    }
    if (*p) return false;
    *parms = {values[0], values[1], values[2], values[3]};
    // The bounds keep every shift in Checksum below 32: the first shift runs 0..bound1-1 and the
    // second runs offset..offset+bound2-1. For example "0,8,4,3" gives shifts 0..7 and 3..6.
    return parms->bound1 >= 1 && parms->bound1 <= 32 && parms->bound2 >= 1 && parms->bound2 <= 32 &&
           parms->offset < 32 && parms->bound2 - 1 + parms->offset < 32;
}

// The checksum of size bytes, those of the checksum field (offset 40) taken as 0.
DWORD Checksum(const BYTE* data, size_t size, const ChecksumParms& parms)
{
    // Each byte is folded in twice: once at a rotating shift that returns to 0 on reaching bound1,
    // and once at its index modulo bound2 plus offset. Zeroing the stored checksum bytes lets the
    // same sum be computed over a file that already holds it.
    DWORD sum = parms.initial;
    DWORD shift = 0;
    for (size_t i = 0; i < size; ++i) {
        const DWORD b = i >= 40 && i < 44 ? 0 : data[i];
        sum ^= b << shift;
        sum ^= b << (DWORD(i % parms.bound2) + parms.offset);
        if (++shift >= parms.bound1) shift = 0;
    }
    return sum;
}

// Reads the record area in order; every read past its end fails for good.
class RecordReader {
public:
    RecordReader(const BYTE* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Ok() const { return m_Ok; }
    size_t Position() const { return m_Pos; }
    const BYTE* Take(size_t n)
    {
        // m_Pos never exceeds m_Size, so m_Size - m_Pos cannot underflow. Once m_Ok is false every
        // later Take fails, so a caller can issue a run of reads and check Ok once.
        if (!m_Ok || n > m_Size - m_Pos) {
            m_Ok = false;
            return nullptr;
        }
        const BYTE* p = m_Data + m_Pos;
        m_Pos += n;
        return p;
    }
    // count nibbles, low half first.
    bool Nibbles(size_t count, std::vector<BYTE>& out)
    {
        // Example: count 3 takes 2 bytes and yields the low nibble of byte 0, the high nibble of
        // byte 0, then the low nibble of byte 1; the high nibble of the last byte is ignored.
        const BYTE* p = Take((count + 1) / 2);
        if (!p) return false;
        out.resize(count);
        for (size_t i = 0; i < count; ++i) out[i] = (i % 2 == 0 ? p[i / 2] : p[i / 2] >> 4) & 0x0F;
        return true;
    }
    bool Bytes(size_t count, std::vector<BYTE>& out)
    {
        const BYTE* p = Take(count);
        if (!p) return false;
        out.assign(p, p + count);
        return true;
    }
    // count 16-bit values, high byte first.
    bool Words(size_t count, std::vector<WORD>& out)
    {
        const BYTE* p = Take(2 * count);
        if (!p) return false;
        out.resize(count);
        // Big-endian, unlike the header: bytes 01 02 give 0x0102.
        for (size_t i = 0; i < count; ++i) out[i] = static_cast<WORD>(p[2 * i] << 8 | p[2 * i + 1]);
        return true;
    }
    // count bits, bit 0 first.
    bool Bits(size_t count, std::vector<BYTE>& out)
    {
        // Example: count 10 takes 2 bytes, giving bits 0..7 of the first byte and then bits 0..1
        // of the second.
        const BYTE* p = Take((count + 7) / 8);
        if (!p) return false;
        out.resize(count);
        for (size_t i = 0; i < count; ++i) out[i] = (p[i / 8] >> (i % 8)) & 1;
        return true;
    }

private:
    const BYTE* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
    bool m_Ok = true;
};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True for a lesson code: 3 letters and 5 digits.
bool IsLessonCode(const CString& s)
{
    // Example: "ABC12345" passes, while "AB123456" and "ABC1234X" fail. Only ASCII letters count,
    // so accented letters are refused.
    if (s.GetLength() != 8) return false;
    for (int i = 0; i < 3; ++i)
        if (!IsAsciiLetter(s[i])) return false;
    for (int i = 3; i < 8; ++i)
        if (!IsDigit(s[i])) return false;
    return true;
}

// The separators of GetWordAtTime (code page 1252).
bool IsPieceSeparator(unsigned char c)
{
    static const char kSet[] = " \t\n\"`,;.?!$#&()[]*+/:<>=\\|{}\xBF\xA1\xAB\xBB\xBD\xBC\xB0%";
    // Digits separate pieces too, so "abc123def" yields the pieces "abc" and "def".
    if (c >= '0' && c <= '9') return true;
    // strchr also finds the terminating NUL, so byte 0 is excluded explicitly.
    return c != 0 && std::strchr(kSet, c) != nullptr;
}

}  // namespace

void CCompreInfoArray::SetRecords(INT_PTR count, const BYTE* bytes, size_t length)
{
    RemoveAll();
    SetSize(count);
    const size_t whole = static_cast<size_t>(GetSize()) * RECORD_SIZE;
    // Only min(length, count * RECORD_SIZE) bytes are copied over the sized array. Extra input
    // bytes are dropped, and records past the supplied bytes keep whatever SetSize left.
    if (bytes && length) std::memcpy(static_cast<void*>(GetData()), bytes, std::min(length, whole));
}

void CCompreInfoArray::Serialize(CArchive& ar)
{
    // Storing writes the count and then each record's raw RECORD_SIZE bytes; loading reads the
    // same layout and hands the bytes to SetRecords.
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetSize()));
        for (const CCompreInfo& record : *this) ar.Write(record.m_Bytes, RECORD_SIZE);
        return;
    }
    const DWORD count = ar.ReadCheckedCount(RECORD_SIZE);
    std::vector<BYTE> bytes;
    ar.ReadGrowing(bytes, ULONGLONG(count) * RECORD_SIZE);
    SetRecords(count, bytes.data(), bytes.size());
}

CSGBD_Root::CSGBD_Root(WORD version)
{
    Reset();
    // A version other than this class's own only triggers a warning box; construction still goes
    // on.
    if (version != VERSION) AfxMessageBox("Internal error: libraries mixed", MB_OK);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    // Display class from the screen width, used by GetImagePath as the default image size: 1024
    // gives 3, 800 gives 2 and 640 gives 1.
    m_DisplayClass = width > 999 ? 3 : width > 779 ? 2 : 1;
}

CSGBD_Root::~CSGBD_Root() = default;

void CSGBD_Root::SetPath(const char* path)
{
    m_Path = path ? path : "";
    // The drive is kept only when the path begins with a letter and a colon, e.g. "C:" from
    // "C:\LES\A.DAT"; otherwise it is empty.
    m_Drive = m_Path.GetLength() >= 2 && IsAsciiLetter(m_Path[0]) && m_Path[1] == ':' ? m_Path.Left(2) : CString();
    m_Folder = GetFileDir(m_Path);
    // Clears the cached lesson code so that GetLessonCode derives it again for the new path.
    m_LessonCode.Empty();
}

void CSGBD_Root::Reset()
{
    // Builds the header of an empty current-version file: magic, header size, version, both
    // timestamps set to now, and a file size equal to the header alone.
    std::memset(m_Header, 0, sizeof m_Header);
    std::memcpy(m_Header, "BDLA", 4);
    Put16(m_Header + 8, HEADER_SIZE);
    Put16(m_Header + 10, VERSION);
    Put32(m_Header + 20, 0x8000);
    const DWORD now = static_cast<DWORD>(CTime::GetCurrentTime().GetTime());
    Put32(m_Header + 24, now);
    Put32(m_Header + 28, now);
    Put32(m_Header + 36, HEADER_SIZE);
    Put32(m_Header + 60, (7u << 18) | (488u << 7));
    m_Name.Empty();
    m_Title.Empty();
    m_QuestionTexts.clear();
    m_LineTexts.clear();
    m_MessageTexts.clear();
    m_LineCounts.clear();
    m_NextQuestion.clear();
    m_ValueA.clear();
    m_ValueB.clear();
    m_ValueC.clear();
    m_Parts.clear();
    m_LineMessage.clear();
    m_ValueD.clear();
    for (auto& flags : m_QuestionFlags) flags.clear();
    // m_LineStart and m_FirstWord keep one leading 0, so the end offset read after the last entry
    // exists even with no questions or lines.
    m_LineStart.assign(1, 0);
    m_DistinctLines.clear();
    m_WordTimings.clear();
    m_FirstWord.assign(1, 0);
    m_HasVideo.clear();
    for (auto& sizes : m_HasImage) sizes.clear();
}

WORD CSGBD_Root::GetVersion() const { return Get16(m_Header + 10); }

DWORD CSGBD_Root::GetHeaderDword(int offset) const
{
    // Offsets outside the header read as 0 rather than past the end of m_Header.
    return offset >= 0 && offset <= HEADER_SIZE - 4 ? Get32(m_Header + offset) : 0;
}

void CSGBD_Root::SetHeaderDword(int offset, DWORD value) { Put32(m_Header + offset, value); }

namespace {
// The first wanted bytes of the file, or with wanted 0 the whole file when it
// is no larger than the format allows; false unless it opens and they all read.
bool ReadFileBytes(const CString& path, size_t wanted, std::vector<BYTE>& bytes)
{
    // Any CException raised while opening or reading becomes false.
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        // With wanted 0 the length is checked against kMaxFileSize before resizing, so an
        // oversized file allocates nothing.
        if (wanted == 0) {
            const ULONGLONG length = file.GetLength();
            if (length > kMaxFileSize) return false;
            wanted = static_cast<size_t>(length);
        }
        bytes.resize(wanted);
        size_t done = 0;
        while (done < bytes.size()) {
            const UINT n = file.Read(bytes.data() + done, static_cast<UINT>(bytes.size() - done));
            // A zero-byte read ends the loop early, and the size comparison below then reports the
            // short file as false.
            if (n == 0) break;
            done += n;
        }
        file.Close();
        return done == bytes.size();
    } catch (const CException&) {
        return false;
    }
}

// Header fields before version 6 moved to their places of version 6.
void NormalizeOldHeader(BYTE* h)
{
    // All old fields are read before any write, because the writes overlap them. The new dword at
    // 20 covers the old creation time at 22, the new 24 covers the old modification time at 26,
    // and the new 28 covers the old record size at 30. That record size ends up in the high half
    // of dword 20.
    const WORD counts = Get16(h + 20);
    const WORD records = Get16(h + 30);
    const DWORD created = Get32(h + 22);
    const DWORD modified = Get32(h + 26);
    Put32(h + 20, DWORD(counts) | DWORD(records) << 16);
    Put32(h + 24, created);
    Put32(h + 28, modified);
}
}  // namespace

int CSGBD_Root::ReadHeader()
{
    // Starts from Reset, so a failed read leaves a fresh empty header.
    Reset();
    std::vector<BYTE> bytes;
    if (!ReadFileBytes(m_Path, HEADER_SIZE, bytes)) return 0;
    const BYTE* h = bytes.data();
    // Version 6 and later files carry the text magic; older ones carry kMagicOld and the old field
    // layout.
    const bool current = Get16(h + 10) >= 6;
    if (current ? std::memcmp(h, "BDLA", 4) != 0 : Get32(h) != kMagicOld) return 0;
    std::memcpy(m_Header, h, HEADER_SIZE);
    if (!current) NormalizeOldHeader(m_Header);
    // Old files get the current magic as well, so after a successful read m_Header looks like a
    // current header.
    std::memcpy(m_Header, "BDLA", 4);
    const DWORD lengths = Get32(m_Header + 16);
    // The name holds up to 31 bytes (bits 0..4 of dword 16) at offset 69, and the title up to 127
    // bytes (bits 5..11) directly after it. For example, lengths 0xA5 gives a 5-byte name and a
    // 5-byte title at 74.
    m_Name = CString(reinterpret_cast<const char*>(m_Header + 69), static_cast<int>(lengths & 0x1F));
    m_Title = CString(reinterpret_cast<const char*>(m_Header + 69 + (lengths & 0x1F)),
                      static_cast<int>((lengths >> 5) & 0x7F));
    // Q = 0.
    SetHeaderDword(20, GetHeaderDword(20) & ~DWORD(0x3F));
    return 1;
}

int CSGBD_Root::Load()
{
    Reset();
    std::vector<BYTE> bytes;
    if (!ReadFileBytes(m_Path, 0, bytes) || !Parse(bytes)) {
        // Resets after any failure, including one after Parse has started filling the text and
        // timing vectors, so no half-loaded state remains.
        Reset();
        return 0;
    }
    return 1;
}

bool CSGBD_Root::Parse(const std::vector<BYTE>& file)
{
    const size_t size = file.size();
    // The file must at least hold the header and the trailer.
    if (size < HEADER_SIZE + kTrailerSize) return false;
    const BYTE* data = file.data();
    BYTE h[HEADER_SIZE];
    // The checks work on a local copy of the header, and m_Header changes only after every check
    // has passed. The text and timing vectors are filled earlier, so Load's Reset is what clears
    // them on failure.
    std::memcpy(h, data, HEADER_SIZE);
    const WORD version = Get16(h + 10);
    const bool current = version >= 6;
    if (current ? std::memcmp(h, "BDLA", 4) != 0 : Get32(h) != kMagicOld) return false;
    if (!current) NormalizeOldHeader(h);
    // Dword 36 holds the total file size and must match the bytes read exactly.
    if (Get32(h + 36) != size) return false;
    const DWORD counts = Get32(h + 20);
    const DWORD lengths = Get32(h + 16);
    // Dword 20 packs Q in bits 0..5, E in bits 6..14 and the record area size in bits 16..31;
    // dword 32 is the text area size. For example, a record size of 40 and a text size of 300 put
    // the trailer at HEADER_SIZE + 340.
    const uint64_t recordSize = counts >> 16;
    const uint64_t textSize = Get32(h + 32);
    const uint64_t trailerAt = HEADER_SIZE + recordSize + textSize;
    if (trailerAt + kTrailerSize > size) return false;
    // The trailer dword follows the text area directly; old and current files use different
    // values.
    if (Get32(data + trailerAt) != (current ? kTrailer : kTrailerOld)) return false;
    ChecksumParms parms;
    // The checksum is checked only when VELMORA_DIALOGUE_CHECKSUM holds valid parameters. It
    // covers every byte up to the end of the trailer, with its own field at 40 counted as zero.
    if (ReadChecksumParms(&parms) &&
        Checksum(data, static_cast<size_t>(trailerAt + kTrailerSize), parms) != Get32(data + 40))
        return false;

    // M, the message count, is the top byte of dword 16, so a file has at most 255 messages.
    const size_t Q = counts & 0x3F, E = (counts >> 6) & 0x1FF, M = lengths >> 24;
    RecordReader rec(data + HEADER_SIZE, static_cast<size_t>(recordSize));
    std::vector<BYTE> lineCounts, lineLengths, messageLengths, next, a, b, c, linked, parts;
    std::vector<WORD> questionLengths, d;
    // The record area is read in this fixed order, each read sized from Q, E or M. A short area
    // makes one read fail and every later read fail too, so the single Ok check after the flags
    // covers them all. Example: Q = 3 takes 2 bytes of line-count nibbles, then 6 bytes of
    // question text lengths.
    rec.Nibbles(Q, lineCounts);
    rec.Words(Q, questionLengths);
    rec.Bytes(E, lineLengths);
    rec.Bytes(M, messageLengths);
    rec.Bytes(E, next);
    rec.Nibbles(Q, a);
    rec.Nibbles(E, b);
    rec.Nibbles(M, c);
    rec.Bits(E, linked);
    rec.Nibbles(Q, parts);
    rec.Words(E, d);
    std::array<std::vector<BYTE>, 5> flags;
    // Version 2 files hold five extra bit sets, which are skipped; versions before 2 have no flags
    // and get zeros.
    if (version >= 2) {
        if (version == 2) rec.Take(5 * ((Q + 7) / 8));
        for (auto& f : flags) rec.Bits(Q, f);
    } else {
        for (auto& f : flags) f.assign(Q, 0);
    }
    if (!rec.Ok()) return false;

    // The lines of the questions are the E lines; each linked line has its message.
    if (std::accumulate(lineCounts.begin(), lineCounts.end(), size_t(0)) != E) return false;
    // Each linked line receives the next message number in line order, so there can be no more
    // linked lines than messages.
    if (static_cast<size_t>(std::count(linked.begin(), linked.end(), 1)) > M) return false;

    // Texts.
    const BYTE* text = data + HEADER_SIZE + recordSize;
    // textPos counts from the start of the text area, and takeText refuses any length that would
    // pass textSize. Question texts, then line texts, then message texts follow one another with
    // no separators.
    uint64_t textPos = 0;
    auto takeText = [&](size_t length, CString& out) {
        if (length > textSize - textPos) return false;
        out = CString(reinterpret_cast<const char*>(text + textPos), static_cast<int>(length));
        textPos += length;
        return true;
    };
    m_QuestionTexts.resize(Q);
    m_LineTexts.resize(E);
    m_MessageTexts.resize(M);
    for (size_t i = 0; i < Q; ++i)
        if (!takeText(questionLengths[i], m_QuestionTexts[i])) return false;
    for (size_t i = 0; i < E; ++i)
        if (!takeText(lineLengths[i], m_LineTexts[i])) return false;
    for (size_t i = 0; i < M; ++i)
        if (!takeText(messageLengths[i], m_MessageTexts[i])) return false;

    // Word timings.
    m_FirstWord.assign(E + 1, 0);
    // With word timings, each line has one 3-byte entry per space-separated word as Words counts
    // them: a 16-bit start, high byte first, then a duration byte. The entries are read from the
    // end of the record area. m_FirstWord[i] is line i's first entry and m_FirstWord[E] closes the
    // last range; lines of 2 and 3 words give 0, 2, 5.
    if (Get32(h + 64) & FLAG_WORD_TIMINGS) {
        for (size_t i = 0; i < E; ++i) {
            m_FirstWord[i] = static_cast<WORD>(m_WordTimings.size());
            for (size_t w = Words(m_LineTexts[i]).size(); w > 0; --w) {
                const BYTE* p = rec.Take(3);
                if (!p) return false;
                m_WordTimings.push_back({static_cast<WORD>(p[0] << 8 | p[1]), p[2]});
            }
        }
        m_FirstWord[E] = static_cast<WORD>(m_WordTimings.size());
    }
    // The record area must be consumed exactly, with no byte left over.
    if (rec.Position() != recordSize) return false;

    std::memcpy(m_Header, h, HEADER_SIZE);
    std::memcpy(m_Header, "BDLA", 4);
    m_Name = CString(reinterpret_cast<const char*>(m_Header + 69), static_cast<int>(lengths & 0x1F));
    m_Title = CString(reinterpret_cast<const char*>(m_Header + 69 + (lengths & 0x1F)),
                      static_cast<int>((lengths >> 5) & 0x7F));
    m_LineCounts = std::move(lineCounts);
    m_NextQuestion = std::move(next);
    m_ValueA = std::move(a);
    m_ValueB = std::move(b);
    m_ValueC = std::move(c);
    m_Parts = std::move(parts);
    m_ValueD = std::move(d);
    m_QuestionFlags = std::move(flags);
    // 255 marks a line without a message; linked lines get message indexes 0, 1, ... in line
    // order. Example: linked 0,1,0,1 gives 255,0,255,1.
    m_LineMessage.assign(E, 255);
    BYTE message = 0;
    for (size_t i = 0; i < E; ++i)
        if (linked[i]) m_LineMessage[i] = message++;
    // m_LineStart[q-1] is the 0-based index of question q's first line and m_LineStart[q] is one
    // past its last. Line counts 2 and 3 give 0, 2, 5.
    m_LineStart.assign(Q + 1, 0);
    for (size_t i = 0; i < Q; ++i) m_LineStart[i + 1] = static_cast<WORD>(m_LineStart[i] + m_LineCounts[i]);
    // Line indexes are sorted by exact text, stably, so identical texts keep line order. Each
    // sorted text that differs, ignoring case, from the one before it adds its 1-based line
    // number, so every run of adjacent texts equal ignoring case keeps only its first entry.
    std::vector<WORD> order(E);
    std::iota(order.begin(), order.end(), WORD(0));
    std::stable_sort(order.begin(), order.end(),
                     [this](WORD x, WORD y) { return m_LineTexts[x].str() < m_LineTexts[y].str(); });
    for (size_t i = 0; i < order.size(); ++i)
        if (i == 0 || m_LineTexts[order[i]].CompareNoCase(m_LineTexts[order[i - 1]]) != 0)
            m_DistinctLines.push_back(static_cast<WORD>(order[i] + 1));
    return true;
}

// --- Model ------------------------------------------------------------------

BYTE CSGBD_Root::GetQuestionValueA(WORD q) const { return q >= 1 && q <= m_ValueA.size() ? m_ValueA[q - 1] : 0; }
BYTE CSGBD_Root::GetLineValueB(WORD line) const
{
    return line >= 1 && line <= m_ValueB.size() ? m_ValueB[line - 1] : 0;
}
BYTE CSGBD_Root::GetMessageValueC(WORD m) const { return m >= 1 && m <= m_ValueC.size() ? m_ValueC[m - 1] : 0; }
WORD CSGBD_Root::GetLineValueD(WORD line) const
{
    return line >= 1 && line <= m_ValueD.size() ? m_ValueD[line - 1] : 0;
}
// There are five flag sets, numbered 0..4; any other flag reads as false.
bool CSGBD_Root::GetQuestionFlag(int flag, WORD q) const
{
    if (flag < 0 || flag >= 5) return false;
    const auto& f = m_QuestionFlags[static_cast<size_t>(flag)];
    return q >= 1 && q <= f.size() && f[q - 1] != 0;
}

// --- Queries ----------------------------------------------------------------

WORD CSGBD_Root::GetLineCount(WORD q) const
{
    return q >= 1 && q <= GetQuestionCount() ? m_LineCounts[q - 1] : 0;
}

WORD CSGBD_Root::GetAnswerCount(WORD q) const
{
    // An answer ends at a line whose next-question byte is non-zero, so counting those lines among
    // the question's lines counts its answers.
    if (q < 1 || q > GetQuestionCount()) return 0;
    WORD n = 0;
    for (int i = m_LineStart[q - 1]; i < m_LineStart[q]; ++i)
        if (m_NextQuestion[i] != 0) ++n;
    return n;
}

// An answer runs from just after the previous ending line up to and including its own ending line,
// and first is the 0-based index of its first line. Example: next-question bytes 0,4,0,0,7 give
// answer 1 as 2 lines and answer 2 as 3 lines. Trailing lines with 0 belong to no answer.
bool CSGBD_Root::FindAnswer(WORD q, WORD a, int* first, int* count) const
{
    if (q < 1 || q > GetQuestionCount() || a < 1) return false;
    int start = m_LineStart[q - 1];
    WORD answer = 1;
    for (int i = start; i < m_LineStart[q]; ++i) {
        if (m_NextQuestion[i] == 0) continue;
        if (answer == a) {
            *first = start;
            *count = i - start + 1;
            return true;
        }
        ++answer;
        start = i + 1;
    }
    return false;
}

WORD CSGBD_Root::GetPartCount(WORD q, WORD a) const
{
    int first, count;
    return FindAnswer(q, a, &first, &count) ? static_cast<WORD>(count) : 0;
}

WORD CSGBD_Root::GetMaxAnswerCount() const
{
    WORD best = 0;
    for (int q = 1; q <= GetQuestionCount(); ++q) best = std::max(best, GetAnswerCount(static_cast<WORD>(q)));
    return best;
}

WORD CSGBD_Root::GetMaxPartCount(WORD q) const
{
    WORD best = 0;
    for (WORD a = 1, n = GetAnswerCount(q); a <= n; ++a) best = std::max(best, GetPartCount(q, a));
    return best;
}

BYTE CSGBD_Root::GetQuestionPart(WORD q) const { return q >= 1 && q <= GetQuestionCount() ? m_Parts[q - 1] : 0; }

BYTE CSGBD_Root::GetNextQuestion(WORD q, WORD a) const
{
    int first, count;
    // The next question of an answer is that of its last line.
    return FindAnswer(q, a, &first, &count) ? m_NextQuestion[first + count - 1] : 0;
}

BYTE CSGBD_Root::GetLineNextQuestion(WORD line) const
{
    return line >= 1 && line <= GetLineTotal() ? m_NextQuestion[line - 1] : 0;
}

BYTE CSGBD_Root::GetQuestionLineNextQuestion(WORD q, WORD b) const
{
    return GetLineNextQuestion(GetQuestionLine(q, b));
}

// Returns the question holding the first line, in line order, whose next-question byte equals n; 0
// when there is none.
WORD CSGBD_Root::FindQuestionLeadingTo(WORD n) const
{
    for (int i = 0; i < GetLineTotal(); ++i) {
        if (m_NextQuestion[i] != n) continue;
        WORD q = 0;
        return LocateLine(static_cast<WORD>(i + 1), &q) ? q : 0;
    }
    return 0;
}

CString CSGBD_Root::GetQuestionText(WORD q) const
{
    return q >= 1 && q <= GetQuestionCount() ? m_QuestionTexts[q - 1] : CString();
}

CString CSGBD_Root::GetLineText(WORD line) const
{
    return line >= 1 && line <= GetLineTotal() ? m_LineTexts[line - 1] : CString();
}

CString CSGBD_Root::GetQuestionLineText(WORD q, WORD b) const { return GetLineText(GetQuestionLine(q, b)); }

CString CSGBD_Root::GetAnswerPartText(WORD q, WORD a, WORD p) const { return GetLineText(GetAnswerPartLine(q, a, p)); }

CString CSGBD_Root::GetAnswerText(WORD q, WORD a, bool separated) const
{
    int first, count;
    CString text;
    if (!FindAnswer(q, a, &first, &count)) return text;
    for (int i = 0; i < count; ++i) {
        // Parts are joined by PART_SEPARATOR when separated is set, otherwise by one space.
        if (i > 0) text += separated ? PART_SEPARATOR : " ";
        text += m_LineTexts[first + i];
    }
    return text;
}

WORD CSGBD_Root::GetQuestionLine(WORD q, WORD b) const
{
    if (q < 1 || q > GetQuestionCount() || b < 1 || b > m_LineCounts[q - 1]) return 0;
    return static_cast<WORD>(m_LineStart[q - 1] + b);
}

WORD CSGBD_Root::GetAnswerPartLine(WORD q, WORD a, WORD p) const
{
    int first, count;
    if (!FindAnswer(q, a, &first, &count) || p < 1 || p > count) return 0;
    // first is 0-based, so first + p is the 1-based line number of part p.
    return static_cast<WORD>(first + p);
}

// q is required; a and p are optional. The question is the first one whose end index lies past the
// line's index. Walking its earlier lines, each ending line starts a new answer at part 1 and
// every other line adds a part. Example: next-question bytes 0,4,0 put the question's third line
// in answer 2, part 1.
bool CSGBD_Root::LocateLine(WORD line, WORD* q, WORD* a, WORD* p) const
{
    if (!q || line < 1 || line > GetLineTotal()) return false;
    const int index = line - 1;
    for (int question = 1; question <= GetQuestionCount(); ++question) {
        if (index >= m_LineStart[question]) continue;
        WORD answer = 1, part = 1;
        for (int i = m_LineStart[question - 1]; i < index; ++i) {
            if (m_NextQuestion[i] != 0) {
                ++answer;
                part = 1;
            } else {
                ++part;
            }
        }
        *q = static_cast<WORD>(question);
        if (a) *a = answer;
        if (p) *p = part;
        return true;
    }
    return false;
}

CString CSGBD_Root::GetMessageText(WORD m) const
{
    return m >= 1 && m <= GetMessageCount() ? m_MessageTexts[m - 1] : CString();
}

WORD CSGBD_Root::GetLineMessage(WORD line) const
{
    // Message numbers are 1-based on the way out, while m_LineMessage stores 0-based indexes.
    if (line < 1 || line > GetLineTotal() || m_LineMessage[line - 1] == 255) return 0;
    return static_cast<WORD>(m_LineMessage[line - 1] + 1);
}

bool CSGBD_Root::LineHasMessage(WORD line) const { return GetLineMessage(line) != 0; }

bool CSGBD_Root::QuestionLineHasMessage(WORD q, WORD b) const { return LineHasMessage(GetQuestionLine(q, b)); }

CString CSGBD_Root::GetQuestionLineMessageText(WORD q, WORD b) const
{
    return GetMessageText(GetLineMessage(GetQuestionLine(q, b)));
}

bool CSGBD_Root::AnswerHasMessage(WORD q, WORD a) const
{
    int first, count;
    if (!FindAnswer(q, a, &first, &count)) return false;
    for (int i = first; i < first + count; ++i)
        if (m_LineMessage[i] != 255) return true;
    return false;
}

CString CSGBD_Root::GetAnswerMessageText(WORD q, WORD a) const
{
    int first, count;
    if (!FindAnswer(q, a, &first, &count)) return CString();
    // An answer's message is that of the first linked line among its parts.
    for (int i = first; i < first + count; ++i)
        if (m_LineMessage[i] != 255) return GetMessageText(static_cast<WORD>(m_LineMessage[i] + 1));
    return CString();
}

bool CSGBD_Root::LocateMessage(WORD m, WORD* q, WORD* a, WORD* p) const
{
    if (!q || m < 1 || m > GetMessageCount()) return false;
    // A message belongs to the one line whose stored index equals m - 1; its place comes from
    // LocateLine.
    for (int i = 0; i < GetLineTotal(); ++i)
        if (m_LineMessage[i] == m - 1) return LocateLine(static_cast<WORD>(i + 1), q, a, p);
    return false;
}

// Splits on spaces only, so tabs and punctuation stay inside words. Parse uses this count to read
// word timings, so SplitLineWords, Timing and GetWordAtTime all share this numbering. Example: "
// a  bc" gives the pieces (2,1) and (5,2).
std::vector<CSGBD_Root::Piece> CSGBD_Root::Words(const CString& text)
{
    std::vector<Piece> words;
    const int n = text.GetLength();
    for (int i = 0; i < n;) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && text[i] != ' ') ++i;
        words.push_back({start, i - start});
    }
    return words;
}

int CSGBD_Root::SplitLineWords(WORD line, CStringArray* words, CWordArray* positions) const
{
    // Both outputs are emptied first, even for an out-of-range line; the return value is the word
    // count.
    if (words) words->RemoveAll();
    if (positions) positions->RemoveAll();
    if (line < 1 || line > GetLineTotal()) return 0;
    const CString& text = m_LineTexts[line - 1];
    const std::vector<Piece> pieces = Words(text);
    for (const Piece& piece : pieces) {
        if (words) words->Add(text.Mid(piece.m_Offset, piece.m_Length));
        if (positions) positions->Add(static_cast<WORD>(piece.m_Offset));
    }
    return static_cast<int>(pieces.size());
}

const CSGBD_Root::WordTiming* CSGBD_Root::Timing(WORD line, int word) const
{
    if (!HasWordTimings() || line < 1 || line > GetLineTotal() || word < 0) return nullptr;
    // A word index at or past the line's entry count falls outside [m_FirstWord[line-1],
    // m_FirstWord[line]) and gives null.
    const size_t at = size_t(m_FirstWord[line - 1]) + size_t(word);
    return at < m_FirstWord[line] ? &m_WordTimings[at] : nullptr;
}

int CSGBD_Root::GetWordStart(int scale, WORD line, int word) const
{
    const WordTiming* t = scale >= 0 && scale <= 1024 ? Timing(line, word) : nullptr;
    // Starts are stored as fractions of 65535 of the line's time: scale 1000 and start 32767 give
    // 499. A scale outside 0..1024 gives 0.
    return t ? static_cast<int>(int64_t(scale) * t->m_Start / 65535) : 0;
}

int CSGBD_Root::GetWordDuration(int scale, WORD line, int word) const
{
    const WordTiming* t = scale >= 0 && scale <= 1024 ? Timing(line, word) : nullptr;
    // Durations are stored in thousandths: scale 500 and duration 250 give 125.
    return t ? static_cast<int>(int64_t(scale) * t->m_Duration / 1000) : 0;
}

int CSGBD_Root::GetWordAtTime(WORD line, int time, int total, CString* word, int* start, int* end,
                              int* index) const
{
    // Maps time, out of total, first to the word being spoken and then to a piece of text free of
    // separators; returns -1 when nothing matches.
    if (total <= 0 || line < 1 || line > GetLineTotal() || !HasWordTimings()) return -1;
    const CString& text = m_LineTexts[line - 1];
    const std::vector<Piece> words = Words(text);
    const int n = static_cast<int>(words.size());
    if (n == 0) return -1;
    // r is the time as a fraction of total, and s is a word's start fraction. u and o are the
    // duration as a fraction: u exact, o floored to whole units of total (total 100 with duration
    // 123 gives 0.12). Each is multiplied by a word's length to estimate where the word ends.
    const double r = double(time) / total;
    auto s = [&](int i) { return Timing(line, i)->m_Start / 65535.0; };
    auto u = [&](int i) { return Timing(line, i)->m_Duration / 1000.0; };
    auto o = [&](int i) { return std::floor(double(Timing(line, i)->m_Duration) * total / 1000.0) / total; };
    auto len = [&](int i) { return double(words[static_cast<size_t>(i)].m_Length); };
    int found = -1;
    double low = 0, high = 1;
    for (int i = 0; i < n; ++i) {
        // Word i owns the span from the midpoint of its start and the previous word's estimated
        // end, up to the midpoint of its own estimated end and the next word's start. The first
        // span begins at 0, the last ends at 1, and the first span holding r is chosen.
        low = i == 0 ? 0.0 : (s(i) + s(i - 1) + u(i - 1) * len(i - 1)) / 2;
        high = i == n - 1 ? 1.0 : (len(i) * o(i) + s(i) + s(i + 1)) / 2;
        if (r >= low && r <= high) {
            found = i;
            break;
        }
    }
    if (found < 0) return -1;
    int reached = 0;
    // reached is the character within the word at time r, clamped to 0..length-1. Example: start
    // 0.2, o 0.01 and r 0.235 give 3.
    if (o(found) > 0) {
        const double c = (r - s(found)) / o(found);
        reached = c <= 0 ? 0 : c >= len(found) - 1 ? static_cast<int>(len(found)) - 1 : static_cast<int>(c);
    }
    // start and end report the chosen word's span in the units of total.
    if (start) *start = static_cast<int>(low * total);
    if (end) *end = static_cast<int>(high * total);
    if (index) *index = found;

    // The pieces of the text between separators.
    std::vector<Piece> pieces;
    // Pieces are runs of non-separators across the whole line, with digits counting as separators.
    for (int i = 0, length = text.GetLength(); i < length;) {
        if (IsPieceSeparator(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        const int first = i;
        while (i < length && !IsPieceSeparator(static_cast<unsigned char>(text[i]))) ++i;
        pieces.push_back({first, i - first});
    }
    const Piece& w = words[static_cast<size_t>(found)];
    bool wordHasPiece = false;
    for (int i = w.m_Offset; i < w.m_Offset + w.m_Length; ++i)
        if (!IsPieceSeparator(static_cast<unsigned char>(text[i]))) wordHasPiece = true;
    if (!wordHasPiece || pieces.empty()) return -1;
    // at is the character reached. The last piece starting at or before it is chosen, and is
    // replaced by the next piece when it starts before the word. Example: "hi (yo)" with word 1
    // and reached 0 puts at on '(' and finds "hi", then moves to "yo", while the value returned is
    // still 0.
    const int at = w.m_Offset + reached;
    int count = 0;
    while (count < static_cast<int>(pieces.size()) && pieces[static_cast<size_t>(count)].m_Offset <= at) ++count;
    if (count == 0) return -1;
    size_t chosen = static_cast<size_t>(count - 1);
    if (pieces[chosen].m_Offset < w.m_Offset && chosen + 1 < pieces.size()) ++chosen;
    if (word) *word = text.Mid(pieces[chosen].m_Offset, pieces[chosen].m_Length);
    return count - 1;
}

CString CSGBD_Root::GetLessonCode()
{
    // A found code stays cached until SetPath. An empty result is not cached, so the search runs
    // again on the next call.
    if (!m_LessonCode.IsEmpty()) return m_LessonCode;
    // From the header: the first three characters of the language's code, a digit from bits 12..15
    // of dword 16, and a number from bits 23..29 of dword 60. Code "XYZ", digit 2 and number 45
    // give "XYZ20045".
    const DWORD digits = (GetHeaderDword(60) >> 23) & 0x7F;
    const DWORD first = (GetHeaderDword(16) >> 12) & 0x0F;
    const BYTE language = GetLanguage();
    if (digits != 0 && first != 0 && language != 0 && language < LANGUAGE_COUNT) {
        m_LessonCode.Format("%3.3s%1.1d%04d", LanguageTable[language].code, static_cast<int>(first),
                            static_cast<int>(digits));
        return m_LessonCode;
    }
    // Otherwise the code must appear in the path. Each backslash-separated name is tested from the
    // last one back, so "D:\X\ABC12345\F.DAT" yields "ABC12345".
    if (m_Path.GetLength() <= 7) return CString();
    // Up the path from its end: each name between backslashes, then the whole text.
    int end = m_Path.GetLength();
    while (end > 0) {
        int start = end - 1;
        while (start >= 0 && m_Path[start] != '\\') --start;
        const CString name = m_Path.Mid(start + 1, end - start - 1);
        if (IsLessonCode(name)) {
            m_LessonCode = name;
            return m_LessonCode;
        }
        end = start;
    }
    if (IsLessonCode(m_Path)) m_LessonCode = m_Path;
    return m_LessonCode;
}

// --- Media ------------------------------------------------------------------

CString CSGBD_Root::GetSoundTypeName(int index)
{
    switch (index) {
    case 1: return "AUD";
    case 2: return "WAV";
    case 3: return "SNF";
    default: return "???";
    }
}

// Replaces the mask-wide field at shift in a header dword. Example: offset 60, shift 16, mask 3
// and value 2 set bits 16..17 to binary 10 and leave every other bit alone.
void CSGBD_Root::SetMediaBits(int offset, int shift, DWORD mask, DWORD value)
{
    const DWORD word = GetHeaderDword(offset);
    SetHeaderDword(offset, (word & ~(mask << shift)) | ((value & mask) << shift));
}

// Naming 2 adds a part digit: q 7, a 2, p 1 and type 2 give the folder plus LOCU\00721.WAV, while
// the other naming gives LOCU\0072.WAV.
CString CSGBD_Root::LocutionName(WORD q, WORD a, WORD p, int naming, int type) const
{
    CString name;
    if (naming == 2)
        name.Format("%s%s%03d%1d%1d.%s", m_Folder.c_str(), "LOCU\\", q, a, p, GetSoundTypeName(type).c_str());
    else
        name.Format("%s%s%03d%1d.%s", m_Folder.c_str(), "LOCU\\", q, a, GetSoundTypeName(type).c_str());
    return name;
}

// A naming and type count as present when the locution of question 1, answer 1, part 1 exists.
bool CSGBD_Root::LocutionExists(int naming, int type) const { return FileExists(LocutionName(1, 1, 1, naming, type)); }

bool CSGBD_Root::ScanMedia(bool force)
{
    // Bit 30 of dword 60 records that a scan found media. It is the return value, and once set it
    // makes later calls without force return at once.
    auto ran = [this] { return (GetHeaderDword(60) & 0x40000000u) != 0; };
    // While a scan is running anywhere in the process, the call returns the current flag without
    // waiting.
    if (g_ScanBusy.load() || (ran() && !force)) return ran();
    if (GetQuestionCount() == 0) return false;
    // exchange settles a race between two callers that both passed the load, so only one of them
    // goes on.
    if (g_ScanBusy.exchange(true)) return ran();
    // Cleared however the scan ends, an exception included.
    struct Busy {
        ~Busy() { g_ScanBusy.store(false); }
    } busy;
    // Bit 0 of dword 64 is cleared here, then set by found for every media file seen, and bit 30
    // is set at the end only if it is on. A scan that finds nothing therefore runs again next
    // time.
    SetHeaderDword(64, GetHeaderDword(64) & ~1u);
    auto found = [this] { SetHeaderDword(64, GetHeaderDword(64) | 1u); };

    // The header's naming and type are tried first, defaulting to 1 and 2. Then types 1..3 are
    // tried with that naming, and then all three with the other naming.
    int naming = GetLocutionNaming();
    int type = GetSoundType();
    if (naming == 0) naming = 1;
    if (type == 0) type = 2;
    bool locution = LocutionExists(naming, type);
    for (int t = 1; !locution && t <= 3; ++t)
        if (LocutionExists(naming, t)) type = t, locution = true;
    if (!locution) {
        naming = naming == 1 ? 2 : 1;
        for (int t = 1; !locution && t <= 3; ++t)
            if (LocutionExists(naming, t)) type = t, locution = true;
        if (locution) {
            // Bits 18..20 of dword 60 get 6 or 7 when the other naming matched, and 7 when no
            // locution exists.
            SetMediaBits(60, 18, 7, naming == 2 ? 6 : 7);
        } else {
            naming = type = 0;
            SetMediaBits(60, 18, 7, 7);
        }
    }
    // Bits 16..17 store the naming and bits 21..22 the sound type; both are 0 when no locution was
    // found.
    SetMediaBits(60, 16, 3, static_cast<DWORD>(naming));
    SetMediaBits(60, 21, 3, static_cast<DWORD>(type));
    if (locution) found();

    const bool exercise = FileExists(m_Folder + "EXERCICE\\EXERCICE.INI");
    // Bit 31 of dword 60 marks the exercise file, and bit 1 of dword 64 marks the help file.
    SetMediaBits(60, 31, 1, exercise ? 1 : 0);
    if (exercise) found();
    const bool help = FileExists(m_Folder + "COURS.HLP");
    SetMediaBits(64, 1, 1, help ? 1 : 0);
    if (help) found();

    // Kinds 6, 5, 3, 2 and 1 are tried in turn; each is written into bits 2..4 of dword 64 before
    // its resource is probed, and the first present one stays. When none exists, the loop ends
    // after writing 0. Kind 1's resource comes from GetRecoVocabulary with kind 0, whose ScanMedia
    // call returns at once because the busy flag is set.
    for (int kind = 6; kind >= 0; --kind) {
        SetMediaBits(64, 2, 7, static_cast<DWORD>(kind));
        if (kind == 0 || kind == 4) continue;
        const CString resource = GetRecoResourcePath(kind);
        if (!resource.IsEmpty() && FileExists(resource)) break;
    }

    const int questions = GetQuestionCount();
    // The media tables are indexed by question number, so entry 0 stays unused. Sizes 0..2 of
    // m_HasImage are the "_320", plain and "_512" images.
    m_HasVideo.assign(questions + 1, 0);
    static const char* const kSuffixes[3] = {"_320", "", "_512"};
    for (auto& sizes : m_HasImage) sizes.assign(questions + 1, 0);
    for (int q = 1; q <= questions; ++q) {
        // The test hook runs before each question's probes.
        MediaScanTestHook::Call(q);
        CString video;
        video.Format("%s%s%03d.MPG", m_Folder.c_str(), "VIDEO\\", q);
        bool has = FileExists(video);
        // MPG is tried before AVI.
        if (!has) {
            video.Format("%s%s%03d.AVI", m_Folder.c_str(), "VIDEO\\", q);
            has = FileExists(video);
        }
        m_HasVideo[q] = has ? 1 : 0;
        if (has) found();
        for (int size = 0; size < 3; ++size) {
            CString image;
            image.Format("%s%s%03d%s.PCX", m_Folder.c_str(), "IMAGE\\", q, kSuffixes[size]);
            const bool picture = FileExists(image);
            m_HasImage[static_cast<size_t>(size)][static_cast<size_t>(q)] = picture ? 1 : 0;
            if (picture) found();
        }
    }
    if (GetHeaderDword(64) & 1u) SetHeaderDword(60, GetHeaderDword(60) | 0x40000000u);
    return ran();
}

void MediaScanTestHook::Set(Hook hook)
{
    MutexLock lock(g_HookLock);
    g_Hook = std::move(hook);
}

void MediaScanTestHook::Call(int question)
{
    // The hook is copied under the lock and called after the lock is released, so g_HookLock is
    // not held while it runs and Set can replace it in the meantime.
    Hook hook;
    {
        MutexLock lock(g_HookLock);
        hook = g_Hook;
    }
    if (hook) hook(question);
}

bool CSGBD_Root::HasImage(WORD q)
{
    // Scans first; the result is true when any of the three image sizes exists for q.
    ScanMedia(false);
    if (q == 0 || q > GetQuestionCount()) return false;
    for (const auto& sizes : m_HasImage)
        if (q < sizes.size() && sizes[q]) return true;
    return false;
}

CString CSGBD_Root::GetImagePath(WORD q, WORD size)
{
    ScanMedia(false);
    const int questions = GetQuestionCount();
    if (q > questions) return CString();
    // Size 0 takes the display class, and sizes above 3 become 3. When q has no image, the nearest
    // question below with one is used, then the nearest above, so q 0 takes the first question
    // that has an image.
    if (size == 0) size = m_DisplayClass;
    if (size == 0 || size > 3) size = 3;
    int chosen = 0;
    if (HasImage(q)) {
        chosen = q;
    } else {
        for (int below = q - 1; below >= 1 && chosen == 0; --below)
            if (HasImage(static_cast<WORD>(below))) chosen = below;
        for (int above = q + 1; above <= questions && chosen == 0; ++above)
            if (HasImage(static_cast<WORD>(above))) chosen = above;
    }
    if (chosen == 0) return CString();
    // Order of sizes tried for each requested size, where 1 is "_320", 2 is plain and 3 is "_512".
    // For example, size 2 tries plain, then "_512", then "_320".
    static const int kOrder[3][3] = {{1, 2, 3}, {2, 3, 1}, {3, 2, 1}};
    static const char* const kSuffixes[3] = {"_320", "", "_512"};
    for (int s : kOrder[size - 1]) {
        const auto& sizes = m_HasImage[static_cast<size_t>(s - 1)];
        if (static_cast<size_t>(chosen) < sizes.size() && sizes[static_cast<size_t>(chosen)]) {
            CString path;
            path.Format("%s%s%03d%s.PCX", m_Folder.c_str(), "IMAGE\\", chosen, kSuffixes[s - 1]);
            return path;
        }
    }
    return CString();
}

CString CSGBD_Root::GetVideoPath(WORD q)
{
    ScanMedia(false);
    if (q == 0 || q > GetQuestionCount() || q >= m_HasVideo.size() || !m_HasVideo[q]) return CString();
    CString path;
    path.Format("%s%s%03d.MPG", m_Folder.c_str(), "VIDEO\\", q);
    // When the MPG is absent the AVI path is returned; the scan had marked the question because
    // one of the two existed.
    if (FileExists(path)) return path;
    path.Format("%s%s%03d.AVI", m_Folder.c_str(), "VIDEO\\", q);
    return path;
}

CString CSGBD_Root::GetQuestionSoundPath(WORD q)
{
    ScanMedia(false);
    CString path;
    // The path is built from the scanned sound type, without checking that the file exists.
    path.Format("%s%s%03d.%s", m_Folder.c_str(), "QUESTION\\", q, GetSoundTypeName(GetSoundType()).c_str());
    return path;
}

CString CSGBD_Root::GetAnswerSoundPath(WORD q, WORD a)
{
    ScanMedia(false);
    CString path;
    path.Format("%s%s%03d%d.%s", m_Folder.c_str(), "REPONSE\\", q, a, GetSoundTypeName(GetSoundType()).c_str());
    return path;
}

CString CSGBD_Root::GetLocutionPath(WORD q, WORD a, WORD p)
{
    ScanMedia(false);
    const int naming = GetLocutionNaming(), type = GetSoundType();
    // A naming or type of 0 means the scan found no locution.
    if (naming == 0 || type == 0) return CString();
    return LocutionName(q, a, p, naming, type);
}

CString CSGBD_Root::GetLineLocutionPath(WORD line)
{
    WORD q = 0, a = 0, p = 0;
    if (!LocateLine(line, &q, &a, &p)) return CString();
    return GetLocutionPath(q, a, p);
}

CString CSGBD_Root::GetRecoResourcePath(int kind)
{
    // Only kind 0 consults the scan. An explicit kind just maps to its file, which lets ScanMedia
    // probe each kind itself.
    if (kind == 0) {
        ScanMedia(false);
        kind = GetRecoKind();
    }
    switch (kind) {
    case 6: return m_Folder + "ASR3234.RES";
    case 5: return m_Folder + "ASR32_16.RES";
    case 3: return m_Folder + "ASR32.RES";
    case 2: return m_Folder + "ASR.RES";
    case 1: return GetRecoVocabulary(1, 1, 1, 0);
    default: return CString();
    }
}

CString CSGBD_Root::GetRecoVocabulary(WORD q, WORD a, WORD p, int kind)
{
    if (kind == 0) {
        // When the stored kind is already 6, no scan is run.
        if (GetRecoKind() != 6) ScanMedia(false);
        kind = GetRecoKind();
    }
    if (q == 0 || q > GetQuestionCount() || a == 0 || p == 0) return CString();
    // With per-part naming, kind 1 adds the part and kind 2 adds the answer and part. Example: q
    // 12, a 3, p 1 give VOCABS\0121.VOC for kind 1, while kinds 3, 5 and 6 give "01231", a name
    // rather than a path.
    const bool perPart = GetLocutionNaming() == 2;
    CString name;
    switch (kind) {
    case 1:
        if (perPart)
            name.Format("%s%s%03d%d.VOC", m_Folder.c_str(), "VOCABS\\", q, p);
        else
            name.Format("%s%s%03d.VOC", m_Folder.c_str(), "VOCABS\\", q);
        break;
    case 2:
        if (perPart)
            name.Format("%03d%d%d", q, a, p);
        else
            name.Format("%03d%d", q, a);
        break;
    case 3:
    case 5:
    case 6: name.Format("%03d%d%d", q, a, p); break;
    default: break;
    }
    return name;
}

CString CSGBD_Root::GetLineRecoVocabulary(WORD line, int kind)
{
    WORD q = 0, a = 0, p = 0;
    if (!LocateLine(line, &q, &a, &p)) return CString();
    return GetRecoVocabulary(q, a, p, kind);
}

CString CSGBD_Root::GetExerciseIniPath()
{
    ScanMedia(false);
    // Bit 31 of dword 60 is set by the scan when the exercise file exists.
    return (GetHeaderDword(60) & 0x80000000u) ? m_Folder + "EXERCICE\\EXERCICE.INI" : CString();
}

CString CSGBD_Root::GetHelpPath()
{
    ScanMedia(false);
    // Bit 1 of dword 64 is set by the scan when the help file exists.
    return (GetHeaderDword(64) & 2u) ? m_Folder + "COURS.HLP" : CString();
}
