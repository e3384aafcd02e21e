// Opening Grammar.lex, the look-ups in its lexicon and MINI.DIC, the errata
// dictionary, the rule messages and LEX.020, and the sentence word table,
// on containers the tests build from a small lexicon and alter.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CLexBuilder.h"
#include "GramitDictionary.h"
#include "GramitLetters.h"
#include "GramitLexicon.h"
#include "GramitLookup.h"
#include "GramitMessages.h"
#include "GramitRules.h"
#include "GramitTestSupport.h"
#include "PathMap.h"
#include "TestFolder.h"

namespace {

// word, its reading; the class byte its first analysis byte carries.
struct LexWord {
    const char* word;
    const char* reading;
    BYTE kind;
};
// kind is matched against the top three bits of the first analysis byte; the two long words differ
// only in their 21st letter, so a look-up must tell them apart past a shared 20-letter start.
const LexWord kLexWords[] = {
    {"ab", "noun m s pl=0", 0xC0},
    {"abc", "adj fs=1 mp=0 fp=0", 0x80},
    {"casa", "noun f s pl=1", 0xC0},
    {"caso", "noun m s pl=0", 0xC0},
    {"rosso", "adj fs=7 mp=0 fp=1", 0x80},
    {"ragazzo", "noun m s pl=0 fem", 0xC0},
    {"ragazza", "noun f s pl=1", 0xC0},
    {"caff\xC3\xA8", "noun m x pl=8", 0xC0},
    {"perch\xC3\xA9", "adv kind=q", 0x60},
    {"esso", "pron p=3 m s sub=p", 0xE0},
    {"parlare", "verb aux=a", 0x20},
    {"andare", "verb aux=e", 0x20},
    {"fatto", "link inf=fare mood=P tense=1 person=1", 0x40},
    {"fare", "verb aux=a", 0x20},
    {"internazionalizzatore", "adv kind=m", 0x60},
    {"internazionalizzatori", "adv kind=m", 0x60},
};

std::string LexLessico()
{
    // One "word reading" line per word, the lexicon source format the builder reads.
    std::string text;
    for (const LexWord& w : kLexWords) text += std::string(w.word) + " " + w.reading + "\n";
    return text;
}

// The sub-files of a container built from the committed sources, the words
// above and the files given (UTF-8 text), by name as stored.
std::map<std::string, std::string> LexSubFiles(const std::map<std::string, std::string>& extra = {})
{
    namespace fs = std::filesystem;
    TestFolder t;
    t.MakeFolder("src");
    // Every committed source is copied, then the lexicon, the forms and both spelling files are
    // replaced by small ones, and the caller's files replace whatever they name.
    for (const auto& e : fs::directory_iterator(GRAMIT_TEST_SOURCES_DIR))
        fs::copy_file(e.path(), t.Linux("src/" + e.path().filename().string()));
    t.Put("src/LESSICO.TXT", LexLessico());
    t.Put("src/FORME.TXT", "andare I 0 0 vado\n");
    t.Put("src/SPELLS.TXT", "b,*,,c\n");
    t.Put("src/SPELLSI.TXT", "*,*,*\n");
    for (const auto& [name, text] : extra) t.Put("src/" + name, text);
    CLexBuilder builder;
    // EXPECT rather than ASSERT, because the helper returns a value; a failed build is still
    // reported.
    EXPECT_TRUE(builder.Build(t.Linux("src"), t.Linux("Grammar.lex"))) << builder.Error();
    return builder.SubFiles();
}

// A container of the sub-files in the writer's order (those missing left
// out, named as in names when given).
std::string LexContainer(const std::map<std::string, std::string>& files)
{
    // Entries follow kGramitSubFileNames, so a missing sub-file moves every later entry up one
    // slot and zero entries fill the end.
    std::string directory, data;
    // Data starts right after the full directory, so the first sub-file's offset equals the
    // directory's size.
    const size_t head = kGramitSubFileCount * kGramitDirectoryEntrySize;
    int entries = 0;
    for (const char* name : kGramitSubFileNames) {
        const auto it = files.find(name);
        if (it == files.end()) continue;
        std::string entry(kGramitDirectoryEntrySize, '\0');
        std::memcpy(entry.data(), name, std::strlen(name));
        // Writes v as four bytes, low byte first, starting at byte at of the entry.
        const auto put = [&entry](int at, size_t v) {
            for (int i = 0; i < 4; ++i) entry[at + i] = static_cast<char>(v >> 8 * i);
        };
        // Bytes 0 to 13 hold the name, 14 to 17 the sub-file's offset from the container's start,
        // 18 to 21 its length.
        put(14, head + data.size());
        put(18, it->second.size());
        directory += entry;
        data += it->second;
        ++entries;
    }
    while (entries++ < kGramitSubFileCount) directory += std::string(kGramitDirectoryEntrySize, '\0');
    return directory + data;
}

std::string LexScrambled(std::string s)
{
    // The copy is scrambled in place and returned, the form in which MINI.DIC is stored.
    GramitScramble(reinterpret_cast<BYTE*>(s.data()), static_cast<int>(s.size()));
    return s;
}

}  // namespace

// The engine with a session open; the container opened from its bytes.
class GramitLexicon : public ::testing::Test {
protected:
    void SetUp() override
    {
        GramitResetEngine();
        ASSERT_EQ(GramitOpenSession(&m_session, nullptr, nullptr, nullptr), 0);
        // Block and file counts are taken after the session opens, so ExpectReleased compares
        // against the state before any lexicon.
        m_blocks = g_nLiveBlocks;
        m_files = g_nOpenFiles;
    }
    void TearDown() override
    {
        if (g_hContainer) (void)GramitCloseLexicon(m_session);
        // Correction mode is reset, since several tests switch it on.
        g_bSpellLookup = 0;
        GramitResetEngine();
    }
    WORD Open(const std::string& bytes)
    {
        // The bytes are written as Grammar.lex and opened; the tests expect 0 on success and 1 for
        // a bad container.
        m_t.Put("Grammar.lex", bytes);
        return GramitOpenContainer(m_t.Win("Grammar.lex").c_str());
    }
    // Nothing of the lexicon is left: no block, no file.
    void ExpectReleased(const std::string& what)
    {
        EXPECT_EQ(g_nLiveBlocks, m_blocks) << what;
        EXPECT_EQ(g_nOpenFiles, m_files) << what;
        EXPECT_EQ(g_hContainer, GRAMIT_INVALID_FILE) << what;
    }

    TestFolder m_t;
    WORD m_session = 0;
    int m_blocks = 0, m_files = 0;
};

