#include "CINIFile.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CSaveFile.h"
#include "CodePage.h"
#include "FailureCause.h"
#include "CStdioFile.h"
#include "StringHelpers.h"
#include "TextMode.h"

// --- The index ----------------------------------------------------------------
//
// Each line has an id; pos maps an id to its line and lineId a line to its id.
// A list holds ids in line order, so an insertion or removal only shifts pos.
// Names are folded as CompareNoCase folds them, for the code page the index
// was built with; a name holding a NUL before its end mark, or in a
// double-byte code page a byte above 0x7F, is left out (a look-up of such a
// name walks). A key line is filed under its name and the
// id of its lead, the last line above it that is not a key line: a key walk
// runs over the key lines of one lead.
struct CINIFile::Index {
    static constexpr std::uint32_t kNoLead = 0xFFFFFFFFu;

    struct Slot {
        bool hasKey = false;
        std::string key;      // the folded key name of a key line
        std::string bracket;  // the folded name of a header or block line
    };

    struct Kind {
        bool keyLine = false, brace = false;
        bool hasKey = false, hasSection = false, hasBlock = false;
        std::string key, section, block;  // folded names

        bool operator==(const Kind&) const = default;
    };

    UINT codePage = 0;
    unsigned char fold[256] = {};
    bool asciiFold = false;  // fold[c] is ASCII's lower case for every c below 0x80
    // The code page has double-byte characters: a name with a byte above 0x7F
    // is left to the walk, which compares such a character's bytes as they are.
    bool doubleByte = false;
    std::vector<LONG> pos;  // -1 once the line is gone
    bool identity = true;   // every id is its line (no line inserted or removed yet)
    // The header line SetSection found last, while ids are lines: it leads
    // the key lines below it (unless some header is a key line).
    LONG headerHint = -1;
    bool keyHeaders = false;
    std::vector<Slot> slots;  // by id: the names of its line
    std::vector<std::uint32_t> freeIds;
    std::vector<std::uint32_t> lineId;
    std::vector<std::uint32_t> lineLead;  // by line: its lead (itself for a lead)

    // Lines by folded name and lead (0 for headers and blocks): an open table
    // (linear probing, a power of two slots) whose entry holds one id in
    // place, or kMany and the index of a list of ids in line order. An
    // entry's name is that of its lines, kept in their slots; a look-up
    // checks it on the line it finds.
    struct NameEntry {
        std::uint32_t hash = 0;
        std::uint32_t lead = 0;
        std::uint32_t ref = kEmpty;
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr std::uint32_t kMany = 0x80000000u;
    // A table of few names (headers, blocks) keeps each entry's name beside
    // it (names, by place), so that a look-up reads no line to check it.
    struct NameTable {
        NameTable(std::string Slot::*field, bool keep) : name(field), keepNames(keep) {}
        std::string Slot::*name;
        bool keepNames;
        std::vector<NameEntry> table;
        std::vector<std::string> names;
        size_t count = 0;
        std::vector<std::vector<std::uint32_t>> lists;
        std::vector<std::uint32_t> freeLists;
    };
    NameTable keys{&Slot::key, false}, sections{&Slot::bracket, true}, blocks{&Slot::bracket, true};
    std::string lookUp;  // FoldName's buffer
    // The last key of up to 16 bytes folded by FoldKey (PrefetchKey folds
    // the key that FindKeyLine then looks up): its size (none: kNoKey),
    // bytes, fold (in keyFold), hash and result.
    static constexpr size_t kNoKey = ~size_t(0);
    std::string keyFold;
    size_t keySize = kNoKey;
    std::uint64_t keyRaw[2] = {};
    std::uint64_t keyWords = 0;
    bool keyPlain = false;
    std::vector<LONG> nonKey;  // the lines that are not key lines, in order
    std::vector<LONG> braces;  // the lines beginning with '{', in order

    void SetCodePage(UINT cp)
    {
        codePage = cp;
        asciiFold = true;
        doubleByte = false;
        for (int c = 0; c < 256; ++c) {
            fold[c] = static_cast<unsigned char>(AnsiToLower(static_cast<char>(c)));
            if (c < 0x80) asciiFold = asciiFold && fold[c] == (c >= 'A' && c <= 'Z' ? c + 32 : c);
            else doubleByte = doubleByte || IsDBCSLeadByteEx(cp, static_cast<BYTE>(c));
        }
    }

