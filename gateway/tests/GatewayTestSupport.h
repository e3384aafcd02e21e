// What the gateway's tests share: a course tree written into the test folder
// (Content.ini, info files, resource files, lesson files), keys, and the
// guard that closes the course at the end of a test (the state is the
// process's).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveBytes.h"
#include "CKeyedObArray.h"
#include "CResMedia2000Entry.h"
#include "CxArray.h"
#include "Coursebase.h"
#include "TestFolder.h"

namespace gatewaytest {

// cgClose when the test ends, whatever it asserted.
struct CloseAtEnd {
    CloseAtEnd() = default;
    ~CloseAtEnd() { cgClose(); }
    CloseAtEnd(const CloseAtEnd&) = delete;
    CloseAtEnd& operator=(const CloseAtEnd&) = delete;
};

inline CDisciplineKey Key(DWORD id, DWORD rootKind = CDisciplineKey::ROOT_LOCAL, BYTE quality = 1)
{
    CDisciplineKey key;
    key.m_dwDisciplineId = id;
    key.m_dwRootKind = rootKind;
    key.m_byPreferredQuality = quality;
    return key;
}

inline std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Lines joined with CR LF, as an INI file is written.
inline std::string IniText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A discipline section: "[%03d]" of n, its id, Type and Param, and more lines.
inline std::vector<std::string> Section(int n, const std::string& id, const std::string& type,
                                        const std::string& param = "14", const std::vector<std::string>& more = {})
{
    char name[16];
    std::snprintf(name, sizeof name, "[%03d]", n);
    std::vector<std::string> lines = {name, "Discipline=" + id, "Type=" + type, "Param=" + param};
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// A type-2000 entry of an info file.
struct Entry {
    DWORD number;
    BYTE group;
    std::u16string name;  // in language 14
};

// r0002000.ari: the entries in the keyed-collection form.
inline std::string NamesFile(const std::vector<Entry>& entries)
{
    CKeyedObArray<DWORD, CResMedia2000Entry> list;
    for (const Entry& e : entries) {
        CResMedia2000Entry* entry = list.AddNew(e.number);
        entry->m_byGroup = e.group;
        entry->m_Name.Add(14)->m_Text = e.name.c_str();
        entry->m_Media = CMediaRef(CMediaRef::KIND_PICTURE, 2000, e.number);
    }
    return Text(Store(list));
}

// A plain info list: group byte -> resource numbers.
inline std::string PlainFile(const std::vector<std::pair<BYTE, std::vector<DWORD>>>& groups)
{
    CKeyedObArray<BYTE, CxArray<DWORD>> list;
    for (const auto& [group, ids] : groups) {
        CxArray<DWORD>* record = list.AddNew(group);
        for (DWORD id : ids) record->Add(id);
    }
    return Text(Store(list));
}

// A course root "course" in a test folder.
class CourseTree {
public:
    void Ini(const std::vector<std::string>& lines) const
    {
        folder.MakeFolder("course");
        folder.Put("course/Content.ini", IniText(lines));
    }
    // The root's Windows-style path, without a trailing backslash.
    CString Root() const { return folder.Win("course"); }
    // "course/D%03d" of the id, made.
    std::string Discipline(DWORD id) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "course/D%03u", static_cast<unsigned>(id));
        folder.MakeFolder(name);
        return name;
    }
    // The discipline's r0002000.ari.
    void Names(DWORD id, const std::vector<Entry>& entries) const
    {
        folder.Put(Discipline(id) + "/r0002000.ari", NamesFile(entries));
    }
    TestFolder folder;
};

}  // namespace gatewaytest