namespace {

// The word in the lexicon's letters (a final accent as its code) and the
// last character the tokenizer records.
std::string LexLetters(const std::string& utf8, BYTE* last = nullptr)
{
    std::string w = utf8;
    BYTE lastChar = static_cast<BYTE>(w.back());
    // A two-byte UTF-8 letter led by 0xC3 has the code of its second byte plus 0x40, so C3 A8
    // gives 0xE8; that code becomes the last character and the letter one sign: '{', '}', '~' or
    // 0x7F for the four codes named, '|' for any other. "perch\xC3\xA9" gives "perch|" with last
    // 0xE9.
    if (w.size() >= 2 && static_cast<BYTE>(w[w.size() - 2]) == 0xC3) {
        const BYTE c = static_cast<BYTE>(w.back()) + 0x40;
        lastChar = c;
        w.resize(w.size() - 2);
        w += c == 0xE0 ? '{' : c == 0xEC ? '}' : c == 0xF2 ? '~' : c == 0xF9 ? '\x7F' : '|';
    }
    if (last) *last = lastChar;
    return w;
}

}  // namespace

TEST_F(GramitLexicon, OpeningBuildsTheTablesAndClosingReleasesAll)
{
    ASSERT_EQ(Open(LexContainer(LexSubFiles())), 0);
    EXPECT_NE(g_hContainer, GRAMIT_INVALID_FILE);
    // Sub-file names are matched exactly, case included; 65535 means no match.
    EXPECT_EQ(GramitFindSubFile("MINI.DIC"), 6);
    EXPECT_EQ(GramitFindSubFile("mini.dic"), 65535);
    // SPELLS "b,*,,c": a bit 1, b all, c none, d bit 2.
    EXPECT_EQ(g_aLetterPair[0], 1u << 1);
    EXPECT_EQ(g_aLetterPair[1], 0xFFFFFFFFu);
    EXPECT_EQ(g_aLetterPair[2], 0u);
    EXPECT_EQ(g_aLetterPair[3], 1u << 2);
    EXPECT_EQ(g_aLetterPair[4], 0u);
    const struct {
        BYTE c, kind;
    } classes[] = {{'e', 3}, {'i', 2}, {'b', 0}, {0xF9, 1}, {'1', 255}, {'A', 3}, {'U', 2}, {0xE8, 1}};
    for (const auto& c : classes) EXPECT_EQ(g_aCharClass[c.c], c.kind) << "character " << int{c.c};
    // The tense block's head tables.
    const BYTE* t = g_pTenseBlock;
    // Two-byte values of the tense block are read low byte first at fixed offsets, and each of the
    // four marks must lie past the tense text's start.
    EXPECT_EQ(t[0] | t[1] << 8, 85);
    EXPECT_EQ(t[10] | t[11] << 8, 2);
    EXPECT_EQ(t[16 + 4 * 2 + 1], 68);
    EXPECT_EQ(t[48 + 2 * (4 * 7 + 2)] | t[48 + 2 * (4 * 7 + 2) + 1] << 8, 18);
    EXPECT_EQ(t[48 + 2 * 3] | t[48 + 2 * 3 + 1] << 8, 1326);
    for (int m = 0; m < 4; ++m) EXPECT_GT(g_aTenseMarks[m], kGramitTenseTextOffset) << "mark " << char('A' + m);
    ASSERT_NE(g_pPrefixList, nullptr);
    // No '&' may remain in the tense text once the lexicon is open.
    EXPECT_EQ(std::memchr(g_pTenseBlock + kGramitTenseTextOffset, '&', g_nTenseTextLength), nullptr);
    // The 68 key words; MINI.DIC's from 64000 ("niente" is text 9000).
    EXPECT_EQ(g_nFunctionWordCount, 68);
    char il[] = "il";
    // The MINI.DIC index of "il"; its function-word code is that index plus 64000.
    const LONG mini = GramitLookupMiniWord(il);
    ASSERT_NE(mini, kGramitNotFound);
    EXPECT_EQ(GramitFunctionWordCode("il"), mini + 64000);
    int fromMini = 0;
    // Counts the codes in the MINI.DIC range, from 64000 to below 65536.
    for (int i = 0; i < g_nFunctionWordCount; ++i) fromMini += g_aFunctionWordCodes[i] >= 64000 && g_aFunctionWordCodes[i] < 65536;
    EXPECT_GT(fromMini, 0);
    // With no user list loaded, every search gives 0.
    EXPECT_EQ(GramitFindUserWord("casa"), 0);
    EXPECT_EQ(g_nSpellList2Len, 1);
    EXPECT_EQ(g_pSpellList[1000], '|');
    ASSERT_EQ(GramitCloseLexicon(m_session), 0);
    ExpectReleased("after closing");
    // A session that was never opened gives 9 and closes nothing.
    EXPECT_EQ(GramitCloseLexicon(7), 9);
}

