// Every message index the engine's code and the test lexicon's rule files
// report under has a text in the lexicon's LEXRUL.MSG: a finding never
// falls back to "Violata regola".
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "GramitMessages.h"
#include "GramitSentenceSupport.h"

namespace {

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Index -> where it is used ("file:line"). In the code: every number from
// 100 to 999 on a line that calls a function taking a "WORD message" (the
// reporting helpers) or assigns a message variable; rule numbers (2500 and
// up) and groups (0 to 77) lie outside that range.
std::map<int, std::string> MessageIndexesInCode(std::set<std::string>& helpers)
{
    std::map<int, std::string> found;
    std::map<std::string, std::string> sources;
    for (const auto& entry : std::filesystem::directory_iterator(GRAMIT_SOURCE_DIR)) {
        if (entry.path().extension() != ".cpp") continue;
        sources[entry.path().filename().string()] = FileText(entry.path());
    }
    // The name before the '(' that opens a parameter list holding "WORD message".
    for (const auto& [name, text] : sources) {
        for (size_t at = text.find("WORD message"); at != std::string::npos; at = text.find("WORD message", at + 1)) {
            const size_t open = text.rfind('(', at);
            if (open == std::string::npos || text.find_first_of(";{)", open) < at) continue;
            size_t end = open;
            while (end > 0 && text[end - 1] == ' ') --end;
            size_t begin = end;
            while (begin > 0 && (std::isalnum(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '_')) --begin;
            if (begin < end) helpers.insert(text.substr(begin, end - begin));
        }
    }
    helpers.erase("GramitIsException");  // reads a message, reports none
    std::string names;
    for (const std::string& h : helpers) names += (names.empty() ? "" : "|") + h;
    const std::regex use("\\b(" + names + ")\\s*\\(|\\b(message|g_nMessageIndex)\\s*=[^=]");
    const std::regex number(R"((^|[^\w.])(\d+)(?![\w.]))");
    for (const auto& [name, text] : sources) {
        std::istringstream lines(text);
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n) {
            line = line.substr(0, line.find("//"));
            if (line.find('(') == std::string::npos && line.find("essage") == std::string::npos) continue;
            if (!std::regex_search(line, use) || line.find("WORD message") != std::string::npos) continue;
            for (std::sregex_iterator m(line.begin(), line.end(), number), end; m != end; ++m) {
                // A number compared with is a character or a count, not a message.
                const std::string before = line.substr(0, static_cast<size_t>(m->position(2)));
                const size_t last = before.find_last_not_of(' ');
                if (last != std::string::npos && last > 0 && before[last] == '=' &&
                    (before[last - 1] == '=' || before[last - 1] == '!'))
                    continue;
                const int v = std::stoi((*m)[2]);
                if (v >= 100 && v <= 999) found.emplace(v, name + ":" + std::to_string(n));
            }
        }
    }
    return found;
}

// The msg= and tpl= indexes of the test lexicon's rule files ("FILE msg",
// "FILE tpl").
std::map<int, std::string> MessageIndexesInRuleFiles()
{
    std::map<int, std::string> found;
    const std::regex field(R"(\b(msg|tpl)=(\d+))");
    for (const char* file : {"REGOLE1.TXT", "REGOLE2.TXT", "REGOLE3.TXT"}) {
        const std::string text = FileText(std::string(GRAMIT_TEST_SOURCES_DIR) + "/" + file);
        for (std::sregex_iterator m(text.begin(), text.end(), field), end; m != end; ++m)
            found.emplace(std::stoi((*m)[2]), std::string(file) + " " + (*m)[1].str());
    }
    return found;
}

}  // namespace

class GramitRuleMessages : public GsSentenceTest {};

TEST_F(GramitRuleMessages, EveryIndexUsedHasAText)
{
    std::set<std::string> helpers;
    std::map<int, std::string> used = MessageIndexesInCode(helpers);
    // The walk sees the reporting helpers of the rule passes and the tokenizer.
    for (const char* h : {"Report", "Describe", "Finding", "GramitReportFinding", "ReportFocus", "Plain", "Corrected"})
        EXPECT_TRUE(helpers.count(h)) << h << " not found: the walk would miss its indexes";
    EXPECT_GE(used.size(), 90u) << "message indexes found in the code";
    for (const int known : {127, 138, 140, 141, 151, 167, 195, 201})
        EXPECT_TRUE(used.count(known)) << known << " not found in the code";
    for (const auto& [index, where] : MessageIndexesInRuleFiles()) used.emplace(index, where);

    for (const auto& [index, where] : used) {
        char text[kGramitMessageSize + 1] = {};
        (void)GramitReadRuleMessage(static_cast<DWORD>(index), text);
        EXPECT_NE(text[0], 0) << "message " << index << " (" << where << ") has no text in MESSAGGI.TXT";
        // Placeholders stand for words of the sentence: the messages use
        // none that a finding may leave unset (templates are lists of words).
        if (where.find(" tpl") == std::string::npos) {
            EXPECT_EQ(std::string(text).find_first_of("&^|~\xA3\xC6\xBB"), std::string::npos)
                << "message " << index << ": " << text;
        }
    }
}
