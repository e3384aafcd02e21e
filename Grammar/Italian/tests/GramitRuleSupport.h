// What the tests of the rule interpreter, its element tests and the form
// generator share: a sentence word table filled in memory (no tokenizer),
// rule bytes handed to the interpreter, the engine's letter classes, and a
// small container built from the committed sources with a test's own
// lexicon, rules and messages.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CLexBuilder.h"
#include "GramitContainer.h"
#include "GramitLetters.h"
#include "GramitLexicon.h"
#include "GramitRules.h"
#include "GramitState.h"
#include "GramitTestSupport.h"
#include "TestFolder.h"

// A word of the table: its text as written and its word-table record
// (byte 0 the class).
struct GrWord {
    std::string text;
    std::string attr;
};

inline std::string GrRecord(std::initializer_list<int> bytes)
{
    std::string r;
    for (int b : bytes) r += static_cast<char>(b);
    return r;
}
// A verb's record: person, mood, tense, its infinitive and what follows it.
inline std::string GrVerb(const std::string& infinitive, char person = '3', char mood = 'I', BYTE tense = 0,
                          const std::string& after = "")
{
    std::string r = GrRecord({5, 0, person, 'a', 'n', 0, 0, mood, tense, after.empty() ? 'N' : 'S'});
    return r + infinitive + '\0' + (after.empty() ? "" : after + '\0');
}
inline GrWord GrNoun(const std::string& text) { return {text, GrRecord({3, 0, 0x88, 0})}; }
inline GrWord GrSign(const std::string& text) { return {text, GrRecord({9, 0})}; }

// The letter classes the container's opening fills.
inline void GrFillCharClass()
{
    std::memset(g_aCharClass, 255, sizeof g_aCharClass);
    for (int c = 'a'; c <= 'z'; ++c) g_aCharClass[c] = g_aCharClass[c - 32] = 0;
    for (const char* v = "AEOaeo"; *v; ++v) g_aCharClass[static_cast<BYTE>(*v)] = 3;
    for (const char* v = "IUiu"; *v; ++v) g_aCharClass[static_cast<BYTE>(*v)] = 2;
    for (BYTE c : {224, 232, 233, 236, 242, 249}) g_aCharClass[c] = 1;
}

// Fills the table (entry i at text position 10 * i) and its letter index.
inline void GrFillTable(const std::vector<GrWord>& words)
{
    if (g_pWordTable) std::memset(g_pWordTable, 0, kGramitWordTableSize);
    GramitResetWordTable();
    for (size_t i = 0; i < words.size(); ++i) {
        char text[256] = {};
        std::memcpy(text, words[i].text.data(), words[i].text.size());
        ASSERT_TRUE(GramitAddWord(static_cast<WORD>(10 * i), text, reinterpret_cast<const BYTE*>(words[i].attr.data()),
                                  static_cast<BYTE>(words[i].text.size()), static_cast<BYTE>(words[i].attr.size())));
    }
    GramitIndexWordTable();
}

// Nouns (and ',' or '.' signs) from a text of blank-separated words.
inline std::vector<GrWord> GrWords(const std::string& text)
{
    std::vector<GrWord> out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t j = text.find(' ', i);
        const std::string w = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
        out.push_back(w == "," || w == "." ? GrSign(w) : GrNoun(w));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return out;
}

// The word table, its index and the rule code in memory; no container.
class GrTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_table.assign(kGramitWordTableSize, 0);
        m_index.assign(kGramitLetterIndexSize, 0);
        g_pWordTable = m_table.data();
        g_pLetterIndex = m_index.data();
        GrFillCharClass();
        g_nWindow = 1;
        g_bCategoryMode = 0;
        std::memset(g_aRuleSwitches, 1, sizeof g_aRuleSwitches);
    }
    void TearDown() override
    {
        g_pWordTable = nullptr;
        g_pLetterIndex = nullptr;
        g_nWordTableCount = 0;
        g_pRuleCode = nullptr;
        g_nRuleCodeLength = 0;
        g_bCategoryMode = 0;
        g_nWindow = 1;
        std::memset(g_aRuleSwitches, 0, sizeof g_aRuleSwitches);
    }
    // The rule file (or pattern) the interpreter or the tests read.
    void Code(const std::string& bytes)
    {
        m_code = bytes;
        g_pRuleCode = reinterpret_cast<const BYTE*>(m_code.data());
        g_nRuleCodeLength = static_cast<DWORD>(m_code.size());
    }

    std::vector<BYTE> m_table, m_index;
    std::string m_code;
};

// A container built from the committed sources with the given files
// replaced (LESSICO.TXT must be given); false with the builder's error.
inline bool GrBuildContainer(const TestFolder& t, const std::vector<std::pair<std::string, std::string>>& files,
                             std::string* error = nullptr)
{
    namespace fs = std::filesystem;
    fs::remove_all(t.Linux("src"));
    t.MakeFolder("src");
    for (const auto& e : fs::directory_iterator(GRAMIT_TEST_SOURCES_DIR))
        fs::copy_file(e.path(), t.Linux("src/" + e.path().filename().string()));
    std::string all;
    for (int i = 0; i < 26; ++i) all += i ? ",*" : "*";
    t.Put("src/SPELLS.TXT", all + "\n");
    t.Put("src/SPELLSI.TXT", "*,a\n");
    t.Put("src/FORME.TXT", "");
    for (const auto& [name, text] : files) t.Put("src/" + name, text);
    CLexBuilder builder;
    const bool ok = builder.Build(t.Linux("src"), t.Linux("Grammar.lex"));
    if (error) *error = builder.Error();
    return ok;
}

// The plain bytes of a sub-file of a container file, and their place.
inline std::string GrSubFile(const std::string& container, const char* name, DWORD* offset = nullptr)
{
    std::string bytes;
    {
        std::ifstream in(container, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (int i = 0; i < kGramitSubFileCount; ++i) {
        const auto* e = reinterpret_cast<const BYTE*>(bytes.data()) + i * kGramitDirectoryEntrySize;
        if (std::strncmp(reinterpret_cast<const char*>(e), name, kGramitSubFileNameSize) != 0) continue;
        const auto u32 = [e](int at) {
            return DWORD{e[at]} | DWORD{e[at + 1]} << 8 | DWORD{e[at + 2]} << 16 | DWORD{e[at + 3]} << 24;
        };
        if (offset) *offset = u32(14);
        std::string plain = bytes.substr(u32(14), u32(18));
        GramitUnscramble(reinterpret_cast<BYTE*>(plain.data()), static_cast<int>(plain.size()));
        return plain;
    }
    return "";
}

// Writes plain bytes (the sub-file's length) back scrambled.
inline void GrPutSubFile(const std::string& container, DWORD offset, std::string plain)
{
    GramitScramble(reinterpret_cast<BYTE*>(plain.data()), static_cast<int>(plain.size()));
    std::fstream io(container, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(offset);
    io.write(plain.data(), static_cast<std::streamsize>(plain.size()));
}