// User word lists: loaded whole, searched for whole entries followed by
// CR LF, freed; the loading stops at a list that cannot be read or is too
// long, keeping the lists before it.
TEST_F(GramitLexicon, UserWordLists)
{
    // Entries end in CR LF; two.txt's last word has none.
    m_t.Put("one.txt", "casa\r\nbellacasa\r\nperch\xE9\r\n");
    m_t.Put("two.txt", "tavolo\r\nsedia");
    // Exactly kGramitWordListLimit bytes is refused, while limit − 3 letters plus CR LF, one byte
    // fewer, is read: the cases show 65535 refused and 65534 read.
    m_t.Put("long.txt", std::string(kGramitWordListLimit, 'a'));
    m_t.Put("longest.txt", std::string(kGramitWordListLimit - 3, 'b') + "\r\n");
    m_t.MakeFolder("folder.txt");
    const std::string one = m_t.Win("one.txt").c_str(), two = m_t.Win("two.txt").c_str();
    const std::string missing = m_t.Win("missing.txt").c_str(), folder = m_t.Win("folder.txt").c_str();
    const std::string tooLong = m_t.Win("long.txt").c_str(), longest = m_t.Win("longest.txt").c_str();

    struct Case {
        const char* name;
        std::vector<std::string> paths;
        WORD count;  // as given; 0 takes the paths' number
        WORD result;
        WORD loaded;
        int casa;  // GramitFindUserWord("casa")
    };
    const Case cases[] = {
        {"two lists", {one, two}, 0, 0, 2, 1},
        {"a missing list stops the loading", {one, missing, two}, 0, 0, 1, 1},
        {"the first missing: no list", {missing, one}, 0, 0, 0, 0},
        {"a folder is no list", {folder, one}, 0, 0, 0, 0},
        {"a list of 65535 bytes is too long", {two, tooLong, one}, 0, 8, 1, 0},
        {"a list of 65534 bytes is read", {longest}, 0, 0, 1, 0},
        {"a count above 8 is taken as 8", {one, one, one, one, one, one, one, one}, 40, 0, 8, 1},
        {"no list", {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GramitWordListFiles lists{};
        // A count of 0 in a case means the number of paths; the count of 40 shows that a count
        // above 8 is taken as 8.
        lists.count = c.count ? c.count : static_cast<WORD>(c.paths.size());
        for (size_t i = 0; i < c.paths.size(); ++i) lists.paths[i] = c.paths[i].c_str();
        // Result 8 marks a list too long; the lists before it stay loaded, so "two, tooLong, one"
        // keeps one list and "casa" of the third is not found.
        EXPECT_EQ(GramitLoadWordLists(m_session, &lists), c.result);
        EXPECT_EQ(GramitWordListCount(), c.loaded);
        EXPECT_EQ(g_bUserWordLists, c.loaded ? 1 : 0);
        // No list file stays open once loading ends, whatever the outcome.
        EXPECT_EQ(g_nOpenFiles, m_files);
        EXPECT_EQ(GramitFindUserWord("casa"), c.casa);
        // Freeing gives 0 whether or not a list was loaded, clears the flag and leaves no block or
        // file.
        EXPECT_EQ(GramitFreeWordLists(m_session), 0);
        EXPECT_EQ(g_bUserWordLists, 0);
        EXPECT_EQ(GramitFindUserWord("casa"), 0);
        ExpectReleased("after freeing");
    }

    // The search: whole entries with their CR LF, in any loaded list.
    GramitWordListFiles lists{2, {one.c_str(), two.c_str()}};
    ASSERT_EQ(GramitLoadWordLists(m_session, &lists), 0);
    struct Word { const char* word; int found; };
    const Word words[] = {
        {"casa", 1}, {"bellacasa", 1}, {"perch\xE9", 1}, {"tavolo", 1},
        {"lacasa", 0},  // only the end of an entry
        {"asa", 0}, {"Casa", 0}, {"sedia", 0},  // no CR LF after the last word
        {"", 0},
    };
    for (const Word& w : words) EXPECT_EQ(GramitFindUserWord(w.word), w.found) << w.word;
    // Loading again replaces the lists; closing the session frees them.
    lists = {1, {two.c_str()}};
    ASSERT_EQ(GramitLoadWordLists(m_session, &lists), 0);
    EXPECT_EQ(GramitFindUserWord("casa"), 0);
    EXPECT_EQ(GramitFindUserWord("tavolo"), 1);
    // An unknown session gives 11 for both loading and freeing and leaves the loaded list in
    // place.
    EXPECT_EQ(GramitLoadWordLists(7, &lists), 11);
    EXPECT_EQ(GramitFreeWordLists(7), 11);
    EXPECT_EQ(GramitWordListCount(), 1);
    GramitCloseSession(m_session, nullptr);
    EXPECT_EQ(GramitWordListCount(), 0);
    EXPECT_EQ(g_bUserWordLists, 0);
    EXPECT_TRUE(GramitAllReleased());
}

TEST_F(GramitLexicon, OpenLexiconLocksTheSessionAndSelectsTheProfile)
{
    m_t.Put("Grammar.lex", LexContainer(LexSubFiles()));
    // A session not opened gives 9; a missing container gives 7 and leaves nothing behind.
    EXPECT_EQ(GramitOpenLexicon(5, m_t.Win("Grammar.lex").c_str(), 0), 9);
    EXPECT_EQ(GramitOpenLexicon(m_session, m_t.Win("None.lex").c_str(), 0), 7);
    ExpectReleased("after a missing container");
    // The opening is expected to succeed once this environment setting points at the test folder.
    GramitEnvSetting windows("VELMORA_WINDOWS_DIR", m_t.Linux().c_str());
    EXPECT_EQ(GramitOpenLexicon(m_session, m_t.Win("Grammar.lex").c_str(), 0), 0);
    EXPECT_EQ(GramitCloseLexicon(m_session), 0);
}

TEST_F(GramitLexicon, RestiBlocksAndOptionalSubFiles)
{
    const struct {
        const char* name;
        size_t restiLength;
        std::vector<DWORD> blocks;
        bool dropLink, dropMessages;
    } cases[] = {
        {"130000 bytes", 130000, {60000, 60000, 10001}, false, false},
        {"60000 bytes", 60000, {60000, 1}, false, false},
        {"no POINTER.LNK", 10, {11}, true, false},
        {"no LEXRUL.MSG", 10, {11}, false, true},
    };
    auto files = LexSubFiles();
    for (const auto& c : cases) {
        auto altered = files;
        altered["RESTI.DIC"] = std::string(c.restiLength, '\x5A');
        if (c.dropLink) altered.erase("POINTER.LNK");
        if (c.dropMessages) altered.erase("LEXRUL.MSG");
        ASSERT_EQ(Open(LexContainer(altered)), 0) << c.name;
        for (int b = 0; b < kGramitRestiBlocks; ++b) {
            // Blocks past the split must stay empty.
            const DWORD want = b < static_cast<int>(c.blocks.size()) ? c.blocks[b] : 0;
            EXPECT_EQ(g_anRestiLength[b], want) << c.name << " block " << b;
            if (want) {
                EXPECT_EQ(GramitGlobalSize(g_aRestiBlocks[b]), want) << c.name << " block " << b;
            }
        }
        // Without POINTER.LNK its offset stays 0; only a missing LEXRUL.MSG leaves the message
        // offset above 2000000, and then no rule message can be read.
        EXPECT_EQ(g_nPointerLnkOffset == 0, c.dropLink) << c.name;
        EXPECT_EQ(g_nRuleMessagesOffset > 2000000, c.dropMessages) << c.name;
        char message[kGramitMessageSize + 1];
        EXPECT_EQ(GramitReadRuleMessage(1, message), c.dropMessages ? 0 : 1) << c.name;
        EXPECT_EQ(GramitCloseLexicon(m_session), 0);
        ExpectReleased(c.name);
    }
}

TEST_F(GramitLexicon, BadContainersFailTheOpening)
{
    const auto files = LexSubFiles();
    const std::string good = LexContainer(files);
    struct Case {
        std::string name, bytes;
    };
    std::vector<Case> cases;
    // Cut anywhere: in the directory, in a sub-file, one byte short.
    for (size_t cut : {size_t{0}, size_t{5}, size_t{300}, size_t{505}, size_t{506}, good.size() / 3, good.size() / 2,
                       good.size() - 1})
        cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
    std::string lying = good;
    // Entry 6 is MINI.DIC; byte 14 + 3 is the high byte of its offset, so 0x7F puts the offset at
    // 0x7F000000 or beyond.
    lying[6 * 22 + 14 + 3] = '\x7F';  // MINI.DIC's offset far past the file
    cases.push_back({"offset past the file", lying});
    lying = good;
    // Byte 18 + 2 is the third byte of entry 8's length; 0x7F adds at least 0x7F0000 to
    // RESTI.DIC's length.
    lying[8 * 22 + 18 + 2] = '\x7F';  // RESTI.DIC's length past the file
    cases.push_back({"length past the file", lying});
    lying = good;
    // All 14 name bytes of entry 5 are set, leaving no NUL to end the name.
    std::memset(lying.data() + 5 * 22, 'X', 14);  // FIRST3.DAT's name without NUL
    cases.push_back({"name without NUL", lying});
    const struct {
        const char* name;
        std::string bytes;
    } altered[] = {
        {"SPELLS.TXT", std::string(512, 'a')},
        {"SPELLSI.TXT", std::string(600, 'a')},
        {"WRFORM.TXT", std::string(3001, 'a')},
        {"MINI.DIC", std::string(3000, '\0')},
        {"PAROLE.DIC", std::string(100, '\0')},
        {"FIRST3.DAT", std::string(10, '\0')},
        {"LEX.020", std::string(70000, 'a')},
        {"LEXRUL.RL1", std::string(70000, '\xFF')},
    };
    for (const auto& a : altered) {
        auto f = files;
        f[a.name] = a.bytes;
        cases.push_back({std::string("oversized or short ") + a.name, LexContainer(f)});
    }
    // Sub-files the opening needs; dropping any one fails it.
    for (const char* missing : {"FIRST3.DAT", "TEMPI.TXT", "LEXRUL.RL2", "ERRATA00.ODX", "EXPLICA.TXT"}) {
        auto f = files;
        f.erase(missing);
        cases.push_back({std::string("without ") + missing, LexContainer(f)});
    }
    // A MINI.DIC whose count runs past its records.
    auto f = files;
    std::string mini = f["MINI.DIC"];
    // MINI.DIC's record count is two bytes at 3598 of the unscrambled bytes, low byte first: 0x15
    // + 0x01 × 256 = 277, more records than the sub-file holds; the bytes are scrambled again
    // before they go in.
    GramitUnscramble(reinterpret_cast<BYTE*>(mini.data()), static_cast<int>(mini.size()));
    mini[3598] = '\x15';
    mini[3599] = '\x01';  // 277 records
    f["MINI.DIC"] = LexScrambled(mini);
    cases.push_back({"MINI.DIC count past its records", LexContainer(f)});

    for (const Case& c : cases) {
        EXPECT_EQ(Open(c.bytes), 1) << c.name;
        ExpectReleased(c.name);
    }
    // Allocations failing one after another.
    for (int n = 1; n < 40; ++n) {
        GramitFailAllocation(n);
        const WORD result = Open(good);
        GramitFailAllocation(0);
        if (result == 0) {
            EXPECT_EQ(GramitCloseLexicon(m_session), 0);
        } else {
            EXPECT_EQ(result, 1) << "allocation " << n;
        }
        ExpectReleased("allocation " + std::to_string(n));
    }
}

TEST_F(GramitLexicon, LookUpFindsEveryWordWithItsAnalysis)
{
    const auto files = LexSubFiles();
    ASSERT_EQ(Open(LexContainer(files)), 0);
    const std::string& pointers = files.at("POINTER.DIC");
    const std::string& attributes = files.at("ATTRIBUT.TXT");
    std::vector<bool> seen(std::size(kLexWords));
    for (const LexWord& w : kLexWords) {
        BYTE last = 0;
        const std::string letters = LexLetters(w.word, &last);
        g_cWordLastChar = last;
        // Filled with 0xEE so that a look-up that writes no analysis shows.
        std::memset(g_aWordAnalysis, 0xEE, sizeof g_aWordAnalysis);
        const LONG e = GramitLookupWord(letters.c_str());
        ASSERT_GE(e, 0) << w.word;
        ASSERT_LT(e, static_cast<LONG>(std::size(kLexWords))) << w.word;
        // Two words reaching one entry would show here.
        EXPECT_FALSE(seen[e]) << w.word << " shares entry " << e;
        seen[e] = true;
        // POINTER.DIC holds three-byte offsets into ATTRIBUT.TXT, low byte first; entry e's
        // analysis runs from the offset at 3e to the one at 3e + 3.
        const auto u24 = [&pointers](size_t at) {
            return static_cast<BYTE>(pointers[at]) | static_cast<BYTE>(pointers[at + 1]) << 8 |
                   static_cast<BYTE>(pointers[at + 2]) << 16;
        };
        const size_t from = u24(3 * e), to = u24(3 * e + 3);
        ASSERT_EQ(g_nWordAnalysisLength, to - from) << w.word;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(g_aWordAnalysis), g_nWordAnalysisLength), attributes.substr(from, to - from))
            << w.word;
        EXPECT_EQ(g_aWordAnalysis[0] & 0xE0, w.kind) << w.word;
        // Each found word matched at least 4 letters.
        EXPECT_GE(g_nMatchedLetters, 4) << w.word;
    }
    // Other forms and lengths are not found; the analysis stays.
    const struct {
        const char* word;
        int matched;  // -1: at least 4
    } missing[] = {
        {"a", 0}, {"ac", 0}, {"cas", 0}, {"casx", 0}, {"xyzw", 0}, {"rossi", -1}, {"ragazzi", -1}, {"ragazzoo", -1},
        {"parlar", -1}, {"internazionalizzatorex", -1}, {"internazionalizzatoreab", 0}, {"ABCD", 0}, {"", 0},
        {"1abc", 0}, {"casa-", -1}, {"zzzzzz", 0},
    };
    // -1 asks only for at least 4 matched letters; on every miss the analysis must stay as it was.
    for (const auto& m : missing) {
        std::memset(g_aWordAnalysis, 0xEE, 4);
        EXPECT_EQ(GramitLookupWord(m.word), kGramitNotFound) << m.word;
        EXPECT_EQ(g_aWordAnalysis[0], 0xEE) << m.word;
        if (m.matched >= 0) EXPECT_EQ(g_nMatchedLetters, m.matched) << m.word;
        else EXPECT_GE(g_nMatchedLetters, 4) << m.word;
    }
}

