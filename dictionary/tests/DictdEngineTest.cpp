// Our engine on real dictd files: compared with the dictd server on the same
// databases (a FreeDict one and one made here with dictfmt and dictzip), and
// on bad files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "CDicoSession.h"
#include "CDictdEngine.h"
#include "CodePage.h"
#include "DictTestSupport.h"
#include "FailureCause.h"
#include "TestFolder.h"
#include "Types.h"

using namespace DictTest;

namespace {

// Folder of the installed FreeDict databases. Each test that needs one first asserts that its
// index is there.
const std::string kFreeDict = "/usr/share/dictd/";

// Converts through UTF-16 to the ANSI code page the session takes. The buffers cover the worst
// case: one UTF-16 unit per UTF-8 byte and two ANSI bytes per unit. A failed conversion gives an
// empty string.
std::string Utf8ToAnsi(const std::string& utf8)
{
    std::u16string wide(utf8.size() + 1, u'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                      static_cast<int>(wide.size()));
    std::string out(utf8.size() * 2 + 1, '\0');
    const int m = WideCharToMultiByte(CP_ACP, 0, wide.data(), n, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<size_t>(m > 0 ? m : 0));
    return out;
}

// The reverse conversion, used to compare the session's forms with dictd's UTF-8. Each ANSI byte
// gives at most one UTF-16 unit, and each unit at most three UTF-8 bytes.
std::string AnsiToUtf8(const std::string& ansi)
{
    std::u16string wide(ansi.size() + 1, u'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(),
                                      static_cast<int>(wide.size()));
    std::string out(ansi.size() * 3 + 1, '\0');
    const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<size_t>(m > 0 ? m : 0));
    return out;
}

// The test-built database: case variants, several entries of one word, a
// multi-word head word, "cœur", and fillers enough for several dictzip chunks.
std::vector<std::pair<std::string, std::string>> TestEntries()
{
    std::vector<std::pair<std::string, std::string>> e = {
        {"cœur", "cœur /kœʁ/ <n, masc>\nheart\n"},
        {"Chat Noir", "Chat Noir /ʃa nwaʁ/ <n, masc>\nblack cat\n"},
        {"Go", "Go <n>\n1. the game of go\n2. weiqi\n"},
        {"go", "go /ɡəʊ/ <v>\nandare\n"},
        {"go", "go /ɡəʊ/\nandarsene\n"},
        {"aujourd'hui", "aujourd'hui <adv>\ntoday\n"},
    };
    // Three hundred fillers of twelve numbered lines each: about 530 bytes apiece and some 160 KB
    // in all. The numbers i * 31 + k keep every text different.
    for (int i = 0; i < 300; ++i) {
        std::string text = "filler" + std::to_string(i) + " <n>\n";
        for (int k = 0; k < 12; ++k) text += std::to_string(i * 31 + k) + " lorem ipsum dolor sit amet consectetur\n";
        e.emplace_back("filler" + std::to_string(i), text);
    }
    return e;
}

struct RealSession {
    // The session owns a CDictdEngine, so Engine() may cast GetEngine() back to reach the
    // engine-only calls.
    CDicoSession session{std::make_unique<CDictdEngine>()};
    CDictdEngine& Engine() { return static_cast<CDictdEngine&>(session.GetEngine()); }
};

// Each word looked up by the session and asked of dictd: one result per
// DEFINE answer in order, the entry texts equal, the forms those of MATCH.
void Compare(const DictdServer& server, const std::string& database, const CString& index,
             const std::vector<std::string>& words, const char* what)
{
    // Each comparison loads a fresh session from the given index.
    RealSession s;
    ASSERT_TRUE(s.session.ChargerDico(index)) << what;
    const auto answers = server.Query(database, words);
    ASSERT_EQ(answers.size(), words.size()) << what;
    for (size_t w = 0; w < words.size(); ++w) {
        const std::string& word = words[w];
        CStringArray* forms = nullptr;
        // The session takes ANSI text, so the UTF-8 test word is converted first.
        ASSERT_TRUE(s.session.ContexteVersNeutre(Utf8ToAnsi(word).c_str(), forms)) << what << " " << word;
        const auto& answer = answers[w];
        // The number of forms must equal the number of dictd definitions.
        ASSERT_EQ(static_cast<size_t>(forms->GetSize()), answer.definitions.size()) << what << " " << word;
        // Forms are compared as sets with dictd's MATCH list, which ignores their order and
        // repeats.
        std::set<std::string> ours;
        for (INT_PTR i = 0; i < forms->GetSize(); ++i) ours.insert(AnsiToUtf8((*forms)[i].c_str()));
        EXPECT_EQ(ours, std::set<std::string>(answer.matches.begin(), answer.matches.end())) << what << " " << word;
        const Dico::LookupBlock* lookup = s.session.GetLookupBlock();
        ASSERT_NE(lookup, nullptr);
        // Texts are compared in order: lookup result i must read back byte for byte as dictd's
        // definition i.
        for (size_t i = 0; i < answer.definitions.size(); ++i) {
            std::string text;
            ASSERT_TRUE(s.Engine().ReadEntryText(s.session.GetDictionaryBlock(), lookup->results[i].entry, text))
                << what << " " << word << " #" << i;
            EXPECT_EQ(text, answer.definitions[i]) << what << " " << word << " #" << i;
        }
    }
}

TEST(DictdEngine, AnswersAsTheDictdServer)
{
    TestFolder folder;
    // Built with dictzip -k, so the folder holds test.index, test.dict and test.dict.dz.
    ASSERT_TRUE(MakeDictfmtDatabase(folder.Linux("test"), TestEntries(), true)) << "dictfmt and dictzip are needed";
    // The same database without compression.
    folder.MakeFolder("plain");
    std::filesystem::copy_file(folder.Linux("test.index"), folder.Linux("plain/test.index"));
    std::filesystem::copy_file(folder.Linux("test.dict"), folder.Linux("plain/test.dict"));
    // After the copy the top-level test.index has only test.dict.dz beside it, so that database is
    // read compressed. plain/ holds only the text.
    std::filesystem::remove(folder.Linux("test.dict"));
    ASSERT_TRUE(std::filesystem::exists(kFreeDict + "freedict-eng-ita.index")) << "dict-freedict-eng-ita is needed";

    // Databases are passed as name=index path. "ita" and "test" are the names Query uses below.
    DictdServer server(folder.Linux("server"),
                       {"ita=" + kFreeDict + "freedict-eng-ita.index", "test=" + folder.Linux("test.index")});
    ASSERT_TRUE(server.Started()) << "dictd is needed";

    // The filler that crosses a chunk boundary.
    CDictdIndex index;
    CDictData data;
    ASSERT_TRUE(index.Load(folder.Linux("test.index").c_str()));
    ASSERT_TRUE(data.Open(folder.Linux("test.dict.dz").c_str()));
    ASSERT_TRUE(data.IsCompressed());
    std::string across;
    // Finds the first entry whose first and last bytes fall in different chunks. Example: with
    // 1000-byte chunks, offset 990 and length 20 put byte 990 in chunk 0 and byte 1009 in chunk 1.
    for (std::uint32_t e = 0; e < index.EntryCount() && across.empty(); ++e) {
        const auto* l = index.EntryLine(e);
        if (l->offset / data.ChunkLength() != (l->offset + l->length - 1) / data.ChunkLength())
            across = std::string(index.Word(*l));
    }
    // The fillers' total size should guarantee such an entry, and the chunk-crossing read depends
    // on it.
    ASSERT_FALSE(across.empty());

    // Case variants of each head word, the apostrophe dropped, the crossing filler, a word with no
    // entry, and "chat" and "filler", which only begin head words.
    const std::vector<std::string> testWords = {"cœur", "CŒUR", "chat noir", "Chat Noir", "CHAT NOIR", "go", "GO", "Go",
                                                "aujourd'hui", "aujourdhui", across, "absent", "chat", "filler"};
    // The same words must get dictd's answers from both the compressed and the plain copy.
    Compare(server, "test", folder.Linux("test.index").c_str(), testWords, "dictzip");
    Compare(server, "test", folder.Linux("plain/test.index").c_str(), testWords, "plain");
    // Words of the FreeDict English-Italian database, including a multi-word one and
    // punctuation-only ones.
    Compare(server, "ita", (kFreeDict + "freedict-eng-ita.index").c_str(),
            {"go", "GO", "Go", "house", "a", "dog", "absent", "give up", "run", "zebra", "...", "-", "??"}, "fd-eng-ita");
}

TEST(DictdEngine, FreeDictTypesAndVerbs)
{
    ASSERT_TRUE(std::filesystem::exists(kFreeDict + "freedict-fra-eng.index")) << "dict-freedict-fra-eng is needed";
    RealSession s;
    ASSERT_TRUE(s.session.ChargerDico((kFreeDict + "freedict-fra-eng.index").c_str()));
    CStringArray* forms = nullptr;
    CStringArray* types = nullptr;
    // The expected type of each word's first result, and whether the word counts as a verb.
    struct Row {
        const char* word;
        const char* type;
        bool verb;
    } rows[] = {{"manger", " v.", true}, {"chat", " n., masc.", false}, {"Manger", " v.", false}, {"c\x9cur", " n., masc.", false}};
    for (const Row& r : rows) {
        ASSERT_TRUE(s.session.TypeDeMotEnContexte(r.word, forms, types)) << r.word;
        ASSERT_GE(types->GetSize(), 1) << r.word;
        EXPECT_EQ(std::string((*types)[0].c_str()), r.type) << r.word;
        EXPECT_EQ(s.session.EstUnVerbe(r.word), r.verb) << r.word;
    }
    // Enumeration then reads head words by their position in the index.
    s.session.InitEnum();
    char buffer[64];
    ASSERT_TRUE(s.session.GetWordFromIndex(0, buffer, sizeof buffer));
    std::string first = buffer;
    ASSERT_TRUE(s.session.GetWordFromIndex(1, buffer, sizeof buffer));
    EXPECT_NE(first, std::string(buffer));
    // An index past the end fails and leaves an empty string in the buffer.
    EXPECT_FALSE(s.session.GetWordFromIndex(1000000, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

TEST(DictdEngine, RefusesBadFiles)
{
    // Two entries of 13 and 14 bytes: 27 bytes of data, at offsets 0 and 13.
    const auto [data, index] = MakeDictionary({{"chat", "chat <n>\ncat\n"}, {"go", "go <v>\nandare\n"}});
    std::string lying = MakeDictzip(data, 8);
    // With 8-byte chunks the 27 bytes make four chunks, and offset 22 is the first chunk's size
    // entry. Writing 200 there makes the table claim more bytes than the file holds.
    PutLe16(lying, 22, 200);
    // A dictzip header whose file name field never ends.
    std::string endlessName = MakeDictzip(data, 8);
    // The file-name flag makes a reader expect a zero-ended name right after the extra field, at
    // 12 plus the extra length. That is where the 20 MiB of 'n' go. The low byte alone gives that
    // length here because it is 18.
    endlessName[3] = static_cast<char>(endlessName[3] | 0x08);
    endlessName.insert(12 + static_cast<unsigned char>(endlessName[10]), std::string(20u << 20, 'n'));
    // Rows: '?' is not a base-64 digit. "offset past" adds an entry at offset 27 of length 1, and
    // "length past" gives length 28 from 0, both beyond 27 bytes. The 30 bytes of "cut dictzip"
    // are the 12 header and 18 extra bytes, with no chunk data. The 10 MiB line has no tab. A
    // plain d.dict lets the load succeed despite the damaged dictzip.
    struct Row {
        const char* name;
        std::string index;
        std::string dict;      // "" none
        std::string dictDz;    // "" none
        bool loads;
        const char* cause;     // the end of the failure text, after the file name
        DWORD code;            // the last error
    } rows[] = {
        {"plain", index, data, "", true, "", 0},
        {"dictzip", index, "", MakeDictzip(data, 8), true, "", 0},
        {"no data file", index, "", "", false, "d.dict: cannot open (The system cannot find the file specified.)",
         ERROR_FILE_NOT_FOUND},
        {"bad digits", "chat\tA?\tB\n", data, "", false, "d.index: line 1: offset not in base-64 digits",
         ERROR_FILE_CORRUPT},
        {"offset past the data", index + "x\t" + Base64(data.size()) + "\tB\n", data, "", false,
         "d.index: entries run past the end of the data (27 bytes)", ERROR_FILE_CORRUPT},
        {"length past the data", "chat\tA\t" + Base64(data.size() + 1) + "\n", data, "", false,
         "d.index: entries run past the end of the data (27 bytes)", ERROR_FILE_CORRUPT},
        {"lying chunk table", index, "", lying, false, "d.dict.dz: dictzip chunks run past the end of the file",
         ERROR_FILE_CORRUPT},
        {"cut dictzip", index, "", MakeDictzip(data, 8).substr(0, 30), false,
         "d.dict.dz: dictzip chunks run past the end of the file", ERROR_FILE_CORRUPT},
        {"10 MB line", std::string(10 << 20, 'a') + "\n", data, "", false, "d.index: line 1: fewer than three fields",
         ERROR_FILE_CORRUPT},
        {"20 MB name field", index, "", endlessName, false, "d.dict.dz: gzip file name field longer than 64 KiB",
         ERROR_FILE_CORRUPT},
        {"damaged dictzip beside the plain text", index, data, endlessName, true, "", 0},
        {"empty dictzip", index, "", "", false,
         "d.index: entries run past the end of the data (0 bytes)", ERROR_FILE_CORRUPT},
    };
    // Each row gets its own folder and session.
    for (const Row& r : rows) {
        TestFolder folder;
        folder.Put("d.index", r.index);
        if (!r.dict.empty()) folder.Put("d.dict", r.dict);
        // An empty dictDz means no file, except in "empty dictzip", which needs an empty d.dict.dz
        // to exist.
        if (!r.dictDz.empty() || std::string(r.name) == "empty dictzip") folder.Put("d.dict.dz", r.dictDz);
        RealSession s;
        // The last error and the recorded cause are both cleared, so each row sees only its own.
        SetLastError(0);
        ClearFailureCause();
        EXPECT_EQ(s.session.ChargerDico(folder.Win("d.index")), r.loads) << r.name;
        // Status 1 after a load, 5 after a refusal.
        EXPECT_EQ(s.session.GetStatus(), r.loads ? 1 : 5) << r.name;
        if (!r.loads) {
            // The cause, with the file's full name, is kept for the caller.
            const std::string failure = s.Engine().LastFailure();
            // The expected text is the folder path followed by the row's cause, which starts with
            // the file's name.
            const std::string cause = folder.WinFolder().c_str() + std::string(r.cause);
            EXPECT_EQ(failure, cause) << r.name;
            EXPECT_EQ(GetLastError(), r.code) << r.name;
            // The host reads the same as the file and the reason apart.
            const FailureCause recorded = GetFailureCause();
            EXPECT_EQ(std::string(recorded.file.c_str()) + ": " + recorded.reason, cause) << r.name;
            continue;
        }
        EXPECT_EQ(s.Engine().LastFailure(), "") << r.name;
        CStringArray* forms = nullptr;
        // Lookup ignores case, so "GO" finds the single "go" entry.
        ASSERT_TRUE(s.session.ContexteVersNeutre("GO", forms)) << r.name;
        ASSERT_EQ(forms->GetSize(), 1) << r.name;
        // The entry's "<n>" appears in the HTML as " n.", between the head word and the text.
        EXPECT_EQ(std::string(s.session.GetHTMLDefinition("chat").c_str()), "chat<BR> n.<BR>cat") << r.name;
        // A 5,000-character word is cut to 255 bytes: no entry.
        EXPECT_TRUE(s.session.ContexteVersNeutre(CString(std::string(5000, 'g')), forms)) << r.name;
        EXPECT_EQ(forms->GetSize(), 0) << r.name;
    }
}

TEST(DictdEngine, LongWordsAreCutBeforeTheLookUp)
{
    // A head word of 255 letters is found from a longer word that begins with it.
    const std::string head(255, 'k');
    // One entry whose text begins with its 255-letter head word.
    const auto [data, index] = MakeDictionary({{head, head + "\nlong\n"}});
    TestFolder folder;
    folder.Put("d.index", index);
    folder.Put("d.dict", data);
    RealSession s;
    ASSERT_TRUE(s.session.ChargerDico(folder.Win("d.index")));
    CStringArray* forms = nullptr;
    // The 5000 letters are cut to their first 255, which are exactly the head word, so it is
    // found.
    ASSERT_TRUE(s.session.ContexteVersNeutre(CString(std::string(5000, 'k')), forms));
    EXPECT_EQ(forms->GetSize(), 1);
}

}  // namespace
