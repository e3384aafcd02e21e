// The writer of a lesson's dialogue file "cours.al": a dialogue table in code
// becomes the bytes of a version 6+ ("BDLA" ... "ALDB") or pre-version-6 file,
// with the checksum of chosen constants; and of its good-answer file
// "QcmAnswe.lst". The tests and the sample-course generator write lessons with it;
// the library only reads them (CSGBD_Root, CLessonsData::CreateLessonData).
#pragma once

#include "Export.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Types.h"

namespace dialoguefile {

struct VELMORA_EXPORT Line {
    Line(std::string t, BYTE n = 0, bool m = false, BYTE b = 0, WORD dv = 0,
         std::vector<std::pair<WORD, BYTE>> times = {})
        : text(std::move(t)), next(n), message(m), valueB(b), valueD(dv), timings(std::move(times))
    {
    }
    std::string text;
    BYTE next = 0;         // the question the answer ending here leads to; 0 inside an answer
    bool message = false;  // linked to the next message
    BYTE valueB = 0;
    WORD valueD = 0;
    // Per word of the text (split at blanks): start (of 65535) and duration (thousandths).
    std::vector<std::pair<WORD, BYTE>> timings;
};

struct VELMORA_EXPORT Question {
    std::string text;
    BYTE part = 1;
    BYTE valueA = 0;
    std::array<bool, 5> flags{};
    std::vector<Line> lines;
};

struct VELMORA_EXPORT Dialogue {
    WORD version = 12;
    BYTE language = 0;
    BYTE firstDigit = 0;    // bits 12-15 of offset 16
    BYTE lessonDigits = 0;  // bits 23-29 of offset 60
    std::string name, title;
    DWORD created = 0x5F000000, modified = 0x5F000100;
    bool wordTimings = false;  // flag 0x20, and the timings of every line
    std::vector<Question> questions;
    std::vector<std::string> messages;
    std::vector<BYTE> messageValues;  // C, per message (0 when missing)
};

// The checksum constants: shifts i mod bound1 and (i mod bound2) + offset.
struct VELMORA_EXPORT Checksum {
    DWORD initial = 0, bound1 = 8, bound2 = 16, offset = 8;
};
// The setting text of the default constants.
inline constexpr const char* kChecksumSetting = "0,8,16,8";

inline void Put16(std::string& s, size_t at, WORD v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
inline void Put32(std::string& s, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline DWORD Get32(const std::string& s, size_t at)
{
    DWORD v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<BYTE>(s[at + static_cast<size_t>(i)]);
    return v;
}

// The sum of the bytes with the checksum field (offset 40) as 0.
inline DWORD ComputeChecksum(const std::string& bytes, const Checksum& c = {})
{
    DWORD sum = c.initial;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const DWORD b = i >= 40 && i < 44 ? 0 : static_cast<BYTE>(bytes[i]);
        sum ^= b << (i % c.bound1);
        sum ^= b << ((i % c.bound2) + c.offset);
    }
    return sum;
}

// Stores the checksum of the bytes in them.
inline std::string Seal(std::string bytes, const Checksum& c = {})
{
    Put32(bytes, 40, ComputeChecksum(bytes, c));
    return bytes;
}

inline size_t WordCount(const std::string& text)
{
    size_t n = 0;
    bool in = false;
    for (char ch : text) {
        if (ch == ' ') {
            in = false;
        } else if (!in) {
            in = true;
            ++n;
        }
    }
    return n;
}

namespace detail {
inline void Nibbles(std::string& out, const std::vector<BYTE>& values)
{
    for (size_t i = 0; i < values.size(); i += 2)
        out += static_cast<char>((values[i] & 0x0F) | (i + 1 < values.size() ? (values[i + 1] & 0x0F) << 4 : 0));
}
inline void Bits(std::string& out, const std::vector<bool>& values)
{
    for (size_t i = 0; i < values.size(); i += 8) {
        BYTE b = 0;
        for (size_t k = 0; k < 8 && i + k < values.size(); ++k)
            if (values[i + k]) b |= static_cast<BYTE>(1u << k);
        out += static_cast<char>(b);
    }
}
inline void BigEndian16(std::string& out, WORD v)
{
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
}
}  // namespace detail

// The record area of the dialogue.
inline std::string RecordArea(const Dialogue& d)
{
    using namespace detail;
    std::vector<BYTE> lineCounts, valuesA, valuesB, parts, next, valuesC(d.messageValues);
    std::vector<bool> linked;
    std::string out;
    std::vector<const Line*> lines;
    for (const Question& q : d.questions) {
        lineCounts.push_back(static_cast<BYTE>(q.lines.size()));
        valuesA.push_back(q.valueA);
        parts.push_back(q.part);
        for (const Line& l : q.lines) lines.push_back(&l);
    }
    valuesC.resize(d.messages.size());
    Nibbles(out, lineCounts);
    for (const Question& q : d.questions) BigEndian16(out, static_cast<WORD>(q.text.size()));
    for (const Line* l : lines) out += static_cast<char>(l->text.size());
    for (const std::string& m : d.messages) out += static_cast<char>(m.size());
    for (const Line* l : lines) out += static_cast<char>(l->next);
    Nibbles(out, valuesA);
    for (const Line* l : lines) valuesB.push_back(l->valueB);
    Nibbles(out, valuesB);
    Nibbles(out, valuesC);
    for (const Line* l : lines) linked.push_back(l->message);
    Bits(out, linked);
    Nibbles(out, parts);
    for (const Line* l : lines) BigEndian16(out, l->valueD);
    if (d.version >= 2) {
        const size_t run = (d.questions.size() + 7) / 8;
        // Version 2 carries five runs that readers skip: junk here.
        if (d.version == 2) out += std::string(5 * run, '\xA5');
        for (int f = 0; f < 5; ++f) {
            std::vector<bool> flags;
            for (const Question& q : d.questions) flags.push_back(q.flags[static_cast<size_t>(f)]);
            Bits(out, flags);
        }
    }
    if (d.wordTimings) {
        for (const Line* l : lines) {
            for (size_t w = 0; w < WordCount(l->text); ++w) {
                const auto t = w < l->timings.size() ? l->timings[w] : std::pair<WORD, BYTE>(0, 0);
                BigEndian16(out, t.first);
                out += static_cast<char>(t.second);
            }
        }
    }
    return out;
}

inline std::string TextArea(const Dialogue& d)
{
    std::string out;
    for (const Question& q : d.questions) out += q.text;
    for (const Question& q : d.questions)
        for (const Line& l : q.lines) out += l.text;
    for (const std::string& m : d.messages) out += m;
    return out;
}

// The whole file, sealed with the checksum constants.
inline std::string Write(const Dialogue& d, const Checksum& c = {})
{
    const std::string records = RecordArea(d);
    const std::string texts = TextArea(d);
    size_t lines = 0;
    for (const Question& q : d.questions) lines += q.lines.size();
    const bool current = d.version >= 6;
    std::string h(256, '\0');
    if (current)
        h.replace(0, 4, "BDLA");
    else
        Put32(h, 0, 285762);
    Put16(h, 8, 256);
    Put16(h, 10, d.version);
    h[12] = static_cast<char>(d.language);
    Put32(h, 16,
          DWORD(d.name.size() & 0x1F) | DWORD(d.title.size() & 0x7F) << 5 | DWORD(d.firstDigit & 0x0F) << 12 |
              DWORD(d.messages.size()) << 24);
    const DWORD counts = DWORD(d.questions.size() & 0x3F) | DWORD(lines & 0x1FF) << 6;
    if (current) {
        Put32(h, 20, counts | DWORD(records.size()) << 16);
        Put32(h, 24, d.created);
        Put32(h, 28, d.modified);
    } else {
        Put16(h, 20, static_cast<WORD>(counts));
        Put32(h, 22, d.created);
        Put32(h, 26, d.modified);
        Put16(h, 30, static_cast<WORD>(records.size()));
    }
    Put32(h, 32, static_cast<DWORD>(texts.size()));
    const size_t total = 256 + records.size() + texts.size() + 4;
    Put32(h, 36, static_cast<DWORD>(total));
    Put32(h, 60, DWORD(d.lessonDigits & 0x7F) << 23);
    Put32(h, 64, d.wordTimings ? 0x20u : 0u);
    h.replace(69, d.name.size() + d.title.size(), d.name + d.title);
    std::string file = h + records + texts + std::string(4, '\0');
    if (current)
        file.replace(total - 4, 4, "ALDB");
    else
        Put32(file, total - 4, 287937);
    return Seal(file, c);
}

// The good-answer file: one 38-byte record per question from 0 (record 0 is
// not read), its good answer numbers (up to six) as signed 16-bit values from
// offset 2.
inline std::string GoodAnswers(const std::vector<std::vector<short>>& perQuestion)
{
    std::string out;
    for (const auto& goods : perQuestion) {
        std::string record(38, '\0');
        for (size_t i = 0; i < goods.size() && i < 6; ++i) {
            record[2 + 2 * i] = static_cast<char>(goods[i] & 0xFF);
            record[3 + 2 * i] = static_cast<char>((goods[i] >> 8) & 0xFF);
        }
        out += record;
    }
    return out;
}

}  // namespace dialoguefile
