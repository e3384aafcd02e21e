// Files of the video questions (type 8), the video with paragraphs (1003),
// the picture exercises (9, 17, 19, 20) and the picture with positions
// (1006) written byte by byte for the tests, apart from the classes under
// test.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "MediaResourceBytes.h"
#include "ResourceFileBytes.h"

namespace picvid {

using namespace ars;
using media::Ref;
using media::RefBytes;
using media::Translations;

// A paragraph tag of a question: paragraph number in the high 16 bits of the
// first value, 1003 in the low ones, the video's number as second value.
inline Tag ParagraphTag(DWORD paragraph, DWORD video, WORD kind = 0)
{
    return {kind, (paragraph << 16) | 1003, video};
}
// A tag of the resource naming a resource of the type by its number.
inline Tag Names(DWORD type, DWORD number) { return {3, type, number}; }

struct Question {
    std::u16string text;
    std::vector<Tag> tags;
    std::vector<std::u16string> first, second;
};

inline Bytes TaggedList(const std::vector<std::u16string>& texts)
{
    std::vector<Bytes> all;
    for (const auto& t : texts) all.push_back(Tagged(t));
    return List(all);
}

inline Bytes QuestionBytes(const Question& q)
{
    return Cat({Tagged(q.text, 1252, {}, q.tags), TaggedList(q.first), TaggedList(q.second)});
}

// Type 8: head, DWORD 8, group, the questions.
inline Bytes VideoQuestions(const std::vector<Question>& questions, const std::vector<Tag>& tags = {}, BYTE group = 0,
                            DWORD typeId = 8, DWORD version = 1)
{
    std::vector<Bytes> all;
    for (const Question& q : questions) all.push_back(QuestionBytes(q));
    return Cat({Head(version, tags), Dword(typeId), Byte(group), List(all)});
}
// n questions without tags.
inline Bytes Questions(size_t n, BYTE group = 0, const std::vector<Tag>& tags = {})
{
    return VideoQuestions(std::vector<Question>(n, Question{u"q", {}, {u"a"}, {}}), tags, group);
}

struct Paragraph {
    std::u16string text;
    std::vector<std::pair<BYTE, std::u16string>> translations;
};

// Type 1003: head, DWORD 1003, the paragraphs, the video, the title, the picture.
inline Bytes VideoPicture(const std::vector<Paragraph>& paragraphs, const Ref& video, const Ref& picture,
                          const std::u16string& title = u"", const std::vector<Tag>& tags = {}, DWORD typeId = 1003,
                          WORD titleCodePage = 1252)
{
    std::vector<Bytes> all;
    for (const Paragraph& p : paragraphs) all.push_back(Cat({Tagged(p.text), Translations(p.translations)}));
    return Cat({Head(1, tags), Dword(typeId), List(all), RefBytes(video), Wcp(title, titleCodePage), RefBytes(picture)});
}
// n paragraphs of text "p" (the empty text where empty lists it, counted from 1).
inline Bytes Paragraphs(size_t n, const std::vector<size_t>& empty = {})
{
    std::vector<Paragraph> all(n, Paragraph{u"p", {}});
    for (size_t e : empty) all[e - 1].text.clear();
    return VideoPicture(all, {3, 1003, 1}, {2, 1003, 1});
}

// Type 9: head, DWORD 9, group, texts, strings, media.
inline Bytes PictureWordAssociation(const Ref& media, const std::vector<std::string>& strings = {}, BYTE group = 0,
                                    const std::vector<std::u16string>& texts = {}, const std::vector<Tag>& tags = {},
                                    DWORD typeId = 9)
{
    return Cat({Head(1, tags), Dword(typeId), Byte(group), TaggedList(texts), CStrArray(strings), RefBytes(media)});
}

struct CardEntry {
    DWORD key = 0;
    std::vector<DWORD> values;
    DWORD growBy = 0;
};

inline Bytes DwordBytes(const std::vector<DWORD>& values)
{
    Bytes out;
    for (DWORD v : values) out = Cat({out, Dword(v)});
    return out;
}

inline Bytes CardEntries(const std::vector<CardEntry>& entries)
{
    std::vector<Bytes> all;
    for (const CardEntry& e : entries)
        all.push_back(Cat({Dword(e.key), CxArr(4, DWORD(e.values.size()), e.growBy, DwordBytes(e.values))}));
    return List(all);
}

// Type 17: head, DWORD 17, group, the two entry lists.
inline Bytes CulturalCard(const std::vector<CardEntry>& a, const std::vector<CardEntry>& b = {}, BYTE group = 0,
                          DWORD typeId = 17)
{
    return Cat({Head(), Dword(typeId), Byte(group), CardEntries(a), CardEntries(b)});
}

// Type 19: head, DWORD 19, value, picture number, group, position ids, strings.
inline Bytes PicturePositions(DWORD picture, const std::vector<DWORD>& positions, BYTE group = 0,
                              const std::vector<std::string>& strings = {}, DWORD value = 0, DWORD typeId = 19,
                              DWORD growBy = 0)
{
    return Cat({Head(), Dword(typeId), Dword(value), Dword(picture), Byte(group),
                CxArr(4, DWORD(positions.size()), growBy, DwordBytes(positions)), CStrArray(strings)});
}

struct Tile {
    Ref media;
    std::u16string text;
};

// Type 20: head, DWORD 20, value, group, the tiles.
inline Bytes PatchWork(const std::vector<Tile>& tiles, BYTE group = 0, DWORD value = 0, DWORD typeId = 20)
{
    std::vector<Bytes> all;
    for (const Tile& p : tiles) all.push_back(Cat({RefBytes(p.media), Tagged(p.text)}));
    return Cat({Head(), Dword(typeId), Dword(value), Byte(group), List(all)});
}

struct Position {
    DWORD id = 0;
    DWORD first = 0, second = 0;
    std::u16string label;
    WORD third = 0;
    DWORD fourth = 0, fifth = 0;
};

// The keyed-collection form of the positions: count, sorted flag, and when
// there are any the ids in CxArray form and each position.
inline Bytes PositionList(const std::vector<Position>& positions, BYTE sorted = 0, DWORD growBy = 20)
{
    Bytes out = Cat({Dword(DWORD(positions.size())), Byte(sorted)});
    if (positions.empty()) return out;
    std::vector<DWORD> ids;
    for (const Position& p : positions) ids.push_back(p.id);
    out = Cat({out, CxArr(4, DWORD(ids.size()), growBy, DwordBytes(ids))});
    for (const Position& p : positions)
        out = Cat({out, Dword(p.first), Dword(p.second), Wcp(p.label), Word(p.third), Dword(p.fourth), Dword(p.fifth)});
    return out;
}

// Type 1006: head, DWORD 1006, picture, positions, text, strings.
inline Bytes Media1006(const Ref& picture, const std::vector<Position>& positions = {}, BYTE sorted = 0,
                       const std::u16string& text = u"", const std::vector<std::string>& strings = {},
                       DWORD typeId = 1006)
{
    return Cat({Head(), Dword(typeId), RefBytes(picture), PositionList(positions, sorted), Wcp(text), CStrArray(strings)});
}
// A picture with positions of these ids.
inline Bytes Positions(const std::vector<DWORD>& ids)
{
    std::vector<Position> all;
    for (DWORD id : ids) all.push_back(Position{id, 1, 2, u"l", 3, 4, 5});
    return Media1006({2, 1006, 1}, all);
}

}  // namespace picvid