    // Eight bytes at a time: names are folded and compared a word at a time
    // where the code page folds ASCII as ASCII and a word holds only ASCII.
    // A word's first byte is its lowest.
    static_assert(std::endian::native == std::endian::little);
    static constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    static bool HasZeroByte(std::uint64_t w) { return ((w - kOnes) & ~w & kHighs) != 0; }
    // The word's ASCII letters in lower case (every byte below 0x80).
    static std::uint64_t LowerAscii(std::uint64_t w)
    {
        const std::uint64_t fromA = w + kOnes * (0x80 - 'A'), pastZ = w + kOnes * (0x7F - 'Z');
        return w | ((fromA & ~pastZ & kHighs) >> 2);
    }
    // The low n bytes of a word (all of them from 8 on).
    static std::uint64_t LowBytes(size_t n) { return n >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * n)) - 1; }
    // True when the first folded.size() bytes of text (textSize bytes
    // readable) fold to folded, a FoldName result.
    bool SameFolded(const char* text, size_t textSize, std::string_view folded) const
    {
        const size_t n = folded.size();
        for (size_t i = 0; i < n; i += 8) {
            const size_t left = n - i;
            if (i + 8 <= textSize && asciiFold) {
                std::uint64_t w, f;
                std::memcpy(&w, text + i, 8);
                std::memcpy(&f, folded.data() + i, 8);  // zeros past the name
                const std::uint64_t mask = LowBytes(left);
                // Bytes past the name carry only into bytes past it.
                if (!(w & kHighs & mask)) {
                    if ((LowerAscii(w) ^ f) & mask) return false;
                    continue;
                }
            }
            for (size_t c = i; c < i + std::min<size_t>(8, left); ++c)
                if (fold[static_cast<unsigned char>(text[c])] != static_cast<unsigned char>(folded[c])) return false;
        }
        return true;
    }

    // The folded bytes [first, last) of text; false when one is a NUL (or
    // stop, when given: a name the index cannot look up).
    bool Fold(const std::string& text, size_t first, size_t last, std::string& out, char stop = '\0') const
    {
        out.resize(last - first);
        return FoldInto(text.data() + first, last - first, out.data(), stop);
    }
    bool FoldInto(const char* text, size_t n, char* to, char stop) const
    {
        const unsigned char* from = reinterpret_cast<const unsigned char*>(text);
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = from[i];
            if (c == 0 || c == static_cast<unsigned char>(stop) || (doubleByte && c >= 0x80)) return false;
            to[i] = static_cast<char>(fold[c]);
        }
        return true;
    }
    // The name of a look-up folded into the index's own buffer (valid until
    // the next one, and followed there by zeros to the end of its last word
    // and 8 bytes readable), and its WordsHash; false as Fold. Inlined into
    // the look-ups: a call costs as much as folding a short name.
    [[gnu::always_inline]] bool FoldName(const std::string& name, char stop, std::string_view& out,
                                         std::uint64_t& hash)
    {
        return FoldNameInto(name, stop, out, hash, lookUp);
    }
    // FoldName for a key name ('=' ends it), kept for the next call with the same bytes.
    [[gnu::always_inline]] bool FoldKey(const std::string& key, std::string_view& out, std::uint64_t& hash)
    {
        const size_t n = key.size();
        if (n > 16) {
            keySize = kNoKey;
            return FoldNameInto(key, '=', out, hash, keyFold);
        }
        const std::uint64_t r0 = LoadWord(key.data(), n, 0), r1 = n > 8 ? LoadWord(key.data(), n, 8) : 0;
        if (n == keySize && r0 == keyRaw[0] && r1 == keyRaw[1]) {
            out = std::string_view(keyFold.data(), n);
            hash = keyWords;
            return keyPlain;
        }
        keyPlain = FoldNameInto(key, '=', out, hash, keyFold);
        keySize = n;
        keyRaw[0] = r0;
        keyRaw[1] = r1;
        keyWords = keyPlain ? hash : 0;
        return keyPlain;
    }
    [[gnu::always_inline]] bool FoldNameInto(const std::string& name, char stop, std::string_view& out, std::uint64_t& hash,
                                             std::string& buffer) const
    {
        const size_t n = name.size();
        if (buffer.size() < n + 8) buffer.resize(n + 8);
        char* to = buffer.data();
        const char* from = name.data();
        std::uint64_t h = WordsHashStart(n);
        const std::uint64_t stops = kOnes * static_cast<unsigned char>(stop);
        // A word of ASCII bytes, none of them NUL or stop, where ASCII folds as ASCII.
        const auto plain = [&](std::uint64_t checked) {
            return asciiFold && !(checked & kHighs) && !HasZeroByte(checked) && !HasZeroByte(checked ^ stops);
        };
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, from + i, 8);
            if (plain(w)) w = LowerAscii(w);
            else if (!FoldInto(from + i, 8, reinterpret_cast<char*>(&w), stop)) return false;
            std::memcpy(to + i, &w, 8);
            h = WordsHashStep(h, w);
        }
        if (i < n) {
            const size_t left = n - i;
            std::uint64_t w = LoadWord(from, n, i);
            // The zeros past the name checked as 1s: neither NUL, stop nor letter.
            if (plain(w | (kOnes & ~LowBytes(left)))) {
                w = LowerAscii(w);
            } else {
                char bytes[8] = {};
                if (!FoldInto(from + i, left, bytes, stop)) return false;
                std::memcpy(&w, bytes, 8);
            }
            std::memcpy(to + i, &w, 8);
            h = WordsHashStep(h, w);
        }
        out = std::string_view(to, n);
        hash = h;
        return true;
    }
    // The bytes [i, i + 8) of the n bytes at p, those past n as zeros.
    [[gnu::always_inline]] static std::uint64_t LoadWord(const char* p, size_t n, size_t i)
    {
        std::uint64_t w = 0;
        const size_t left = n - i;
        if (left >= 8) {
            std::memcpy(&w, p + i, 8);
        } else if (n >= 8) {
            std::memcpy(&w, p + n - 8, 8);
            w >>= 8 * (8 - left);
        } else {
            // A name shorter than a word (i is 0).
            size_t at = 0;
            if (left & 4) {
                std::uint32_t x;
                std::memcpy(&x, p, 4);
                w = x;
                at = 4;
            }
            if (left & 2) {
                std::uint16_t x;
                std::memcpy(&x, p + at, 2);
                w |= std::uint64_t(x) << (8 * at);
                at += 2;
            }
            if (left & 1) w |= std::uint64_t(static_cast<unsigned char>(p[at])) << (8 * at);
        }
        return w;
    }

    // The name of a line that begins with open and has close after it.
    bool Bracketed(const std::string& text, char open, char close, std::string& out) const
    {
        if (text.empty() || text[0] != open) return false;
        const size_t end = text.find(close, 1);
        return end != std::string::npos && Fold(text, 1, end, out);
    }

    Kind Classify(const std::string& text, bool keyLine) const
    {
        Kind k;
        k.keyLine = keyLine;
        k.brace = !text.empty() && text[0] == '{';
        if (keyLine) {
            const size_t equal = text.find('=');
            k.hasKey = equal != std::string::npos && Fold(text, 0, equal, k.key);
        }
        k.hasSection = Bracketed(text, '[', ']', k.section);
        k.hasBlock = Bracketed(text, '{', '}', k.block);
        return k;
    }

    // The line of id: the id itself until a line is inserted or removed.
    LONG Pos(std::uint32_t id) const { return identity ? static_cast<LONG>(id) : pos[id]; }

    // The first line of the ids [first, last) in [from, to), or -1.
    LONG FirstIn(const std::uint32_t* first, const std::uint32_t* last, LONG from, LONG to) const
    {
        const auto it =
            std::lower_bound(first, last, from, [this](std::uint32_t id, LONG line) { return Pos(id) < line; });
        if (it == last || Pos(*it) >= to) return -1;
        return Pos(*it);
    }
    LONG FirstIn(const NameTable& t, const NameEntry& e, LONG from, LONG to) const
    {
        if (!(e.ref & kMany)) {
            const LONG line = Pos(e.ref);
            return line >= from && line < to ? line : -1;
        }
        const std::vector<std::uint32_t>& ids = t.lists[e.ref & ~kMany];
        return FirstIn(ids.data(), ids.data() + ids.size(), from, to);
    }

    // The hash of a folded name, eight bytes at a time (names are short),
    // then mixed with a lead (NameHash).
    static std::uint64_t WordsHashStart(size_t size) { return size * 0x9E3779B97F4A7C15ull; }
    static std::uint64_t WordsHashStep(std::uint64_t h, std::uint64_t w)
    {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        return h ^ (h >> 32);
    }
    // The last n (< 8) bytes as the low bytes of a word.
    static std::uint64_t WordsHashTail(std::uint64_t h, const char* p, size_t n)
    {
        std::uint64_t w = 0;
        for (size_t k = 0; k < n; ++k) w |= std::uint64_t(static_cast<unsigned char>(p[k])) << (8 * k);
        return WordsHashStep(h, w);
    }
    static std::uint64_t WordsHash(std::string_view name)
    {
        std::uint64_t h = WordsHashStart(name.size());
        size_t i = 0;
        for (; i + 8 <= name.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, name.data() + i, 8);
            h = WordsHashStep(h, w);
        }
        return i < name.size() ? WordsHashTail(h, name.data() + i, name.size() - i) : h;
    }
    static std::uint32_t LeadHash(std::uint64_t words, std::uint32_t lead)
    {
        std::uint64_t h = words ^ (lead * 0xC2B2AE3D27D4EB4Full);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        return static_cast<std::uint32_t>(h ^ (h >> 33));
    }
    static std::uint32_t NameHash(std::string_view name, std::uint32_t lead) { return LeadHash(WordsHash(name), lead); }

    // The name of the entry at place i.
    const std::string& NameOf(const NameTable& t, size_t i) const
    {
        if (t.keepNames) return t.names[i];
        const NameEntry& e = t.table[i];
        return slots[e.ref & kMany ? t.lists[e.ref & ~kMany][0] : e.ref].*(t.name);
    }

    // The place of the entry for name and lead, or of the empty one where it
    // would go.
    size_t Place(const NameTable& t, const std::string& name, std::uint32_t lead, std::uint32_t hash) const
    {
        const size_t mask = t.table.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const NameEntry& e = t.table[i];
            if (e.ref == kEmpty || (e.hash == hash && e.lead == lead && NameOf(t, i) == name)) return i;
        }
    }

    static void Reserve(NameTable& t, size_t count)
    {
        size_t size = 16;
        while (size * 4 < count * 5 + 4) size *= 2;
        if (size <= t.table.size()) return;
        std::vector<NameEntry> old(size);
        old.swap(t.table);
        std::vector<std::string> oldNames(t.keepNames ? size : 0);
        oldNames.swap(t.names);
        const size_t mask = t.table.size() - 1;
        for (size_t j = 0; j < old.size(); ++j) {
            const NameEntry& e = old[j];
            if (e.ref == kEmpty) continue;
            size_t i = e.hash & mask;
            while (t.table[i].ref != kEmpty) i = (i + 1) & mask;
            t.table[i] = e;
            if (t.keepNames) t.names[i] = std::move(oldNames[j]);
        }
    }

    void AddName(NameTable& t, const std::string& name, std::uint32_t lead, std::uint32_t id)
    {
        if ((t.count + 1) * 5 > t.table.size() * 4) Reserve(t, t.count * 2 + 16);
        const std::uint32_t hash = NameHash(name, lead);
        const size_t place = Place(t, name, lead, hash);
        NameEntry& e = t.table[place];
        if (e.ref == kEmpty) {
            e.hash = hash;
            e.lead = lead;
            e.ref = id;
            if (t.keepNames) t.names[place] = name;
            ++t.count;
            return;
        }
        if (!(e.ref & kMany)) {
            std::uint32_t list;
            if (!t.freeLists.empty()) {
                list = t.freeLists.back();
                t.freeLists.pop_back();
            } else {
                list = static_cast<std::uint32_t>(t.lists.size());
                t.lists.emplace_back();
            }
            t.lists[list].assign(1, e.ref);
            e.ref = kMany | list;
        }
        std::vector<std::uint32_t>& ids = t.lists[e.ref & ~kMany];
        const auto it = std::lower_bound(ids.begin(), ids.end(), pos[id],
                                         [this](std::uint32_t i, LONG l) { return pos[i] < l; });
        ids.insert(it, id);
    }

    void RemoveName(NameTable& t, const std::string& name, std::uint32_t lead, std::uint32_t id)
    {
        if (t.table.empty()) return;
        size_t place = Place(t, name, lead, NameHash(name, lead));
        NameEntry& e = t.table[place];
        if (e.ref == kEmpty) return;
        if (e.ref & kMany) {
            std::vector<std::uint32_t>& ids = t.lists[e.ref & ~kMany];
            const auto it = std::lower_bound(ids.begin(), ids.end(), pos[id],
                                             [this](std::uint32_t i, LONG l) { return pos[i] < l; });
            if (it != ids.end() && *it == id) ids.erase(it);
            if (ids.size() == 1) {
                t.freeLists.push_back(e.ref & ~kMany);
                e.ref = ids[0];
                ids.clear();
            }
            return;
        }
        if (e.ref != id) return;
        // Backward shift: the entries after the place that may sit in it move up.
        const size_t mask = t.table.size() - 1;
        for (size_t j = (place + 1) & mask; t.table[j].ref != kEmpty; j = (j + 1) & mask) {
            const size_t home = t.table[j].hash & mask;
            const bool stays = place < j ? (home > place && home <= j) : (home > place || home <= j);
            if (stays) continue;
            t.table[place] = t.table[j];
            if (t.keepNames) t.names[place] = std::move(t.names[j]);
            place = j;
        }
        t.table[place] = NameEntry();
        if (t.keepNames) t.names[place].clear();
        --t.count;
    }

    // A range of lines [from, to).
    struct Range {
        LONG from, to;
    };

    // The first line of the entry for the name and lead in the range r, else
    // in r2; -1 when none. A line of the entry holds the name at offset,
    // followed by end. Kept: the table keeps its names (t.keepNames). Inlined
    // into the look-ups, where most arguments are constants.
    template <bool Kept>
    [[gnu::always_inline]] LONG FirstNamed(const NameTable& t, const CStringArray& lines, std::string_view folded,
                                           std::uint64_t words, std::uint32_t lead, Range r, Range r2, size_t offset,
                                           char end) const
    {
        assert(t.keepNames == Kept);
        if (t.table.empty()) return -1;
        const std::uint32_t hash = LeadHash(words, lead);
        const size_t mask = t.table.size() - 1;
        for (size_t i = hash & mask; t.table[i].ref != kEmpty; i = (i + 1) & mask) {
            const NameEntry& e = t.table[i];
            if (e.hash != hash || e.lead != lead) continue;
            if constexpr (Kept) {
                if (std::string_view(t.names[i]) != folded) continue;
                const LONG hit = FirstIn(t, e, r.from, r.to);
                return hit >= 0 ? hit : FirstIn(t, e, r2.from, r2.to);
            }
            LONG hit = FirstIn(t, e, r.from, r.to);
            if (hit < 0) hit = FirstIn(t, e, r2.from, r2.to);
            if (hit < 0) {
                if (NameOf(t, i) == folded) return -1;
                continue;
            }
            // The line found tells the entry's name.
            const std::string& text = lines[hit].str();
            const size_t n = folded.size();
            if (text.size() > offset + n && text[offset + n] == end &&
                SameFolded(text.data() + offset, text.size() - offset, folded))
                return hit;
        }
        return -1;
    }

    // The first line of lines in [from, to), or -1.
    static LONG FirstLine(const std::vector<LONG>& lines, LONG from, LONG to)
    {
        const auto it = std::lower_bound(lines.begin(), lines.end(), from);
        return it == lines.end() || *it >= to ? -1 : *it;
    }

    static void AddLine(std::vector<LONG>& lines, LONG line)
    {
        if (lines.empty() || lines.back() < line) lines.push_back(line);
        else lines.insert(std::lower_bound(lines.begin(), lines.end(), line), line);
    }

    // Drops the lines in [first, last).
    static void DropLines(std::vector<LONG>& lines, LONG first, LONG last)
    {
        lines.erase(std::lower_bound(lines.begin(), lines.end(), first),
                    std::lower_bound(lines.begin(), lines.end(), last));
    }

    // The id of the last line at or above line that is not a key line.
    std::uint32_t LeadOf(LONG line) const { return lineLead[static_cast<size_t>(line)]; }
    // The lead of a key line at line: the lead of the line above.
    std::uint32_t LeadAbove(LONG line) const { return line > 0 ? LeadOf(line - 1) : kNoLead; }

    // The first line after line that is not a key line, or the line count.
    LONG RunEnd(LONG line) const
    {
        const LONG end = FirstLine(nonKey, line + 1, static_cast<LONG>(lineId.size()));
        return end < 0 ? static_cast<LONG>(lineId.size()) : end;
    }

    // The key lines [from, to) take the lead above from; their keys are
    // filed again.
    void ReLead(LONG from, LONG to)
    {
        const std::uint32_t lead = LeadAbove(from);
        for (LONG line = from; line < to; ++line) {
            std::uint32_t& old = lineLead[static_cast<size_t>(line)];
            if (old == lead) continue;
            const std::uint32_t id = lineId[static_cast<size_t>(line)];
            const Slot& slot = slots[id];
            if (slot.hasKey) RemoveName(keys, slot.key, old, id);
            old = lead;
            if (slot.hasKey) AddName(keys, slot.key, lead, id);
        }
    }

    void Enter(const Kind& k, std::uint32_t id)
    {
        const LONG line = pos[id];
        Slot& slot = slots[id];
        slot.hasKey = false;
        if (!k.keyLine) {
            AddLine(nonKey, line);
            lineLead[static_cast<size_t>(line)] = id;
            ReLead(line + 1, RunEnd(line));
        } else {
            lineLead[static_cast<size_t>(line)] = LeadAbove(line);
        }
        if (k.brace) AddLine(braces, line);
        slot.hasKey = k.hasKey;
        slot.key = k.key;
        if (k.hasKey) AddName(keys, k.key, LeadOf(line), id);
        if (k.hasSection) {
            slot.bracket = k.section;
            AddName(sections, k.section, 0, id);
            keyHeaders = keyHeaders || k.keyLine;
        }
        if (k.hasBlock) {
            slot.bracket = k.block;
            AddName(blocks, k.block, 0, id);
        }
    }

    // Takes the line out of the lists; out of nonKey and braces too unless
    // the caller drops a range of them.
    void Leave(const Kind& k, std::uint32_t id, bool lineLists = true)
    {
        if (lineLists && !k.keyLine) DropLines(nonKey, pos[id], pos[id] + 1);
        if (lineLists && k.brace) DropLines(braces, pos[id], pos[id] + 1);
        if (k.hasKey) RemoveName(keys, slots[id].key, LeadOf(pos[id]), id);
        slots[id].hasKey = false;
        if (k.hasSection) RemoveName(sections, k.section, 0, id);
        if (k.hasBlock) RemoveName(blocks, k.block, 0, id);
    }

    std::uint32_t NewId(LONG line)
    {
        if (!freeIds.empty()) {
            const std::uint32_t id = freeIds.back();
            freeIds.pop_back();
            pos[id] = line;
            return id;
        }
        pos.push_back(line);
        slots.emplace_back();
        return static_cast<std::uint32_t>(pos.size() - 1);
    }

    void Shift(LONG from, LONG delta)
    {
        for (LONG& p : pos)
            if (p >= from) p += delta;
        for (std::vector<LONG>* lines : {&nonKey, &braces})
            for (auto it = std::lower_bound(lines->begin(), lines->end(), from); it != lines->end(); ++it) *it += delta;
    }
};

