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

std::string TestLexicon(const std::string& rel) { return std::string(GRAMIT_TEST_LEXICON_DIR) + "/" + rel; }

std::string FileText(const std::string& path)
{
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
        if (line.rfind("# ", 0) == 0) {
            lexicon = line.rfind("# lexicon:", 0) == 0;
            continue;
        }
        if (lexicon) entries[line.substr(0, line.find(' '))] = line;
    }
    return entries;
}

}  // namespace

TEST(GramitTestData, DumpGivesTheSourceWordsBack)
{
    CLexBuilder reader;
    std::string dump;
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
    ASSERT_GT(words.size(), 2000u) << "a few thousand lemmas";
    std::set<std::string> dumped;
    for (const auto& [word, entry] : entries) dumped.insert(word);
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
    EXPECT_NE(entry("correre").find(" verb aux=t"), std::string::npos) << "either, by AUSILIARI.TXT: " << entry("correre");

    // Every Italian verb of verbiste (whose name is a word of letters) has a
    // verb reading; verbiste lists one that is not a word ("---scrivere").
    FILE* list = ::popen("french-conjugator --lang=it --all-infinitives 2>/dev/null", "r");
    ASSERT_NE(list, nullptr);
    std::string all;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, list)) > 0;) all.append(buffer, n);
    ASSERT_EQ(::pclose(list), 0) << "verbiste (french-conjugator) is missing";
    std::istringstream verbs(all);
    std::string verb;
    int found = 0, skipped = 0;
    const std::regex letters("^[a-z]+$");
    while (std::getline(verbs, verb)) {
        if (!std::regex_match(verb, letters)) {
            ++skipped;
            continue;
        }
        EXPECT_NE(entry(verb).find(" verb aux="), std::string::npos) << verb << ": " << entry(verb);
        ++found;
    }
    EXPECT_GT(found, 240);
    EXPECT_LE(skipped, 1);
}
