/*
 * Checks the lexicon builder against a small fixture lexicon laid over the committed hand-written
 * sources. ContainerLayout builds in-process with CLexBuilder and reads the container's directory
 * back against the builder's SubFiles map. The other tests run the lexbuild program through the
 * shell and judge it only by its exit status, its captured output and the files it leaves. Every
 * test starts from its own TestFolder filled by WriteSources, so a case can overwrite one source
 * file before building without touching the rest.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CLexBuilder.h"
#include "GramitContainer.h"
#include "GramitLetters.h"
#include "TestFolder.h"

namespace {

// A small lexicon whose readings cover every class and field.
const char* const kFixtureLexicon =
    "casa noun f s pl=1\n"
    "ragazzo noun m s pl=0 fem\n"
    "attore noun m s pl=0 fem ; rel m:attrice\n"
    "attrice noun f s pl=0\n"
    "caff\xC3\xA8 noun m x pl=8\n"
    "perch\xC3\xA9 adv kind=q\n"
    "rosso adj fs=7 mp=0 fp=1 mente\n"
    "ab noun m s pl=0\n"
    "abc adj fs=1 mp=0 fp=0 skip nocorr\n"
    "lentissimo adj suff fs=7 mp=0 fp=1\n"
    "esso pron p=3 m s sub=p\n"
    "andare verb aux=e\n"
    "parlare verb aux=a\n"
    "mangiare verb aux=a stemi\n"
    "finire verb aux=a isc\n"
    "rifare verb aux=a derived=fare\n"
    "fare verb aux=a\n"
    "fatto link inf=fare mood=P tense=1 person=1\n"
    "porre verb aux=a conj=2 stem=pon defect=q\n"
    "internazionalizzatore adv kind=m\n";

// The committed hand-written sources and the fixture's own in folder rel of t.
void WriteSources(const TestFolder& t, const std::string& rel, const std::string& lexicon = kFixtureLexicon)
{
    namespace fs = std::filesystem;
    // MakeFolder comes first because copy_file writes into it and, with default options, fails
    // when a target already exists; the fixture's own files are put after the copy so they are the
    // ones the build reads.
    t.MakeFolder(rel);
    for (const auto& e : fs::directory_iterator(GRAMIT_TEST_SOURCES_DIR))
        fs::copy_file(e.path(), t.Linux(rel + "/" + e.path().filename().string()));
    t.Put(rel + "/LESSICO.TXT", lexicon);
    // Only andare and fare get rows here, and the dump test expects exactly these two verbs back
    // marked irr, though their LESSICO.TXT lines do not say it.
    t.Put(rel + "/FORME.TXT", "andare I 0 0 vado\nandare I 0 1 vai\nandare P 5 0 andato\nfare I 0 0 faccio\n");
    // Both spelling tables are written after the copy, each as one line of 26 star fields, so the
    // committed tables never reach a build.
    t.Put(rel + "/SPELLS.TXT", "*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*\n");
    t.Put(rel + "/SPELLSI.TXT", "*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*\n");
}

// status is the exit code, or -1 when the process did not exit normally; out holds standard output
// and standard error together.
struct LexbuildRun {
    int status;
    std::string out;
};

// Runs lexbuild with its output kept in a folder of its own.
LexbuildRun RunLexbuild(const std::string& arguments)
{
    // One folder for every run, apart from each test's own: BadSourcesRefused compares snapshots
    // of its folder before and after the run, and a log written there would change them. Each run
    // truncates the log, so out holds the last run's text only.
    static const TestFolder logs;
    const std::string log = logs.Linux("lexbuild.log");
    // The arguments reach the shell as given, so callers separate the source folder and the
    // container path with a space; WIFEXITED and WEXITSTATUS decode the POSIX wait status
    // std::system returns.
    const int status = std::system((std::string(LEXBUILD_PATH) + " " + arguments + " > '" + log + "' 2>&1").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, logs.Get("lexbuild.log")};
}

// Little-endian, with no bounds check, so at + 3 must lie inside s; the bytes 0x02 0x01 0x00 0x00
// give 258.
unsigned U32At(const std::string& s, size_t at)
{
    return unsigned(static_cast<unsigned char>(s[at])) | unsigned(static_cast<unsigned char>(s[at + 1])) << 8 |
           unsigned(static_cast<unsigned char>(s[at + 2])) << 16 | unsigned(static_cast<unsigned char>(s[at + 3])) << 24;
}

}  // namespace

TEST(CLexBuilder, ContainerLayout)
{
    TestFolder t;
    WriteSources(t, "src");
    CLexBuilder builder;
    ASSERT_TRUE(builder.Build(t.Linux("src"), t.Linux("Grammar.lex"))) << builder.Error();
    const std::string c = t.Get("Grammar.lex");
    // 23 entries of 22 bytes make 506 bytes of directory, which must be there before any entry is
    // read.
    ASSERT_GT(c.size(), 23u * 22u);
    // The directory: 23 entries of 22 bytes, the names of the engine, each
    // sub-file where its entry says.
    size_t end = 23 * 22;
    // end starts where the directory ends and then becomes each sub-file's end in turn, so every
    // offset must equal the previous sub-file's end: the sub-files lie in directory order with no
    // gap, and the last must end at the file's end.
    for (int i = 0; i < kGramitSubFileCount; ++i) {
        const size_t at = static_cast<size_t>(i) * 22;
        EXPECT_EQ(std::string(c.c_str() + at), kGramitSubFileNames[i]) << i;
        // The name starts at byte 0 and never runs past byte 12; offset and length follow at bytes
        // 14 and 18.
        EXPECT_EQ(c[at + 13], '\0') << i;
        const unsigned offset = U32At(c, at + 14), length = U32At(c, at + 18);
        EXPECT_EQ(offset, end) << kGramitSubFileNames[i];
        EXPECT_EQ(c.substr(offset, length), builder.SubFiles().at(kGramitSubFileNames[i])) << kGramitSubFileNames[i];
        end = offset + length;
    }
    EXPECT_EQ(end, c.size());

    // FIRST3.DAT: the letter table, then the prefix records; "casa" has the
    // key 67169.
    const std::string& first = builder.SubFiles().at("FIRST3.DAT");
    // Bytes 4 and 5, read little-endian, give the index of the first 6-byte prefix record; the
    // scan takes records from there while a whole record fits and compares each one's first four
    // bytes with the key.
    const unsigned cStart = static_cast<unsigned char>(first[4]) | static_cast<unsigned char>(first[5]) << 8;
    bool casa = false;
    for (size_t r = cStart; 6 * r + 6 <= first.size(); ++r)
        if (static_cast<LONG>(U32At(first, 6 * r)) == 67169) casa = true;
    EXPECT_TRUE(casa);
    // GramitPrefixKey must give the same number, so the key the builder stores and the key it
    // computes agree.
    EXPECT_EQ(GramitPrefixKey("casa"), 67169);
}

// Every entry comes back from the container as its source wrote it.
TEST(CLexBuilder, DumpGivesTheSourcesBack)
{
    TestFolder t;
    WriteSources(t, "src");
    // The program builds the container, then a second run reads it back with --dump; both must
    // exit with 0.
    ASSERT_EQ(RunLexbuild(t.Linux("src") + " " + t.Linux("Grammar.lex")).status, 0);
    const LexbuildRun dump = RunLexbuild("--dump " + t.Linux("Grammar.lex"));
    ASSERT_EQ(dump.status, 0) << dump.out;
    // The dump writes each reading's words in a fixed order: the rows give it.
    const std::vector<std::string> expected = {
        "ab noun m s pl=0",
        "abc adj fs=1 mp=0 fp=0 skip nocorr",
        "andare verb aux=e irr",
        "attore noun m s pl=0 fem ; rel m:attrice",
        "attrice noun f s pl=0",
        "caff\xC3\xA8 noun m x pl=8",
        "casa noun f s pl=1",
        "esso pron p=3 m s sub=p",
        "fare verb aux=a irr",
        "fatto link inf=fare mood=P tense=1 person=1",
        "finire verb aux=a isc",
        "lentissimo adj suff fs=7 mp=0 fp=1",
        "mangiare verb aux=a stemi",
        "parlare verb aux=a",
        "perch\xC3\xA9 adv kind=q",
        "porre verb aux=a conj=2 stem=pon defect=q",
        "internazionalizzatore adv kind=m",
        "ragazzo noun m s pl=0 fem",
        "rifare verb aux=a derived=fare",
        "rosso adj mente fs=7 mp=0 fp=1",
    };
    // Each line must stand whole between two newlines, so a reading that only starts or ends as
    // expected does not match; the order of words within a line is the dump's, as in rosso, where
    // mente moves before the endings.
    for (const std::string& line : expected) EXPECT_NE(dump.out.find("\n" + line + "\n"), std::string::npos) << line;
    // The count equals the fixture's 20 lines, so no reading is dropped or doubled.
    EXPECT_NE(dump.out.find("# lexicon: 20 entries\n"), std::string::npos);
    EXPECT_EQ(dump.out.find(" raw "), std::string::npos);
    // Every sub-file name must start a line and be followed by a tab.
    for (const char* name : kGramitSubFileNames) EXPECT_NE(dump.out.find(std::string("\n") + name + "\t"), std::string::npos) << name;
}

TEST(CLexBuilder, MessagesAndRuleReferences)
{
    TestFolder t;
    WriteSources(t, "src");
    // 199 characters is the longest text a 200-byte block takes with its NUL; BadSourcesRefused
    // shows 200 refused.
    const std::string longest(199, 'x');
    // Numbers need not be contiguous; message 9 carries the escapes for byte 2 and for a
    // backslash, which come back as those bytes.
    t.Put("src/MESSAGGI.TXT", "0\tprimo\n7\t" + longest + "\n9\tbyte \\x02 e \\\\\n");
    // Rule 27 is given twice with rule 3 between them; the expected bytes keep the source order.
    t.Put("src/REGOLE3.TXT", "rule 27 msg=7 tpl=9 : *il \\ _\nrule 3 : *la _\nrule 27 msg=300 tpl=2 label=L : =>L '.' \\\n");
    CLexBuilder builder;
    ASSERT_TRUE(builder.Build(t.Linux("src"), t.Linux("Grammar.lex"))) << builder.Error();

    // Message n: its 32-bit offset at 4n, then 200 bytes unscrambled from
    // the seed; the 199-character text fits with its NUL.
    const std::string& messages = builder.SubFiles().at("LEXRUL.MSG");
    const auto text = [&](size_t n) {
        // The sub-file stays scrambled: each call unscrambles a copy of one block only.
        std::string block = messages.substr(U32At(messages, 4 * n), 200);
        GramitUnscramble(reinterpret_cast<BYTE*>(block.data()), 200);
        return block;
    };
    // Compared whole with its NUL, so nothing in the block follows the text.
    EXPECT_EQ(text(7), longest + '\0');
    // c_str stops at the first NUL, so the block's bytes after it are not compared.
    EXPECT_EQ(std::string(text(0).c_str()), "primo");
    EXPECT_EQ(std::string(text(9).c_str()), "byte \x02 e \\");
    // Message 3 is not in the source, yet its offset slot exists and leads to an empty text.
    EXPECT_EQ(std::string(text(3).c_str()), "") << "a number not given is empty";

    // The rules: length, group, body; the reference right after the last
    // report element; a jump to its own rule; the end marker.
    std::string rules = builder.SubFiles().at("LEXRUL.RL3");
    // Unlike the message blocks, the rule sub-file is unscrambled in one call over its whole
    // length.
    GramitUnscramble(reinterpret_cast<BYTE*>(rules.data()), static_cast<int>(rules.size()));
    const std::string first = std::string("\x0C\x1B*\x03il\0\\\x07\0[\x09\0_", 14);
    const std::string second = std::string("\x06\x03*\x03la\0_", 8);
    const std::string third = std::string("\x0C\x1B\xB1\x16\0\x02\0.\\\x2C\x01[\x02\0", 14);
    EXPECT_EQ(rules, first + second + third + "\xFF");
}

// Bad sources are refused with their file and line, exit status 1, and the
// container already there stays as it was.
TEST(CLexBuilder, BadSourcesRefused)
{
    struct Case {
        const char* name;
        const char* file;
        std::string content;
        std::string where;
    };
    // where is looked for right after "lexbuild: "; every case names its line except the TEMPI.TXT
    // one, which names only the file.
    const Case cases[] = {
        {"unknown class", "LESSICO.TXT", std::string(kFixtureLexicon) + "libro nome m s pl=0\n", "LESSICO.TXT:21:"},
        {"23-letter word", "LESSICO.TXT", "casa noun f s pl=1\nabcdefghilmnopqrstuvzab noun m s pl=0\n", "LESSICO.TXT:2:"},
        {"255-byte rule body", "REGOLE1.TXT",
         "rule 1 : " + [] {
             std::string s;
             for (int i = 0; i < 63; ++i) s += "*abc ";
             return s + "_ _ _";
         }() + "\n",
         "REGOLE1.TXT:1:"},
        {"11-character small-dictionary word", "MINI.TXT", "il\ta\\x88n\nprecisament\trqn\n", "MINI.TXT:2:"},
        {"200-character message", "MESSAGGI.TXT", "1\tuno\n2\t" + std::string(200, 'x') + "\n", "MESSAGGI.TXT:2:"},
        {"a '[' before a rule's reference", "REGOLE2.TXT", "rule 1 msg=1 tpl=1 : *a[b \\\n", "REGOLE2.TXT:1:"},
        {"an ending where the engine does not look", "TEMPI.TXT", "[endings]\nerebbero 1 cr6x4\n", "TEMPI.TXT"},
        {"a character outside 1252", "WRFORM.TXT", "x\t\xE2\x82\xAC\xE2\x84\xA2\xC4\x80\n", "WRFORM.TXT:1:"},
    };
    for (const Case& c : cases) {
        // A fresh folder and full sources per case, so only the case's one file is bad.
        TestFolder t;
        WriteSources(t, "src");
        t.Put(std::string("src/") + c.file, c.content);
        // A container already in place, which the failed run must leave as it is.
        t.Put("Grammar.lex", "the old container");
        const auto before = t.Snapshot();
        const LexbuildRun run = RunLexbuild(t.Linux("src") + " " + t.Linux("Grammar.lex"));
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.out;
        EXPECT_NE(run.out.find("lexbuild: " + c.where), std::string::npos) << c.name << ": " << run.out;
        // Equal snapshots mean the failed run changed nothing in the test folder; the log lives in
        // RunLexbuild's own folder, so it does not count.
        EXPECT_EQ(t.Snapshot(), before) << c.name;
    }
}