CINIFile::CINIFile() : m_LineCount(0), m_SectionLine(0), m_CurLine(0), m_SectionFound(false) {}

CINIFile::CINIFile(CString path) : CINIFile()
{
    if (!Load(path)) throw CFileException();
}

CINIFile::CINIFile(const CINIFile& other)
    : m_Default(other.m_Default),
      m_Lines(other.m_Lines),
      m_LineCount(other.m_LineCount),
      m_SectionLine(other.m_SectionLine),
      m_CurLine(other.m_CurLine),
      m_SectionFound(other.m_SectionFound)
{
}

CINIFile& CINIFile::operator=(const CINIFile& other)
{
    if (this == &other) return *this;
    m_Default = other.m_Default;
    m_Lines = other.m_Lines;
    m_LineCount = other.m_LineCount;
    m_SectionLine = other.m_SectionLine;
    m_CurLine = other.m_CurLine;
    m_SectionFound = other.m_SectionFound;
    DropIndex();
    return *this;
}

CINIFile::~CINIFile() = default;

void CINIFile::DropIndex() { m_Index.reset(); }

[[gnu::always_inline]] CINIFile::Index* CINIFile::ReadyIndex()
{
    const LONG count = static_cast<LONG>(m_Lines.GetSize());
    if (m_LineCount != count) return nullptr;
    const UINT cp = GetACP();
    if (m_Index && m_Index->codePage == cp && static_cast<LONG>(m_Index->lineId.size()) == count) [[likely]]
        return m_Index.get();
    return BuildIndex(cp);
}

