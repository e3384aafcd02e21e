// The test lexicon that make-test-lexicon builds in the build tree (the ctest
// fixture gramit_test_lexicon) from Debian's Italian data.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "CLexBuilder.h"

namespace {

// GRAMIT_TEST_LEXICON_DIR comes from the build; every path these tests read is relative to it.
std::string TestLexicon(const std::string& rel) { return std::string(GRAMIT_TEST_LEXICON_DIR) + "/" + rel; }

std::string FileText(const std::string& path)
{
    // A file that cannot be opened leaves nothing to copy, so the text is empty and later counts
    // fail rather than throw.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The dump's lexicon lines by word.
std::map<std::string, std::string> DumpedEntries(const std::string& dump)
{
    std::map<std::string, std::string> entries;
    std::istringstream in(dump);
    std::string line;
    bool lexicon = false;
    while (std::getline(in, line)) {
        // Lines starting with '# ' are section headers; each one turns recording on only if it
        // starts with '# lexicon:', and headers themselves are never stored.
        if (line.rfind("# ", 0) == 0) {
            lexicon = line.rfind("# lexicon:", 0) == 0;
            continue;
        }
        // Keyed by the text before the first space; a word dumped twice keeps its last line.
        if (lexicon) entries[line.substr(0, line.find(' '))] = line;
    }
    return entries;
}

}  // namespace

TEST(GramitTestData, DumpGivesTheSourceWordsBack)
{
    CLexBuilder reader;
    std::string dump;
    // Dump reads the binary lexicon back as text, starting with the directory section.
    ASSERT_TRUE(reader.Dump(TestLexicon("Grammar.lex"), dump))
        << reader.Error() << " (the fixture gramit_test_lexicon makes it; see its output)";
    // The directory lists the 23 sub-files.
    std::istringstream in(dump);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "# directory");
    int listed = 0;
    while (std::getline(in, line) && line.rfind("# ", 0) != 0) ++listed;
    EXPECT_EQ(listed, 23);

    // Every source word comes back, with readings the reader decodes.
    std::set<std::string> words;
    std::istringstream lexicon(FileText(TestLexicon("sources/LESSICO.TXT")));
    while (std::getline(lexicon, line))
        if (!line.empty() && line[0] != '#') words.insert(line.substr(0, line.find(' ')));
    const std::map<std::string, std::string> entries = DumpedEntries(dump);
    // Guards against a nearly empty fixture letting the set comparison pass trivially.
    ASSERT_GT(words.size(), 2000u) << "a few thousand lemmas";
    std::set<std::string> dumped;
    for (const auto& [word, entry] : entries) dumped.insert(word);
    // Set equality checks both ways: no source word is missing and the dump adds none.
    EXPECT_EQ(dumped, words);
    for (const auto& [word, entry] : entries) EXPECT_EQ(entry.find(" raw "), std::string::npos) << entry;
}

TEST(GramitTestData, VerbsWithTheirAuxiliaries)
{
    CLexBuilder reader;
    std::string dump;
    ASSERT_TRUE(reader.Dump(TestLexicon("Grammar.lex"), dump)) << reader.Error();
    const std::map<std::string, std::string> entries = DumpedEntries(dump);
    const auto entry = [&](const std::string& w) {
        const auto e = entries.find(w);
        return e == entries.end() ? std::string("<none>") : e->second;
    };
    EXPECT_NE(entry("andare").find(" verb aux=e"), std::string::npos) << entry("andare");
    EXPECT_NE(entry("parlare").find(" verb aux=a"), std::string::npos) << entry("parlare");
    // aux=t marks a verb that takes either auxiliary.
    EXPECT_NE(entry("correre").find(" verb aux=t"), std::string::npos) << "either, by AUSILIARI.TXT: " << entry("correre");

    // Every Italian verb of verbiste (whose name is a word of letters) has a
    // verb reading; verbiste lists one that is not a word ("---scrivere").
    FILE* list = ::popen("french-conjugator --lang=it --all-infinitives 2>/dev/null", "r");
    ASSERT_NE(list, nullptr);
    std::string all;
    char buffer[4096];
    // Reads the whole list in 4096-byte chunks until fread returns 0.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, list)) > 0;) all.append(buffer, n);
    // pclose returns the command's exit status, so any failure of the command stops the test here,
    // not only a missing program.
    ASSERT_EQ(::pclose(list), 0) << "verbiste (french-conjugator) is missing";
    std::istringstream verbs(all);
    std::string verb;
    int found = 0, skipped = 0;
    const std::regex letters("^[a-z]+$");
    while (std::getline(verbs, verb)) {
        // Names with anything other than the letters a to z are counted, not checked; at most one
        // is allowed.
        if (!std::regex_match(verb, letters)) {
            ++skipped;
            continue;
        }
        EXPECT_NE(entry(verb).find(" verb aux="), std::string::npos) << verb << ": " << entry(verb);
        ++found;
    }
    // At least 241 letter-only verbs must be checked, so an almost empty list cannot pass.
    EXPECT_GT(found, 240);
    EXPECT_LE(skipped, 1);
}

