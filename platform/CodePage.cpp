/*
 * Provides Win32-style code page calls. These cover conversion between UTF-16 and UTF-8 or a fixed
 * set of single- and double-byte pages, lead-byte tests, charset translation, and a LANGID derived
 * from locale environment variables. Each page's decoding table is built on first use from glibc
 * iconv and then patched by its PageDef's fix lists; an inverse table built from it serves
 * encoding. Conversions write through a Sink that either only counts (destination length 0) or
 * fills the caller's buffer, and Finish turns the resulting Status into the return value and last
 * error. CP_ACP and CP_OEMCP resolve to two process-wide atomics.
 */
#include "CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Defaults for CP_ACP and CP_OEMCP; passing 0 to SetACP or SetOEMCP restores them.
std::atomic<UINT> g_ansiCodePage{1252};
std::atomic<UINT> g_oemCodePage{850};

// ---------------------------------------------------------------------------
// Code page tables
//
// The tables come from glibc iconv, one byte or byte pair at a time, then get
// what Windows does differently:
// - single-byte pages: a byte 80-9F the page leaves undefined is the C1 control
//   of the same value (1252: 81 8D 8F 90 9D -> U+0081 U+008D U+008F U+0090
//   U+009D); the other undefined bytes go to the private use area (1253, 1255,
//   1257, 874). Every byte of a single-byte page thus converts.
// - double-byte pages: Windows' single bytes 80, A0, FD-FF and its user-defined
//   areas in the private use area; Johab keeps 5C as the backslash.
// - encoding takes the inverse of the decoding table, so nothing is replaced by
//   a look-alike. Where several codes decode to one character, the lowest code
//   wins, except the NEC-selected rows ED and EE of 932 (IBM rows FA-FC win)
//   and the few Big5 codes that Windows 950 encodes otherwise.

constexpr WCHAR kHole = 0xFFFF;  // U+FFFF is no character: marks an undefined code

// Inclusive byte range.
struct Range {
    BYTE first;
    BYTE last;
};
// first greater than last: matches no byte, and loops over it run zero times.
constexpr Range kNoRange{1, 0};

// Linear scan; an empty span matches nothing, which is how single-byte pages report no lead bytes.
bool InRanges(std::span<const Range> ranges, BYTE b)
{
    for (const Range& r : ranges)
        if (b >= r.first && b <= r.last) return true;
    return false;
}

// Replaces the unit of one single byte after the iconv pass.
struct ByteMap {
    BYTE byte;
    WCHAR unit;  // kHole removes the mapping
};

// code is lead << 8 | trail, the same index the pairs table uses.
struct PairMap {
    WORD code;
    WCHAR unit;
};

// Leads leadFirst..leadLast; for each lead the trail bytes of t1, then of t2,
// map to consecutive private use code points starting at first.
struct PuaRun {
    // Example: lead C9 with trails A1..FE (94 bytes) gets E000..E05D, so the next run in k949Pua
    // starts at E05E. The counter carries over from t1 to t2 and from one lead to the next.
    BYTE leadFirst;
    BYTE leadLast;
    Range t1;
    Range t2;
    WCHAR first;
};

// One row per supported page. Each span may be empty, and the fields are read only by BuildTable,
// DecodeTable and IsDBCSLeadByteEx.
struct PageDef {
    UINT codePage;
    const char* iconvName;
    bool dbcs;
    std::span<const Range> leads;
    std::span<const Range> trails;      // bytes that a lead byte takes as its trail
    std::span<const Range> lateLeads;   // rows that lose when encoding duplicates
    std::span<const ByteMap> bytes;     // single-byte fixes
    std::span<const PuaRun> pua;
    std::span<const PairMap> pairs;     // pair fixes
    std::span<const PairMap> preferred; // encodings chosen among duplicates (code, unit)
    WCHAR defaultUnit;                  // what an invalid sequence becomes without MB_ERR_INVALID_CHARS
};

constexpr ByteMap k1253Bytes[] = {{0xAA, 0xF8F9}, {0xD2, 0xF8FA}, {0xFF, 0xF8FB}};
constexpr ByteMap k1255Bytes[] = {{0xCA, 0xF88C}, {0xD9, 0xF88D}, {0xDA, 0xF88E}, {0xDB, 0xF88F},
                                  {0xDC, 0xF890}, {0xDD, 0xF891}, {0xDE, 0xF892}, {0xDF, 0xF893},
                                  {0xFB, 0xF894}, {0xFC, 0xF895}, {0xFF, 0xF896}};
constexpr ByteMap k1257Bytes[] = {{0xA1, 0xF8FC}, {0xA5, 0xF8FD}};
constexpr ByteMap k874Bytes[] = {{0xDB, 0xF8C1}, {0xDC, 0xF8C2}, {0xDD, 0xF8C3}, {0xDE, 0xF8C4},
                                 {0xFC, 0xF8C5}, {0xFD, 0xF8C6}, {0xFE, 0xF8C7}, {0xFF, 0xF8C8}};

