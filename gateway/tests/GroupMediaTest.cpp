// Media copies and content checks of the pictures (1010), phonetics (10),
// sentences (28), riddle (21), composition (14) and named group entry (2000).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CArchive.h"
#include "CMemFile.h"
#include "CResComposition.h"
#include "CResMedia2000.h"
#include "CResPhonetics.h"
#include "CResPictures.h"
#include "CResRiddle.h"
#include "CResSentences.h"
#include "CxArray.h"
#include "GroupResourceBytes.h"
#include "TestFolder.h"

using namespace grpbytes;

namespace {

using GrpMediaMake = std::function<std::unique_ptr<CResource>()>;
// One factory per resource kind, so each case builds a fresh, unloaded resource to deserialize
// into.
const GrpMediaMake kMediaPictures = [] { return std::make_unique<CResPictures>(); };
const GrpMediaMake kMediaPhonetics = [] { return std::make_unique<CResPhonetics>(); };
const GrpMediaMake kMediaSentences = [] { return std::make_unique<CResSentences>(); };
const GrpMediaMake kMediaRiddle = [] { return std::make_unique<CResRiddle>(); };
const GrpMediaMake kMediaComposition = [] { return std::make_unique<CResComposition>(); };
const GrpMediaMake kMediaNamed = [] { return std::make_unique<CResMedia2000>(); };

using GrpFiles = std::map<std::string, std::string>;

// Fills a new resource from the given bytes through a load archive over a memory file. The archive
// is closed before the resource is returned.
std::unique_ptr<CResource> GrpLoaded(const GrpMediaMake& make, const Bytes& bytes)
{
    std::unique_ptr<CResource> resource = make();
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    resource->Serialize(ar);
    ar.Close();
    return resource;
}

// Builds the quality list. The callers dereference the temporary within one full expression, so it
// lives until the call returns.
std::unique_ptr<CxByteArray> GrpQualities(const std::vector<BYTE>& list)
{
    auto qualities = std::make_unique<CxByteArray>();
    for (BYTE q : list) qualities->Add(q);
    return qualities;
}

// The files (not the folders) under the folder with their bytes.
GrpFiles GrpFilesOf(const TestFolder& folder)
{
    GrpFiles files;
    for (const auto& [name, bytes] : folder.Snapshot())
        if (name.back() != '/') files[name] = bytes;
    return files;
}

// A type-1005 file with a sound of its own, or no media.
std::string GrpItem(DWORD soundId = 0) { return Text(ItemBytes(WithMedia({BYTE(soundId ? 1 : 0), 1005, soundId}))); }

// A phonetics resource whose first word names these type-1005 items.
Bytes GrpPhonetics(const std::vector<DWORD>& items, const std::vector<Tag>& tags = {})
{
    std::vector<Item> media;
    for (DWORD n : items) media.push_back(Reference(n));
    // One word whose media are references to the given type-1005 items, with the given tags on the
    // resource.
    return PhoneticsFile({PhWord{0, u"", u"", u"w", media}}, 0, tags);
}

Bytes GrpComposition(const std::vector<Ref>& media)
{
    Composition c;
    c.media = media;
    return CompositionFile(c);
}

Bytes GrpPicture(const Ref& picture, const std::vector<Tag>& tags = {})
{
    Picture p;
    p.picture = picture;
    return PicturesFile(p, tags);
}

Bytes GrpNamed(const Ref& media)
{
    Named n;
    n.media = media;
    return NamedFile(n);
}

}  // namespace