[[gnu::noinline]] CINIFile::Index* CINIFile::BuildIndex(UINT cp)
{
    const LONG count = m_LineCount;
    auto index = std::make_unique<Index>();
    index->SetCodePage(cp);
    index->pos.resize(static_cast<size_t>(count));
    index->slots.resize(static_cast<size_t>(count));
    index->lineId.resize(static_cast<size_t>(count));
    index->lineLead.resize(static_cast<size_t>(count));
    Index::Reserve(index->keys, static_cast<size_t>(count));
    std::uint32_t lead = Index::kNoLead;
    for (LONG i = 0; i < count; ++i) {
        const auto id = static_cast<std::uint32_t>(i);
        index->pos[id] = i;
        index->lineId[id] = id;
        const CString& line = m_Lines[i];
        Index::Kind k = index->Classify(line.str(), IsKeyLine(line));
        if (!k.keyLine) {
            index->nonKey.push_back(i);
            lead = id;
        }
        index->lineLead[id] = lead;
        if (k.brace) index->braces.push_back(i);
        if (k.hasSection) {
            index->slots[id].bracket = k.section;
            index->AddName(index->sections, k.section, 0, id);
            index->keyHeaders = index->keyHeaders || k.keyLine;
        }
        if (k.hasBlock) {
            index->slots[id].bracket = k.block;
            index->AddName(index->blocks, k.block, 0, id);
        }
        if (k.hasKey) {
            Index::Slot& slot = index->slots[id];
            slot.hasKey = true;
            slot.key = std::move(k.key);
            index->AddName(index->keys, slot.key, lead, id);
        }
    }
    m_Index = std::move(index);
    return m_Index.get();
}