TEST_F(GramitLexicon, FinalAccentsAndCorrectionMode)
{
    ASSERT_EQ(Open(LexContainer(LexSubFiles())), 0);
    const struct {
        const char* word;
        BYTE last;
        WORD correction;
        bool found;
        const char* morph;  // the morphology's copy after the look-up
    } cases[] = {
        {"perch|", 0xE9, 0, true, "perch|"},
        {"perch|", 0xE8, 0, false, "perch|"},
        {"perch|", 0xE8, 1, true, "perch\xE9"},
        {"caff|", 0xE8, 0, true, "caff|"},
        {"caff|", 0xE9, 0, false, "caff|"},
        {"caff|", 0xE9, 1, true, "caff\xE8"},
    };
    // With correction mode on, a word written with the other final accent is found and
    // g_szMorphWord takes the accent the lexicon has; with it off the accent must match.
    for (const auto& c : cases) {
        g_cWordLastChar = c.last;
        g_bSpellLookup = c.correction;
        std::strcpy(g_szMorphWord, c.word);
        EXPECT_EQ(GramitLookupWord(c.word) != kGramitNotFound, c.found) << c.word << " " << int{c.last};
        EXPECT_STREQ(g_szMorphWord, c.morph) << c.word << " " << int{c.last};
    }
    // MINI.DIC: è for é only in correction mode.
    const struct {
        const char* word;
        WORD correction;
        bool found;
        const char* after;
    } mini[] = {
        {"perch\xE9", 0, true, "perch\xE9"},
        {"perch\xE8", 0, false, "perch\xE8"},
        {"perch\xE8", 1, true, "perch\xE9"},
        {"il", 0, true, "il"},
        {"zz", 1, false, "zz"},
        {"perchezzzzzzz", 1, false, "perchezzzzzzz"},
    };
    // MINI.DIC words are looked up in place: in correction mode "perch\xE8" is found and rewritten
    // as "perch\xE9".
    for (const auto& m : mini) {
        char word[32];
        std::strcpy(word, m.word);
        g_bSpellLookup = m.correction;
        EXPECT_EQ(GramitLookupMiniWord(word) != kGramitNotFound, m.found) << m.word;
        EXPECT_STREQ(word, m.after) << m.word;
    }
    // A MINI.DIC of no record finds nothing.
    g_nMiniDicCount = 0;
    char il[] = "il";
    EXPECT_EQ(GramitLookupMiniWord(il), kGramitNotFound);
}

