// The package export end to end: a course built in code by the types' own
// writers (resources, media, glossary, grammar, classification, lesson
// data), exported by cgExportPackage and cgExportCustomizedPackage; the
// folder compared with the expected tree, its Content.mdb read back by the
// sqlite3 program, the result reopened through the gateway.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CClassV6Impl.h"
#include "CGloV6Impl.h"
#include "CGramV6Impl.h"
#include "CINIFile.h"
#include "CLessonsData.h"
#include "CPackageList.h"
#include "CPackageResourceList.h"
#include "CPackageTranslationList.h"
#include "CResDictation.h"
#include "CResMedia1005.h"
#include "CResMedia2000.h"
#include "CResMediaList.h"
#include "CResPhonetics.h"
#include "CResVideoPicture.h"
#include "CResVideoQuestions.h"
#include "CResWordAssociation.h"
#include "CResourceInfos.h"
#include "CResMedia1005Infos.h"
#include "CResMedia2000Infos.h"
#include "CResPlainInfos.h"
#include "CTestableData.h"
#include "CWnd.h"
#include "CoursebaseState.h"
#include "DatabaseTestSupport.h"
#include "FileContentAndFolderTrees.h"
#include "GatewayTestSupport.h"

using namespace dbtest;

namespace {

using Tree = std::map<std::string, std::string>;

// The course: discipline 1 (language 14), course 0.
constexpr DWORD kDiscipline = 1;
// These are the resource numbers of the course. Their bits from 20 upward are zero, so ResourceRel
// places every one under C0000.
constexpr DWORD kWords = 1;           // type 1
constexpr DWORD kDictation = 2;       // type 5: a sentence with its own sound
constexpr DWORD kVideoQuestions = 3;  // type 8: video 7
constexpr DWORD kPhonetics = 4;       // type 10: a word whose media is item 6
constexpr DWORD kItem = 6;            // type 1005: a sound
constexpr DWORD kVideo = 7;           // type 1003, copied with the video questions
// 203 << 11 is 415744, so kList is 415749. ResourceRel writes it as C0000/r0000040/r0415749.ars,
// the name that kPackageTree expects.
constexpr DWORD kList = (203u << 11) | 5;  // type 40: lesson 20003
// Stored as C0000/r0002000/r0002035.ars, with its picture p0002035.swf.
constexpr DWORD kLessonGrammar = 2035;      // type 2000: 203 x 10 + 5, grammar point 12
constexpr WORD kPoint = 12;
constexpr WORD kSound = 101;          // the glossary's sound
// The number in the names of the Diag files AI120003000.dgn and LDD120003000.ttb.
constexpr DWORD kLessonItems = 120003000;  // lesson 20003 at level 1

std::string Rel(const char* format, unsigned a = 0, unsigned b = 0, unsigned c = 0, unsigned d = 0)
{
    // Up to four unsigned values go into the format. snprintf cuts any text beyond 255 characters,
    // and a format that uses fewer values leaves the rest unread.
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// "C%04d/r%07d/r%07d.ars" of a resource.
std::string ResourceRel(DWORD type, DWORD id)
{
    // The bits from 20 upward give the C folder, the type gives the r folder, and the low 20 bits
    // give the file. For example, kWords gives C0000/r0000001/r0000001.ars.
    return Rel("C%04u/r%07u/r%07u.ars", id >> 20, type, id & 0xFFFFF);
}

// The long text of the translations: 5,000 characters.
std::u16string LongText()
{
    std::u16string text;
    // The letters a to z repeat, so character 26 is 'a' again. A text that was cut or shifted
    // would not match.
    for (int i = 0; i < 5000; ++i) text += static_cast<char16_t>(u'a' + i % 26);
    return text;
}

std::string Utf8(const std::u16string& text)
{
    // Converted through CxWString and its ToUTF8, the same route TranslationsText takes with the
    // gateway's texts.
    CxWString wide(text.c_str());
    return wide.ToUTF8().c_str();
}

// An SQL text literal of UTF-8 text.
std::string Literal(const std::string& text)
{
    std::string out = "'";
    // Each apostrophe is doubled, which is the SQL escape, so it's becomes 'it''s'. Double quotes
    // pass through unchanged.
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Apostrophes, double quotes and non-ASCII letters in one text, which must come back unchanged
// from both databases and from the gateway.
const std::u16string kQuoted = u"l'\u00e9t\u00e9 \"quoted\" 'twice'";

// The source's package rows: package 1 exported, 2 not; the resources of
// package 1 of every kind, with rows of types 6 and 11.
std::string SourceRows()
{
    // Package 1 names string 100 and package 2 names string 200. Only package 1 is requested, so
    // the translation for 200 and the row for resource 99 of package 2 must not reach the export.
    std::string rows =
        "INSERT INTO t_Packages VALUES (1, '2024-07-14 10:30:05', 3, 100);"
        "INSERT INTO t_Packages VALUES (2, '2023-01-01 00:00:00', 1, 200);";
    rows += "INSERT INTO t_Translations VALUES (100, 14, 1, " + Literal(Utf8(kQuoted)) + ");";
    rows += "INSERT INTO t_Translations VALUES (100, 1, 2, " + Literal(Utf8(LongText())) + ");";
    rows += "INSERT INTO t_Translations VALUES (200, 14, 1, 'not exported');";
    // Each pair is a type and then a number. Types 6 and 11 have rows but no files, and
    // kPackageTree has no r0000006 or r0000011 folder.
    const DWORD resources[][2] = {{1, kWords},   {5, kDictation}, {8, kVideoQuestions}, {10, kPhonetics},
                                  {40, kList},   {1005, kItem},   {2000, kLessonGrammar}, {6, 9},
                                  {11, 10}};
    for (const auto& r : resources)
        rows += "INSERT INTO t_PackagesResources VALUES (1, " + std::to_string(r[0]) + ", " + std::to_string(r[1]) + ");";
    rows += "INSERT INTO t_PackagesResources VALUES (2, 1, 99);";
    return rows;
}

// A progress bar that keeps what it was sent.
class ProgressBar : public CWnd {
public:
    // One text per message, in the order the messages were sent.
    std::vector<std::string> m_Sent;

protected:
    // Records every message as text and answers each one with 0.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // PBM_SETRANGE carries the low end in the low word and the high end in the high word of
        // lParam, so a range of 0 to 25 is recorded as "range 0-25". PBM_SETPOS is recorded from
        // wParam.
        if (message == PBM_SETRANGE)
            m_Sent.push_back("range " + std::to_string(LOWORD(static_cast<DWORD>(lParam))) + "-" +
                             std::to_string(HIWORD(static_cast<DWORD>(lParam))));
        else if (message == PBM_SETPOS)
            m_Sent.push_back("pos " + std::to_string(wParam));
        else
            m_Sent.push_back("other " + std::to_string(message));
        return 0;
    }
};

// The synthetic course in a test folder: "course" (Content.ini, D001 with
// its resources, media, glossary, grammar, lesson data and Content.mdb,
// Classes) and the destination root "out" with its Content.ini.
class ExportCourse {
public:
    // Builds the whole course in the constructor, so each ExportCourse is a complete fresh course.
    // The default rows are SourceRows, and FailuresStopWithTheirLine passes other rows.
    explicit ExportCourse(const std::string& rows = SourceRows())
    {
        tree.Ini(gatewaytest::Section(1, "1", "0", "14"));
        tree.Discipline(kDiscipline);
        WriteResources();
        WriteGlossary();
        WriteGrammar();
        WriteClassification();
        WriteLessons();
        MakeContent(folder().Linux("course/D001/Content.mdb"), folder().Win("course/D001/Content.mdb"), rows);
        // The destination root gets its Content.ini before any export. The export leaves it in
        // place, which is why kPackageTree lists it.
        WriteDestinationIni();
    }

    const TestFolder& folder() const { return tree.folder; }
    // The destination root, with its trailing backslash.
    CString Root() const { return folder().Win("out") + "\\"; }
    // Every test opens the course this way before it exports.
    bool Open() const { return cgOpen_Database(tree.Root(), 0); }

    // A file under the discipline folder.
    void Put(const std::string& rel, const std::string& bytes) const
    {
        const std::string path = "course/D001/" + rel;
        // The parent folder is made first, from everything before the last slash. For a grammar
        // page that is course/D001/C0000/r0001002.
        folder().MakeFolder(path.substr(0, path.rfind('/')));
        folder().Put(path, bytes);
    }
    // An object stored by its own Serialize under the discipline folder.
    void Store(const std::string& rel, CObject& object) const
    {
        const std::string path = "course/D001/" + rel;
        folder().MakeFolder(path.substr(0, path.rfind('/')));
        // An ASSERT here only returns from Store, so a failed store marks the test as failed while
        // the constructor goes on.
        ASSERT_TRUE(SerializeFile(folder().Win(path), true, object)) << path;
    }
    // A media file in the qualities; its bytes name it.
    void Media(const std::string& folderRel, const std::string& name, std::initializer_list<int> qualities) const
    {
        // Each quality gets its own file whose bytes are its name and quality, for example
        // "s0000021.swf Q2". A copy taken from the wrong quality would therefore not match.
        for (int q : qualities) Put(folderRel + "/Q" + std::to_string(q) + "/" + name, name + " Q" + std::to_string(q));
    }

    // close is declared after tree, so it is destroyed before tree is.
    gatewaytest::CourseTree tree;
    gatewaytest::CloseAtEnd close;

private:
    void WriteResources() const
    {
        // A word pair in group 3 with no media.
        CResWordAssociation words;
        words.m_First.AddNew()->m_Text = u"one";
        words.m_Second.AddNew()->m_Text = u"un";
        words.m_byGroup = 3;
        Store(ResourceRel(1, kWords), words);

        CResDictation dictation;
        CDictationSentence* sentence = dictation.m_Sentences.AddNew();
        sentence->m_Parts.AddNew()->m_Text = u"a sentence";
        // The sentence's own sound, type 5 number 21. Its file s0000021.swf is put in r0000005 at
        // all three qualities.
        sentence->m_Media = CMediaRef(CMediaRef::KIND_SOUND, 5, 21);
        Store(ResourceRel(5, kDictation), dictation);
        Media("C0000/r0000005", "s0000021.swf", {1, 2, 3});

        CResVideoPicture video;
        // The video and its picture both point at resource 1003, number 7.
        video.m_Video = CMediaRef(CMediaRef::KIND_VIDEO, 1003, kVideo);
        video.m_Picture = CMediaRef(CMediaRef::KIND_PICTURE, 1003, kVideo);
        Store(ResourceRel(1003, kVideo), video);
        // The video file exists only at quality 3, while the picture exists at all three. The tree
        // expects exactly these files.
        Put("C0000/r0001003/Q3/v0000007.avi", "video");
        Media("C0000/r0001003", "p0000007.swf", {1, 2, 3});
        CResVideoQuestions questions;
        // The tag holds type 1003 in the low 32 bits and number 7 in the high 32 bits. This is the
        // link by which video 7 ends up in the package, although no package row names it.
        questions.m_Tags.Add(CxWTag(3, LONGLONG(1003) | (LONGLONG(kVideo) << 32)));
        questions.m_Questions.AddNew()->m_Question.m_Text = u"Who?";
        Store(ResourceRel(8, kVideoQuestions), questions);

        CResMedia1005 item;
        item.m_Media = CMediaRef(CMediaRef::KIND_SOUND, 1005, kItem);
        item.m_Text.m_Text = u"item";
        Store(ResourceRel(1005, kItem), item);
        Media("C0000/r0001005", "s0000006.swf", {1, 2, 3});

        CResPhonetics phonetics;
        CPhoneticsWord* word = phonetics.m_Words.AddNew();
        word->m_Text.m_Text = u"word";
        CResMedia1005* reference = word->m_Media.AddNew();
        // The word carries no media of its own: m_byReference 1 with reference 6 points at item 6.
        // The tree expects an .arh copy beside the phonetics file.
        reference->m_dwReference = kItem;
        reference->m_byReference = 1;
        Store(ResourceRel(10, kPhonetics), phonetics);

        CResMediaList list;
        CResMediaListItem* listItem = list.m_Items.AddNew();
        // The list item refers to item 6 in the same way and adds its own picture, type 40 number
        // 31.
        listItem->m_MediaItem.m_dwReference = kItem;
        listItem->m_MediaItem.m_byReference = 1;
        listItem->m_MediaRefs.AddNew()->operator=(CMediaRef(CMediaRef::KIND_PICTURE, 40, 31));
        Store(ResourceRel(40, kList), list);
        Media("C0000/r0000040", "p0000031.swf", {1, 2, 3});

        CResMedia2000 names;
        names.m_Media = CMediaRef(CMediaRef::KIND_PICTURE, 2000, kLessonGrammar);
        // Number list 1002 holds grammar point 12.
        names.m_NumberLists.AddNew(1002)->Add(kPoint);
        Store(ResourceRel(2000, kLessonGrammar), names);
        Media("C0000/r0002000", "p0002035.swf", {1, 2, 3});
    }

    // A link from 1500 to FN 1, whose sound has its media in Q1 to Q3.
    void WriteGlossary() const
    {
        CGloV6Impl glossary;
        glossary.SetFolder(folder().Win("course/D001/C0000/r0001001"));
        folder().MakeFolder("course/D001/C0000/r0001001");
        CGloFN fn(1);
        fn.m_wWritingId = 1;
        fn.m_wSoundId = kSound;
        fn.m_bKind = 1;
        // FN 1 names writing 1 and sound 101, and link 1500 names the same three ids.
        glossary.AddFNs({fn});
        CGloWriting writing(1);
        writing.m_strText = CxWString(u"one");
        glossary.AddWritings({writing});
        glossary.AddSounds({CGloSound(kSound)});
        CGloLink link(1500, 1);
        link.m_wFNId = 1;
        link.m_bFNFlag = 1;
        link.m_wWritingId = 1;
        link.m_wSoundId = kSound;
        glossary.AddLinks({link});
        // The sorted lists are built before the save. Their files, such as t_Glo_FNSorted.set,
        // appear in the expected tree.
        ASSERT_TRUE(glossary.BuildSortedLists());
        ASSERT_TRUE(glossary.Save(false, nullptr));
        // The sound's media 001/01.swf, at all three qualities.
        Media("C0000/r0001001", "001/01.swf", {1, 2, 3});
    }

    // Point 12 with its title, page and media.
    void WriteGrammar() const
    {
        CGramV6Impl grammar;
        grammar.SetFolder(folder().Win("course/D001/C0000/r0001002"));
        folder().MakeFolder("course/D001/C0000/r0001002");
        CGramPoint point(kPoint);
        point.m_strText = CxWString(u"Articles");
        grammar.AddPoints({point});
        CGramTitle title(kPoint, 14);
        title.m_strTitle = CxWString(u"The articles");
        grammar.AddTitles({title});
        ASSERT_TRUE(grammar.Save());
        // The page of point 12 as a plain file, which is copied byte for byte.
        Put("C0000/r0001002/r0000012.ars", "page 12");
        Media("C0000/r0001002", "012/A.SWF", {1, 2, 3});
    }

    void WriteClassification() const
    {
        CClassV6Impl classification;
        folder().MakeFolder("course/Classes");
        classification.SetFolder(folder().Win("course/Classes"));
        // Family 50000 with value 7, which the first test reads back from the exported Classes
        // folder.
        CClassSemFamily family(50000);
        family.m_strName = CxWString(u"Animals");
        family.m_wValue = 7;
        classification.AddSemanticFamilies({family});
        ASSERT_TRUE(classification.Save());
    }

    // Lesson 20003 at level 1: its items and its detailed table.
    void WriteLessons() const
    {
        // Diag is made first. The lesson files appear in it as AI120003000.dgn and
        // LDD120003000.ttb.
        folder().MakeFolder("course/D001/Diag");
        CLessonsData lessons;
        // GetLessons only gives a const map, so the map is cast to add the level-1 dialogue entry
        // of lesson kLessonItems directly.
        auto& map = const_cast<CLessonsData::LessonMap&>(lessons.GetLessons());
        map[kLessonItems][CDiagActTypes::Dialogue][1].Init(kLessonItems, CDiagActTypes::Dialogue, 1);
        ASSERT_TRUE(lessons.SaveLessonData(kLessonItems, folder().Win("course/D001")));
        CGloV6Impl glossary;
        CGramV6Impl grammar;
        CTestableData testable;
        // The result of Load is cast away. Only CreateLessonData is checked.
        static_cast<void>(testable.Load(folder().Win("course/D001") + "\\", &glossary, &grammar));
        ASSERT_TRUE(testable.CreateLessonData(kLessonItems, &lessons));
    }

    // The root's Content.ini, as the host writes it: no roots, discipline 1.
    void WriteDestinationIni() const
    {
        folder().MakeFolder("out");
        CINIFile ini;
        // An empty Common section, then section 001 with discipline 1, type 0 and param 14.
        ASSERT_TRUE(ini.AddSection("Common"));
        ASSERT_TRUE(ini.AddSection("001"));
        ASSERT_TRUE(ini.SetString("Discipline", "1"));
        ASSERT_TRUE(ini.SetString("Type", "0"));
        ASSERT_TRUE(ini.SetString("Param", "14"));
        ASSERT_TRUE(ini.Save(folder().Win("out/Content.ini")));
    }
};

// An array of the values.
template <typename T>
void Fill(CxArray<T>& out, std::initializer_list<T> values)
{
    // The array is cleared first, so it holds only the given values.
    out.RemoveAll();
    for (T v : values) out.Add(v);
}

// The package folder of the course, as the export leaves it: c a copy of
// the source's file at the same place, w a file the export writes, d a folder.
struct Entry {
    // One of 'c', 'w' or 'd', with the meanings described above.
    char kind;
    const char* path;
};
// Folder names end with a slash, as the snapshot names them. No folder for types 6 or 11 appears,
// and the video folder has p0000007.swf at every quality but v0000007.avi only at Q3.
const Entry kPackageTree[] = {
    {'d', "Classes/"},
    {'w', "Classes/CRCFile.ini"},
    {'w', "Classes/t_CatGram.set"},
    {'w', "Classes/t_Expression_SyntacticFunction.set"},
    {'w', "Classes/t_FamSem.set"},
    {'w', "Classes/t_GrammarPoint_Category.set"},
    {'w', "Classes/t_Verb_Tense.set"},
    {'w', "Content.ini"},  // the host's, as it was
    {'d', "D001/"},
    {'d', "D001/C0000/"},
    {'d', "D001/C0000/r0000001/"},
    {'c', "D001/C0000/r0000001/r0000001.ars"},
    {'d', "D001/C0000/r0000005/"},
    {'d', "D001/C0000/r0000005/Q1/"},
    {'c', "D001/C0000/r0000005/Q1/s0000021.swf"},
    {'d', "D001/C0000/r0000005/Q2/"},
    {'c', "D001/C0000/r0000005/Q2/s0000021.swf"},
    {'d', "D001/C0000/r0000005/Q3/"},
    {'c', "D001/C0000/r0000005/Q3/s0000021.swf"},
    {'w', "D001/C0000/r0000005/r0000002.arh"},
    {'c', "D001/C0000/r0000005/r0000002.ars"},
    {'d', "D001/C0000/r0000008/"},
    {'c', "D001/C0000/r0000008/r0000003.ars"},
    {'d', "D001/C0000/r0000010/"},
    {'w', "D001/C0000/r0000010/r0000004.arh"},
    {'c', "D001/C0000/r0000010/r0000004.ars"},
    {'d', "D001/C0000/r0000040/"},
    {'d', "D001/C0000/r0000040/Q1/"},
    {'c', "D001/C0000/r0000040/Q1/p0000031.swf"},
    {'d', "D001/C0000/r0000040/Q2/"},
    {'c', "D001/C0000/r0000040/Q2/p0000031.swf"},
    {'d', "D001/C0000/r0000040/Q3/"},
    {'c', "D001/C0000/r0000040/Q3/p0000031.swf"},
    {'w', "D001/C0000/r0000040/r0415749.arh"},
    {'c', "D001/C0000/r0000040/r0415749.ars"},
    {'d', "D001/C0000/r0001001/"},
    {'w', "D001/C0000/r0001001/CRCFile.ini"},
    {'d', "D001/C0000/r0001001/Q1/"},
    {'d', "D001/C0000/r0001001/Q1/001/"},
    {'c', "D001/C0000/r0001001/Q1/001/01.swf"},
    {'d', "D001/C0000/r0001001/Q2/"},
    {'d', "D001/C0000/r0001001/Q2/001/"},
    {'c', "D001/C0000/r0001001/Q2/001/01.swf"},
    {'d', "D001/C0000/r0001001/Q3/"},
    {'d', "D001/C0000/r0001001/Q3/001/"},
    {'c', "D001/C0000/r0001001/Q3/001/01.swf"},
    {'w', "D001/C0000/r0001001/t_Glo_Cloud1600.set"},
    {'w', "D001/C0000/r0001001/t_Glo_Comments.set"},
    {'w', "D001/C0000/r0001001/t_Glo_FNLetter.set"},
    {'w', "D001/C0000/r0001001/t_Glo_FNSorted.set"},
    {'w', "D001/C0000/r0001001/t_Glo_FNTranslations.set"},
    {'w', "D001/C0000/r0001001/t_Glo_FNs.set"},
    {'w', "D001/C0000/r0001001/t_Glo_Links.set"},
    {'w', "D001/C0000/r0001001/t_Glo_Reco1600.idx"},
    {'w', "D001/C0000/r0001001/t_Glo_Reco1600.set"},
    {'w', "D001/C0000/r0001001/t_Glo_Sounds.idx"},
    {'w', "D001/C0000/r0001001/t_Glo_Sounds.set"},
    {'w', "D001/C0000/r0001001/t_Glo_Writings.set"},
    {'d', "D001/C0000/r0001002/"},
    {'w', "D001/C0000/r0001002/CRCFile.ini"},
    {'d', "D001/C0000/r0001002/Q1/"},
    {'d', "D001/C0000/r0001002/Q1/012/"},
    {'c', "D001/C0000/r0001002/Q1/012/A.SWF"},
    {'d', "D001/C0000/r0001002/Q2/"},
    {'d', "D001/C0000/r0001002/Q2/012/"},
    {'c', "D001/C0000/r0001002/Q2/012/A.SWF"},
    {'d', "D001/C0000/r0001002/Q3/"},
    {'d', "D001/C0000/r0001002/Q3/012/"},
    {'c', "D001/C0000/r0001002/Q3/012/A.SWF"},
    {'c', "D001/C0000/r0001002/r0000012.ars"},
    {'w', "D001/C0000/r0001002/t_Gr_Bubbles.set"},
    {'w', "D001/C0000/r0001002/t_Gr_Links.set"},
    {'w', "D001/C0000/r0001002/t_Gr_Parts.set"},
    {'w', "D001/C0000/r0001002/t_Gr_Pictures.set"},
    {'w', "D001/C0000/r0001002/t_Gr_Points.set"},
    {'w', "D001/C0000/r0001002/t_Gr_SubpointTitles.set"},
    {'w', "D001/C0000/r0001002/t_Gr_Subpoints.set"},
    {'w', "D001/C0000/r0001002/t_Gr_Titles.set"},
    {'w', "D001/C0000/r0001002/t_Gr_keywords.set"},
    {'d', "D001/C0000/r0001003/"},
    {'d', "D001/C0000/r0001003/Q1/"},
    {'c', "D001/C0000/r0001003/Q1/p0000007.swf"},
    {'d', "D001/C0000/r0001003/Q2/"},
    {'c', "D001/C0000/r0001003/Q2/p0000007.swf"},
    {'d', "D001/C0000/r0001003/Q3/"},
    {'c', "D001/C0000/r0001003/Q3/p0000007.swf"},
    {'c', "D001/C0000/r0001003/Q3/v0000007.avi"},
    {'c', "D001/C0000/r0001003/r0000007.ars"},
    {'d', "D001/C0000/r0001005/"},
    {'d', "D001/C0000/r0001005/Q1/"},
    {'c', "D001/C0000/r0001005/Q1/s0000006.swf"},
    {'d', "D001/C0000/r0001005/Q2/"},
    {'c', "D001/C0000/r0001005/Q2/s0000006.swf"},
    {'d', "D001/C0000/r0001005/Q3/"},
    {'c', "D001/C0000/r0001005/Q3/s0000006.swf"},
    {'c', "D001/C0000/r0001005/r0000006.ars"},
    {'d', "D001/C0000/r0002000/"},
    {'d', "D001/C0000/r0002000/Q1/"},
    {'c', "D001/C0000/r0002000/Q1/p0002035.swf"},
    {'d', "D001/C0000/r0002000/Q2/"},
    {'c', "D001/C0000/r0002000/Q2/p0002035.swf"},
    {'d', "D001/C0000/r0002000/Q3/"},
    {'c', "D001/C0000/r0002000/Q3/p0002035.swf"},
    {'c', "D001/C0000/r0002000/r0002035.ars"},
    {'w', "D001/Content.mdb"},
    {'d', "D001/Diag/"},
    {'c', "D001/Diag/AI120003000.dgn"},
    {'c', "D001/Diag/LDD120003000.ttb"},
    {'w', "D001/Diag/LSD0.ttb"},
    {'w', "D001/r0000001.ari"},
    {'w', "D001/r0000002.ari"},
    {'w', "D001/r0000003.ari"},
    {'w', "D001/r0000004.ari"},
    {'w', "D001/r0000005.ari"},
    {'w', "D001/r0000007.ari"},
    {'w', "D001/r0000008.ari"},
    {'w', "D001/r0000009.ari"},
    {'w', "D001/r0000010.ari"},
    {'w', "D001/r0000012.ari"},
    {'w', "D001/r0000013.ari"},
    {'w', "D001/r0000014.ari"},
    {'w', "D001/r0000015.ari"},
    {'w', "D001/r0000016.ari"},
    {'w', "D001/r0000017.ari"},
    {'w', "D001/r0000018.ari"},
    {'w', "D001/r0000019.ari"},
    {'w', "D001/r0000020.ari"},
    {'w', "D001/r0000021.ari"},
    {'w', "D001/r0000028.ari"},
    {'w', "D001/r0000040.ari"},
    {'w', "D001/r0001003.ari"},
    {'w', "D001/r0001005.ari"},
    {'w', "D001/r0001006.ari"},
    {'w', "D001/r0001010.ari"},
    {'w', "D001/r0002000.ari"},
};

// The rows of the package's database, as the sqlite3 program shows them.
std::string PackageRows(const ExportCourse& course)
{
    // Each of t_Packages and t_Identifiers has one row in the expected text. The two other tables
    // are ordered, so the output does not depend on insertion order.
    return Sqlite(course.folder().Linux("out/D001/Content.mdb"),
                  "SELECT * FROM t_Packages;"
                  "SELECT * FROM t_Translations ORDER BY f_IdString, f_IdLanguage;"
                  "SELECT * FROM t_PackagesResources ORDER BY f_IdPackage, f_IdResource, f_IdItem;"
                  "SELECT * FROM t_Identifiers;");
}

std::string ExpectedRows()
{
    // Translations are ordered by string and then language, so language 1 comes before 14.
    // Resources are ordered by type number, from 1 to 2000. Package 2, its translation and its
    // resource row 99 are absent.
    return "1|2024-07-14 10:30:05|3|100\n"
           "100|1|2|" + Utf8(LongText()) + "\n"
           "100|14|1|" + Utf8(kQuoted) + "\n"
           "1|1|1\n1|5|2\n1|6|9\n1|8|3\n1|10|4\n1|11|10\n1|40|" + std::to_string(kList) + "\n1|1005|6\n1|2000|2035\n"
           "0|3|Version Number\n";
}

// The source discipline's database moved to the test's PostgreSQL server:
// the package tables made anew there with the rows, through the layer.
bool AttachToServer(const PostgresServer& server, const std::string& rows)
{
    CCoursebaseState& state = GetCoursebaseState();
    // The state's lock is held for the whole exchange of the discipline's database.
    MutexLock lock(state.m_lock);
    CDiscipline* discipline = state.Find(kDiscipline);
    // With no open discipline or no database the result is false, and the test fails at its
    // ASSERT.
    if (!discipline || !discipline->m_pDatabase) return false;
    CContentDatabase& database = *discipline->m_pDatabase;
    if (!database.Open(server.Connection(PostgresServer::kDatabase).c_str(), "", "", false)) return false;
    for (const WCHAR* table :
         {CContentDatabase::t_Packages, CContentDatabase::t_Translations, CContentDatabase::t_PackagesResources})
        static_cast<void>(database.Execute(CxWString(u"DROP TABLE IF EXISTS ") + table));
    if (!CreateContentTables(database)) return false;
    size_t start = 0;
    // The rows are split after each ");". The ")" stays in the statement, the ";" is dropped, and
    // the next statement starts after it. Text with no ");" left runs to the end.
    for (size_t end; start < rows.size(); start = end + 1) {
        end = rows.find(");", start);
        end = end == std::string::npos ? rows.size() : end + 1;
        const std::string statement = rows.substr(start, end - start);
        // Pieces that contain only spaces are skipped.
        if (statement.find_first_not_of(' ') == std::string::npos) continue;
        CxWString wide;
        wide.SetUTF8(statement.c_str());
        // The first statement the database refuses ends the attach with false.
        if (!database.Execute(wide)) return false;
    }
    return true;
}

// The records of a package list and of a translation list, as texts.
std::string PackagesText(const CPackageList& list)
{
    std::string out;
    for (DWORD i = 0; i < list.GetCount(); ++i)
        out += std::to_string(list.GetKeyAt(i)) + ":" + list.GetAt(i)->m_DateLastGeneration.Format("%Y-%m-%d %H:%M:%S").c_str() +
               "|" + std::to_string(list.GetAt(i)->m_Version) + "|" + std::to_string(list.GetAt(i)->m_IdString) + ";";
    return out;
}

std::string TranslationsText(const CPackageTranslationList& list)
{
    std::vector<std::string> texts;
    for (DWORD i = 0; i < list.GetCount(); ++i) {
        const CPackageTranslation* t = list.GetAt(i);
        texts.push_back(std::to_string(t->m_IdString) + "/" + std::to_string(t->m_IdLanguage) + "/" +
                        std::to_string(t->m_IdDataType) + "/" + t->m_String.m_Text.ToUTF8().c_str() + ";");
    }
    // Sorting removes any dependence on the list's order. Because each text starts with the string
    // id, "100/1/..." sorts before "100/14/...".
    std::sort(texts.begin(), texts.end());
    std::string out;
    for (const std::string& t : texts) out += t;
    return out;
}

// The tree without the CRC files of the tables, which hold their save times.
Tree WithoutDates(Tree tree)
{
    for (auto it = tree.begin(); it != tree.end();) {
        const std::string& name = it->first;
        // The size check keeps compare in range for names shorter than the 11 characters of
        // CRCFile.ini.
        if (name.size() >= 11 && name.compare(name.size() - 11, 11, "CRCFile.ini") == 0) it = tree.erase(it);
        else ++it;
    }
    return tree;
}

// The arrays of an export.
struct Request {
    // Package ids and quality levels, held in the CxArrays that the export functions take.
    Request(std::initializer_list<DWORD> packages, std::initializer_list<BYTE> levels)
    {
        Fill(ids, packages);
        Fill(qualities, levels);
    }
    CxArray<DWORD> ids;
    CxArray<BYTE> qualities;
};

}  // namespace

// A course of every kind of content exported whole, its source database on
// SQLite or on the test's own PostgreSQL server: the same tree, the copies
// byte for byte, the rows verbatim (apostrophes, quotes, 5,000 characters),
// info files that load, and a folder that opens as a course.
TEST(cgExportPackage, ExportsTheCourseEndToEnd)
{
    const struct {
        const char* name;
        bool server;
    } cases[] = {{"source on SQLite", false}, {"source on PostgreSQL", true}};
    // The first case's files, without the CRC files and the database, which the second case is
    // compared against.
    Tree firstTree;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportCourse course;
        std::unique_ptr<PostgresServer> server;
        // The server lives under the test folder's pg directory and is destroyed at the end of its
        // iteration.
        if (c.server) server = std::make_unique<PostgresServer>(course.folder().Linux("pg"));
        // The course is opened before attaching, because AttachToServer looks the discipline up in
        // the gateway state and returns false when it is not there.
        ASSERT_TRUE(course.Open());
        if (server) {
            ASSERT_TRUE(AttachToServer(*server, SourceRows()));
        }
        // A snapshot of the source, used both to show that the export changes nothing there and to
        // compare each copy with its original.
        const Tree source = course.folder().Snapshot("course");

        // errors starts with a line of its own, and a successful export must leave it exactly as
        // it was, adding nothing.
        CString errors = "old\n";
        ProgressBar bar;
        // Package 1 at qualities 1, 2 and 3, so the media made at all three qualities appear under
        // Q1, Q2 and Q3.
        const Request request({1}, {1, 2, 3});
        EXPECT_TRUE(cgExportPackage(kDiscipline, request.ids, request.qualities, course.Root(), &bar, &errors));
        EXPECT_EQ(std::string(errors.c_str()), "old\n");
        EXPECT_EQ(course.folder().Snapshot("course"), source) << "the source changed";

        // The tree, and the copies as their sources.
        const Tree tree = course.folder().Snapshot("out");
        std::set<std::string> expected;
        for (const Entry& e : kPackageTree) {
            expected.insert(std::string("out/") + e.path);
            if (e.kind != 'c') continue;
            // Each c entry must exist on both sides under the same relative path and must hold the
            // same bytes.
            const auto copy = tree.find(std::string("out/") + e.path);
            const auto original = source.find(std::string("course/") + e.path);
            ASSERT_NE(copy, tree.end()) << e.path;
            ASSERT_NE(original, source.end()) << e.path;
            EXPECT_EQ(copy->second, original->second) << e.path;
        }
        std::set<std::string> names;
        for (const auto& [name, bytes] : tree) names.insert(name);
        // The set must match exactly, so any extra or missing file or folder fails.
        EXPECT_EQ(names, expected);

        // The rows, read back by the sqlite3 program.
        EXPECT_EQ(PackageRows(course), ExpectedRows());

        // Both sources give the same package, the database aside.
        Tree files = WithoutDates(tree);
        // The database file is compared by its rows above, not by its bytes.
        files.erase("out/D001/Content.mdb");
        if (firstTree.empty()) firstTree = files;
        else EXPECT_EQ(files, firstTree);

        // The info files load, each listing its resources.
        CResourceInfos infos(course.folder().Win("out/D001") + "\\");
        CxArray<DWORD> types;
        ASSERT_TRUE(infos.GetTypeIds(types));
        // 26 is the number of r*.ari files in kPackageTree.
        EXPECT_EQ(types.GetSize(), 26u);
        const DWORD listed[][2] = {{1, kWords}, {5, kDictation}, {8, kVideoQuestions}, {10, kPhonetics},
                                   {40, kList & 0xFFFFF}};
        for (const auto& [type, number] : listed) {
            SCOPED_TRACE(type);
            // Each type's infos are cast to the plain kind to read the numbers of group 0, and
            // each type lists exactly one resource.
            const auto* list = static_cast<const CResPlainInfos*>(infos.Find(type));
            ASSERT_NE(list, nullptr);
            CxArray<DWORD> numbers;
            EXPECT_TRUE(list->GetIds(0, &numbers));
            ASSERT_EQ(numbers.GetSize(), 1u);
            EXPECT_EQ(numbers[0], number);
        }
        const auto* items = static_cast<const CResMedia1005Infos*>(infos.Find(1005));
        BYTE hasText = 0;
        ASSERT_NE(items, nullptr);
        // Item 6's entry must be found. The hasText value itself is not checked.
        EXPECT_TRUE(items->HasText(kItem, &hasText));
        const auto* named = static_cast<const CResMedia2000Infos*>(infos.Find(2000));
        CKeyedObArray<DWORD, CResMedia2000Entry> entries;
        ASSERT_NE(named, nullptr);
        EXPECT_TRUE(named->CopyEntries(0, &entries));
        // Resource 2035 must be among the entries of type 2000.
        EXPECT_NE(entries.Find(kLessonGrammar), nullptr);
        EXPECT_NE(infos.Find(1003), nullptr);

        // The classification saved as the source's, its folder given back.
        for (const auto& [name, bytes] : WithoutDates(course.folder().Snapshot("course/Classes")))
            EXPECT_EQ(tree.at("out" + name.substr(6)), bytes) << name;
        CClassV6Impl classes;
        ASSERT_TRUE(classes.Load(course.folder().Win("out/Classes")));
        EXPECT_EQ(classes.GetSemanticFamilyValue(50000), 7);
        // After the export, the gateway's classification object points at the source Classes
        // folder again, with its trailing backslash.
        EXPECT_EQ(GetClassificationObject().GetFolder(), course.folder().Win("course\\Classes") + "\\");

        // The folder opens as a course with the package.
        cgClose();
        ASSERT_TRUE(cgOpen_Database(course.folder().Win("out"), 0));
        CPackageList packages;
        ASSERT_TRUE(cgGetPackages(kDiscipline, &packages));
        EXPECT_EQ(PackagesText(packages), "1:2024-07-14 10:30:05|3|100;");
        CPackageTranslationList translations;
        ASSERT_TRUE(cgGetPackageTranslations(kDiscipline, &translations));
        EXPECT_EQ(TranslationsText(translations),
                  "100/1/2/" + Utf8(LongText()) + ";100/14/1/" + Utf8(kQuoted) + ";");
        // The exact sequence for this package, starting at 0 and ending at the top of the range,
        // 25.
        EXPECT_EQ(bar.m_Sent, (std::vector<std::string>{"range 0-25", "pos 0", "pos 5", "pos 10", "pos 14", "pos 20",
                                                        "pos 25"}));
        cgClose();
    }
}