LONG CINIFile::SectionEnd(Index& index, LONG line) const
{
    const LONG end = Index::FirstLine(index.nonKey, line + 1, m_LineCount);
    return end < 0 ? m_LineCount : end;
}

// --- Small helpers ----------------------------------------------------------

namespace {

constexpr std::uint64_t kByteOnes = 0x0101010101010101ull, kByteHighs = 0x8080808080808080ull;

// 0x80 in each byte of w that is zero, 0 in the others.
std::uint64_t ZeroBytes(std::uint64_t w)
{
    constexpr std::uint64_t lows = ~kByteHighs;
    return ~(((w & lows) + lows) | w | lows);
}

// True when one of the bytes of text is a or b (neither of them 0x7F);
// eight bytes at a time, the last word read overlapping the one before (or
// in pieces, when shorter). Where both are below 0x20, a word with no byte
// below the larger of them plus one is passed over at once.
[[gnu::always_inline]] inline bool HasEitherByte(const std::string& text, char a, char b)
{
    const auto ua = static_cast<unsigned char>(a), ub = static_cast<unsigned char>(b);
    const std::uint64_t as = kByteOnes * ua, bs = kByteOnes * ub;
    const unsigned below = std::max(ua, ub) + 1u;
    const char* p = text.data();
    const size_t n = text.size();
    const auto hits = [&](std::uint64_t w) {
        // Some byte is below `below` (exact for below <= 0x80).
        if (below <= 0x20 && !((w - kByteOnes * below) & ~w & kByteHighs)) return false;
        return (ZeroBytes(w ^ as) | ZeroBytes(w ^ bs)) != 0;
    };
    std::uint64_t w = 0;
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&w, p + i, 8);
            if (hits(w)) return true;
        }
        std::memcpy(&w, p + n - 8, 8);
        return hits(w);
    }
    size_t at = 0;
    if (n & 4) {
        std::uint32_t x;
        std::memcpy(&x, p, 4);
        w = x;
        at = 4;
    }
    if (n & 2) {
        std::uint16_t x;
        std::memcpy(&x, p + at, 2);
        w |= std::uint64_t(x) << (8 * at);
        at += 2;
    }
    if (n & 1) w |= std::uint64_t(static_cast<unsigned char>(p[at])) << (8 * at);
    // The bytes past the text count as 0x7F, which is neither.
    return hits(w | (kByteOnes * 0x7F & ~((std::uint64_t(1) << (8 * n)) - 1)));
}

}  // namespace

bool CINIFile::IsLine(const CString& text) const
{
    const std::less_equal<const CString*> atOrAfter;
    const CString* first = m_Lines.GetData();
    return atOrAfter(first, &text) && std::less<const CString*>()(&text, first + m_Lines.GetSize());
}

bool CINIFile::HasLineBreak(const CString& text) { return HasEitherByte(text.str(), '\n', '\r'); }

bool CINIFile::PlainName(const CString& name, char end) { return !HasEitherByte(name.str(), end, '\0'); }

CString CINIFile::TrimLine(CString line)
{
    TrimLeftWhite(line);
    TrimRightWhite(line);
    return line.IsEmpty() ? CString(" ") : line;
}

bool CINIFile::StartsNoCase(const CString& line, const CString& pattern)
{
    const int n = pattern.GetLength();
    return line.GetLength() >= n && line.Left(n).CompareNoCase(pattern) == 0;
}

bool CINIFile::LineStartsWith(LONG line, char c) const
{
    if (line < 0 || line >= m_LineCount) return false;
    const CString& text = m_Lines[line];
    return !text.IsEmpty() && text[0] == c;
}

void CINIFile::Append(const CString& line) { PutLine(static_cast<LONG>(m_Lines.GetSize()), line); }

void CINIFile::InsertLine(LONG at, const CString& line)
{
    PutLine(at, line);
    LinesMoved(at, 1);
}

void CINIFile::PutLine(LONG at, const CString& line)
{
    const LONG size = static_cast<LONG>(m_Lines.GetSize());
    if (m_Index && (at < 0 || at > size || static_cast<LONG>(m_Index->lineId.size()) != size)) DropIndex();
    m_Lines.InsertAt(at, line);
    m_LineCount = static_cast<LONG>(m_Lines.GetSize());
    if (m_Index) {
        Index& index = *m_Index;
        index.identity = false;
        index.Shift(at, 1);
        const std::uint32_t id = index.NewId(at);
        index.lineId.insert(index.lineId.begin() + at, id);
        index.lineLead.insert(index.lineLead.begin() + at, Index::kNoLead);
        index.Enter(index.Classify(line.str(), IsKeyLine(line)), id);
    }
}