// Words a learner writes, each from the source or rule that gives it: the
// readings make-test-lexicon wrote for them.
TEST(GramitTestData, LearnerWordsFromTheirSources)
{
    CLexBuilder reader;
    std::string dump;
    ASSERT_TRUE(reader.Dump(TestLexicon("Grammar.lex"), dump)) << reader.Error();
    const std::map<std::string, std::string> entries = DumpedEntries(dump);
    // has must occur in the word's entry, and hasNot, when not empty, must not; an infinitive in
    // hasNot names a verb reading that must be absent.
    const struct {
        const char* name;
        const char* word;
        const char* has;      // a reading the entry holds
        const char* hasNot;   // empty: not checked
    } cases[] = {
        {"a noun it_IT spells only as a verb's form (the thesaurus)", "libro", " noun m s pl=0", "librare"},
        {"a plural in -ci that it_IT lists apart", "amico", " noun m s pl=0", ""},
        // The dump is UTF-8.
        {"a noun in -ta (accented), feminine whatever the thesaurus says", "novit\xC3\xA0", " noun f x pl=8", ""},
        {"a loanword ending in a consonant, masculine", "film", " noun m x pl=8", ""},
        {"a masculine in -a with no plural in -i", "cinema", " noun m x pl=8", ""},
        {"a basic word no source classifies", "birra", " noun f s pl=1", ""},
        {"an interjection of the thesaurus", "ciao", " adv", ""},
        {"a regular verb of the thesaurus", "bastare", " verb aux=", ""},
        {"its form that is an interjection too", "basta", "link inf=bastare mood=I tense=0 person=3", ""},
        {"an adverb that a rare verb spells", "presto", " adv", "prestare"},
        {"an adverb that is a participle too", "subito", " adv", "subire"},
        {"a plural that is a verb's form", "aiuti", " noun m p pl=8", ""},
        {"the same plural's verb reading", "aiuti", "link inf=aiutare mood=I tense=0 person=2", ""},
        {"verbiste's second past participle", "visto", "link inf=vedere mood=P tense=1", ""},
        {"a table verb's regular past participle", "uscito", "link inf=uscire mood=P tense=1", ""},
        {"a verb verbiste lacks, from the conjugator", "rimanere", " verb aux=e", ""},
        {"its past participle", "rimasto", "link inf=rimanere mood=P tense=1", ""},
        {"a thesaurus verb whose forms spell verbiste's is left out", "visto", "link inf=vedere", "vistare"},
    };
    for (const auto& c : cases) {
        const auto e = entries.find(c.word);
        // ASSERT stops the test at the first word missing from the dump, since the checks after it
        // use the entry.
        ASSERT_NE(e, entries.end()) << c.name << ": " << c.word;
        EXPECT_NE(e->second.find(c.has), std::string::npos) << c.name << ": " << e->second;
        // An empty hasNot has a NUL first character, which skips the check.
        if (*c.hasNot) { EXPECT_EQ(e->second.find(c.hasNot), std::string::npos) << c.name << ": " << e->second; }
    }
    // verbs.txt lists verbiste's verbs alone (the tests compare them with it).
    std::istringstream listed(FileText(TestLexicon("verbs.txt")));
    std::string line;
    while (std::getline(listed, line)) EXPECT_NE(line.rfind("rimanere\t", 0), 0u) << line;
}