constexpr Range k932Leads[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
constexpr Range k932Trails[] = {{0x40, 0x7E}, {0x80, 0xFC}};
constexpr Range k932Late[] = {{0xED, 0xEE}};
constexpr ByteMap k932Bytes[] = {{0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};

constexpr Range kFullLeads[] = {{0x81, 0xFE}};
constexpr Range k936Trails[] = {{0x40, 0x7E}, {0x80, 0xFE}};
constexpr ByteMap k936Bytes[] = {{0xFF, 0xF8F5}};
constexpr PuaRun k936Pua[] = {
    {0xA1, 0xA2, {0x40, 0x7E}, {0x80, 0xA0}, 0xE4C6}, {0xA2, 0xA2, {0xAB, 0xB0}, {0xE3, 0xE4}, 0xE766},
    {0xA2, 0xA2, {0xEF, 0xF0}, {0xFD, 0xFE}, 0xE76E}, {0xA3, 0xA4, {0x40, 0x7E}, {0x80, 0xA0}, 0xE586},
    {0xA4, 0xA4, {0xF4, 0xFE}, kNoRange, 0xE772},     {0xA5, 0xA5, {0x40, 0x7E}, {0x80, 0xA0}, 0xE646},
    {0xA5, 0xA5, {0xF7, 0xFE}, kNoRange, 0xE77D},     {0xA6, 0xA6, {0x40, 0x7E}, {0x80, 0xA0}, 0xE6A6},
    {0xA6, 0xA6, {0xB9, 0xC0}, {0xD9, 0xDF}, 0xE785}, {0xA6, 0xA6, {0xEC, 0xED}, {0xF3, 0xF3}, 0xE794},
    {0xA6, 0xA6, {0xF6, 0xFE}, kNoRange, 0xE797},     {0xA7, 0xA7, {0x40, 0x7E}, {0x80, 0xA0}, 0xE706},
    {0xA7, 0xA7, {0xC2, 0xD0}, {0xF2, 0xFE}, 0xE7A0}, {0xA8, 0xA8, {0x96, 0xA0}, {0xBC, 0xBC}, 0xE7BC},
    {0xA8, 0xA8, {0xBF, 0xBF}, {0xC1, 0xC4}, 0xE7C8}, {0xA8, 0xA8, {0xEA, 0xFE}, kNoRange, 0xE7CD},
    {0xA9, 0xA9, {0x58, 0x58}, {0x5B, 0x5B}, 0xE7E2}, {0xA9, 0xA9, {0x5D, 0x5F}, {0x89, 0x95}, 0xE7E4},
    {0xA9, 0xA9, {0x97, 0xA3}, {0xF0, 0xFE}, 0xE7F4}, {0xAA, 0xAF, {0xA1, 0xFE}, kNoRange, 0xE000},
    {0xD7, 0xD7, {0xFA, 0xFE}, kNoRange, 0xE810},     {0xF8, 0xFD, {0xA1, 0xFE}, kNoRange, 0xE234},
    {0xFE, 0xFE, {0x50, 0x7E}, {0x80, 0xA0}, 0xE815}, {0xFE, 0xFE, {0xA1, 0xFE}, kNoRange, 0xE468},
};

constexpr Range k949Trails[] = {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}};
constexpr ByteMap k949Bytes[] = {{0x80, 0x0080}, {0xFF, 0xF8F7}};
constexpr PuaRun k949Pua[] = {
    {0xC9, 0xC9, {0xA1, 0xFE}, kNoRange, 0xE000},
    {0xFE, 0xFE, {0xA1, 0xFE}, kNoRange, 0xE05E},
};

constexpr Range k950Trails[] = {{0x40, 0x7E}, {0xA1, 0xFE}};
constexpr ByteMap k950Bytes[] = {{0x80, 0x0080}, {0xFF, 0xF8F8}};
constexpr PuaRun k950Pua[] = {
    {0x81, 0x8D, {0x40, 0x7E}, {0xA1, 0xFE}, 0xEEB8},
    {0x8E, 0xA0, {0x40, 0x7E}, {0xA1, 0xFE}, 0xE311},
    {0xFA, 0xFE, {0x40, 0x7E}, {0xA1, 0xFE}, 0xE000},
};
constexpr PairMap k950Preferred[] = {{0xF9F9, 0x2550}, {0xF9E9, 0x255E}, {0xF9EA, 0x256A},
                                     {0xF9EB, 0x2561}, {0xA451, 0x5341}, {0xA4CA, 0x5345}};

constexpr Range k1361Leads[] = {{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}};
constexpr Range k1361Trails[] = {{0x31, 0x7E}, {0x81, 0xFE}};
constexpr ByteMap k1361Bytes[] = {{0x5C, 0x005C}};
constexpr PairMap k1361Pairs[] = {{0xD9E8, kHole}};  // U+327E came after Windows' table

// A single-byte page: no lead, trail, late or pair lists, only byte fixes, and '?' for undefined
// bytes.
PageDef Sbcs(UINT cp, const char* name, std::span<const ByteMap> bytes = {})
{
    return PageDef{cp, name, false, {}, {}, {}, bytes, {}, {}, {}, u'?'};
}

// Must equal the row count of Pages(); Table indexes its once flags and tables by a row's
// position.
constexpr size_t kPageCount = 17;

// Function-local static, built once on first call even with concurrent callers.
const std::array<PageDef, kPageCount>& Pages()
{
    static const std::array<PageDef, kPageCount> pages = {
        Sbcs(1250, "CP1250"),
        Sbcs(1251, "CP1251"),
        Sbcs(1252, "CP1252"),
        Sbcs(1253, "CP1253", k1253Bytes),
        Sbcs(1254, "CP1254"),
        Sbcs(1255, "CP1255", k1255Bytes),
        Sbcs(1256, "CP1256"),
        Sbcs(1257, "CP1257", k1257Bytes),
        Sbcs(1258, "CP1258"),
        Sbcs(874, "CP874", k874Bytes),
        Sbcs(437, "CP437"),
        Sbcs(850, "CP850"),
        PageDef{932, "CP932", true, k932Leads, k932Trails, k932Late, k932Bytes, {}, {}, {}, 0x30FB},
        PageDef{936, "CP936", true, kFullLeads, k936Trails, {}, k936Bytes, k936Pua, {}, {}, 0x30FB},
        PageDef{949, "CP949", true, kFullLeads, k949Trails, {}, k949Bytes, k949Pua, {}, {}, 0x30FB},
        PageDef{950, "CP950", true, kFullLeads, k950Trails, {}, k950Bytes, k950Pua, {}, k950Preferred, 0x30FB},
        PageDef{1361, "JOHAB", true, k1361Leads, k1361Trails, {}, k1361Bytes, {}, k1361Pairs, {}, u'?'},
    };
    return pages;
}

// single holds non-lead bytes (lead bytes stay kHole). pairs exists only for double-byte pages,
// with 65536 entries. reverse maps every UTF-16 unit to its code, using 0 as none, since U+0000 is
// the only unit that encodes to code 0.
struct PageTable {
    const PageDef* def = nullptr;
    std::array<WCHAR, 256> single{};
    std::vector<WCHAR> pairs;    // by lead << 8 | trail
    std::vector<WORD> reverse;   // code of each unit; 0 is none except for U+0000
    std::array<bool, 256> lead{};
};

// One code through iconv: the unit it decodes to, or kHole.
WCHAR DecodeOne(iconv_t cd, const BYTE* bytes, size_t n)
{
    // Resets the converter's shift state, so each code is decoded on its own.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2];
    // n is 1 or 2 at every call site, which in[2] fits.
    std::memcpy(in, bytes, n);
    char out[16];
    char* ip = in;
    size_t il = n;
    char* op = out;
    size_t ol = sizeof out;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return kHole;
    // Flushes any pending output; a code still incomplete fails here.
    if (iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return kHole;
    // Exactly one UTF-32 value (4 bytes) must come out; a code that decodes to two characters, or
    // to none, counts as undefined.
    if (op - out != 4) return kHole;
    const auto* o = reinterpret_cast<const unsigned char*>(out);
    uint32_t cp = o[0] | (o[1] << 8) | (o[2] << 16) | (uint32_t(o[3]) << 24);
    // Values from 0xFFFF up, and surrogates, are undefined: 0xFFFF is kHole itself, and a WCHAR
    // table holds only one unit per code.
    if (cp >= 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kHole;
    return static_cast<WCHAR>(cp);
}

std::unique_ptr<PageTable> BuildTable(const PageDef& def)
{
    // A page iconv cannot open gives a null table, which the conversions report as
    // ERROR_INVALID_PARAMETER.
    iconv_t cd = iconv_open("UTF-32LE", def.iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    auto t = std::make_unique<PageTable>();
    t->def = &def;
    for (int b = 0; b < 256; ++b) t->lead[b] = def.dbcs && InRanges(def.leads, BYTE(b));

    for (int b = 0; b < 256; ++b) {
        BYTE byte = BYTE(b);
        // Lead bytes never decode alone.
        t->single[b] = t->lead[b] ? kHole : DecodeOne(cd, &byte, 1);
    }
    // Byte fixes come before the C1 fill, so a fix inside 80..9F is kept and only the holes left
    // become the byte's own value.
    for (const ByteMap& m : def.bytes) t->single[m.byte] = m.unit;
    if (!def.dbcs)
        for (int b = 0x80; b <= 0x9F; ++b)
            if (t->single[b] == kHole) t->single[b] = WCHAR(b);

    if (def.dbcs) {
        // All 65536 pairs start as holes; only lead bytes with bytes in the page's trail ranges
        // are asked of iconv.
        t->pairs.assign(0x10000, kHole);
        for (int l = 0; l < 256; ++l) {
            if (!t->lead[l]) continue;
            for (int tr = 0; tr < 256; ++tr) {
                if (!InRanges(def.trails, BYTE(tr))) continue;
                BYTE pair[2] = {BYTE(l), BYTE(tr)};
                t->pairs[(l << 8) | tr] = DecodeOne(cd, pair, 2);
            }
        }
        // Private use runs overwrite whatever iconv gave for those pairs.
        for (const PuaRun& run : def.pua) {
            WCHAR u = run.first;
            for (int l = run.leadFirst; l <= run.leadLast; ++l)
                for (const Range& r : {run.t1, run.t2})
                    for (int tr = r.first; tr <= r.last; ++tr) t->pairs[(l << 8) | tr] = u++;
        }
        // Pair fixes come last and override both iconv and the runs; kHole here removes a mapping.
        for (const PairMap& m : def.pairs) t->pairs[m.code] = m.unit;
    }
    iconv_close(cd);

    // Encoding: lowest code first, late rows last, then the preferred codes.
    t->reverse.assign(0x10000, 0);
    // The first code to claim a unit keeps it. Holes and U+0000 are never recorded, because 0 in
    // reverse means none.
    auto take = [&](WORD code, WCHAR u) {
        if (u != kHole && u != 0 && t->reverse[u] == 0) t->reverse[u] = code;
    };
    // Single bytes go first, from 1 up, so a unit reachable both by a byte and by a pair encodes
    // as the single byte.
    for (int b = 1; b < 256; ++b)
        if (!t->lead[b]) take(WORD(b), t->single[b]);
    // Pass 0 takes the rows that are not late and pass 1 the late rows, each in ascending code
    // order. A unit found in both an ordinary row and a late row thus encodes to the ordinary
    // row's code. Single-byte pages skip both passes.
    for (int pass = 0; pass < 2 && def.dbcs; ++pass)
        for (int l = 0; l < 256; ++l) {
            if (!t->lead[l] || InRanges(def.lateLeads, BYTE(l)) != (pass == 1)) continue;
            for (int tr = 0; tr < 256; ++tr) take(WORD((l << 8) | tr), t->pairs[(l << 8) | tr]);
        }
    // Preferred codes overwrite unconditionally, whatever the passes chose.
    for (const PairMap& m : def.preferred) t->reverse[m.unit] = m.code;
    return t;
}

const PageDef* FindPage(UINT codePage)
{
    for (const PageDef& p : Pages())
        if (p.codePage == codePage) return &p;
    return nullptr;
}

// The table of a code page, built on first use; null for an unknown page.
const PageTable* Table(UINT codePage)
{
    // One flag per page: concurrent first callers wait for a single build. A build that fails
    // stays null and is not retried.
    static std::array<std::once_flag, kPageCount> once;
    static std::array<std::unique_ptr<PageTable>, kPageCount> tables;
    const PageDef* def = FindPage(codePage);
    if (!def) return nullptr;
    // Position of the row in Pages(), valid because FindPage returns a pointer into that same
    // array.
    size_t i = static_cast<size_t>(def - Pages().data());
    std::call_once(once[i], [&] { tables[i] = BuildTable(*def); });
    return tables[i].get();
}

UINT Resolve(UINT codePage)
{
    if (codePage == CP_ACP) return GetACP();
    return codePage == CP_OEMCP ? GetOEMCP() : codePage;
}

// ---------------------------------------------------------------------------
// Conversion

enum class Status { Ok, Invalid, Full };

// Output that writes into the caller's buffer or, when sizing, only counts.
template <typename T>
class Sink {
public:
    // A null dst only counts and never fails; otherwise Put refuses once cap units are written,
    // and Count then equals cap.
    Sink(T* dst, int cap) : m_dst(dst), m_cap(static_cast<size_t>(cap)) {}
    bool Put(T v)
    {
        if (m_dst) {
            if (m_n >= m_cap) return false;
            m_dst[m_n] = v;
        }
        ++m_n;
        return true;
    }
    size_t Count() const { return m_n; }

private:
    T* m_dst;
    size_t m_cap;
    size_t m_n = 0;
};

// Decodes UTF-8 to UTF-16. Example: E2 82 AC starts cp at 0x02, then (0x02 << 6) | 0x02 = 0x82,
// then (0x82 << 6) | 0x2C = 0x20AC.
Status DecodeUtf8(const BYTE* s, size_t n, bool strict, Sink<WCHAR>& out)
{
    size_t i = 0;
    while (i < n) {
        BYTE b = s[i];
        if (b < 0x80) {
            if (!out.Put(b)) return Status::Full;
            ++i;
            continue;
        }
        size_t need = 0;
        BYTE lo = 0x80, hi = 0xBF;
        uint32_t cp = 0;
        // Bytes 80..C1 and F5..FF leave need at 0, so they fail below with k = 1 and become one
        // U+FFFD each.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;  // overlong
            if (b == 0xED) hi = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;  // overlong
            if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
        }
        // Take the longest valid prefix; an invalid one becomes one U+FFFD.
        size_t k = 1;
        bool ok = need != 0;
        for (; ok && k <= need; ++k) {
            if (i + k >= n) {
                ok = false;
                break;
            }
            BYTE c = s[i + k];
            BYTE l = k == 1 ? lo : BYTE(0x80), h = k == 1 ? hi : BYTE(0xBF);
            if (c < l || c > h) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            if (strict) return Status::Invalid;
            if (!out.Put(0xFFFD)) return Status::Full;
            i += k;
            continue;
        }
        // Splits into a surrogate pair. Example: U+1F600 gives 0xF600 after the subtraction, then
        // 0xD800 | 0x3D = 0xD83D and 0xDC00 | 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            if (!out.Put(WCHAR(0xD800 | (cp >> 10))) || !out.Put(WCHAR(0xDC00 | (cp & 0x3FF)))) return Status::Full;
        } else if (!out.Put(WCHAR(cp))) {
            return Status::Full;
        }
        i += need + 1;
    }
    return Status::Ok;
}

Status DecodeTable(const PageTable& t, const BYTE* s, size_t n, bool strict, Sink<WCHAR>& out)
{
    const PageDef& def = *t.def;
    size_t i = 0;
    while (i < n) {
        BYTE b = s[i];
        WCHAR u;
        size_t used = 1;
        if (t.lead[b]) {
            // A lead byte as the last input byte has no pair and decodes as undefined.
            u = i + 1 < n ? t.pairs[(b << 8) | s[i + 1]] : kHole;
            // An undefined pair takes its trail along, unless that byte cannot
            // be a trail (a control or ASCII sign stays itself).
            if (u != kHole || (i + 1 < n && InRanges(def.trails, s[i + 1]))) used = 2;
        } else {
            u = t.single[b];
        }
        // In strict mode the whole call fails on the first undefined code. Otherwise the page's
        // defaultUnit stands in for it. Example: on 932, 81 0A gives defaultUnit for the 81, and
        // 0A then decodes alone.
        if (u == kHole) {
            if (strict) return Status::Invalid;
            u = def.defaultUnit;
        }
        if (!out.Put(u)) return Status::Full;
        i += used;
    }
    return Status::Ok;
}

Status EncodeUtf8(const WCHAR* s, size_t n, bool strict, Sink<char>& out)
{
    auto put = [&](uint32_t v) { return out.Put(static_cast<char>(static_cast<unsigned char>(v))); };
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = s[i];
        // A high surrogate directly followed by a low one combines. Example: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any other surrogate fails in strict mode or
        // becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else if (strict) {
                return Status::Invalid;
            } else {
                cp = 0xFFFD;
            }
        }
        bool ok;
        if (cp < 0x80)
            ok = put(cp);
        else if (cp < 0x800)
            ok = put(0xC0 | (cp >> 6)) && put(0x80 | (cp & 0x3F));
        else if (cp < 0x10000)
            ok = put(0xE0 | (cp >> 12)) && put(0x80 | ((cp >> 6) & 0x3F)) && put(0x80 | (cp & 0x3F));
        else
            ok = put(0xF0 | (cp >> 18)) && put(0x80 | ((cp >> 12) & 0x3F)) && put(0x80 | ((cp >> 6) & 0x3F)) &&
                 put(0x80 | (cp & 0x3F));
        if (!ok) return Status::Full;
    }
    return Status::Ok;
}