void CINIFile::RemoveLines(LONG first, LONG count)
{
    const LONG size = static_cast<LONG>(m_Lines.GetSize());
    if (m_Index && static_cast<LONG>(m_Index->lineId.size()) != size) DropIndex();
    if (m_Index && first >= 0 && count > 0 && first < size) {
        Index& index = *m_Index;
        index.identity = false;
        const LONG last = std::min(first + count, size);
        bool leads = false;  // a lead goes: the keys below it change lead
        for (LONG i = first; i < last; ++i) {
            const std::uint32_t id = index.lineId[static_cast<size_t>(i)];
            const CString& line = m_Lines[i];
            const Index::Kind k = index.Classify(line.str(), IsKeyLine(line));
            leads = leads || !k.keyLine;
            index.Leave(k, id, false);
        }
        for (LONG i = first; i < last; ++i) {
            const std::uint32_t id = index.lineId[static_cast<size_t>(i)];
            index.pos[id] = -1;
            index.freeIds.push_back(id);
        }
        Index::DropLines(index.nonKey, first, last);
        Index::DropLines(index.braces, first, last);
        index.lineId.erase(index.lineId.begin() + first, index.lineId.begin() + last);
        index.lineLead.erase(index.lineLead.begin() + first, index.lineLead.begin() + last);
        index.Shift(last, first - last);
        if (leads) index.ReLead(first, index.RunEnd(first - 1));
    }
    m_Lines.RemoveAt(first, count);
    m_LineCount = static_cast<LONG>(m_Lines.GetSize());
    LinesMoved(first, -count);
}

void CINIFile::ReplaceLine(LONG at, const CString& line)
{
    if (m_Index && static_cast<LONG>(m_Index->lineId.size()) != static_cast<LONG>(m_Lines.GetSize())) DropIndex();
    if (m_Index) {
        Index& index = *m_Index;
        const std::uint32_t id = index.lineId[static_cast<size_t>(at)];
        const CString& old = m_Lines[at];
        Index::Kind before = index.Classify(old.str(), IsKeyLine(old));
        Index::Kind after = index.Classify(line.str(), IsKeyLine(line));
        if (!(before == after)) {
            index.headerHint = -1;
            index.Leave(before, id);
            index.Enter(after, id);
            if (before.keyLine != after.keyLine) index.ReLead(at + 1, index.RunEnd(at));
        }
    }
    m_Lines[at] = line;
}

void CINIFile::LinesMoved(LONG first, LONG delta)
{
    if (delta >= 0) {
        if (first <= m_SectionLine) m_SectionLine += delta;
    } else if (m_SectionLine >= first - delta) {
        m_SectionLine += delta;
    } else if (m_SectionLine >= first) {
        m_SectionFound = false;
        m_SectionLine = 0;
    }
}

LONG CINIFile::ToLong(const char* text)
{
    const char* p = text ? text : "";
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    std::int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > INT32_MAX) return negative ? INT32_MIN : INT32_MAX;
    }
    return static_cast<LONG>(negative ? -v : v);
}

double CINIFile::ToDouble(const char* text)
{
    const char* p = text ? text : "";
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    if (*p == '+' && p[1] != '-') ++p;
    // A hexadecimal number, which atof reads too.
    const char* digits = *p == '-' || *p == '+' ? p + 1 : p;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return std::strtod(p, nullptr);
    const char* end = p;
    while (*end) ++end;
    double v = 0.0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return std::strtod(p, nullptr);
    return r.ec == std::errc() ? v : 0.0;
}

// --- Files ------------------------------------------------------------------

std::string CINIFile::TooLarge(const std::string& size, ULONGLONG limit)
{
    return "larger than a settings file can be (" + size + " bytes, " + std::to_string(limit >> 20) +
           " MiB at most)";
}

bool CINIFile::Load(CString path) { return Load(path, kMaxFileSize); }

bool CINIFile::Load(CString path, ULONGLONG maxFileSize)
{
    DropIndex();
    m_Lines.RemoveAll();
    m_LineCount = 0;
    m_SectionLine = 0;
    m_CurLine = 0;
    m_SectionFound = false;
    auto tooLarge = [&](const std::string& size) {
        SetFailureCause(path, TooLarge(size, maxFileSize));
        SetLastError(ERROR_FILE_CORRUPT);
        return false;
    };
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText | CFile::shareDenyNone)) {
        const DWORD code = GetLastError();
        SetFailureCause(path, DescribeSystemError(code));
        SetLastError(code);
        return false;
    }
    std::string text;
    try {
        // A file's size is known before reading; what a pipe or a growing
        // file holds is counted as it comes.
        const ULONGLONG size = file.GetLength();
        if (size > maxFileSize) {
            file.Abort();
            return tooLarge(std::to_string(size));
        }
        char buffer[16384];
        for (UINT got; (got = file.Read(buffer, sizeof buffer)) > 0;) {
            if (text.size() + got > maxFileSize) {
                file.Abort();
                return tooLarge("more than " + std::to_string(maxFileSize));
            }
            text.append(buffer, got);
        }
        file.Close();
    } catch (const CFileException& error) {
        file.Abort();
        SetFailureCause(error, path);
        return false;
    }
    // Lines end at each line feed; what follows the last one is a line
    // when it is not empty.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        m_Lines.Add(TrimLine(CString(text.substr(start, end - start))));
        start = end + 1;
    }
    m_LineCount = static_cast<LONG>(m_Lines.GetSize());
    return true;
}

bool CINIFile::WriteTextFile(const CString& path, const CString& text)
{
    const std::string bytes = TextModeBytes(text.str());
    return SaveFileWhole(path, bytes.data(), bytes.size());
}

bool CINIFile::Save(CString path)
{
    CString text;
    for (LONG i = 0; i < m_LineCount; ++i) {
        text += m_Lines[i];
        text += '\n';
    }
    return WriteTextFile(path, text);
}

bool CINIFile::SaveNormalized(CString path)
{
    const LONG curLine = m_CurLine, sectionLine = m_SectionLine;
    const bool sectionFound = m_SectionFound;
    CString text;
    AppendSections(text, "\n");
    m_CurLine = curLine;
    m_SectionLine = sectionLine;
    m_SectionFound = sectionFound;
    return WriteTextFile(path, text);
}

void CINIFile::AppendSections(CString& out, const CString& separator)
{
    CStringArray names;
    GetSectionNames(names);
    CStringArray keys;
    for (const CString& name : names) {
        out += separator + "[" + name + "]" + separator;
        SetSection(name);
        keys.RemoveAll();
        GetKeys(keys);
        for (const CString& key : keys) out += key + "=" + GetString(key) + separator;
    }
}

void CINIFile::SetText(CString text)
{
    DropIndex();
    m_Lines.RemoveAll();
    m_SectionLine = 0;
    m_CurLine = 0;
    m_SectionFound = false;
    for (int start = 0;;) {
        const int lf = text.Find('\n', start);
        m_Lines.Add(TrimLine(lf < 0 ? text.Mid(start) : text.Mid(start, lf - start)));
        if (lf < 0) break;
        start = lf + 1;
    }
    m_LineCount = static_cast<LONG>(m_Lines.GetSize());
}

CString CINIFile::GetText(CString separator)
{
    CString text;
    for (LONG i = 0; i < m_LineCount; ++i) text += m_Lines[i] + separator;
    return text;
}