namespace {

// ERRATA00.ODC and .ODX of pages given by bucket, with the largest page
// size the index states (the real one when 0).
std::pair<std::string, std::string> LexErrata(const std::map<int, std::string>& pages, unsigned largest = 0)
{
    // Both sub-files begin with the heads the opening checks; a changed first byte keeps the
    // dictionary closed, as the signature cases show.
    std::string odc("\xDC\x21\x08\x71\x01\0\0\0", 8), odx("\xDC\x21\x08\x71", 4);
    unsigned real = 0;
    std::string body;
    // For each of the 1014 buckets the index gets the end of the page data so far, four bytes low
    // first; an empty bucket repeats the previous end.
    for (int k = 0; k < 1014; ++k) {
        const auto it = pages.find(k);
        if (it != pages.end()) {
            body += it->second;
            real = std::max<unsigned>(real, static_cast<unsigned>(it->second.size()));
        }
        for (int i = 0; i < 4; ++i) odx += static_cast<char>(body.size() >> 8 * i);
    }
    // The largest page size closes the index, two bytes low first; a given value lets a test
    // understate it.
    largest = largest ? largest : real;
    odx += static_cast<char>(largest);
    odx += static_cast<char>(largest >> 8);
    return {odc + body, odx};
}

// A page of one word of bucket k's letters and rest, with its data byte.
std::string LexPage(const std::string& rest, BYTE data)
{
    BYTE packed[15];
    const int n = GramitPackExtended(rest.c_str(), packed);
    // A page is a fixed four-byte head, the rest's letter count, the packed letters and the data
    // byte the look-up returns as the analysis.
    std::string page("\x01\x00\x04\x00", 4);
    page += static_cast<char>(rest.size());
    page.append(reinterpret_cast<char*>(packed), n);
    page += static_cast<char>(data);
    return page;
}

// Byte 86 of slot 1's cache, which these tests read as the number of cached pages.
int LexCachedPages() { return g_aDictionaries[1].cache[86]; }

}  // namespace

TEST_F(GramitLexicon, ErrataWordsAndSelectors)
{
    // ERRATA.TXT lines of a word and its data byte, which the builder turns into the errata pages.
    ASSERT_EQ(Open(LexContainer(LexSubFiles({{"ERRATA.TXT", "aereoporto 4\npropio 4\nqual\xC3\xA8 9\nsopratutto 7\n"}}))), 0);
    ASSERT_TRUE(g_aDictionaries[1].open);
    const struct {
        const char* word;
        BYTE selector;
        bool found;
        BYTE data;
        // The errata flag follows found unless a case gives it; selectors 10 and 0 find nothing,
        // yet "propio" stays an errata word.
        bool errata = found;
    } cases[] = {
        {"aereoporto", 255, true, 4}, {"AEREOPORTO", 255, true, 4}, {"propio", 1, true, 4},
        {"qual\xE8", 255, true, 9},   {"qual\xE9", 255, true, 9},     {"sopratutto", 255, true, 7},
        {"propio", 10, false, 0, true}, {"propio", 0, false, 0, true},        {"propi", 255, false, 0},
        {"propioo", 255, false, 0},   {"1propio", 255, false, 0},     {"'propio", 255, false, 0},
        {"\xE0propio", 255, false, 0}, {"p", 255, false, 0},          {"", 255, false, 0},
        {"zzzz", 255, false, 0},
    };
    for (const auto& c : cases) {
        g_bDictionarySelector = c.selector;
        // Case and the two accents are not told apart, so "AEREOPORTO" and "qual\xE9" are found;
        // one letter, or a leading digit, apostrophe or accented letter, finds nothing.
        g_aWordAnalysis[0] = 0xEE;
        EXPECT_EQ(GramitLookupDictionary(c.word) == kGramitDictionaryFound, c.found) << c.word << " " << int{c.selector};
        if (c.found) {
            EXPECT_EQ(g_aWordAnalysis[0], c.data) << c.word;
            EXPECT_EQ(g_nWordAnalysisLength, 1) << c.word;
        }
        EXPECT_EQ(GramitIsErrataWord(c.word), c.errata ? 1 : 0) << c.word;
    }
    char form[8] = "x";
    GramitGetDictionaryForm(10, 5, form);
    EXPECT_STREQ(form, "");
}