Status EncodeTable(const PageTable& t, const WCHAR* s, size_t n, std::string_view defaultBytes, bool& usedDefault,
                   Sink<char>& out)
{
    for (size_t i = 0; i < n; ++i) {
        WCHAR u = s[i];
        WORD code = t.reverse[u];
        bool ok;
        // A unit without a code writes the default bytes and sets usedDefault. U+0000 falls to the
        // last branch as the byte 0.
        if (code == 0 && u != 0) {
            usedDefault = true;
            ok = true;
            for (char c : defaultBytes) ok = ok && out.Put(c);
        } else if (code > 0xFF) {
            ok = out.Put(static_cast<char>(code >> 8)) && out.Put(static_cast<char>(code & 0xFF));
        } else {
            ok = out.Put(static_cast<char>(code));
        }
        if (!ok) return Status::Full;
    }
    return Status::Ok;
}

int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// The result of a conversion as the Win32 calls return it.
int Finish(Status st, size_t count)
{
    if (st == Status::Invalid) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (st == Status::Full) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (count > static_cast<size_t>(INT_MAX)) return Fail(ERROR_INVALID_PARAMETER);
    return static_cast<int>(count);
}

// ---------------------------------------------------------------------------
// Character sets

struct CharsetRow {
    BYTE charset;
    UINT codePage;
    DWORD csb;  // code-page bit of the font signature
};

