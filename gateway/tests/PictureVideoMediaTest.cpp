/*
 * Loads resources of types 8, 9, 17, 19, 20, 1003 and 1006 from bytes built by the picture-video
 * helpers, then exercises two operations. CheckContent's report is compared byte for byte, and the
 * folder must stay as it was. CopyMediaFiles' destination tree is compared file by file with the
 * source files each copy should come from. PvLoaded creates and reads the resource, PvQualities
 * builds the quality list both calls take, and PvFilesOf reduces a snapshot to files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CArchive.h"
#include "CMemFile.h"
#include "CxArray.h"
#include "PictureVideoBytes.h"
#include "ResourceTypeTable.h"
#include "TestFolder.h"

// Names of this file's own, apart from the other test files of the program.
namespace picvid_media_test {

using ars::Tag;
using ars::Text;
using media::MediaFile;
using media::Put;
using media::ResourceFile;
using media::Win;
using picvid::Media1006;
using picvid::Names;
using picvid::Paragraph;
using picvid::ParagraphTag;
using picvid::PatchWork;
using picvid::PicturePositions;
using picvid::PictureWordAssociation;
using picvid::Positions;
using picvid::Question;
using picvid::Ref;
using picvid::VideoPicture;
using picvid::VideoQuestions;

using PvFiles = std::map<std::string, std::string>;

std::unique_ptr<CResource> PvLoaded(DWORD type, const Bytes& bytes)
{
    // Creates the resource for the type and fills it by reading the bytes through a load archive;
    // the archive is closed before the resource is returned.
    std::unique_ptr<CResource> resource = MakeResourceOfType(type);
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    resource->Serialize(ar);
    ar.Close();
    return resource;
}

// Builds the quality numbers the check and copy calls take. An empty list is allowed and limits
// which files are checked or copied.
std::unique_ptr<CxByteArray> PvQualities(const std::vector<BYTE>& list)
{
    auto qualities = std::make_unique<CxByteArray>();
    for (BYTE q : list) qualities->Add(q);
    return qualities;
}

// The files (not the folders) under the folder with their bytes.
PvFiles PvFilesOf(const TestFolder& folder)
{
    PvFiles files;
    for (const auto& [name, bytes] : folder.Snapshot())
        if (name.back() != '/') files[name] = bytes;
    return files;
}

// A video (type 1003) of n paragraphs, those listed in empty without text.
std::string PvVideo(size_t n, const std::vector<size_t>& empty = {}) { return Text(picvid::Paragraphs(n, empty)); }

// The resource id of number 7 in course 1, as the type-8 and 1003 cases use it.
constexpr DWORD kPvId = 0x00100007;
// Its decimal form in the lines.
const std::string kPvIdText = "1048583";

}  // namespace picvid_media_test

namespace picvid_media_test {

// Check reports, byte for byte ("n°" is 0xB0); the check writes nothing.
TEST(PictureVideoChecks, ReportsByteExact)
{
    // One folder serves every case; each case empties it first.
    TestFolder folder;
    // The Windows path of a relative path, spelled as the report lines spell it.
    const auto at = [&](const std::string& rel) { return Win(folder, rel); };
    const std::string video12 = ResourceFile(1, 1003, 12);
    const std::string q3avi = MediaFile(1, 1003, 3, "v0000012.avi");
    const std::string q3mpg = MediaFile(1, 1003, 3, "v0000012.mpg");
    const auto picture12 = [](int q) { return MediaFile(1, 1003, q, "p0000012.swf"); };
    // Type 8 naming video 12, with its file, its video in Q3 and pictures in Q1, Q2.
    const PvFiles video = {{video12, PvVideo(4, {4})}, {q3avi, "V"}, {picture12(1), "P1"}, {picture12(2), "P2"}};
    // Returns the files with the given paths added or replaced.
    const auto with = [](PvFiles files, const PvFiles& more) {
        for (const auto& [k, v] : more) files[k] = v;
        return files;
    };
    // Returns the files with the listed paths removed.
    const auto without = [](PvFiles files, const std::vector<std::string>& gone) {
        for (const std::string& g : gone) files.erase(g);
        return files;
    };
    // One question carrying the given tags, in a resource whose head names video 12 through the
    // tag {3, 1003, 12}.
    const auto questions = [](std::vector<Tag> tags) {
        return VideoQuestions({{u"q", tags, {}, {}}}, {Names(1003, 12)});
    };
    // Start of each paragraph line; the line continues with the paragraph number, the video and
    // the item id.
    const std::string paragraph = "\t\tParagraph n\xB0";
    struct Case {
        const char* name;
        PvFiles files;
        DWORD type;
        Bytes resource;
        DWORD id;
        std::vector<BYTE> qualities;
        // The exact report text. For 1003, a video missing everywhere gives one .mpg line under
        // Q3, a picture one line per quality asked, and a type-8 tag one line per quality; id 0
        // for video or picture gives only those lines.
        std::string report;
    };
    // picture9 is picture 3 of type 9. tile's reference puts its file under course 1 and type
    // 1008, which differ from the item's own course and type.
    const Ref picture9{2, 9, 3}, tile{2, 1008, 0x00100009};
    // Type 8 without head tags gives only the links line. Its video counts as .avi or .mpg in Q3;
    // otherwise both names are reported under Q3. Pictures are checked per quality asked, in the
    // order asked (3 then 2). Among paragraph tags, 5 of 4 and 0 do not exist, 4 is empty whatever
    // the tag kind, and video 13 has no file. {0, 1004, 12}, kind-1 tags and type-1002 tags name
    // no video. Type 1003 checks type-8 tags but not type-9 ones.
    const Case cases[] = {
        {"8: no tag, whatever the questions", {}, 8,
         VideoQuestions({{u"q", {ParagraphTag(5, 12)}, {}, {}}}), 7, {1}, "\t\tLinks not found for Item: 7!\n"},
        {"8: everything there", video, 8, questions({ParagraphTag(2, 12)}), kPvId, {1, 2}, ""},
        {"8: the video as .mpg in Q3", with(without(video, {q3avi}), {{q3mpg, "V"}}), 8, questions({}), kPvId, {1}, ""},
        {"8: a video only in Q1 and Q2 gives the .avi and .mpg lines",
         with(without(video, {q3avi}),
              {{MediaFile(1, 1003, 1, "v0000012.avi"), "V"}, {MediaFile(1, 1003, 2, "v0000012.mpg"), "V"}}),
         8, questions({}), kPvId, {1},
         "\t\tFile not found: " + at(MediaFile(1, 1003, 3, "v0000012")) + ".avi!\n" + "\t\tFile not found: " +
             at(MediaFile(1, 1003, 3, "v0000012")) + ".mpg!\n"},
        {"8: a picture missing in a quality asked", without(video, {picture12(2)}), 8, questions({}), kPvId, {3, 1, 2},
         "\t\tFile not found: " + at(picture12(3)) + "\n" + "\t\tFile not found: " + at(picture12(2)) + "\n"},
        {"8: an empty quality list checks the video only", without(video, {picture12(1), picture12(2), q3avi}), 8,
         questions({}), kPvId, {},
         "\t\tFile not found: " + at(MediaFile(1, 1003, 3, "v0000012")) + ".avi!\n" + "\t\tFile not found: " +
             at(MediaFile(1, 1003, 3, "v0000012")) + ".mpg!\n"},
        {"8: paragraph 5 of 4, an empty paragraph 4, paragraph 0, a video that does not open", video, 8,
         questions({ParagraphTag(5, 12), ParagraphTag(4, 12, 7), ParagraphTag(0, 12), ParagraphTag(1, 12),
                    ParagraphTag(1, 13), {0, 1004, 12}}),
         kPvId, {1},
         paragraph + "5 of video 12 does not exist for Item: " + kPvIdText + "\n" + paragraph +
             "4 of video 12 is empty for Item: " + kPvIdText + "\n" + paragraph +
             "0 of video 12 does not exist for Item: " + kPvIdText + "\n" + "\t\tCan not open: " +
             at(ResourceFile(1, 1003, 13)) + "!\n"},
        {"8: tags of another kind or value name no video",
         {}, 8, VideoQuestions({}, {{1, 1003, 12}, {3, 1002, 12}}), kPvId, {1}, ""},

        {"1003: video and picture ids 0, the video line then the picture line, nothing further", {}, 1003,
         VideoPicture({}, {3, 1003, 0}, {2, 1003, 0}, u"", {Names(8, 12)}), kPvId, {1},
         "\t\tNo video found for Item n\xB0" + kPvIdText + "!\n" + "\t\tNo picture found for Item n\xB0" + kPvIdText +
             "!\n"},
        {"1003: picture id 0 alone", {}, 1003, VideoPicture({}, {3, 1003, 4}, {2, 1003, 0}), kPvId, {1},
         "\t\tNo picture found for Item n\xB0" + kPvIdText + "!\n"},
        {"1003: tag {3, 8, 12} with qualities {1, 2} and its file missing gives two equal lines",
         {{MediaFile(1, 1003, 1, "v0000004.mpg"), "V"},
          {MediaFile(1, 1003, 3, "p0000005.swf"), "P"},
          {ResourceFile(1, 8, 13), "Q"}},
         1003,
         VideoPicture({}, {3, 1003, 0x00100004}, {2, 1003, 0x00100005}, u"", {Names(8, 12), Names(8, 13), {3, 9, 12}}),
         kPvId, {1, 2},
         "\t\tFile not found: " + at(ResourceFile(1, 8, 12)) + "!\n" + "\t\tFile not found: " +
             at(ResourceFile(1, 8, 12)) + "!\n"},
        {"1003: video and picture missing in every quality are listed under the quality asked", {}, 1003,
         VideoPicture({}, {3, 1003, 0x00100004}, {2, 1003, 0x00100005}), kPvId, {1, 2},
         "\t\tFile not found: " + at(MediaFile(1, 1003, 3, "v0000004.mpg")) + "!\n" + "\t\tFile not found: " +
             at(MediaFile(1, 1003, 1, "p0000005.swf")) + "!\n" + "\t\tFile not found: " +
             at(MediaFile(1, 1003, 2, "p0000005.swf")) + "!\n"},

        {"9: media id 0", {}, 9, PictureWordAssociation({2, 9, 0}), 7, {1, 2}, "\t\tMedia not found for Item n\xB0" "7!\n"},
        {"9: an empty quality list", {}, 9, PictureWordAssociation(picture9), 7, {}, ""},
        {"9: missing in every quality", {}, 9, PictureWordAssociation(picture9), 7, {1, 3},
         "\t\tFile not found : " + at(MediaFile(0, 9, 1, "p0000003.swf")) + "\n" + "\t\tFile not found : " +
             at(MediaFile(0, 9, 3, "p0000003.swf")) + "\n"},
        {"9: only in Q2 with qualities {1}", {{MediaFile(0, 9, 2, "p0000003.swf"), "P"}}, 9,
         PictureWordAssociation(picture9), 7, {1}, ""},

        {"20: no tile", {}, 20, PatchWork({}), 7, {1}, "\t\tNo media found for Item n\xB0" "7!\n"},
        {"20: a tile missing in every quality, one found in Q3 only",
         {{MediaFile(0, 20, 3, "p0000002.swf"), "P"}}, 20, PatchWork({{tile, u""}, {{2, 20, 2}, u""}}), 7, {1, 2},
         "\t\tFile not found: " + at(MediaFile(1, 1008, 1, "p0000009.swf")) + "\n" + "\t\tFile not found: " +
             at(MediaFile(1, 1008, 2, "p0000009.swf")) + "\n"},

        {"19: positions 4, 9 against keys 4, 7",
         {{ResourceFile(0, 1006, 5), Text(Positions({4, 7}))}, {MediaFile(0, 1006, 3, "p0000005.swf"), "P"}}, 19,
         PicturePositions(5, {4, 9}), 7, {1}, "\t\tPositon Id: 9 not found for Item : 7!\n"},
        {"19: a missing picture with its file present: the picture line, then the positions",
         {{ResourceFile(0, 1006, 5), Text(Positions({4, 7}))}, {MediaFile(0, 1006, 1, "p0000005.swf"), "P"}}, 19,
         PicturePositions(5, {7, 9, 2}), 7, {1},
         "\t\tFile not found: " + at(MediaFile(0, 1006, 3, "p0000005.swf")) + "!\n" +
             "\t\tPositon Id: 9 not found for Item : 7!\n" + "\t\tPositon Id: 2 not found for Item : 7!\n"},
        {"19: a missing type-1006 file stops", {}, 19, PicturePositions(5, {9}), 7, {1},
         "\t\tFile not found: " + at(MediaFile(0, 1006, 3, "p0000005.swf")) + "!\n" + "\t\tFile not found: " +
             at(ResourceFile(0, 1006, 5)) + "!\n"},
        {"19: a type-1006 file that does not load",
         {{ResourceFile(1, 1006, 5), "ARS"}, {MediaFile(1, 1006, 3, "p0000005.swf"), "P"}}, 19,
         PicturePositions(5, {9}), 0x00100002, {},
         "\t\tCan not open file: " + at(ResourceFile(1, 1006, 5)) + "!\n"},

        {"1006: missing in every quality: the Q3 line", {}, 1006, Media1006({2, 1006, 5}), 7, {1},
         "\t\tFile not found: " + at(MediaFile(0, 1006, 3, "p0000005.swf")) + "!\n"},
        {"1006: only in Q1", {{MediaFile(0, 1006, 1, "p0000005.swf"), "P"}}, 1006, Media1006({2, 1006, 5}), 7, {2}, ""},
        {"1006: no picture", {}, 1006, Media1006({2, 1006, 0}), 7, {1}, ""},

        {"17: nothing to check", {}, 17, picvid::CulturalCard({{1, {2}}}), 7, {1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the shared folder so that no file of an earlier case can be found.
        for (const std::string& name : folder.List()) std::filesystem::remove_all(folder.Linux(name));
        for (const auto& [rel, bytes] : c.files) Put(folder, rel, bytes);
        const auto before = folder.Snapshot();
        const std::unique_ptr<CResource> resource = PvLoaded(c.type, c.resource);
        // Text already in the report must be replaced, not appended to.
        CString report = "left from before";
        // The call answers true exactly when the report stays empty. Type 9 writes one line per
        // quality whose picture is missing everywhere, with a space before the colon and no '!'.
        // Type 20 reports tiles under their reference's type and course. Type 19 checks the Q3
        // picture, then each position id against the type-1006 file's keys; it stops when that
        // file is missing and reports it when it does not load. Type 1006 reports a missing
        // picture once, under Q3.
        EXPECT_EQ(resource->CheckContent(folder.WinFolder(), *PvQualities(c.qualities), &report, c.id),
                  c.report.empty());
        EXPECT_EQ(std::string(report.c_str()), c.report);
        // The check only reads; the folder must be unchanged.
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

// Media copies from a source tree into an empty destination; a copy that
// fails writes nothing, and the source stays as it was.
TEST(PictureVideoCopies, QualityTrees)
{
    const std::string video12 = ResourceFile(1, 1003, 12);
    const std::string q3avi = MediaFile(1, 1003, 3, "v0000012.avi");
    const std::string q3mpg = MediaFile(1, 1003, 3, "v0000012.mpg");
    const auto picture12 = [](int q) { return MediaFile(1, 1003, q, "p0000012.swf"); };
    // A type-8 resource whose head names video 12, the video the type-8 copy cases work on.
    const Bytes questions = VideoQuestions({}, {Names(1003, 12)});
    struct Case {
        const char* name;
        PvFiles source;
        DWORD type;
        Bytes resource;
        DWORD id;
        std::vector<BYTE> qualities;
        bool result;
        PvFiles destination;  // path -> source path of its bytes
    };
    // Type 8 copies video 12's resource file, Q3's .avi (preferred over the .mpg; Q1's .avi is
    // ignored) and each quality's picture, skipping missing pictures. A video outside Q3, a
    // missing resource file, a missing second video or no tag gives false with nothing written.
    // Type 1006 copies once into Q3 from the nearest quality, here Q2 over Q1. Type 9 fills each
    // quality asked from the nearest one. Type 20 puts each tile under its reference's type and
    // course, skipping missing tiles, and gives false with none. Types 1003 and 19 copy nothing.
    const Case cases[] = {
        {"8: its video file, the .avi from Q3 before the .mpg, pictures per quality, missing ones skipped",
         {{video12, "R"},
          {q3avi, "A"},
          {q3mpg, "M"},
          {MediaFile(1, 1003, 1, "v0000012.avi"), "A1"},
          {picture12(1), "P1"},
          {picture12(3), "P3"}},
         8, questions, kPvId, {1, 2, 3}, true,
         {{video12, video12}, {q3avi, q3avi}, {picture12(1), picture12(1)}, {picture12(3), picture12(3)}}},
        {"8: a video only as .mpg in Q3", {{video12, "R"}, {q3mpg, "M"}}, 8, questions, kPvId, {2}, true,
         {{video12, video12}, {q3mpg, q3mpg}}},
        {"8: a video only in Q2: false, nothing written",
         {{video12, "R"}, {MediaFile(1, 1003, 2, "v0000012.avi"), "A"}, {picture12(2), "P2"}}, 8, questions, kPvId,
         {2}, false, {}},
        {"8: the video file missing: false, nothing written", {{q3avi, "A"}}, 8, questions, kPvId, {1}, false, {}},
        {"8: a second video missing: false, nothing written",
         {{video12, "R"}, {q3avi, "A"}}, 8, VideoQuestions({}, {Names(1003, 12), Names(1003, 13)}), kPvId, {1},
         false, {}},
        {"8: no tag", {{video12, "R"}, {q3avi, "A"}}, 8, VideoQuestions({}), kPvId, {1}, false, {}},
        {"8: tags of another kind or value copy nothing", {{video12, "R"}, {q3avi, "A"}}, 8,
         VideoQuestions({}, {{1, 1003, 12}}), kPvId, {1}, true, {}},

        {"1006: once into Q3, from the nearest quality to Q3, whatever the qualities",
         {{MediaFile(1, 1006, 1, "p0000005.swf"), "P1"}, {MediaFile(1, 1006, 2, "p0000005.swf"), "P2"}}, 1006,
         Media1006({2, 1006, 0x00100005}), 0x00100002, {1, 2}, true,
         {{MediaFile(1, 1006, 3, "p0000005.swf"), MediaFile(1, 1006, 2, "p0000005.swf")}}},
        {"1006: found nowhere, nothing to copy", {}, 1006, Media1006({2, 1006, 0x00100005}), 0x00100002, {3}, true, {}},

        {"9: each quality from the nearest one",
         {{MediaFile(0, 9, 2, "p0000003.swf"), "P2"}}, 9, PictureWordAssociation({2, 9, 3}), 7, {1, 3}, true,
         {{MediaFile(0, 9, 1, "p0000003.swf"), MediaFile(0, 9, 2, "p0000003.swf")},
          {MediaFile(0, 9, 3, "p0000003.swf"), MediaFile(0, 9, 2, "p0000003.swf")}}},
        {"9: an empty quality list", {{MediaFile(0, 9, 2, "p0000003.swf"), "P2"}}, 9, PictureWordAssociation({2, 9, 3}),
         7, {}, true, {}},

        {"20: tiles land in their references' type folders",
         {{MediaFile(1, 1008, 1, "p0000009.swf"), "P9"}, {MediaFile(1, 20, 2, "p0000004.swf"), "P4"}}, 20,
         PatchWork({{{2, 1008, 0x00100009}, u"a"}, {{2, 20, 0x00100004}, u"b"}, {{2, 1008, 0x00100010}, u"c"}}),
         0x00100003, {1}, true,
         {{MediaFile(1, 1008, 1, "p0000009.swf"), MediaFile(1, 1008, 1, "p0000009.swf")},
          {MediaFile(1, 20, 1, "p0000004.swf"), MediaFile(1, 20, 2, "p0000004.swf")}}},
        {"20: no tile", {{MediaFile(1, 1008, 1, "p0000009.swf"), "P9"}}, 20, PatchWork({}), 0x00100003, {1}, false,
         {}},

        {"1003: nothing to copy", {{MediaFile(1, 1003, 3, "v0000004.mpg"), "V"}}, 1003,
         VideoPicture({}, {3, 1003, 0x00100004}, {2, 1003, 0x00100004}), kPvId, {1, 3}, true, {}},
        {"19: nothing to copy", {{ResourceFile(0, 1006, 5), Text(Positions({4}))}}, 19, PicturePositions(5, {4}), 7,
         {1}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder source, destination;
        for (const auto& [rel, bytes] : c.source) Put(source, rel, bytes);
        const std::unique_ptr<CResource> resource = PvLoaded(c.type, c.resource);
        // The result must match the case; on false the destination must stay empty.
        EXPECT_EQ(resource->CopyMediaFiles(destination.WinFolder(), c.id, *PvQualities(c.qualities), source.WinFolder()),
                  c.result);
        PvFiles want;
        // Expected bytes come from the source file each destination path should copy; at() throws
        // if a case names a source path it does not place.
        for (const auto& [to, from] : c.destination) want[to] = c.source.at(from);
        EXPECT_EQ(PvFilesOf(destination), want);
        if (want.empty()) {
            // Nothing may be created at all, not even an empty folder.
            EXPECT_TRUE(destination.List().empty());
        }
        // Copying must leave the source tree exactly as it was.
        EXPECT_EQ(PvFilesOf(source), c.source);
    }
}

// A copy over files that are already there replaces them.
TEST(PictureVideoCopies, OverwriteExistingFiles)
{
    TestFolder source, destination;
    // Both trees hold the same two paths with different bytes.
    Put(source, ResourceFile(1, 1003, 12), "new");
    Put(source, MediaFile(1, 1003, 3, "v0000012.avi"), "new video");
    Put(destination, ResourceFile(1, 1003, 12), "old");
    Put(destination, MediaFile(1, 1003, 3, "v0000012.avi"), "old video");
    const std::unique_ptr<CResource> resource = PvLoaded(8, VideoQuestions({}, {Names(1003, 12)}));
    // The copy must succeed, and the destination files must take the source's bytes in place of
    // the old ones.
    EXPECT_TRUE(resource->CopyMediaFiles(destination.WinFolder(), kPvId, *PvQualities({1}), source.WinFolder()));
    EXPECT_EQ(destination.Get(ResourceFile(1, 1003, 12)), "new");
    EXPECT_EQ(destination.Get(MediaFile(1, 1003, 3, "v0000012.avi")), "new video");
}

}  // namespace picvid_media_test