namespace {

// Package rows of a customized export.
struct CustomRows {
    CPackageList packages;
    CPackageTranslationList translations;
    CPackageResourceList resources;

    void Package(DWORD id, DWORD version, DWORD stringId)
    {
        CPackage* p = packages.AddNew(id);
        p->m_DateLastGeneration = CTime(2024, 2, 29, 8, 0, 1, -1);
        p->m_Version = version;
        p->m_IdString = stringId;
    }
    void Translation(DWORD stringId, BYTE language, const std::u16string& text)
    {
        CPackageTranslation* t = translations.AddNew();
        t->m_IdString = stringId;
        t->m_IdLanguage = language;
        t->m_IdDataType = 1;
        t->m_String = CxWcpString(CxWString(text.c_str()), 1252);
    }
    void Resource(DWORD package, DWORD type, DWORD id)
    {
        // Rows are added under their package id, so a resource row can belong to a package that
        // was not requested.
        CPackageResource* r = resources.AddNew(package);
        r->m_IdResource = type;
        r->m_IdItem = id;
    }
};

}  // namespace

// The progress bar gets its range, then a position at each fifth resource
// and after the database, the glossary, the grammar and the end; a null one
// gets nothing and the export still runs.
TEST(cgExportCustomizedPackage, Progress)
{
    const struct {
        const char* name;
        DWORD resources;  // rows of type 6: a row each, no file
        bool bar;
        std::vector<std::string> sent;
    } cases[] = {
        {"no resource", 0, true, {"range 0-16", "pos 1", "pos 5", "pos 11", "pos 16"}},
        {"one", 1, true, {"range 0-17", "pos 0", "pos 2", "pos 6", "pos 12", "pos 17"}},
        {"twelve", 12, true,
         {"range 0-28", "pos 0", "pos 5", "pos 10", "pos 13", "pos 17", "pos 23", "pos 28"}},
        {"no progress bar", 7, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportCourse course;
        ASSERT_TRUE(course.Open());
        CustomRows rows;
        rows.Package(1, 1, 100);
        // Numbers from 500 upward, one row each, none of them with a file.
        for (DWORD i = 0; i < c.resources; ++i) rows.Resource(1, 6, 500 + i);
        Request request({1}, {1});
        ProgressBar bar;
        CString errors;
        // The errors text is printed on failure to show why.
        EXPECT_TRUE(cgExportCustomizedPackage(&rows.packages, &rows.translations, &rows.resources, &request.ids,
                                              kDiscipline, &request.qualities, course.Root(), c.bar ? &bar : nullptr,
                                              &errors, 0))
            << errors.c_str();
        // The range is 16 plus one per resource row: 0 rows give 16, 1 gives 17 and 12 give 28. A
        // null bar records nothing.
        EXPECT_EQ(bar.m_Sent, c.sent);
        // One t_PackagesResources row per resource, whether or not there is a bar.
        EXPECT_EQ(Sqlite(course.folder().Linux("out/D001/Content.mdb"), "SELECT COUNT(*) FROM t_PackagesResources;"),
                  std::to_string(c.resources) + "\n");
    }
}

// The caller's rows: a package not asked for gets no row and its texts none;
// every resource row is written, types 6 and 11 without a file; a resource
// file that does not load is reported and the export goes on.
TEST(cgExportCustomizedPackage, RowsAndFiles)
{
    ExportCourse course;
    // A file stands in place of resource 1/77 that is not a resource, so loading it fails while
    // copying it does not.
    course.Put(ResourceRel(1, 77), "not a resource");
    ASSERT_TRUE(course.Open());
    CustomRows rows;
    // Package 3 is not requested. Package 1 is requested, at quality 2 only.
    rows.Package(3, 9, 300);
    rows.Package(1, 2, 100);
    rows.Translation(300, 14, u"package three");
    rows.Translation(100, 14, u"it's \"one\"");
    rows.Translation(100, 2, u"un");
    rows.Resource(1, 1, kWords);
    rows.Resource(3, 6, 9);
    rows.Resource(1, 11, 10);
    rows.Resource(1, 1, 77);
    // Resource 5/88 has a row but no file.
    rows.Resource(1, 5, 88);
    Request request({1}, {2});
    CString errors = "old\n";
    // The result is false because of the two bad files, although the rest of the export runs.
    EXPECT_FALSE(cgExportCustomizedPackage(&rows.packages, &rows.translations, &rows.resources, &request.ids,
                                           kDiscipline, &request.qualities, course.Root(), nullptr, &errors, 0));
    // The source course folder with its trailing backslash, which is the prefix of both error
    // lines.
    const std::string source = course.folder().Win("course\\D001\\C0000\\").str();
    // What is there did open: it is told as not read, with why.
    EXPECT_EQ(std::string(errors.c_str()), "old\nCan not read file: " + source +
                                               "r0000001\\r0000077.ars (not in the expected format (damaged))\n" +
                                               "Can not open file: " + source +
                                               "r0000005\\r0000088.ars (No such file or directory)\n");
    // Package 3 and its translation are left out, but its resource row 3|6|9 is written like all
    // the others.
    EXPECT_EQ(Sqlite(course.folder().Linux("out/D001/Content.mdb"),
                     "SELECT * FROM t_Packages; SELECT * FROM t_Translations ORDER BY f_IdLanguage;"
                     "SELECT * FROM t_PackagesResources ORDER BY f_IdPackage, f_IdResource, f_IdItem;"),
              "1|2024-02-29 08:00:01|2|100\n"
              "100|2|1|un\n"
              "100|14|1|it's \"one\"\n"
              "1|1|1\n1|1|77\n1|5|88\n1|11|10\n3|6|9\n");
    // The resource files that exist are copied, the unreadable one too; the
    // rest of the export ran.
    const Tree tree = course.folder().Snapshot("out/D001");
    EXPECT_TRUE(tree.count("out/D001/C0000/r0000001/r0000001.ars"));
    EXPECT_EQ(tree.at("out/D001/C0000/r0000001/r0000077.ars"), "not a resource");
    EXPECT_TRUE(tree.count("out/D001/C0000/r0000005/")) << "made before the missing file was found missing";
    EXPECT_FALSE(tree.count("out/D001/C0000/r0000005/r0000088.ars"));
    // Types 6 and 11 get rows only, with no folder.
    EXPECT_FALSE(tree.count("out/D001/C0000/r0000006/"));
    EXPECT_FALSE(tree.count("out/D001/C0000/r0000011/"));
    EXPECT_TRUE(tree.count("out/D001/r0000001.ari"));
    EXPECT_TRUE(tree.count("out/D001/C0000/r0001002/t_Gr_Points.set"));
    EXPECT_FALSE(tree.count("out/D001/Diag/")) << "no lesson data asked for";
}

// Exports that stop: exactly their line after what the caller's text held,
// false, and on disk nothing made, changed or removed (a second export into
// the same root leaves the first package whole).
TEST(cgExportPackage, FailuresStopWithTheirLine)
{
    // How each case fails: an unknown discipline for either export, a second export into a root
    // already used, or a source with no package row.
    enum How { Unknown, UnknownCustomized, Again, NoPackages };
    const struct {
        const char* name;
        How how;
        const char* rows;  // of the source; null: the course's own
        std::string line;  // "<P>" stands for the package folder
        bool causeFollows = false;  // the line goes on with the database's cause, in brackets
    } cases[] = {
        {"an unknown discipline", Unknown, nullptr, "Can not get Discipline n\xB0" "9\n"},
        {"an unknown discipline, customized", UnknownCustomized, nullptr, "Can not get Discipline n\xB0" "9\n"},
        {"a second export into the root", Again, nullptr,
         "Can not create t_Packages table for DRIVER={Microsoft Access Driver (*.mdb)};DBQ=<P>Content.mdb! (", true},
        {"no package in the source", NoPackages, "INSERT INTO t_Translations VALUES (1, 14, 1, 'x');",
         "Can not get packages for discipline n\xB0" "1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The no-package case gives the source only a translation row.
        ExportCourse course(c.rows ? std::string(c.rows) : SourceRows());
        ASSERT_TRUE(course.Open());
        Request request({1}, {1, 2, 3});
        if (c.how == Again) {
            CString first;
            // The first export must succeed, so the disk holds a complete package before the
            // second export.
            ASSERT_TRUE(cgExportPackage(kDiscipline, request.ids, request.qualities, course.Root(), nullptr, &first))
                << first.c_str();
        }
        // The snapshot is taken after any first export, so the failed export must leave that
        // package untouched.
        const Tree before = course.folder().Snapshot();
        CString errors = "old\n";
        ProgressBar bar;
        bool result = true;
        if (c.how == UnknownCustomized) {
            CustomRows rows;
            rows.Package(1, 1, 100);
            // The course has no discipline 9.
            result = cgExportCustomizedPackage(&rows.packages, &rows.translations, &rows.resources, &request.ids, 9,
                                               &request.qualities, course.Root(), &bar, &errors, 1);
        } else {
            result = cgExportPackage(c.how == Unknown ? 9 : kDiscipline, request.ids, request.qualities, course.Root(),
                                     &bar, &errors);
        }
        EXPECT_FALSE(result);
        std::string line = c.line;
        // The package folder's Windows path, ending in a backslash, replaces the marker.
        if (const size_t at = line.find("<P>"); at != std::string::npos)
            line.replace(at, 3, course.folder().Win("out\\D001\\").str());
        if (c.causeFollows) {
            const std::string text = errors.c_str();
            // 4 is the length of "old\n". The text must start with the old line and continue with
            // the expected one.
            EXPECT_EQ(text.substr(0, 4 + line.size()), "old\n" + line);
            // Something must stand between the line and the closing ")\n", namely the database's
            // cause.
            EXPECT_GT(text.size(), 4 + line.size() + 2) << text;
            EXPECT_EQ(text.substr(text.size() - 2), ")\n") << text;
            // There must be exactly two newlines, the old one and the one that ends the new line,
            // so no further line was added.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
        } else {
            EXPECT_EQ(std::string(errors.c_str()), "old\n" + line);
        }
        // The whole test folder, source and destination together, must be as it was.
        EXPECT_EQ(course.folder().Snapshot(), before);
        // A failed export sends nothing to the progress bar.
        EXPECT_TRUE(bar.m_Sent.empty());
    }
}