constexpr CharsetRow kCharsets[] = {
    {ANSI_CHARSET, 1252, 0x00000001},      {EASTEUROPE_CHARSET, 1250, 0x00000002},
    {RUSSIAN_CHARSET, 1251, 0x00000004},   {GREEK_CHARSET, 1253, 0x00000008},
    {TURKISH_CHARSET, 1254, 0x00000010},   {HEBREW_CHARSET, 1255, 0x00000020},
    {ARABIC_CHARSET, 1256, 0x00000040},    {BALTIC_CHARSET, 1257, 0x00000080},
    {VIETNAMESE_CHARSET, 1258, 0x00000100}, {THAI_CHARSET, 874, 0x00010000},
    {SHIFTJIS_CHARSET, 932, 0x00020000},   {GB2312_CHARSET, 936, 0x00040000},
    {HANGUL_CHARSET, 949, 0x00080000},     {CHINESEBIG5_CHARSET, 950, 0x00100000},
    {JOHAB_CHARSET, 1361, 0x00200000},
};

// ---------------------------------------------------------------------------
// Languages

struct LanguageRow {
    const char* code;  // ISO 639 code of the locale name
    WORD primary;
};

// Several codes share one primary id (nb, no and nn give 0x14), so distinct languages can give the
// same LANGID.
constexpr LanguageRow kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
    {"nn", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"rm", 0x17}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A},
    {"sr", 0x1A}, {"bs", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F},
    {"ur", 0x20}, {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27}, {"fa", 0x29}, {"vi", 0x2A}, {"hy", 0x2B}, {"az", 0x2C}, {"eu", 0x2D}, {"mk", 0x2F},
    {"af", 0x36}, {"ka", 0x37}, {"fo", 0x38}, {"hi", 0x39}, {"mt", 0x3A}, {"ga", 0x3C}, {"ms", 0x3E},
    {"kk", 0x3F}, {"ky", 0x40}, {"sw", 0x41}, {"tk", 0x42}, {"uz", 0x43}, {"tt", 0x44}, {"bn", 0x45},
    {"pa", 0x46}, {"gu", 0x47}, {"ta", 0x49}, {"te", 0x4A}, {"kn", 0x4B}, {"ml", 0x4C}, {"mr", 0x4E},
    {"mn", 0x50}, {"cy", 0x52}, {"km", 0x53}, {"lo", 0x54}, {"gl", 0x56},
};

