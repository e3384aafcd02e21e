// Files of the pictures (type 1010), phonetics (10), sentences (28), riddle
// (21), composition (14) and named group entry (2000) written byte by byte
// for the tests, apart from the classes under test.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "MediaResourceBytes.h"

namespace grpbytes {

using namespace media;

using Texts = std::vector<std::pair<BYTE, std::u16string>>;  // language -> text

// Joins each value's Dword encoding in order; an empty vector gives no bytes.
inline Bytes DwordList(const std::vector<DWORD>& values)
{
    Bytes out;
    for (DWORD v : values) out = Cat({out, Dword(v)});
    return out;
}

// A phonetics word: flag, two word strings, its tagged text, its media items.
struct PhWord {
    // Written as a byte before the word's strings.
    BYTE flag = 0;
    std::u16string first, second, text;
    std::vector<Item> media;
};

// Layout: head with the tags, type id, group byte, tagged rule text, then the list of words. Each
// word is its flag, the first string with code page 1250, the second string, the tagged text and a
// list of its media items. typeId is changed only to write a file whose id does not match the
// class.
inline Bytes PhoneticsFile(const std::vector<PhWord>& words, BYTE group = 0, const std::vector<Tag>& tags = {},
                           const std::u16string& rule = u"", DWORD typeId = 10)
{
    std::vector<Bytes> all;
    for (const PhWord& w : words) {
        std::vector<Bytes> items;
        for (const Item& i : w.media) items.push_back(ItemBytes(i));
        all.push_back(Cat({Byte(w.flag), Wcp(w.first, 1250), Wcp(w.second), Tagged(w.text), List(items)}));
    }
    return Cat({Head(1, tags), Dword(typeId), Byte(group), Tagged(rule), List(all)});
}

// Same head, id and group as PhoneticsFile but with no rule text; the list holds the items
// directly.
inline Bytes SentencesFile(const std::vector<Item>& sentences, BYTE group = 0, const std::vector<Tag>& tags = {},
                           DWORD typeId = 28)
{
    std::vector<Bytes> all;
    for (const Item& i : sentences) all.push_back(ItemBytes(i));
    return Cat({Head(1, tags), Dword(typeId), Byte(group), List(all)});
}

struct Clue {
    std::u16string text;
    Ref media;
};

// The two groups are bytes after the id and the caption uses code page 1251. The fixed texts
// "first" and "second" (the latter with 1250) come before the clue list, and each clue is its
// tagged text, then its media reference.
inline Bytes RiddleFile(const std::vector<Clue>& clues, BYTE first = 0, BYTE second = 0,
                        const std::vector<Tag>& tags = {}, const std::u16string& caption = u"", DWORD typeId = 21)
{
    std::vector<Bytes> all;
    for (const Clue& c : clues) all.push_back(Cat({Tagged(c.text), RefBytes(c.media)}));
    return Cat({Head(1, tags), Dword(typeId), Byte(first), Byte(second), Wcp(caption, 1251), Tagged(u"first"),
                Tagged(u"second", 1250), List(all)});
}

using TextArray = std::vector<std::u16string>;

// A list of Wcp strings. ArrayList nests these, so an empty inner array still writes its own empty
// list.
inline Bytes WcpArray(const TextArray& texts)
{
    std::vector<Bytes> all;
    for (const auto& t : texts) all.push_back(Wcp(t));
    return List(all);
}

inline Bytes ArrayList(const std::vector<TextArray>& arrays)
{
    std::vector<Bytes> all;
    for (const TextArray& a : arrays) all.push_back(WcpArray(a));
    return List(all);
}

// Fields are written in declaration order, so the two WORDs and the group sit right after the
// value, before any text; lists[0] to lists[2] become three array lists.
struct Composition {
    DWORD value = 0;
    WORD first = 0, second = 0;
    BYTE group = 0;
    std::u16string firstText, secondText;
    TextArray texts;
    std::vector<TextArray> lists[3];
    std::vector<Ref> media;
    std::u16string tagged;
};

inline Bytes CompositionFile(const Composition& c, const std::vector<Tag>& tags = {}, DWORD typeId = 14)
{
    std::vector<Bytes> media;
    for (const Ref& r : c.media) media.push_back(RefBytes(r));
    return Cat({Head(1, tags), Dword(typeId), Dword(c.value), Word(c.first), Word(c.second), Byte(c.group),
                Wcp(c.firstText), Wcp(c.secondText), WcpArray(c.texts), ArrayList(c.lists[0]), ArrayList(c.lists[1]),
                ArrayList(c.lists[2]), List(media), Tagged(c.tagged)});
}

// firstCodePage applies only to texts[0]; the other three texts use Tagged's default.
struct Picture {
    BYTE group = 0;
    std::array<std::u16string, 4> texts;
    std::array<Texts, 4> translations;
    Ref picture;
    std::vector<std::u16string> keywords;
    WORD firstCodePage = 1252;
};

// Each text is followed by its translations. The picture reference sits between the third pair and
// the fourth, and the keywords come last as a list of tagged texts.
inline Bytes PicturesFile(const Picture& p, const std::vector<Tag>& tags = {}, DWORD typeId = 1010)
{
    std::vector<Bytes> keywords;
    for (const auto& k : p.keywords) keywords.push_back(Tagged(k));
    return Cat({Head(1, tags), Dword(typeId), Byte(p.group), Tagged(p.texts[0], p.firstCodePage),
                Translations(p.translations[0]), Tagged(p.texts[1]), Translations(p.translations[1]),
                Tagged(p.texts[2]), Translations(p.translations[2]), RefBytes(p.picture), Tagged(p.texts[3]),
                Translations(p.translations[3]), List(keywords)});
}

// A number list under its key, with its grow-by.
struct NumberList {
    // Keys may repeat; NumberLists writes them in the given order.
    DWORD key;
    std::vector<DWORD> numbers;
    DWORD growBy = 0;
};

// The number lists as a collection stores them: count, sorted flag, the keys
// (grow-by 20), each list.
inline Bytes NumberLists(const std::vector<NumberList>& lists, BYTE sorted = 0)
{
    // With no list the result is only the count 0 and the flag, 5 bytes. Example: {{1002, {7, 8,
    // 9}, 5}} gives count 1, the flag, a key array [1002] with grow-by 20, then the array 7, 8, 9
    // with grow-by 5.
    Bytes out = Cat({Dword(DWORD(lists.size())), Byte(sorted)});
    if (lists.empty()) return out;
    std::vector<DWORD> keys;
    for (const NumberList& l : lists) keys.push_back(l.key);
    out = Cat({out, CxArr(4, DWORD(keys.size()), 20, DwordList(keys))});
    for (const NumberList& l : lists)
        out = Cat({out, CxArr(4, DWORD(l.numbers.size()), l.growBy, DwordList(l.numbers))});
    return out;
}

struct Named {
    BYTE group = 0;
    DWORD order = 0;
    Texts names;
    Ref media;
    std::vector<NumberList> lists;
};

// Order: head, id, group byte, order Dword, names as translations, media reference, number lists.
inline Bytes NamedFile(const Named& n, const std::vector<Tag>& tags = {}, DWORD typeId = 2000)
{
    return Cat({Head(1, tags), Dword(typeId), Byte(n.group), Dword(n.order), Translations(n.names), RefBytes(n.media),
                NumberLists(n.lists)});
}

}  // namespace grpbytes