CString CINIFile::GetNormalizedText(CString separator)
{
    CString text;
    AppendSections(text, separator);
    return text;
}

LONG CINIFile::SetLines(const CStringArray& lines)
{
    DropIndex();
    m_Lines.Copy(lines);
    m_LineCount = static_cast<LONG>(m_Lines.GetSize());
    m_SectionLine = 0;
    m_CurLine = 0;
    m_SectionFound = false;
    return m_LineCount;
}

// --- Position hooks ---------------------------------------------------------

void CINIFile::WrapPosition()
{
    if (m_CurLine >= m_LineCount || m_CurLine < 0) m_CurLine = 0;
}

void CINIFile::ClampToSection()
{
    if (m_CurLine >= m_LineCount || m_CurLine < 0 || !IsKeyLine(m_Lines[m_CurLine])) m_CurLine = m_SectionLine;
}

bool CINIFile::IsKeyLine(CString line) { return line.IsEmpty() || line[0] != '['; }

// --- Look-ups ---------------------------------------------------------------

bool CINIFile::SetSection(const CString& name)
{
    if (m_LineCount <= 0) return false;
    Index* index = ReadyIndex();
    std::string_view folded;
    std::uint64_t words = 0;
    if (!index || !index->FoldName(name.str(), ']', folded, words)) return WalkToSection(name);
    const bool blocks = WrapsAtBlockLines();
    LONG start = m_CurLine;
    if (start < 0 || start >= m_LineCount || (blocks && LineStartsWith(start, '{'))) start = WrapTarget();
    Index::Range r{start, m_LineCount}, r2{0, start};
    if (blocks) {
        // The run from the start to its block's end, then the wrap target's.
        const auto runEnd = [&](LONG line) {
            const LONG end = Index::FirstLine(index->braces, line + 1, m_LineCount);
            return end < 0 ? m_LineCount : end;
        };
        const LONG wrap = WrapTarget();
        r = {start, runEnd(start)};
        r2 = {wrap, runEnd(wrap)};
    }
    const LONG hit = index->FirstNamed<true>(index->sections, m_Lines, folded, words, 0, r, r2, 1, ']');
    index->headerHint = index->identity && !index->keyHeaders ? hit : -1;
    if (hit >= 0) {
        m_SectionLine = m_CurLine = hit;
        m_SectionFound = true;
        return true;
    }
    m_SectionFound = false;
    m_CurLine = start;
    return false;
}

bool CINIFile::WalkToSection(const CString& name)
{
    const CString pattern = "[" + name + "]";
    WrapPosition();
    const LONG start = m_CurLine;
    for (LONG n = 0; n < m_LineCount; ++n) {
        if (StartsNoCase(m_Lines[m_CurLine], pattern)) {
            m_SectionLine = m_CurLine;
            m_SectionFound = true;
            return true;
        }
        ++m_CurLine;
        WrapPosition();
        if (m_CurLine == start) break;
    }
    m_SectionFound = false;
    m_CurLine = start;
    return false;
}

CString CINIFile::LookUpKey(const CString& key, bool& found)
{
    const LONG line = FindKeyLine(key);
    found = line >= 0;
    if (!found) return m_Default;
    // What follows "key=", without the blanks, tabs, CR and LF around it.
    const std::string& text = m_Lines[line].str();
    const auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t first = std::min(text.size(), key.str().size() + 1), last = text.size();
    while (first < last && white(text[first])) ++first;
    while (last > first && white(text[last - 1])) --last;
    return CString(std::string_view(text.data() + first, last - first));
}

LONG CINIFile::FindKeyLine(const CString& key)
{
    bool indexed = false;
    return FindKeyLine(key, indexed);
}

LONG CINIFile::FindKeyLine(const CString& key, bool& indexed)
{
    indexed = false;
    if (!m_SectionFound || m_LineCount <= 0) return -1;
    Index* index = ReadyIndex();
    const LONG clamp = ClampTarget();
    std::string_view folded;
    std::uint64_t words = 0;
    if (!index || clamp < 0 || clamp >= m_LineCount || !index->FoldKey(key.str(), folded, words))
        return WalkToKey(key);
    indexed = true;
    LONG start = m_CurLine;
    if (start < 0 || start >= m_LineCount || (WrapsAtBlockLines() && LineStartsWith(start, '{')))
        start = WrapTarget();
    // The key lines from the start on, then those of the clamp target's run.
    const std::uint32_t lead =
        index->identity && start == index->headerHint ? static_cast<std::uint32_t>(start) : index->LeadOf(start);
    const std::uint32_t clampLead = clamp == start ? lead : index->LeadOf(clamp);
    const Index::Range none{0, 0}, fromClamp{clamp, m_LineCount};
    LONG hit = index->FirstNamed<false>(index->keys, m_Lines, folded, words, lead, {start, m_LineCount},
                                 clampLead == lead ? fromClamp : none, 0, '=');
    if (hit < 0 && clampLead != lead)
        hit = index->FirstNamed<false>(index->keys, m_Lines, folded, words, clampLead, fromClamp, none, 0, '=');
    m_CurLine = hit < 0 ? start : hit;
    return hit;
}

LONG CINIFile::WalkToKey(const CString& key)
{
    const CString pattern = key + "=";
    WrapPosition();
    const LONG start = m_CurLine;
    for (LONG n = 0; n < m_LineCount; ++n) {
        const CString& line = m_Lines[m_CurLine];
        // The walk passes the header line; a key never matches it.
        if (IsKeyLine(line) && StartsNoCase(line, pattern)) return m_CurLine;
        ++m_CurLine;
        ClampToSection();
        if (m_CurLine == start) break;
    }
    m_CurLine = start;
    return -1;
}

CString CINIFile::GetString(const CString& key)
{
    bool found = false;
    return LookUpKey(key, found);
}

CString CINIFile::GetSectionString(const CString& section, const CString& key)
{
    SetSection(section);
    PrefetchKey(key);
    return GetString(key);
}

void CINIFile::PrefetchKey(const CString& key)
{
    // Only where FindKeyLine would start from the header line just found.
    if (!m_SectionFound || !m_Index || m_CurLine < 0 || m_CurLine >= m_LineCount) return;
    Index& index = *m_Index;
    if (!index.identity || m_CurLine != index.headerHint || index.keys.table.empty() ||
        static_cast<LONG>(index.lineId.size()) != m_LineCount)
        return;
    std::string_view folded;
    std::uint64_t words = 0;
    if (!index.FoldKey(key.str(), folded, words)) return;
    const std::uint32_t hash = Index::LeadHash(words, static_cast<std::uint32_t>(m_CurLine));
    __builtin_prefetch(&index.keys.table[hash & (index.keys.table.size() - 1)]);
}

