/*
 * Tests for three things: the scan that finds one type's resource files below a course folder, the
 * grammar flag read from a resource's tags, and the writer of the plain type-1 info file.
 * WordAssociation and PlainInfos build a resource file and the info bytes expected from it. PutAll
 * writes the files into a TestFolder. The scan tests record each path and number the callback
 * receives. The writer tests compare the written file with PlainInfos, load it back through
 * CResWordAssociationInfos, and use folder snapshots, injected write and commit faults and a
 * self-linked folder to check that a failed run leaves the disk unchanged.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "CResInfoWriter.h"
#include "CResWordAssociation.h"
#include "CResWordAssociationInfos.h"
#include "FailureCause.h"
#include "FileFaults.h"
#include "ResourceFileBytes.h"
#include "TestFolder.h"

using namespace ars;

namespace {

// A type-1 file with the group byte and one text in each list.
Bytes WordAssociation(BYTE group, const std::vector<Tag>& tags = {})
{
    // The DWORD after the head is the type id: the typeTwo case below puts 2 there, and the writer
    // leaves that file out.
    return Cat({Head(1, tags), Dword(1), Dword(0x11223344), Byte(group), List({Tagged(u"a")}), List({Tagged(u"b")})});
}

// The info file of a plain list: count, sorted flag 0, keys (grow-by 20),
// then each group's numbers (grow-by 0).
Bytes PlainInfos(const std::vector<std::pair<BYTE, std::vector<DWORD>>>& groups)
{
    // The count and a sorted flag of 0 make five bytes, and an empty list ends there, as in the
    // "empty scan: five bytes" case.
    Bytes out = Cat({Dword(DWORD(groups.size())), Byte(0)});
    if (groups.empty()) return out;
    Bytes keys;
    for (const auto& g : groups) keys.push_back(g.first);
    // Keys have element size 1 (one group byte each) and keep the order given, so
    // {{7,{1,3}},{3,{2}}} gives the keys 7 then 3.
    out = Cat({out, CxArr(1, DWORD(groups.size()), 20, keys)});
    for (const auto& g : groups) {
        Bytes numbers;
        for (DWORD n : g.second) numbers = Cat({numbers, Dword(n)});
        // Each group's numbers are DWORDs, so the element size is 4, followed by the count of
        // numbers in that group.
        out = Cat({out, CxArr(4, DWORD(g.second.size()), 0, numbers)});
    }
    return out;
}

using Files = std::vector<std::pair<std::string, Bytes>>;

// The part of a path before its last slash is made as a folder first, so
// "C0000/r0000001/r0000001.ars" gets C0000/r0000001 before the write; a path with no slash goes
// straight into the test folder.
void PutAll(const TestFolder& folder, const Files& files)
{
    for (const auto& [rel, bytes] : files) {
        const size_t slash = rel.rfind('/');
        if (slash != std::string::npos) folder.MakeFolder(rel.substr(0, slash));
        folder.Put(rel, Text(bytes));
    }
}

}  // namespace

TEST(CResInfoWriter, ScanOrderAndNumbers)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        // Paths below the scan folder (backslashes) and numbers, in visit order.
        std::vector<std::pair<std::string, DWORD>> visits;
    };
    // The file number is read with atoi from the seven characters after "r", and the type folder
    // must be r0000001 directly below a course folder; the left-out case covers a wrong type
    // folder, six and eight digits, .arh, an x prefix, a wrong depth and a subfolder.
    const Case cases[] = {
        {"r0000042.ars in C0003 is 42", {"C0003/r0000001/r0000042.ars"}, {{"C0003\\r0000001\\r0000042.ars", 42}}},
        {"listed twice when two course folders hold it",
         {"C0003/r0000001/r0000042.ars", "C0000/r0000001/r0000042.ars"},
         {{"C0000\\r0000001\\r0000042.ars", 42}, {"C0003\\r0000001\\r0000042.ars", 42}}},
        {"folders and files in name order, ignoring case",
         {"Zed/r0000001/r0000005.ars", "abc/R0000001/R0000009.ARS", "abc/R0000001/r0000007.ars"},
         {{"abc\\r0000001\\r0000007.ars", 7}, {"abc\\r0000001\\R0000009.ARS", 9}, {"Zed\\r0000001\\r0000005.ars", 5}}},
        {"other types, names and places left out",
         {"C0000/r0000002/r0000001.ars", "C0000/r0000001/r000001.ars", "C0000/r0000001/r00000001.ars",
          "C0000/r0000001/r0000001.arh", "C0000/r0000001/x0000001.ars", "C0000/r0000001.ars", "r0000001/r0000001.ars",
          "C0000/r0000001/sub/r0000001.ars"},
         {}},
        {"the number as atoi reads the seven characters", {"C0000/r0000001/r00012ab.ars", "C0000/r0000001/rabc0001.ars"},
         {{"C0000\\r0000001\\r00012ab.ars", 12}, {"C0000\\r0000001\\rabc0001.ars", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        // Each file holds one byte because only names are checked here.
        for (const std::string& rel : c.files) PutAll(folder, {{rel, Bytes{1}}});
        // A folder the scan enters but that holds nothing of the type.
        folder.MakeFolder("empty");
        std::vector<std::pair<std::string, DWORD>> seen;
        const CString root = folder.WinFolder();
        EXPECT_TRUE(CResInfoWriter::Scan(root, 1, [&](const CString& path, DWORD number) {
            // Every visited path must begin with the root exactly as passed; only the rest is
            // compared.
            EXPECT_EQ(std::string(path.Left(root.GetLength()).c_str()), std::string(root.c_str()));
            seen.emplace_back(std::string(path.Mid(root.GetLength()).c_str()), number);
            return true;
        }));
        // The same without the trailing backslash.
        std::vector<std::pair<std::string, DWORD>> again;
        // Cutting these paths at the length of the root with its trailing backslash gives the same
        // relative paths only if the scan adds the separator itself.
        EXPECT_TRUE(CResInfoWriter::Scan(folder.Win(), 1, [&](const CString& path, DWORD number) {
            again.emplace_back(std::string(path.Mid(root.GetLength()).c_str()), number);
            return true;
        }));
        // C0000 comes before C0003 even though C0003 is written first, so the order comes from the
        // scan and not from creation order.
        EXPECT_EQ(seen, c.visits);
        EXPECT_EQ(again, c.visits);
    }
}

TEST(CResInfoWriter, ScanGoesOnAfterAFailedVisit)
{
    struct Case {
        const char* name;
        const char* missing;  // the scan folder, below the test folder
        std::vector<bool> answers;
        bool result;
    };
    const Case cases[] = {
        {"all loaded", "", {true, true}, true},
        {"first failed, second still visited", "", {false, true}, false},
        {"last failed", "", {true, false}, false},
        {"missing scan folder: nothing visited", "nowhere", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        PutAll(folder, {{"C0000/r0000001/r0000001.ars", Bytes{1}}, {"C0001/r0000001/r0000002.ars", Bytes{1}}});
        size_t visits = 0;
        const bool result = CResInfoWriter::Scan(folder.Win(c.missing), 1, [&](const CString&, DWORD) {
            // The callback returns the case's answers in turn and counts every call, so visits
            // equals answers.size() only when the scan makes exactly that many calls; with an
            // empty answer list it expects no call at all.
            return visits < c.answers.size() ? bool(c.answers[visits++]) : (++visits, true);
        });
        // One false answer makes the whole result false, but as the counts show, the other file is
        // still visited.
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(visits, c.answers.size());
    }
}

TEST(CResInfoWriter, GrammarFlag)
{
    struct Case {
        const char* name;
        std::vector<Tag> tags;
        BYTE flag;
    };
    // The flag is 1 only when a tag of kind 3 has 1002 as its first value; 1002 as a second value,
    // or under kind 2, gives 0.
    const Case cases[] = {
        {"no tag", {}, 0},
        {"kind 3, first 1002", {{3, 1002, 0}}, 1},
        {"kind 3 first 1001 and kind 2 first 1002", {{3, 1001, 0}, {2, 1002, 0}}, 0},
        {"second of several", {{3, 1001, 0}, {3, 1002, 4}}, 1},
        {"1002 as second value", {{3, 7, 1002}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResWordAssociation r;
        // The first value goes in the low 32 bits and the second in the high 32 bits, so {3, 7,
        // 1002} packs to (1002 << 32) | 7 with a first value of 7.
        for (const Tag& t : c.tags) r.m_Tags.Add(CxWTag(t.kind, LONGLONG((ULONGLONG(t.second) << 32) | t.first)));
        EXPECT_EQ(CResInfoWriter::GrammarFlag(r), c.flag);
    }
}

// The plain writer through type 1: the info file's bytes, the result, and the
// reader's view of it.
TEST(CResWordAssociationInfos, GenerateBytes)
{
    struct Case {
        const char* name;
        Files files;
        Bytes info;
        bool result;
    };
    // A file whose type id is 2, with empty lists.
    const Bytes typeTwo = Cat({Head(), Dword(2), Dword(0), Byte(1), List({}), List({})});
    const Bytes whole = WordAssociation(5);
    // Dropping the last byte cuts the second text list short.
    const Bytes truncated(whole.begin(), whole.end() - 1);
    // Numbers are kept per group in scan order, and keys in the order they are first seen. A file
    // that fails to load is skipped, the info file is still written, and the result is false.
    const Case cases[] = {
        {"empty scan: five bytes", {}, Cat({Dword(0), Byte(0)}), true},
        {"group bytes 7, 3, 7 give keys 7, 3",
         {{"C0000/r0000001/r0000001.ars", WordAssociation(7)},
          {"C0000/r0000001/r0000002.ars", WordAssociation(3)},
          {"C0000/r0000001/r0000003.ars", WordAssociation(7)}},
         PlainInfos({{7, {1, 3}}, {3, {2}}}), true},
        {"group byte 0 is a key", {{"C0000/r0000001/r0000009.ars", WordAssociation(0)}}, PlainInfos({{0, {9}}}), true},
        {"r0000042.ars in C0003 is 42", {{"C0003/r0000001/r0000042.ars", WordAssociation(4)}}, PlainInfos({{4, {42}}}),
         true},
        {"listed twice from two course folders",
         {{"C0000/r0000001/r0000042.ars", WordAssociation(4)}, {"C0003/r0000001/r0000042.ars", WordAssociation(4)}},
         PlainInfos({{4, {42, 42}}}), true},
        {"a type-1 file holding type id 2 is left out, the file written, false",
         {{"C0000/r0000001/r0000001.ars", WordAssociation(7)}, {"C0000/r0000001/r0000002.ars", typeTwo}},
         PlainInfos({{7, {1}}}), false},
        {"a truncated file is left out",
         {{"C0000/r0000001/r0000001.ars", truncated}, {"C0000/r0000001/r0000002.ars", WordAssociation(7)}},
         PlainInfos({{7, {2}}}), false},
        {"only bad files: an empty list, false", {{"C0000/r0000001/r0000001.ars", Bytes{}}}, Cat({Dword(0), Byte(0)}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        PutAll(folder, c.files);
        folder.MakeFolder("out");
        // The scan root is passed with a trailing backslash and the destination without one.
        EXPECT_EQ(CResWordAssociationInfos::Generate(folder.WinFolder(), folder.Win("out")), c.result);
        // Exactly one file is written, r0000001.ari, even when the result is false.
        ASSERT_EQ(folder.List("out"), std::vector<std::string>{"r0000001.ari"});
        EXPECT_EQ(folder.Get("out/r0000001.ari"), Text(c.info));

        CResWordAssociationInfos list;
        ASSERT_TRUE(list.Load(folder.Win("out\\r0000001.ari")));
        EXPECT_FALSE(list.m_Infos.IsSorted());
        CxArray<DWORD> all;
        // GetIds(0, ...) is checked against the numbers of all groups joined in key order; for the
        // 7, 3, 7 case that is 1, 3, 2.
        ASSERT_TRUE(list.GetIds(0, &all));
        Bytes numbers;
        for (DWORD i = 0; i < all.GetSize(); ++i) numbers = Cat({numbers, Dword(all[i])});
        Bytes want;
        for (DWORD g = 0; g < list.m_Infos.GetCount(); ++g)
            for (DWORD i = 0; i < list.m_Infos.GetAt(g)->GetSize(); ++i) want = Cat({want, Dword(list.m_Infos.GetAt(g)->GetAt(i))});
        EXPECT_EQ(numbers, want);
    }
}

// A writer that cannot save, or a scan that cannot list a folder, leaves the
// folder as it was (an old info file too); a folder not listed is named.
TEST(CResWordAssociationInfos, GenerateFailureWritesNothing)
{
    struct Case {
        const char* name;
        const char* dest;
        bool oldFile;
        void (*arm)();
        const char* unlisted;  // a type folder made a link to itself, which cannot be listed
    };
    // FailWritesAfter(0) fails the first write; FailWritesAfter(3) lets writes pass before
    // failing, and FailCommitsAfter(0) refuses the commit.
    const Case cases[] = {
        {"missing destination folder", "missing", false, [] {}, nullptr},
        {"disk full, no old file", "out", false, [] { FileFaults::FailWritesAfter(0); }, nullptr},
        {"disk full over an old file", "out", true, [] { FileFaults::FailWritesAfter(3); }, nullptr},
        {"commit refused over an old file", "out", true, [] { FileFaults::FailCommitsAfter(0); }, nullptr},
        {"a type folder not listed, no old file", "out", false, [] {}, "C0001/r0000001"},
        {"a type folder not listed, over an old file", "out", true, [] {}, "C0001/r0000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        PutAll(folder, {{"C0000/r0000001/r0000001.ars", WordAssociation(7)}});
        folder.MakeFolder("out");
        if (c.oldFile) folder.Put("out/r0000001.ari", "old bytes");
        // C0001 is made before the first snapshot, so only the link differs during the run.
        if (c.unlisted) folder.MakeFolder("C0001");
        const auto before = folder.Snapshot();
        // The link goes before the snapshot after: the folder's walks stop at it.
        if (c.unlisted) {
            // The link named r0000001 points to itself, so listing it fails with "Too many levels
            // of symbolic links".
            ASSERT_EQ(::symlink("r0000001", folder.Linux(c.unlisted).c_str()), 0);
        }
        c.arm();
        // The cause is cleared so that the cause read below can only come from this Generate call.
        ClearFailureCause();
        const bool result = CResWordAssociationInfos::Generate(folder.WinFolder(), folder.Win(c.dest));
        // Faults are switched off before the unlink and the snapshot so that they are not
        // affected.
        FileFaults::Off();
        if (c.unlisted) {
            ASSERT_EQ(::unlink(folder.Linux(c.unlisted).c_str()), 0);
        }
        EXPECT_FALSE(result);
        // An equal snapshot means no new file was left behind and an old info file keeps its "old
        // bytes".
        EXPECT_EQ(folder.Snapshot(), before);
        if (c.unlisted) {
            const FailureCause cause = GetFailureCause();
            // The cause names the unlisted folder by its Windows path with a trailing backslash.
            EXPECT_EQ(std::string(cause.file.c_str()), folder.Win("C0001\\r0000001\\").str());
            EXPECT_EQ(cause.reason, "the folder cannot be read: Too many levels of symbolic links");
        }
    }
}