TEST_F(GramitLexicon, PageCacheReplacesAndRefuses)
{
    // 101 buckets of one word each.
    std::map<int, std::string> pages;
    // Bucket k's page holds "xyz" with data byte k, so the analysis names the bucket.
    for (int k = 0; k < 101; ++k) pages[k] = LexPage("xyz", static_cast<BYTE>(k));
    auto files = LexSubFiles();
    auto errata = LexErrata(pages);
    files["ERRATA00.ODC"] = errata.first;
    files["ERRATA00.ODX"] = errata.second;
    ASSERT_EQ(Open(LexContainer(files)), 0);
    // The first 100 pages fill the cache; each load returns the bucket's own index.
    for (int k = 0; k < 100; ++k) ASSERT_EQ(GramitLoadPage(1, k), k);
    EXPECT_EQ(LexCachedPages(), 100);
    EXPECT_EQ(GramitLoadPage(1, 5), 5);  // cached: a point more
    // Bucket 100 takes the place of an earlier page: its index is below 100 and the count stays
    // 100.
    const int replaced = GramitLoadPage(1, 100);
    EXPECT_LT(replaced, 100);
    EXPECT_EQ(LexCachedPages(), 100);
    // Bit 100 % 8 = 4 of byte 100 / 8 = 12 marks bucket 100 as cached.
    EXPECT_NE(g_aDictionaries[1].cache[100 / 8] & 1 << (100 % 8), 0);
    EXPECT_EQ(GramitLoadPage(1, 200), kGramitNoPage);  // an empty bucket
    g_bDictionarySelector = 1;
    // The bucket is the first letter times 26 plus the second: "ac" gives 0 × 26 + 2 = 2, "dw" 3 ×
    // 26 + 22 = 100.
    char word[] = "acxyz";  // bucket 2
    EXPECT_EQ(GramitLookupDictionary(word), kGramitDictionaryFound);
    EXPECT_EQ(g_aWordAnalysis[0], 2);
    const char* last = "dwxyz";  // bucket 100
    EXPECT_EQ(GramitLookupDictionary(last), kGramitDictionaryFound);
    EXPECT_EQ(g_aWordAnalysis[0], 100);
    ASSERT_EQ(GramitCloseLexicon(m_session), 0);

    // An index that understates its largest page: a page too large for the
    // cache is not found; one that the freed room cannot hold clears it.
    const struct {
        const char* name;
        size_t size;
        int index, count;
    } big[] = {
        {"over the cache", 11000, kGramitNoPage, 100},
        {"more than the freed room", 10950, 0, 1},
        {"within the freed room", 5000, 16, 17},
    };
    for (const auto& b : big) {
        std::map<int, std::string> p;
        // The index claims 60 bytes as its largest page, while page 0 carries 52 bytes more and
        // bucket 300 holds b.size bytes.
        for (int k = 0; k < 100; ++k) p[k] = LexPage("xyz", 1) + std::string(k == 0 ? 52 : 0, '\0');
        p[300] = std::string(b.size, '\0');
        auto f = LexSubFiles();
        auto e = LexErrata(p, 60);
        f["ERRATA00.ODC"] = e.first;
        f["ERRATA00.ODX"] = e.second;
        ASSERT_EQ(Open(LexContainer(f)), 0) << b.name;
        for (int k = 0; k < 100; ++k) ASSERT_EQ(GramitLoadPage(1, k), k) << b.name;
        EXPECT_EQ(GramitLoadPage(1, 300), b.index) << b.name;
        EXPECT_EQ(LexCachedPages(), b.count) << b.name;
        // However the load ends, the cache's fill point stays within its size.
        EXPECT_LE(g_aDictionaries[1].cacheNext, g_aDictionaries[1].cacheSize) << b.name;
        ASSERT_EQ(GramitCloseLexicon(m_session), 0);
    }

    // A bad signature keeps the slot closed; the lexicon still opens.
    for (const char* name : {"ERRATA00.ODC", "ERRATA00.ODX"}) {
        auto f = LexSubFiles();
        // A changed first byte of either file keeps dictionary slot 1 closed; the opening still
        // succeeds and errata searches find nothing.
        f[name][0] = 'X';
        ASSERT_EQ(Open(LexContainer(f)), 0) << name;
        EXPECT_FALSE(g_aDictionaries[1].open) << name;
        EXPECT_EQ(GramitIsErrataWord("aereoporto"), 0) << name;
        EXPECT_EQ(GramitLoadPage(1, 0), kGramitNoPage) << name;
        ASSERT_EQ(GramitCloseLexicon(m_session), 0);
        ExpectReleased(name);
    }
}

TEST_F(GramitLexicon, MessagesAndWordListIndex)
{
    std::string messages;
    // A 199-byte message is read whole into kGramitMessageSize + 1 bytes.
    const std::string longText(199, 'm');
    messages += "1\tprima\n2\t" + longText + "\n";
    ASSERT_EQ(Open(LexContainer(LexSubFiles({{"MESSAGGI.TXT", messages}, {"LEX020.TXT", "alto\nAlbero\ncasa\nzoo\n"}}))), 0);
    char text[kGramitMessageSize + 1];
    EXPECT_EQ(GramitReadRuleMessage(1, text), 1);
    EXPECT_STREQ(text, "prima");
    EXPECT_EQ(GramitReadRuleMessage(2, text), 1);
    EXPECT_EQ(std::string(text), longText);
    // An unknown number gives 0 and an empty string.
    EXPECT_EQ(GramitReadRuleMessage(100000, text), 0);
    EXPECT_STREQ(text, "");
    // The list: "alto", "Albero" (a), "casa" (c), "zoo" (z).
    const auto entry = [](const BYTE* index, int k) { return index[2048 + 2 * k] | index[2048 + 2 * k + 1] << 8; };
    // The list holds NUL-ended words, "alto" 5 + "Albero" 7 + "casa" 5 + "zoo" 4 = 21 bytes; c
    // starts at 12 and z at 17, and a letter without words takes the next start, so b is 12 and d
    // to y are 17.
    EXPECT_EQ(g_nWordListLength, 21);
    EXPECT_EQ(entry(g_pWordListIndex, 0), 0);
    EXPECT_EQ(entry(g_pWordListIndex, 1), 12);  // b: where c starts
    EXPECT_EQ(entry(g_pWordListIndex, 2), 12);
    EXPECT_EQ(entry(g_pWordListIndex, 3), 17);
    EXPECT_EQ(entry(g_pWordListIndex, 25), 17);
    EXPECT_EQ(entry(g_pWordListIndex, 26), 21);

    const struct {
        const char* name;
        std::string list;
        std::vector<int> entries;  // from entry 0
    } lists[] = {
        {"empty", "", {0, 0}},
        {"no b", std::string("ab\0cd\0", 6), {0, 3, 3, 6}},
        {"past z", std::string("zz\0\xE0x\0", 6), {0, 0, 0}},
    };
    for (const auto& l : lists) {
        // The index is built into a buffer 64 bytes larger, filled with 0xAB so that any write
        // past kGramitWordListIndexSize shows.
        std::vector<BYTE> index(kGramitWordListIndexSize + 64, 0xAB);
        GramitIndexWordList(reinterpret_cast<const BYTE*>(l.list.data()), static_cast<WORD>(l.list.size()), index.data());
        for (size_t k = 0; k < l.entries.size(); ++k) EXPECT_EQ(entry(index.data(), static_cast<int>(k)), l.entries[k]) << l.name << " " << k;
        for (size_t b = kGramitWordListIndexSize; b < index.size(); ++b) ASSERT_EQ(index[b], 0xAB) << l.name;
    }
}