struct LocaleRow {
    // Looked up with the language lowercased and the territory uppercased, as GetUserDefaultLangID
    // builds its key.
    const char* name;  // language_TERRITORY, with @modifier where it decides
    LANGID id;
};

constexpr LocaleRow kLocales[] = {
    {"ar_SA", 0x0401}, {"ar_IQ", 0x0801}, {"ar_EG", 0x0C01}, {"ar_LY", 0x1001}, {"ar_DZ", 0x1401},
    {"ar_MA", 0x1801}, {"ar_TN", 0x1C01}, {"ar_OM", 0x2001}, {"ar_YE", 0x2401}, {"ar_SY", 0x2801},
    {"ar_JO", 0x2C01}, {"ar_LB", 0x3001}, {"ar_KW", 0x3401}, {"ar_AE", 0x3801}, {"ar_BH", 0x3C01},
    {"ar_QA", 0x4001}, {"zh_TW", 0x0404}, {"zh_CN", 0x0804}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004},
    {"zh_MO", 0x1404}, {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007},
    {"de_LI", 0x1407}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_JM", 0x2009}, {"en_BZ", 0x2809},
    {"en_TT", 0x2C09}, {"en_ZW", 0x3009}, {"en_PH", 0x3409}, {"en_IN", 0x4009}, {"en_MY", 0x4409},
    {"en_SG", 0x4809}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_GT", 0x100A}, {"es_CR", 0x140A},
    {"es_PA", 0x180A}, {"es_DO", 0x1C0A}, {"es_VE", 0x200A}, {"es_CO", 0x240A}, {"es_PE", 0x280A},
    {"es_AR", 0x2C0A}, {"es_EC", 0x300A}, {"es_CL", 0x340A}, {"es_UY", 0x380A}, {"es_PY", 0x3C0A},
    {"es_BO", 0x400A}, {"es_SV", 0x440A}, {"es_HN", 0x480A}, {"es_NI", 0x4C0A}, {"es_PR", 0x500A},
    {"es_US", 0x540A}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
    {"fr_LU", 0x140C}, {"fr_MC", 0x180C}, {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"nl_NL", 0x0413},
    {"nl_BE", 0x0813}, {"nb_NO", 0x0414}, {"no_NO", 0x0414}, {"nn_NO", 0x0814}, {"pt_BR", 0x0416},
    {"pt_PT", 0x0816}, {"ro_RO", 0x0418}, {"ro_MD", 0x0818}, {"ru_RU", 0x0419}, {"ru_MD", 0x0819},
    {"hr_HR", 0x041A}, {"hr_BA", 0x101A}, {"bs_BA", 0x141A}, {"sr_RS", 0x281A}, {"sr_RS@latin", 0x241A},
    {"sr_ME", 0x301A}, {"sr_ME@latin", 0x2C1A}, {"sv_SE", 0x041D}, {"sv_FI", 0x081D}, {"ur_PK", 0x0420},
    {"ur_IN", 0x0820}, {"ms_MY", 0x043E}, {"ms_BN", 0x083E}, {"uz_UZ", 0x0443}, {"uz_UZ@cyrillic", 0x0843},
    {"az_AZ", 0x042C}, {"ga_IE", 0x083C}, {"bn_BD", 0x0845}, {"ta_LK", 0x0849}, {"mn_MN", 0x0450},
};