// Media copies from a source tree into a destination: the destination folder
// follows the requested quality, the source is the nearest quality that
// holds the file; a copy that fails for a missing file writes nothing.
TEST(GroupMediaCopies, QualityTrees)
{
    // Sound number 0x11 is file s0000017.swf, 0x11 being 17.
    const std::string item9 = ResourceFile(0, 1005, 9);
    const std::string sound17 = MediaFile(0, 1005, 1, "s0000017.swf");
    const std::string flash = ResourceFile(1, 1004, 5);
    const std::string flashQ1 = MediaFile(1, 1004, 1, "v0000005.swf");
    const std::string flashQ2 = MediaFile(1, 1004, 2, "v0000005.swf");
    const std::string picture1 = MediaFile(1, 14, 1, "p0000003.swf");
    const std::string video2 = MediaFile(1, 14, 2, "v0000004.mpg");
    const std::string picture1008 = MediaFile(0, 1008, 2, "p0000006.swf");
    const std::string picture1010 = MediaFile(0, 1010, 3, "p0000006.swf");
    const std::string named3 = MediaFile(2, 2000, 3, "p0000008.swf");
    struct Case {
        const char* name;
        GrpFiles source;
        // Files already in the destination; they stay unless a landed entry replaces them.
        GrpFiles before;  // in the destination already
        GrpMediaMake make;
        Bytes resource;
        DWORD id;
        std::vector<BYTE> qualities;
        bool result;
        // An empty source path means the destination file is expected to keep its earlier bytes.
        GrpFiles landed;  // destination path -> source path of its bytes
    };
    // In the first case, quality 2 has no copy of sound 17, so the Q1 file is written under Q2.
    // When Q2 of the 1004 video is missing, the copy fails and writes none of the files that were
    // present.
    const Case cases[] = {
        {"10: the items' 1005 files with their media, the 1004 video's file and its quality files",
         {{item9, GrpItem(0x11)}, {sound17, "S17"}, {flash, "F"}, {flashQ1, "F1"}, {flashQ2, "F2"}}, {},
         kMediaPhonetics, GrpPhonetics({9}, {{3, 1004, 5}}), 0x00100007, {1, 2}, true,
         {{item9, item9}, {sound17, sound17}, {MediaFile(0, 1005, 2, "s0000017.swf"), sound17}, {flash, flash},
          {flashQ1, flashQ1}, {flashQ2, flashQ2}}},
        {"10: a 1004 video missing in a listed quality: false, nothing written",
         {{item9, GrpItem()}, {flash, "F"}, {flashQ1, "F1"}}, {}, kMediaPhonetics, GrpPhonetics({9}, {{3, 1004, 5}}),
         0x00100007, {1, 2}, false, {}},
        {"10: a 1004 tag with no quality copies only its resource file", {{flash, "F"}}, {}, kMediaPhonetics,
         GrpPhonetics({}, {{3, 1004, 5}, {2, 1004, 6}, {3, 1003, 7}}), 0x00100007, {}, true, {{flash, flash}}},
        {"10: an item's 1005 file missing: false, nothing written", {{flash, "F"}, {item9, GrpItem()}}, {},
         kMediaPhonetics, GrpPhonetics({9, 10}), 0x00100007, {1}, false, {}},
        {"10: no word", {{item9, GrpItem()}}, {}, kMediaPhonetics, PhoneticsFile({}), 7, {1}, false, {}},
        {"10: words without media and no 1004 tag", {{item9, GrpItem()}}, {}, kMediaPhonetics, GrpPhonetics({}), 7, {1},
         true, {}},
        {"28: nothing copied", {{item9, GrpItem(0x11)}, {sound17, "S"}}, {}, kMediaSentences,
         SentencesFile({Reference(9)}), 7, {1}, true, {}},
        {"21: nothing copied", {{MediaFile(0, 21, 1, "s0000002.swf"), "S"}}, {}, kMediaRiddle,
         RiddleFile({{u"c", {1, 21, 2}}}), 7, {1}, true, {}},
        {"14: a picture per quality asked, a video once into Q3",
         {{picture1, "P1"}, {video2, "V2"}}, {}, kMediaComposition, GrpComposition({{2, 14, 0x00100003}, {3, 14, 0x00100004}}),
         0x00300001, {1, 2}, true,
         {{MediaFile(3, 14, 1, "p0000003.swf"), picture1}, {MediaFile(3, 14, 2, "p0000003.swf"), picture1},
          {MediaFile(3, 14, 3, "v0000004.mpg"), video2}}},
        {"14: media found nowhere is left out", {}, {}, kMediaComposition, GrpComposition({{2, 14, 0x00100003}}),
         0x00100001, {1}, true, {}},
        {"14: an empty quality list", {{picture1, "P1"}, {video2, "V2"}}, {}, kMediaComposition,
         GrpComposition({{2, 14, 0x00100003}, {3, 14, 0x00100004}}), 0x00100001, {}, true, {}},
        {"1010: a type-1008 picture lands in r0001008 of each quality",
         {{picture1008, "P"}}, {}, kMediaPictures, GrpPicture({2, 1008, 6}), 0x00100002, {1, 2}, true,
         {{MediaFile(1, 1008, 1, "p0000006.swf"), picture1008}, {MediaFile(1, 1008, 2, "p0000006.swf"), picture1008}}},
        {"1010: a type-1010 picture lands in r0001010, where the package looks",
         {{picture1010, "P"}}, {}, kMediaPictures, GrpPicture({2, 1010, 6}), 2, {3}, true, {{picture1010, picture1010}}},
        {"1010: a picture already there is not replaced",
         {{picture1008, "P"}}, {{MediaFile(0, 1008, 1, "p0000006.swf"), "old"}}, kMediaPictures,
         GrpPicture({2, 1008, 6}), 2, {1, 2}, true,
         {{MediaFile(0, 1008, 1, "p0000006.swf"), ""}, {MediaFile(0, 1008, 2, "p0000006.swf"), picture1008}}},
        {"1010: a picture found nowhere", {}, {}, kMediaPictures, GrpPicture({2, 1008, 6}), 2, {1}, true, {}},
        {"2000: the media for each quality, over a file already there",
         {{named3, "N"}}, {{MediaFile(0, 2000, 1, "p0000008.swf"), "old"}}, kMediaNamed, GrpNamed({2, 2000, 0x00200008}),
         5, {1}, true, {{MediaFile(0, 2000, 1, "p0000008.swf"), named3}}},
        {"2000: no media", {{named3, "N"}}, {}, kMediaNamed, GrpNamed({}), 5, {1, 2}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder source, destination;
        for (const auto& [rel, bytes] : c.source) Put(source, rel, bytes);
        for (const auto& [rel, bytes] : c.before) Put(destination, rel, bytes);
        const std::unique_ptr<CResource> resource = GrpLoaded(c.make, c.resource);
        EXPECT_EQ(resource->CopyMediaFiles(destination.WinFolder(), c.id, *GrpQualities(c.qualities), source.WinFolder()),
                  c.result);
        // The destination should hold its earlier files plus each landed copy with the bytes of
        // its source file.
        GrpFiles want = c.before;
        for (const auto& [to, from] : c.landed)
            if (!from.empty()) want[to] = c.source.at(from);
        EXPECT_EQ(GrpFilesOf(destination), want);
        // Copying must not change the source tree.
        EXPECT_EQ(GrpFilesOf(source), c.source);
    }
}

// Check reports, byte for byte ("n°" is 0xB0).
TEST(GroupMediaChecks, ReportsByteExact)
{
    TestFolder folder;
    // Gives the Windows form of a path in the folder, as the reports print it.
    const auto at = [&](const std::string& rel) { return Win(folder, rel); };
    const std::string item9 = ResourceFile(0, 1005, 9);
    const std::string clueQ2 = MediaFile(1, 21, 2, "s0000002.swf");
    struct Case {
        const char* name;
        GrpFiles files;
        GrpMediaMake make;
        Bytes resource;
        std::vector<BYTE> qualities;
        std::string report;
        // Most cases check item 7. Cases whose paths depend on the id set it themselves; for
        // example, reference 0x00200011 is expected under course 2, number 0x11.
        DWORD id = 7;
    };
    // The clue reference used by the riddle cases, expected at MediaFile(1, 21, q,
    // "s0000002.swf").
    const Ref clue{1, 21, 0x00100002};
    // Each report line starts with two tabs and ends with "!\n". A check may pass through a
    // different quality than the one asked, as with the clue in Q2 and a quality list of {1}.
    const Case cases[] = {
        {"10: no word", {}, kMediaPhonetics, PhoneticsFile({}, 0, {{3, 1004, 5}}), {1},
         "\t\tNo words found for Item n\xB0" "7!\n"},
        {"10: missing 1005 files and a 1004 video missing in Q2",
         {{item9, "I"}, {MediaFile(1, 1004, 1, "v0000005.swf"), "F"}}, kMediaPhonetics,
         GrpPhonetics({9, 10, 0x00200011}, {{3, 1004, 5}}), {1, 2},
         "\t\tFile not found: " + at(ResourceFile(0, 1005, 10)) + "!\n" + "\t\tFile not found: " +
             at(ResourceFile(2, 1005, 0x11)) + "!\n" + "\t\tFile not found: " + at(MediaFile(1, 1004, 2, "v0000005.swf")) +
             "!\n",
         0x00100007},
        {"10: everything there, a 1004 tag with no quality", {{item9, "I"}}, kMediaPhonetics,
         GrpPhonetics({9}, {{3, 1004, 5}}), {}, ""},
        {"10: a 1004 video asked in quality 0 is looked for in Q0, not beside the type's files",
         {{item9, "I"}, {"C0001/r0001004/v0000005.swf", "F"}}, kMediaPhonetics, GrpPhonetics({9}, {{3, 1004, 5}}), {0},
         "\t\tFile not found: " + at(MediaFile(1, 1004, 0, "v0000005.swf")) + "!\n", 0x00100007},
        {"28: no sentence", {}, kMediaSentences, SentencesFile({}), {1}, "\t\tNo sentences found for Item n\xB0" "7!\n"},
        {"28: a missing sentence file, the qualities not used", {{item9, "I"}}, kMediaSentences,
         SentencesFile({Reference(9), WithMedia({1, 1005, 3})}), {},
         "\t\tFile not found: " + at(ResourceFile(0, 1005, 0)) + "!\n"},
        {"21: no clue", {}, kMediaRiddle, RiddleFile({}, 0, 0, {{3, 1010, 4}}), {1}, "\t\tNo Clues found for Item: 7!\n"},
        {"21: a clue only in Q2 with qualities {1} passes", {{clueQ2, "S"}}, kMediaRiddle, RiddleFile({{u"c", clue}}), {1},
         ""},
        {"21: a clue found nowhere keeps its words under each quality; no media gives no line", {}, kMediaRiddle,
         RiddleFile({{u"c", clue}, {u"d", {1, 21, 0}}}), {1, 2},
         "\t\tFile noy found: " + at(MediaFile(1, 21, 1, "s0000002.swf")) + "!\n" + "\t\tFile noy found: " +
             at(MediaFile(1, 21, 2, "s0000002.swf")) + "!\n"},
        {"21: a missing 1010 resource of the riddle's course", {{clueQ2, "S"}, {ResourceFile(2, 1010, 5), "P"}},
         kMediaRiddle, RiddleFile({{u"c", clue}}, 0, 0, {{3, 1010, 4}, {3, 1010, 5}, {2, 1010, 6}}), {1},
         "\t\tFile not found: " + at(ResourceFile(2, 1010, 4)) + "!\n", 0x00200007},
        {"14: no media", {}, kMediaComposition, GrpComposition({}), {1}, ""},
        {"14: a picture found nowhere under each quality, a video once as .mpg", {}, kMediaComposition,
         GrpComposition({{2, 14, 0x00100003}, {3, 14, 0x00100004}}), {1, 2},
         "\t\tFile not found: " + at(MediaFile(1, 14, 1, "p0000003.swf")) + "!\n" + "\t\tFile not found: " +
             at(MediaFile(1, 14, 2, "p0000003.swf")) + "!\n" + "\t\tFile not found: " +
             at(MediaFile(1, 14, 3, "v0000004.mpg")) + "!\n"},
        {"14: a video in Q2 only and a picture in Q1 only pass",
         {{MediaFile(1, 14, 2, "v0000004.avi"), "V"}, {MediaFile(1, 14, 1, "p0000003.swf"), "P"}}, kMediaComposition,
         GrpComposition({{2, 14, 0x00100003}, {3, 14, 0x00100004}}), {1, 2}, ""},
        {"14: an empty quality list", {}, kMediaComposition, GrpComposition({{2, 14, 0x00100003}}), {}, ""},
        {"1010: no picture: its line alone", {}, kMediaPictures, GrpPicture({}, {{3, 1006, 12}}), {1},
         "\t\tNo picture found for Item n\xB0" "7!\n"},
        {"1010: a picture found nowhere, with its tabs", {}, kMediaPictures, GrpPicture({2, 1008, 6}), {1},
         "\t\tFile not found: " + at(MediaFile(0, 1008, 1, "p0000006.swf")) + "!\n"},
        {"1010: a picture in Q3 only passes; a 1006 picture of course 2 is looked for in Q3",
         {{MediaFile(0, 1008, 3, "p0000006.swf"), "P"}, {MediaFile(2, 1006, 3, "p0000013.swf"), "P"}}, kMediaPictures,
         GrpPicture({2, 1008, 6}, {{3, 1006, 12}, {3, 1006, 13}, {1, 1006, 14}}), {1, 2},
         "\t\tFile not found: " + at(MediaFile(2, 1006, 3, "p0000012.swf")) + "!\n", 0x00200009},
        {"2000: no media: its line alone", {}, kMediaNamed, GrpNamed({}), {1},
         "\t\tMedia not found for Item n\xB0" "7!\n"},
        {"2000: media found nowhere", {}, kMediaNamed, GrpNamed({2, 2000, 8}), {2},
         "\t\tFile not found: " + at(MediaFile(0, 2000, 2, "p0000008.swf")) + "!\n"},
        {"2000: media in Q1 only with quality 2 passes", {{MediaFile(0, 2000, 1, "p0000008.swf"), "P"}}, kMediaNamed,
         GrpNamed({2, 2000, 8}), {2}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes everything left by the previous case, so its files cannot satisfy this case's
        // checks.
        for (const std::string& name : folder.List()) std::filesystem::remove_all(folder.Linux(name));
        for (const auto& [rel, bytes] : c.files) Put(folder, rel, bytes);
        const std::unique_ptr<CResource> resource = GrpLoaded(c.make, c.resource);
        // The report starts non-empty. The exact match below shows that CheckContent replaces it
        // rather than appending.
        CString report = "left from before";
        // A check passes exactly when its report is empty.
        EXPECT_EQ(resource->CheckContent(folder.WinFolder(), *GrpQualities(c.qualities), &report, c.id), c.report.empty());
        EXPECT_EQ(std::string(report.c_str()), c.report);
        // Checking must not create, change or remove any file.
        EXPECT_EQ(GrpFilesOf(folder), c.files);
    }
}