namespace {

// A token record in the word buffer at at: its lexicon entry (0xFFxx for
// an unknown token), attribute offset, text position and text.
size_t LexToken(size_t at, WORD entry, WORD attr, WORD position, const std::string& text)
{
    // A record: text length, lexicon entry, attribute offset into g_pTokens and text position,
    // each two bytes low first, then the text; the next record's offset is returned.
    BYTE* r = g_pWords + at;
    r[0] = static_cast<BYTE>(text.size());
    r[1] = static_cast<BYTE>(entry), r[2] = static_cast<BYTE>(entry >> 8);
    r[3] = static_cast<BYTE>(attr), r[4] = static_cast<BYTE>(attr >> 8);
    r[5] = static_cast<BYTE>(position), r[6] = static_cast<BYTE>(position >> 8);
    std::memcpy(r + 7, text.data(), text.size());
    return at + 7 + text.size();
}

std::vector<int> LexList(int k)
{
    std::vector<int> entries;
    const BYTE* index = g_pLetterIndex;
    // Letter k's list starts at the offset stored at 2k and runs up to a 0xFFFF word.
    for (int at = index[2 * k] | index[2 * k + 1] << 8;; at += 2) {
        const int n = index[at] | index[at + 1] << 8;
        if (n == 0xFFFF) break;
        entries.push_back(n);
    }
    return entries;
}

}  // namespace

TEST_F(GramitLexicon, WordTableOfASentence)
{
    ASSERT_EQ(Open(LexContainer(LexSubFiles())), 0);
    ASSERT_NE(g_pWordTable, nullptr);
    std::memset(g_pWords, 0, 10000);
    // Attribute records (byte 1 the class): a noun, a verb with its
    // infinitive and enclitic string, an article with 'a' at byte 4.
    const std::string noun("\x00\x03\xC0\x48\x01\x02", 6);
    // The three records go to offsets 0, 100 and 200 of g_pTokens, the attribute offsets the
    // tokens name.
    const std::string verb = std::string("\x00\x05\x21\x33\x00\x00\x00I\x01\x00S", 11) + "mangiare" + '\0' + "lo" + '\0' + "junk";
    const std::string article = std::string("\x00\x02\x80\x48", 4) + "a" + std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);
    std::memcpy(g_pTokens + 0, noun.data(), noun.size());
    std::memcpy(g_pTokens + 100, verb.data(), verb.size());
    std::memcpy(g_pTokens + 200, article.data(), article.size());
    size_t at = 0;
    at = LexToken(at, 12, 0, 0, "Casa");
    // Unknown tokens, entries 0xFFxx, get the two attribute bytes 9, 0 in the table, whatever
    // their text.
    at = LexToken(at, 0xFF00, 0, 4, "   ");
    at = LexToken(at, 0xFF01, 0, 7, ",");
    at = LexToken(at, 0xFF02, 0, 9, "xq");
    at = LexToken(at, 40, 100, 12, "mangiarlo");
    at = LexToken(at, 0xFF03, 0, 22, "3");
    at = LexToken(at, 7, 200, 24, "la");
    at = LexToken(at, 0xFF04, 0, 27, "\xE8");
    GramitResetWordTable();
    ASSERT_EQ(GramitBuildWordTable(), 1);
    GramitIndexWordTable();
    ASSERT_EQ(g_nWordTableCount, 8);
    const struct {
        const char* lower;
        const char* written;
        WORD length, position;
        std::string attributes;
    } entries[] = {
        {"casa", "Casa", 4, 0, noun.substr(1, 4)},
        {" ", " ", 3, 4, std::string("\x09\x00", 2)},
        {",", ",", 1, 7, std::string("\x09\x00", 2)},
        {"xq", "xq", 2, 9, std::string("\x09\x00", 2)},
        {"mangiarlo", "mangiarlo", 9, 12, verb.substr(1, 22)},
        {"3", "3", 1, 22, std::string("\x09\x00", 2)},
        {"la", "la", 2, 24, article.substr(1, 12)},
        {"\xE8", "\xE8", 1, 27, std::string("\x09\x00", 2)},
    };
    for (short n = 0; n < 8; ++n) {
        const auto& e = entries[n];
        // The table stores the lower-case text; its position is the two bytes before it, and the
        // written form lies 5000 bytes further on, after its own two bytes.
        EXPECT_STREQ(GramitWordText(n), e.lower) << n;
        EXPECT_EQ(GramitWordLength(n), e.length) << n;
        const BYTE* text = reinterpret_cast<const BYTE*>(GramitWordText(n)) - 2;
        EXPECT_EQ(text[0] | text[1] << 8, e.position) << n;
        EXPECT_STREQ(reinterpret_cast<const char*>(text + 5000 + 2), e.written) << n;
        const BYTE* attr = GramitWordAttr(n);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(attr), e.attributes.size()), e.attributes) << n;
        if (n + 1 < 8) {
            // Attribute records lie back to back, each two bytes after the previous one's end.
            EXPECT_EQ(GramitWordAttr(static_cast<short>(n + 1)) - attr, static_cast<long>(e.attributes.size() + 2)) << n;
        }
    }
    // Word numbers count the lexical tokens only.
    EXPECT_EQ(g_aTokenRecord[0], 0);
    EXPECT_EQ(g_aTokenRecord[1], 4);
    EXPECT_EQ(g_aTokenRecord[2], 6);
    // Each letter list names the table entries under that letter; "mangiarlo" is also listed under
    // 30, and letters without words give empty lists.
    EXPECT_EQ(LexList('c' - 'a'), std::vector<int>{0});
    EXPECT_EQ(LexList('m' - 'a'), std::vector<int>{4});
    EXPECT_EQ(LexList('x' - 'a'), std::vector<int>{3});
    EXPECT_EQ(LexList('l' - 'a'), std::vector<int>{6});
    EXPECT_EQ(LexList(30), std::vector<int>{4});
    EXPECT_EQ(LexList('b' - 'a'), std::vector<int>{});
    EXPECT_EQ(LexList(100), std::vector<int>{});
}

TEST_F(GramitLexicon, WordTableRefusesWhatPassesItsRoom)
{
    ASSERT_EQ(Open(LexContainer(LexSubFiles())), 0);
    const BYTE attr[255] = {3};
    const struct {
        const char* name;
        const char* text;
        BYTE attributeLength;
        int accepted;  // appends that fit
    } cases[] = {
        {"entries", "", 0, 1250},
        {"text bytes", "1", 0, 1000},
        {"attribute bytes", "", 255, 23},
        {"indexed entries", "a", 0, 600},
    };
    for (const auto& c : cases) {
        GramitResetWordTable();
        int added = 0;
        char text[4];
        // Each case appends until GramitAddWord refuses, by entry count, text bytes, attribute
        // bytes or indexed entries, whichever the case fills first.
        for (int i = 0; i < 2000; ++i) {
            std::strcpy(text, c.text);
            if (!GramitAddWord(0, text, attr, static_cast<BYTE>(std::strlen(text)), c.attributeLength)) break;
            ++added;
        }
        EXPECT_EQ(added, c.accepted) << c.name;
        EXPECT_EQ(g_nWordTableCount, c.accepted) << c.name;
        // The text and attribute areas must stay within 10000 and 21000 bytes.
        EXPECT_LE(g_nWordTableText, 10000) << c.name;
        EXPECT_LE(g_nWordTableAttr, 21000) << c.name;
        GramitIndexWordTable();
    }
    // One text of 4 more bytes than the area has left.
    GramitResetWordTable();
    char one[] = "1";
    for (int i = 0; i < 999; ++i) ASSERT_EQ(GramitAddWord(0, one, attr, 1, 0), 1);
    char none[] = "";
    EXPECT_EQ(GramitAddWord(0, one, attr, 1, 0), 1);  // bytes 4996-5000 of the area
    EXPECT_EQ(GramitAddWord(0, none, attr, 0, 0), 0);
}

