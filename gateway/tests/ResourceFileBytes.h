// Resource files written byte by byte for the tests, apart from the classes
// under test: the head, the tagged texts, the platform's string forms and the
// lists, as the formats lay them out.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveBytes.h"
#include "Types.h"

namespace ars {

inline Bytes Byte(BYTE v) { return {v}; }
inline Bytes Word(WORD v) { return {BYTE(v), BYTE(v >> 8)}; }
inline Bytes Dword(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline Bytes Join(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A tag record: kind, 2 + 4 reserved bytes, first and second value.
struct Tag {
    WORD kind = 0;
    DWORD first = 0;
    DWORD second = 0;
};

inline Bytes TagBytes(const Tag& t) { return Cat({Word(t.kind), Word(0), Dword(0), Dword(t.first), Dword(t.second)}); }

inline Bytes Tags(const std::vector<Tag>& tags, DWORD growBy = 0)
{
    Bytes all = Cat({Dword(16), Dword(DWORD(tags.size())), Dword(growBy)});
    for (const Tag& t : tags) {
        const Bytes b = TagBytes(t);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

// The head of every resource file: magic, version, the tag list.
inline Bytes Head(DWORD version = 1, const std::vector<Tag>& tags = {}, DWORD growBy = 0)
{
    return Cat({{0x41, 0x52, 0x53, 0x00}, Dword(version), Tags(tags, growBy)});
}

inline Bytes Units(const std::u16string& text)
{
    Bytes all = Dword(DWORD(text.size()));
    for (char16_t c : text) {
        all.push_back(BYTE(c));
        all.push_back(BYTE(c >> 8));
    }
    return all;
}

// A code-paged wide text: WORD code page, DWORD unit count, the units.
inline Bytes Wcp(const std::u16string& text, WORD codePage = 1252) { return Cat({Word(codePage), Units(text)}); }

// A tagged part: its tag, then the first and last character.
struct Part {
    Tag tag;
    DWORD start = 0;
    DWORD end = 0;
};

// A tagged text: the code-paged text, its parts (24 bytes each) and its tags
// (16 bytes each), each array in CxArray form.
inline Bytes Tagged(const std::u16string& text, WORD codePage = 1252, const std::vector<Part>& parts = {},
                    const std::vector<Tag>& tags = {})
{
    Bytes all = Cat({Wcp(text, codePage), Dword(24), Dword(DWORD(parts.size())), Dword(0)});
    for (const Part& p : parts) {
        const Bytes b = Cat({TagBytes(p.tag), Dword(p.start), Dword(p.end)});
        all.insert(all.end(), b.begin(), b.end());
    }
    const Bytes t = Tags(tags);
    all.insert(all.end(), t.begin(), t.end());
    return all;
}

// A list: DWORD count, then the elements.
inline Bytes List(const std::vector<Bytes>& elements)
{
    return Cat({Dword(DWORD(elements.size())), Join(elements)});
}

// The platform's string form: a length below 255 in a byte; else 0xFF and
// 16 bits; else 0xFF, 0xFFFF and 32 bits.
inline Bytes CStr(const std::string& s)
{
    Bytes all;
    if (s.size() < 255) all = Byte(BYTE(s.size()));
    else if (s.size() < 0xFFFE) all = Cat({Byte(0xFF), Word(WORD(s.size()))});
    else all = Cat({Byte(0xFF), Word(0xFFFF), Dword(DWORD(s.size()))});
    all.insert(all.end(), s.begin(), s.end());
    return all;
}

// The platform's string-array form: the count in 16 bits (or 0xFFFF and 32
// bits), then the strings.
inline Bytes CStrArray(const std::vector<std::string>& strings)
{
    Bytes all = strings.size() < 0xFFFF ? Word(WORD(strings.size())) : Cat({Word(0xFFFF), Dword(DWORD(strings.size()))});
    for (const std::string& s : strings) {
        const Bytes b = CStr(s);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

// A CxArray of raw elements.
inline Bytes CxArr(DWORD elementSize, DWORD count, DWORD growBy, const Bytes& raw)
{
    return Cat({Dword(elementSize), Dword(count), Dword(growBy), raw});
}

}  // namespace ars