// ASCII only; other bytes pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// First non-empty of LC_ALL, LC_MESSAGES and LANG, in that order; an empty value counts as unset.
const char* LocaleVariable()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return nullptr;
}

}  // namespace

UINT GetACP() { return g_ansiCodePage.load(); }

void SetACP(UINT codePage) { g_ansiCodePage.store(codePage == 0 ? 1252 : codePage); }

UINT GetOEMCP() { return g_oemCodePage.load(); }

void SetOEMCP(UINT codePage) { g_oemCodePage.store(codePage == 0 ? 850 : codePage); }

// Converts OEM bytes to ANSI through a wide copy. Because of that copy, src and dst may be the
// same buffer. At most length bytes are written; length 0 succeeds without touching either buffer.
BOOL OemToCharBuff(const char* src, char* dst, DWORD length)
{
    if (!src || !dst || length > static_cast<DWORD>(INT_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (length == 0) return TRUE;
    // Every byte of an OEM page is one character, and one of the ANSI page
    // at most two bytes: convert through a wide copy, then back in place.
    std::u16string wide(length, u'\0');
    const int n = MultiByteToWideChar(CP_OEMCP, 0, src, static_cast<int>(length), wide.data(), static_cast<int>(length));
    if (n <= 0) return FALSE;
    // Room for two bytes per character covers any page in the table list.
    std::string out(static_cast<size_t>(n) * 2, '\0');
    const int m = WideCharToMultiByte(CP_ACP, 0, wide.data(), n, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    if (m <= 0) return FALSE;
    // A double-byte ANSI page may need more room than the source had: what
    // does not fit is cut, as the Windows call cuts it.
    std::memcpy(dst, out.data(), std::min<size_t>(static_cast<size_t>(m), length));
    return TRUE;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, WCHAR* dst, int dstLen)
{
    // Parameter checks as the Win32 call makes them: a zero length, a length below -1, a negative
    // capacity, or the same buffer for input and output fails.
    if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || static_cast<const void*>(src) == dst)
        return Fail(ERROR_INVALID_PARAMETER);
    codePage = Resolve(codePage);
    bool utf8 = codePage == CP_UTF8;
    // MB_PRECOMPOSED is accepted but changes nothing, and UTF-8 takes only MB_ERR_INVALID_CHARS.
    DWORD allowed = utf8 ? MB_ERR_INVALID_CHARS : (MB_PRECOMPOSED | MB_ERR_INVALID_CHARS);
    if (flags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
    const PageTable* table = utf8 ? nullptr : Table(codePage);
    if (!utf8 && !table) return Fail(ERROR_INVALID_PARAMETER);

    // -1 means up to and including the terminating zero, so "ab" with -1 converts 3 bytes and
    // returns 3.
    size_t n = srcLen == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
    const auto* s = reinterpret_cast<const BYTE*>(src);
    bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    // A zero capacity turns the call into sizing: nothing is written and the needed count is
    // returned.
    Sink<WCHAR> out(dstLen == 0 ? nullptr : dst, dstLen);
    Status st = utf8 ? DecodeUtf8(s, n, strict, out) : DecodeTable(*table, s, n, strict, out);
    return Finish(st, out.Count());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLen, char* dst, int dstLen,
                        const char* defaultChar, BOOL* usedDefaultChar)
{
    if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || static_cast<const void*>(src) == dst)
        return Fail(ERROR_INVALID_PARAMETER);
    codePage = Resolve(codePage);
    bool utf8 = codePage == CP_UTF8;
    // UTF-8 cannot use a default character, so passing either pointer fails.
    if (utf8 && (defaultChar || usedDefaultChar)) return Fail(ERROR_INVALID_PARAMETER);
    // WC_NO_BEST_FIT_CHARS needs no work, since the inverse table holds only exact mappings.
    DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if (flags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
    const PageTable* table = utf8 ? nullptr : Table(codePage);
    if (!utf8 && !table) return Fail(ERROR_INVALID_PARAMETER);

    size_t n = srcLen == -1 ? wcslen(src) + 1 : static_cast<size_t>(srcLen);
    Sink<char> out(dstLen == 0 ? nullptr : dst, dstLen);
    Status st;
    bool used = false;
    if (utf8) {
        st = EncodeUtf8(src, n, (flags & WC_ERR_INVALID_CHARS) != 0, out);
    } else {
        // A double-byte default character is a lead byte with its trail.
        std::string_view def = "?";
        if (defaultChar) {
            // The default is two bytes only when its first byte is a lead byte of this page and
            // its second is nonzero; otherwise only its first byte is used.
            bool pair = table->lead[static_cast<BYTE>(defaultChar[0])] && defaultChar[1] != 0;
            def = std::string_view(defaultChar, pair ? 2 : 1);
        }
        st = EncodeTable(*table, src, n, def, used, out);
    }
    int r = Finish(st, out.Count());
    // *usedDefaultChar is written only when the call succeeds.
    if (r && usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
    return r;
}

// Reads the PageDef without building the table; UTF-8 has no lead bytes and answers FALSE without
// setting an error.
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar)
{
    codePage = Resolve(codePage);
    if (codePage == CP_UTF8) return FALSE;
    const PageDef* def = FindPage(codePage);
    if (!def) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return def->dbcs && InRanges(def->leads, testChar) ? TRUE : FALSE;
}

// Looks up the first row whose charset or code page equals src. On success cs is zeroed and only
// the charset, code page and fsCsb[0] are set. No match returns FALSE without a last error.
BOOL TranslateCharsetInfo(DWORD src, CHARSETINFO* cs, DWORD flags)
{
    if (!cs || (flags != TCI_SRCCHARSET && flags != TCI_SRCCODEPAGE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (const CharsetRow& row : kCharsets) {
        if ((flags == TCI_SRCCHARSET ? DWORD(row.charset) : row.codePage) != src) continue;
        *cs = CHARSETINFO{};
        cs->ciCharset = row.charset;
        cs->ciACP = row.codePage;
        cs->fs.fsCsb[0] = row.csb;
        return TRUE;
    }
    return FALSE;
}

// The pointer's own value is the charset or code page, as the Win32 call takes it; it is never
// dereferenced.
BOOL TranslateCharsetInfo(DWORD* src, CHARSETINFO* cs, DWORD flags)
{
    return TranslateCharsetInfo(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(src)), cs, flags);
}

// Examples: "de_AT.UTF-8" gives 0x0C07, "sr_RS.UTF-8@latin" gives 0x241A, and "de_BE" has no
// locale row so it falls back to MAKELANGID(0x07, 1) = 0x0407. An unknown language, "C", "POSIX"
// or no variable gives 0x0409.
LANGID GetUserDefaultLangID()
{
    constexpr LANGID kEnglishUS = 0x0409;
    const char* v = LocaleVariable();
    if (!v) return kEnglishUS;
    std::string_view locale(v);
    std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    if (language == "C" || language == "POSIX") return kEnglishUS;

    std::string_view territory;
    // A territory counts only when '_' directly follows the language; the codeset and modifier are
    // cut off it.
    if (size_t us = locale.find('_'); us != std::string_view::npos && us == language.size()) {
        territory = locale.substr(us + 1);
        territory = territory.substr(0, territory.find_first_of(".@"));
    }
    std::string_view modifier;
    // The modifier runs from the first '@' to the end of the variable.
    if (size_t at = locale.find('@'); at != std::string_view::npos) modifier = locale.substr(at + 1);

    // language_TERRITORY[@modifier], normalised for the look-up.
    std::string key;
    for (char c : language) key += Lower(c);
    const LanguageRow* lang = nullptr;
    for (const LanguageRow& row : kLanguages)
        if (key == row.code) lang = &row;
    if (!lang) return kEnglishUS;
    if (!territory.empty()) {
        key += '_';
        for (char c : territory) key += Upper(c);
        std::string withModifier = key;
        if (!modifier.empty()) {
            withModifier += '@';
            for (char c : modifier) withModifier += Lower(c);
        }
        // The key with the modifier is tried before the plain key, so "sr_RS@latin" and "sr_RS"
        // reach different rows.
        for (const std::string& k : {withModifier, key})
            for (const LocaleRow& row : kLocales)
                if (k == row.name) return row.id;
    }
    return MAKELANGID(lang->primary, 1);  // SUBLANG_DEFAULT
}

// ASCII letters only; every other unit is returned unchanged, and the same holds for towupper.
WCHAR towlower(WCHAR c) { return c >= u'A' && c <= u'Z' ? WCHAR(c + 32) : c; }

WCHAR towupper(WCHAR c) { return c >= u'a' && c <= u'z' ? WCHAR(c - 32) : c; }

// A null string counts as empty. Comparison stops after count units or at a terminator both share,
// and returns the difference of the lowercased units, so "abc" against "ABD" gives 'c' - 'd' = -1.
int _wcsnicmp(const WCHAR* a, const WCHAR* b, std::size_t count)
{
    static const WCHAR empty = 0;
    if (!a) a = &empty;
    if (!b) b = &empty;
    for (std::size_t i = 0; i < count; ++i) {
        int ca = towlower(a[i]);
        int cb = towlower(b[i]);
        if (ca != cb) return ca - cb;
        if (ca == 0) break;
    }
    return 0;
}

// SIZE_MAX lets the comparison run until a terminator or a difference.
int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, SIZE_MAX); }

// Null gives 0.
std::size_t wcslen(const WCHAR* s)
{
    std::size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

// Precondition: i < length. i advances by 2 for a surrogate pair and by 1 otherwise, and a
// surrogate without its partner gives U+FFFD.
char32_t NextCodePoint(const WCHAR* text, std::size_t length, std::size_t& i)
{
    char32_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < length && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    return c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
}

// Writes 1 to 4 bytes by the size of c, with no check for surrogates or values above 0x10FFFF;
// NextCodePoint never returns either.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