TEST_F(GramitLexicon, TailsPastTheFirstRestiBlock)
{
    // 7000 words of 21 letters: 11 tail bytes each, past 60000 bytes.
    std::string lexicon;
    std::vector<std::string> words;
    for (int i = 0; i < 7000; ++i) {
        std::string w = "parolalunghissima";
        // Four letters, the low base-26 digit first, tell the words apart: i = 27 gives
        // "parolalunghissimabbaa".
        for (int v = i, d = 0; d < 4; ++d, v /= 26) w += static_cast<char>('a' + v % 26);
        words.push_back(w);
        lexicon += w + " adv kind=m\n";
    }
    namespace fs = std::filesystem;
    m_t.MakeFolder("src");
    for (const auto& e : fs::directory_iterator(GRAMIT_TEST_SOURCES_DIR))
        fs::copy_file(e.path(), m_t.Linux("src/" + e.path().filename().string()));
    m_t.Put("src/LESSICO.TXT", lexicon);
    m_t.Put("src/FORME.TXT", "");
    m_t.Put("src/SPELLS.TXT", "*\n");
    m_t.Put("src/SPELLSI.TXT", "*\n");
    CLexBuilder builder;
    ASSERT_TRUE(builder.Build(m_t.Linux("src"), m_t.Linux("Big.lex"))) << builder.Error();
    ASSERT_EQ(GramitOpenContainer(m_t.Win("Big.lex").c_str()), 0);
    // The tails overflow the first RESTI block, so the second holds more than its closing byte.
    ASSERT_GT(g_anRestiLength[1], 1u);
    std::vector<bool> seen(words.size());
    int missing = 0;
    for (const std::string& w : words) {
        const LONG e = GramitLookupWord(w.c_str());
        // A word counts as missing when it is not found, out of range, or on an entry already
        // seen.
        if (e < 0 || e >= static_cast<LONG>(words.size()) || seen[e]) {
            ++missing;
            continue;
        }
        seen[e] = true;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(GramitLookupWord("parolalunghissimazzzz"), kGramitNotFound);
}

// The test lexicon of Debian's data (the fixture gramit_test_lexicon).
TEST(GramitLexiconData, EveryWordOfTheTestLexiconIsFound)
{
    const std::string path = std::string(GRAMIT_TEST_LEXICON_DIR) + "/Grammar.lex";
    CLexBuilder reader;
    std::string dump;
    ASSERT_TRUE(reader.Dump(path, dump)) << reader.Error() << " (the fixture gramit_test_lexicon makes it)";
    GramitResetEngine();
    ASSERT_EQ(GramitOpenContainer(UnmapPath(path.c_str())), 0);
    std::istringstream in(dump);
    std::string line;
    bool lexicon = false;
    int words = 0, missing = 0;
    while (std::getline(in, line)) {
        // Lines starting "# " begin a section; only those of the section "# lexicon:" are read.
        if (line.rfind("# ", 0) == 0) {
            lexicon = line.rfind("# lexicon:", 0) == 0;
            continue;
        }
        if (!lexicon) continue;
        BYTE last = 0;
        // The word is the text before the first blank, turned into the lexicon's letters.
        const std::string letters = LexLetters(line.substr(0, line.find(' ')), &last);
        g_cWordLastChar = last;
        ++words;
        if (GramitLookupWord(letters.c_str()) == kGramitNotFound) {
            // Only the first 9 misses are printed.
            if (++missing < 10) ADD_FAILURE() << line;
        }
    }
    EXPECT_GT(words, 1000);
    EXPECT_EQ(missing, 0);
    ASSERT_EQ(GramitOpenSession(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GramitCloseLexicon(0), 0);
    GramitResetEngine();
}

TEST_F(GramitLexicon, LyingPointersAndIndexesAreNotFound)
{
    const auto files = LexSubFiles();
    ASSERT_EQ(Open(LexContainer(files)), 0);
    const LONG casa = GramitLookupWord("casa");
    const LONG rosso = GramitLookupWord("rosso");
    ASSERT_NE(casa, kGramitNotFound);
    ASSERT_NE(rosso, kGramitNotFound);
    ASSERT_EQ(GramitCloseLexicon(m_session), 0);
    const DWORD attributes = static_cast<DWORD>(files.at("ATTRIBUT.TXT").size());
    const auto put24 = [](std::string& s, size_t at, DWORD v) {
        for (int i = 0; i < 3; ++i) s[at + i] = static_cast<char>(v >> 8 * i);
    };
    const struct {
        const char* name;
        DWORD start, end;  // the offsets of casa's analysis and the next
    } cases[] = {
        {"past ATTRIBUT.TXT", attributes - 2, attributes + 40},
        {"longer than 1024", 0, 1025},
        {"backwards", 10, 5},
    };
    for (const auto& c : cases) {
        auto f = files;
        // The two offsets around casa's analysis are rewritten to run past ATTRIBUT.TXT, to span
        // more than 1024 bytes, or to end before they start; each must give not found and leave
        // the analysis alone.
        put24(f["POINTER.DIC"], 3 * casa, c.start);
        put24(f["POINTER.DIC"], 3 * casa + 3, c.end);
        ASSERT_EQ(Open(LexContainer(f)), 0) << c.name;
        std::memset(g_aWordAnalysis, 0xEE, 4);
        EXPECT_EQ(GramitLookupWord("casa"), kGramitNotFound) << c.name;
        EXPECT_EQ(g_aWordAnalysis[0], 0xEE) << c.name;
        ASSERT_EQ(GramitCloseLexicon(m_session), 0);
    }
    // An errata index whose pages end past the page file.
    std::map<int, std::string> pages;
    pages[0] = LexPage("xyz", 3);
    auto errata = LexErrata(pages);
    // Bucket 0's end made 65536, past the page file: the page is not loaded and no errata word is
    // found.
    for (int i = 0; i < 4; ++i) errata.second[4 + i] = "\x00\x00\x01\x00"[i];  // E[0] = 65536
    auto f = files;
    f["ERRATA00.ODC"] = errata.first;
    f["ERRATA00.ODX"] = errata.second;
    ASSERT_EQ(Open(LexContainer(f)), 0);
    EXPECT_EQ(GramitLoadPage(1, 0), kGramitNoPage);
    EXPECT_EQ(GramitIsErrataWord("aaxyz"), 0);
    EXPECT_EQ(GramitCloseLexicon(m_session), 0);
}
