// Files of the media item (type 1005), the dictation (type 5) and the media
// list (type 40) written byte by byte for the tests, apart from the classes
// under test, with a course tree to put them in.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ResourceFileBytes.h"
#include "TestFolder.h"

namespace media {

using namespace ars;

// A media reference: kind, type, media id (7 bytes).
struct Ref {
    BYTE kind = 0;
    WORD type = 0;
    DWORD id = 0;
};

inline Bytes RefBytes(const Ref& r) { return Cat({Byte(r.kind), Word(r.type), Dword(r.id)}); }

// A media item; with flag 1 only the head, the number and the flag are written.
struct Item {
    DWORD version = 1;
    std::vector<Tag> tags;
    DWORD reference = 0;
    BYTE flag = 0;
    Ref media;
    std::u16string text;
    std::vector<Part> parts;
    std::vector<std::pair<BYTE, std::u16string>> translations;
    std::string further;
    Bytes first, second;
};

// The translations as a new text collection stores them: count, sorted flag
// 0, the language keys (grow-by 20) and the texts (code page 1252).
inline Bytes Translations(const std::vector<std::pair<BYTE, std::u16string>>& texts)
{
    Bytes all = Cat({Dword(DWORD(texts.size())), Byte(0)});
    if (texts.empty()) return all;
    Bytes keys;
    for (const auto& t : texts) keys.push_back(t.first);
    all = Cat({all, CxArr(1, DWORD(texts.size()), 20, keys)});
    for (const auto& t : texts) all = Cat({all, Wcp(t.second)});
    return all;
}

inline Bytes ItemBytes(const Item& i)
{
    const Bytes head = Cat({Head(i.version, i.tags), Dword(i.reference), Byte(i.flag)});
    if (i.flag == 1) return head;
    return Cat({head, RefBytes(i.media), Tagged(i.text, 1252, i.parts), Translations(i.translations), CStr(i.further),
                CxArr(1, DWORD(i.first.size()), 0, i.first), CxArr(1, DWORD(i.second.size()), 0, i.second)});
}

// A media item that only names another (reference form).
inline Item Reference(DWORD number, DWORD version = 1)
{
    Item i;
    i.version = version;
    i.reference = number;
    i.flag = 1;
    return i;
}
// A media item with media and a further text.
inline Item WithMedia(const Ref& media, const std::string& further = "x", DWORD version = 1)
{
    Item i;
    i.version = version;
    i.media = media;
    i.further = further;
    return i;
}

// A dictation sentence: linked resource, texts, own media.
struct Sentence {
    DWORD linked = 0;
    std::vector<std::u16string> texts;
    Ref media;
};

inline Bytes Dictation(const std::vector<Sentence>& sentences, BYTE group = 0, const std::vector<Tag>& tags = {},
                       const std::u16string& caption = u"", DWORD typeId = 5)
{
    std::vector<Bytes> all;
    for (const Sentence& s : sentences) {
        std::vector<Bytes> texts;
        for (const auto& t : s.texts) texts.push_back(Tagged(t));
        all.push_back(Cat({Dword(s.linked), List(texts), RefBytes(s.media)}));
    }
    return Cat({Head(1, tags), Dword(typeId), Byte(group), Wcp(caption), List(all)});
}

// A part of a media-list item: value, flag, media items, own media item.
struct ListPart {
    WORD value = 0;
    BYTE flag = 0;
    std::vector<Item> items;
    Item own;
};

struct ListItem {
    Item media;
    std::vector<ListPart> first, second;
    std::vector<Ref> refs;
    std::vector<Tag> tags;
};

inline Bytes PartBytes(const ListPart& p)
{
    std::vector<Bytes> items;
    for (const Item& i : p.items) items.push_back(ItemBytes(i));
    return Cat({Word(p.value), Byte(p.flag), List(items), ItemBytes(p.own)});
}

inline Bytes ListItemBytes(const ListItem& i)
{
    std::vector<Bytes> first, second, refs;
    for (const ListPart& p : i.first) first.push_back(PartBytes(p));
    for (const ListPart& p : i.second) second.push_back(PartBytes(p));
    for (const Ref& r : i.refs) refs.push_back(RefBytes(r));
    return Cat({ItemBytes(i.media), List(first), List(second), List(refs), Tags(i.tags)});
}

inline Bytes MediaList(const std::vector<ListItem>& items, BYTE group = 0, DWORD version = 1,
                       const std::vector<Tag>& tags = {}, DWORD typeId = 40)
{
    std::vector<Bytes> all;
    for (const ListItem& i : items) all.push_back(ListItemBytes(i));
    return Cat({Head(version, tags), Dword(typeId), Byte(group), List(all)});
}

// A course tree: files under the test folder by path with slashes, their
// folders made first.
inline void Put(const TestFolder& folder, const std::string& rel, const std::string& bytes)
{
    const size_t slash = rel.rfind('/');
    if (slash != std::string::npos) folder.MakeFolder(rel.substr(0, slash));
    folder.Put(rel, bytes);
}
inline void Put(const TestFolder& folder, const std::string& rel, const Bytes& bytes) { Put(folder, rel, Text(bytes)); }

// "C%04d/r%07d/r%07d.ars" of course, type and number.
inline std::string ResourceFile(DWORD course, DWORD type, DWORD number, const char* ext = "ars")
{
    char name[64];
    std::snprintf(name, sizeof name, "C%04u/r%07u/r%07u.%s", unsigned(course), unsigned(type), unsigned(number), ext);
    return name;
}

// "C%04d/r%07d/Q%d/" and the file name of a media file.
inline std::string MediaFile(DWORD course, DWORD type, int quality, const std::string& name)
{
    char path[64];
    std::snprintf(path, sizeof path, "C%04u/r%07u/Q%d/", unsigned(course), unsigned(type), quality);
    return path + name;
}

// The Windows-style form of a path with slashes under the folder.
inline std::string Win(const TestFolder& folder, std::string rel)
{
    for (char& c : rel)
        if (c == '/') c = '\\';
    return folder.Win(rel).str();
}

}  // namespace media
