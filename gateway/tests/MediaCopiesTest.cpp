/*
 * Tests how three resource kinds copy their media files between quality folders and how they
 * report missing files. Each resource is loaded from serialized bytes into a fresh object. Each
 * table case builds a tree in a temporary folder, loads the resource through Loaded, and calls
 * CopyMediaFiles or CheckContent. It then compares the resulting file map with the expected one.
 * Expected destinations map each path to the source path whose bytes it must hold, so one source
 * file can be expected under several qualities. The source tree, and for checks the checked tree,
 * must come out unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CArchive.h"
#include "CMemFile.h"
#include "CResDictation.h"
#include "CResMedia1005.h"
#include "CResMediaList.h"
#include "CxArray.h"
#include "MediaResourceBytes.h"
#include "TestFolder.h"

using namespace media;

namespace {

using Make = std::function<std::unique_ptr<CResource>()>;
// These factories give each case a new, empty resource of the right type, so no state carries over
// from one case to the next.
const Make kCopyMedia1005 = [] { return std::make_unique<CResMedia1005>(); };
const Make kCopyDictation = [] { return std::make_unique<CResDictation>(); };
const Make kCopyMediaList = [] { return std::make_unique<CResMediaList>(); };

using McFiles = std::map<std::string, std::string>;

// Builds a resource from its stored bytes. The bytes go into a memory file, an archive in load
// mode reads them through the resource's own Serialize, and the archive is closed before the
// object is returned.
std::unique_ptr<CResource> Loaded(const Make& make, const Bytes& bytes)
{
    std::unique_ptr<CResource> resource = make();
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    resource->Serialize(ar);
    ar.Close();
    return resource;
}

// Keeps the qualities in the order given. That order shows in the reports: {2, 1} lists Q2 before
// Q1.
std::unique_ptr<CxByteArray> Qualities(const std::vector<BYTE>& list)
{
    auto qualities = std::make_unique<CxByteArray>();
    for (BYTE q : list) qualities->Add(q);
    return qualities;
}

// The files (not the folders) under the folder with their bytes.
McFiles FilesOf(const TestFolder& folder)
{
    // Snapshot lists folders with a trailing slash. Dropping them lets the expected maps name
    // files only, so a folder created without files does not change the result.
    McFiles files;
    for (const auto& [name, bytes] : folder.Snapshot())
        if (name.back() != '/') files[name] = bytes;
    return files;
}

// A type-1005 file: a sound of its own in its folder, or no media.
std::string Item1005(DWORD soundId = 0) { return Text(ItemBytes(WithMedia({BYTE(soundId ? 1 : 0), 1005, soundId}))); }

// A media-list item with the item's media item number and references.
ListItem Entry(DWORD number, std::vector<Ref> refs, std::vector<ListPart> first = {}, std::vector<ListPart> second = {})
{
    // The item's own media item comes first, as a reference by number, followed by the two part
    // lists and the media references. Entry always leaves the last member empty.
    return ListItem{Reference(number), std::move(first), std::move(second), std::move(refs), {}};
}

}  // namespace

// Media copies from a source tree into an empty destination: the destination
// folder follows the requested quality, the source is the nearest quality
// that holds the file; a failed copy writes nothing.
TEST(MediaCopies, QualityTrees)
{
    // As the report paths in the check test show, MediaFile takes course, resource type, quality
    // and file name. ResourceFile takes course, type and number.
    const std::string video = MediaFile(1, 40, 2, "v0000004.mpg");
    const std::string sound1 = MediaFile(1, 40, 1, "s0000004.swf");
    const std::string sound2 = MediaFile(1, 40, 2, "s0000004.swf");
    const std::string item9 = ResourceFile(0, 1005, 9);
    const std::string sound17 = MediaFile(0, 1005, 1, "s0000017.swf");
    struct Case {
        const char* name;
        McFiles source;
        Make make;
        Bytes resource;
        DWORD id;
        std::vector<BYTE> qualities;
        bool result;
        // Each destination path maps to the source path whose bytes it must hold. The loop turns
        // this map into expected contents.
        McFiles destination;  // path -> source path of its bytes
    };
    // Both references carry the same id, which the cases expect under course folder 1 with file
    // number 4. Only the first member differs: the video is looked for as v0000004.mpg in Q3, the
    // sound as s0000004.swf.
    const Ref videoRef{3, 40, 0x00100004}, soundRef{1, 40, 0x00100004};
    // A case that returns false expects an empty destination, even when files met earlier were
    // found. A 1005 item whose media exists nowhere still returns true with nothing copied. A 1005
    // item in reference form copies nothing.
    const Case cases[] = {
        {"40: a video only in Q2 lands once in Q3",
         {{video, "V"}, {item9, Item1005()}},
         kCopyMediaList, MediaList({Entry(9, {videoRef})}), 0x00100001, {1, 2}, true,
         {{MediaFile(1, 40, 3, "v0000004.mpg"), video}, {item9, item9}}},
        {"40: a sound only in Q1 with qualities 1, 2 lands in Q1 and Q2",
         {{sound1, "S1"}, {item9, Item1005()}},
         kCopyMediaList, MediaList({Entry(9, {soundRef})}), 0x00100001, {1, 2}, true,
         {{sound1, sound1}, {MediaFile(1, 40, 2, "s0000004.swf"), sound1}, {item9, item9}}},
        {"40: a sound in Q1 and Q2 is taken from each",
         {{sound1, "S1"}, {sound2, "S2"}, {item9, Item1005()}},
         kCopyMediaList, MediaList({Entry(9, {soundRef})}), 0x00100001, {2, 1}, true,
         {{sound1, sound1}, {sound2, sound2}, {item9, item9}}},
        {"40: the resource's course and type name the destination",
         {{sound1, "S1"}, {item9, Item1005()}},
         kCopyMediaList, MediaList({Entry(9, {soundRef})}), 0x00300001, {1}, true,
         {{MediaFile(3, 40, 1, "s0000004.swf"), sound1}, {item9, item9}}},
        {"40: the parts' 1005 files land beside, with their media",
         {{item9, Item1005()}, {ResourceFile(0, 1005, 10), Item1005(17)}, {sound17, "S17"},
          {ResourceFile(0, 1005, 11), Item1005()}, {ResourceFile(0, 1005, 12), Item1005()}},
         kCopyMediaList,
         MediaList({Entry(9, {}, {ListPart{1, 1, {Reference(10)}, Reference(11)}},
                          {ListPart{2, 0, {Reference(12)}, Reference(0)}})}),
         0x00100001, {1, 2}, true,
         {{item9, item9},
          {ResourceFile(0, 1005, 10), ResourceFile(0, 1005, 10)},
          {sound17, sound17},
          {MediaFile(0, 1005, 2, "s0000017.swf"), sound17},
          {ResourceFile(0, 1005, 11), ResourceFile(0, 1005, 11)},
          {ResourceFile(0, 1005, 12), ResourceFile(0, 1005, 12)}}},
        {"40: no item", {{sound1, "S1"}}, kCopyMediaList, MediaList({}), 1, {1}, false, {}},
        {"40: an item's media item with no file: nothing written",
         {{sound1, "S1"}, {item9, Item1005()}},
         kCopyMediaList, MediaList({Entry(9, {soundRef}), Entry(0, {})}), 0x00100001, {1}, false, {}},
        {"40: a part's media item with no file: nothing written",
         {{sound1, "S1"}, {item9, Item1005()}},
         kCopyMediaList, MediaList({Entry(9, {soundRef}, {ListPart{1, 1, {Reference(10)}, Reference(0)}})}), 0x00100001,
         {1}, false, {}},
        {"5: a linked sentence copies its 1005 file and media",
         {{item9, Item1005(17)}, {sound17, "S17"}},
         kCopyDictation, Dictation({{9, {u"a"}, {}}}), 0x00100002, {1}, true, {{item9, item9}, {sound17, sound17}}},
        {"5: own media only in Q3 with quality 1 lands in Q1",
         {{MediaFile(1, 5, 3, "s0000006.swf"), "S6"}},
         kCopyDictation, Dictation({{0, {u"a"}, {1, 5, 0x00100006}}}), 0x00100002, {1}, true,
         {{MediaFile(1, 5, 1, "s0000006.swf"), MediaFile(1, 5, 3, "s0000006.swf")}}},
        {"5: an empty quality list copies only the linked files",
         {{item9, Item1005(17)}, {sound17, "S17"}, {MediaFile(1, 5, 1, "s0000006.swf"), "S6"}},
         kCopyDictation, Dictation({{9, {}, {}}, {0, {}, {1, 5, 0x00100006}}}), 0x00100002, {}, true, {{item9, item9}}},
        {"5: no sentence", {{sound1, "S1"}}, kCopyDictation, Dictation({}), 2, {1}, false, {}},
        {"5: a linked file missing after an own media: nothing written",
         {{MediaFile(1, 5, 1, "s0000006.swf"), "S6"}},
         kCopyDictation, Dictation({{0, {}, {1, 5, 0x00100006}}, {9, {}, {}}}), 0x00100002, {1}, false, {}},
        {"1005: its media for each quality",
         {{MediaFile(0, 1005, 2, "p0000018.swf"), "P"}},
         kCopyMedia1005, ItemBytes(WithMedia({2, 1005, 18})), 18, {1, 3}, true,
         {{MediaFile(0, 1005, 1, "p0000018.swf"), MediaFile(0, 1005, 2, "p0000018.swf")},
          {MediaFile(0, 1005, 3, "p0000018.swf"), MediaFile(0, 1005, 2, "p0000018.swf")}}},
        {"1005: media found nowhere, nothing to copy", {}, kCopyMedia1005, ItemBytes(WithMedia({2, 1005, 18})), 18, {1}, true,
         {}},
        {"1005: reference form is not followed",
         {{ResourceFile(0, 1005, 4), Item1005(17)}, {sound17, "S17"}},
         kCopyMedia1005, ItemBytes(Reference(4)), 5, {1}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder source, destination;
        for (const auto& [rel, bytes] : c.source) Put(source, rel, bytes);
        const std::unique_ptr<CResource> resource = Loaded(c.make, c.resource);
        // The temporary array from Qualities lives until the end of this full expression, so the
        // reference passed in stays valid for the whole call.
        EXPECT_EQ(resource->CopyMediaFiles(destination.WinFolder(), c.id, *Qualities(c.qualities), source.WinFolder()),
                  c.result);
        McFiles want;
        // at throws if an expected destination names a path missing from the source. Each expected
        // entry must therefore point at a file the case put there.
        for (const auto& [to, from] : c.destination) want[to] = c.source.at(from);
        EXPECT_EQ(FilesOf(destination), want);
        // Copying must not move or delete: the source must still hold exactly what was put there.
        EXPECT_EQ(FilesOf(source), c.source);
    }
}

// Check reports, byte for byte ("n°" is 0xB0).
TEST(MediaChecks, ReportsByteExact)
{
    TestFolder folder;
    // Reports name full Windows paths, so expected lines are built from the same folder the check
    // runs on.
    const auto at = [&](const std::string& rel) { return Win(folder, rel); };
    const std::string item9 = ResourceFile(0, 1005, 9);
    struct Case {
        const char* name;
        McFiles files;
        Make make;
        Bytes resource;
        std::vector<BYTE> qualities;
        std::string report;
    };
    const Ref sound{1, 40, 0x00100004}, video{3, 40, 0x00100004};
    // Missing list media read "File not found : " with no "!". Missing 1005 files and 1005 media
    // read "File not found: " with "!". A dictation's own missing sound has neither the extra
    // space nor the "!". The degree byte is closed as its own literal before the 7, because 7 is a
    // hex digit and would otherwise extend the escape.
    const Case cases[] = {
        {"40: no item", {}, kCopyMediaList, MediaList({}), {1}, "\t\tNo media found for Item n\xB0" "7!\n"},
        {"40: everything there",
         {{MediaFile(1, 40, 1, "s0000004.swf"), "S"}, {item9, "I"}},
         kCopyMediaList, MediaList({Entry(9, {sound})}), {1}, ""},
        {"40: a sound missing in every quality is listed under each quality asked",
         {{item9, "I"}},
         kCopyMediaList, MediaList({Entry(9, {sound})}), {1, 2},
         "\t\tFile not found : " + at("C0001/r0000040/Q1/s0000004.swf") + "\n" +
             "\t\tFile not found : " + at("C0001/r0000040/Q2/s0000004.swf") + "\n"},
        {"40: a sound only in Q2 with qualities {1} is not listed",
         {{MediaFile(1, 40, 2, "s0000004.swf"), "S"}, {item9, "I"}},
         kCopyMediaList, MediaList({Entry(9, {sound})}), {1}, ""},
        {"40: a video missing everywhere is listed once, as .mpg",
         {{item9, "I"}},
         kCopyMediaList, MediaList({Entry(9, {video})}), {1, 2},
         "\t\tFile not found : " + at("C0001/r0000040/Q3/v0000004.mpg") + "\n"},
        {"40: references naming no file give no line",
         {{item9, "I"}},
         kCopyMediaList, MediaList({Entry(9, {{0, 40, 4}, {4, 40, 4}, {1, 0, 4}, {1, 40, 0}})}), {1}, ""},
        {"40: missing 1005 files, the item's, the parts' and the own items' with a number",
         {},
         kCopyMediaList,
         MediaList({Entry(9, {}, {ListPart{1, 1, {Reference(10), Reference(0x00200011)}, Reference(0)}},
                          {ListPart{2, 0, {}, Reference(12)}})}),
         {1},
         "\t\tFile not found: " + at(item9) + "!\n" + "\t\tFile not found: " + at(ResourceFile(0, 1005, 10)) + "!\n" +
             "\t\tFile not found: " + at(ResourceFile(2, 1005, 0x11)) + "!\n" + "\t\tFile not found: " +
             at(ResourceFile(0, 1005, 12)) + "!\n"},
        {"40: an item's media item numbered 0",
         {},
         kCopyMediaList, MediaList({Entry(0, {})}), {1}, "\t\tFile not found: " + at(ResourceFile(0, 1005, 0)) + "!\n"},
        {"5: no sentence", {}, kCopyDictation, Dictation({}), {1}, "\t\tNo sentences found for Item n\xB0" "7!\n"},
        {"5: a missing linked file, an own sound missing in every quality",
         {},
         kCopyDictation, Dictation({{9, {u"a"}, {}}, {0, {u"b"}, {1, 5, 0x00100006}}}), {1, 3},
         "\t\tFile not found: " + at(item9) + "!\n" + "\t\tFile not found: " + at("C0001/r0000005/Q1/s0000006.swf") +
             "\n" + "\t\tFile not found: " + at("C0001/r0000005/Q3/s0000006.swf") + "\n"},
        {"5: own media only in Q3 with quality 1 passes",
         {{MediaFile(1, 5, 3, "s0000006.swf"), "S"}},
         kCopyDictation, Dictation({{0, {u"b"}, {1, 5, 0x00100006}}}), {1}, ""},
        {"5: an empty quality list reports only the linked files",
         {},
         kCopyDictation, Dictation({{9, {}, {}}, {0, {}, {1, 5, 0x00100006}}}), {},
         "\t\tFile not found: " + at(item9) + "!\n"},
        {"1005: media missing everywhere",
         {},
         kCopyMedia1005, ItemBytes(WithMedia({2, 1005, 18})), {2, 1},
         "\t\tFile not found: " + at("C0000/r0001005/Q2/p0000018.swf") + "!\n" + "\t\tFile not found: " +
             at("C0000/r0001005/Q1/p0000018.swf") + "!\n"},
        {"1005: media in Q3 only", {{MediaFile(0, 1005, 3, "p0000018.swf"), "P"}}, kCopyMedia1005,
         ItemBytes(WithMedia({2, 1005, 18})), {1, 2}, ""},
        {"1005: media id 0", {}, kCopyMedia1005, ItemBytes(WithMedia({2, 1005, 0})), {1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One folder serves every case, so everything left by the previous case is removed first.
        for (const std::string& name : folder.List()) std::filesystem::remove_all(folder.Linux(name));
        for (const auto& [rel, bytes] : c.files) Put(folder, rel, bytes);
        const std::unique_ptr<CResource> resource = Loaded(c.make, c.resource);
        // The preset text checks that CheckContent replaces the report instead of appending to it.
        // Where the expected report is empty, the old text must be cleared.
        CString report = "left from before";
        // The return value must be true exactly when nothing is reported. The 7 passed here is the
        // item number shown in the "No media found" and "No sentences found" lines.
        EXPECT_EQ(resource->CheckContent(folder.WinFolder(), *Qualities(c.qualities), &report, 7), c.report.empty());
        EXPECT_EQ(std::string(report.c_str()), c.report);
        // Checking must leave the files exactly as they were put.
        EXPECT_EQ(FilesOf(folder), c.files);
    }

    // The routine alone: "!" before the line feed.
    CString line = "old";
    // Called directly, this id is expected to name ResourceFile(1, 1005, 9). The line must be
    // overwritten, not appended to.
    EXPECT_FALSE(CheckMedia1005File(folder.WinFolder(), 0x00100009, &line));
    EXPECT_EQ(std::string(line.c_str()), "\t\tFile not found: " + at(ResourceFile(1, 1005, 9)) + "!\n");
    Put(folder, ResourceFile(1, 1005, 9), "I");
    // Once the file exists, the routine returns true and clears the line.
    EXPECT_TRUE(CheckMedia1005File(folder.WinFolder(), 0x00100009, &line));
    EXPECT_TRUE(line.IsEmpty());
}