LONG CINIFile::GetInt(CString key) { return ToLong(GetString(key)); }

LONG CINIFile::GetSectionInt(CString section, CString key)
{
    SetSection(section);
    return GetInt(key);
}

double CINIFile::GetDouble(CString key) { return ToDouble(GetString(key)); }

double CINIFile::GetSectionDouble(CString section, CString key)
{
    SetSection(section);
    return GetDouble(key);
}

bool CINIFile::GetBool(CString key) { return GetString(key).CompareNoCase("TRUE") == 0; }

bool CINIFile::GetSectionBool(CString section, CString key)
{
    SetSection(section);
    return GetBool(key);
}

void CINIFile::GetSectionNames(CStringArray& names)
{
    for (LONG i = 0; i < m_LineCount; ++i) {
        const CString& line = m_Lines[i];
        const int n = line.GetLength();
        if (n >= 2 && line[0] == '[' && line[n - 1] == ']') names.Add(line.Mid(1, n - 2));
    }
}

void CINIFile::GetKeys(CStringArray& keys)
{
    if (!m_SectionFound) return;
    for (LONG i = m_SectionLine + 1; i < m_LineCount && IsKeyLine(m_Lines[i]); ++i) {
        const CString& line = m_Lines[i];
        const int equal = line.Find('=');
        if (equal < 0) continue;
        const int semicolon = line.Find(';');
        if (semicolon >= 0 && semicolon < equal) continue;
        keys.Add(line.Left(equal));
    }
}

bool CINIFile::GetSectionKeys(CString section, CStringArray& keys)
{
    const LONG curLine = m_CurLine, sectionLine = m_SectionLine;
    const bool found = SetSection(section);
    if (found) GetKeys(keys);
    m_CurLine = curLine;
    m_SectionLine = sectionLine;
    return found;
}

// --- Edits ------------------------------------------------------------------

void CINIFile::SkipToNextSection()
{
    if (m_LineCount <= 0) return;
    if (m_CurLine < 0) m_CurLine = -1;
    if (m_CurLine >= m_LineCount) {
        m_CurLine = m_LineCount;
        return;
    }
    if (Index* index = ReadyIndex()) {
        m_CurLine = SectionEnd(*index, m_CurLine);
        return;
    }
    do {
        ++m_CurLine;
    } while (m_CurLine < m_LineCount && IsKeyLine(m_Lines[m_CurLine]));
}

bool CINIFile::AddSection(CString name) { return !HasLineBreak(name) && AddCheckedSection(name); }

bool CINIFile::AddCheckedSection(const CString& name)
{
    if (SetSection(name)) return false;
    Append("[" + name + "]");
    m_SectionLine = m_CurLine = m_LineCount - 1;
    m_SectionFound = true;
    return true;
}

bool CINIFile::SetString(CString key, CString value)
{
    return !HasLineBreak(key) && !HasLineBreak(value) && SetCheckedString(key, value);
}

bool CINIFile::SetCheckedString(const CString& key, const CString& value)
{
    if (!m_SectionFound) return false;
    bool indexed = false;
    const bool found = FindKeyLine(key, indexed) >= 0;
    // key and value are not lines (SetString takes copies, SetSectionString checks).
    const auto write = [&](CString& line) {
        line = key;
        line += '=';
        line += value;
    };
    if (found) {
        // The same key in the same letter case keeps its place in the index
        // (a key the index looked up holds neither '=' nor NUL): the line is
        // rewritten in its own storage.
        CString& old = m_Lines[m_CurLine];
        if (m_Index && (indexed || PlainName(key, '=')) && !key.IsEmpty() && old[0] == key[0] && key[0] != '[' &&
            key[0] != '{' &&
            static_cast<LONG>(m_Index->lineId.size()) == static_cast<LONG>(m_Lines.GetSize())) {
            write(old);
            return true;
        }
    }
    CString line;
    write(line);
    if (found) {
        ReplaceLine(m_CurLine, line);
        return true;
    }
    SkipToNextSection();
    InsertLine(m_CurLine, line);
    return true;
}

bool CINIFile::SetSectionString(const CString& section, const CString& key, const CString& value)
{
    // A name or value that is one of the lines would move under the edit.
    if (IsLine(section) || IsLine(key) || IsLine(value))
        return SetSectionString(CString(section), CString(key), CString(value));
    // HasLineBreak's scan, inlined: a call for each text costs a tenth of a Set.
    const auto breaks = [](const CString& text) { return HasEitherByte(text.str(), '\n', '\r'); };
    if (breaks(section) || breaks(key) || breaks(value)) return false;
    AddCheckedSection(section);
    PrefetchKey(key);
    return SetCheckedString(key, value);
}

bool CINIFile::DeleteSection(CString name)
{
    if (!SetSection(name)) return false;
    LONG end = m_SectionLine + 1;
    if (Index* index = ReadyIndex()) end = SectionEnd(*index, m_SectionLine);
    while (end < m_LineCount && IsKeyLine(m_Lines[end])) ++end;
    RemoveLines(m_SectionLine, end - m_SectionLine);
    m_SectionFound = false;
    m_SectionLine = 0;
    m_CurLine = 0;
    return true;
}

bool CINIFile::DeleteKey(CString key)
{
    if (!m_SectionFound) return false;
    bool found = false;
    LookUpKey(key, found);
    if (!found) return false;
    RemoveLines(m_CurLine, 1);
    --m_CurLine;
    return true;
}

bool CINIFile::DeleteSectionKey(CString section, CString key)
{
    if (!SetSection(section)) return false;
    return DeleteKey(key);
}

// --- Blocks, for the files that have them ---------------------------------------

LONG CINIFile::NextBlockLine(LONG from)
{
    if (from < 0) from = 0;
    if (Index* index = ReadyIndex()) {
        const LONG line = Index::FirstLine(index->braces, from, m_LineCount);
        return line < 0 ? std::max(m_LineCount, 0) : line;
    }
    LONG i = from;
    while (i < m_LineCount && !LineStartsWith(i, '{')) ++i;
    return i < m_LineCount ? i : m_LineCount;
}

bool CINIFile::FindBlockLine(const CString& block, LONG start, LONG& line)
{
    Index* index = ReadyIndex();
    std::string_view folded;
    std::uint64_t words = 0;
    if (!index || !index->FoldName(block.str(), '}', folded, words)) return false;
    line = index->FirstNamed<true>(index->blocks, m_Lines, folded, words, 0, {start, m_LineCount}, {0, start}, 1, '}');
    return true;
}
