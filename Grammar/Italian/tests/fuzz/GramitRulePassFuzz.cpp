// Fuzzes the coded rule passes: the input is a sentence as the tokenizer
// would leave it (per word its kind, the sign after it, its attribute record
// and its text), with the rule switches and the profile limits, analysed on
// the committed container seed with the rule files left out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzFolder.h"
#include "GramitDriver.h"
#include "GramitInterface.h"
#include "GramitRulePasses.h"
#include "GramitRules.h"
#include "GramitState.h"
#include "GramitSteps.h"
#include "GramitTokenizer.h"
#include "PathMap.h"

namespace {

const uint8_t* s_data;
size_t s_size;

// Input: 78 switches (value % 3), 4 limits, then per word: kind, sign,
// record length n (% 24), n record bytes, text length m (% 16), m bytes.
// The top bit of the second byte makes the sentence a candidate for the
// incomplete-sentence checks.
void Tokenize()
{
    size_t at = kGramitRuleCount + 4;
    g_bCheckComplete = s_data[1] & 0x80 ? 1 : 0;
    GramitResetWordTable();
    g_nRule7Count = 0;
    g_nLastToken = -1;
    WORD position = static_cast<WORD>(g_nSentenceStart);
    while (at + 3 <= s_size && g_nLastToken + 1 < kGramitSentenceWords) {
        const BYTE kind = s_data[at], sign = s_data[at + 1];
        const size_t n = s_data[at + 2] % 24u;
        at += 3;
        if (at + n + 1 > s_size) break;
        BYTE record[24] = {};
        std::memcpy(record, s_data + at, n);
        at += n;
        const size_t m = s_data[at++] % 16u;
        if (at + m > s_size) break;
        char text[32] = {};
        std::memcpy(text, s_data + at, m);
        at += m;
        if (m == 0 || std::memchr(text, 0, m)) continue;
        char blank[2] = " ";
        const BYTE sign9[2] = {9, 0};
        if (g_nLastToken >= 0 && !GramitAddWord(position++, blank, sign9, 1, 2)) break;
        if (!GramitAddWord(position, text, record, static_cast<BYTE>(m), static_cast<BYTE>(n ? n : 1))) break;
        position = static_cast<WORD>(position + m);
        const short t = ++g_nLastToken;
        g_aTokenRecord[t] = static_cast<WORD>(g_nWordTableCount - 1);
        g_aTokenKind[t] = kind;
        g_aTokenPunct[t] = sign;
        g_aWordLexRef[t] = record[0] % 3 == 0 ? 16000000 : static_cast<LONG>(record[1]);
        if (sign) {
            char s[2] = {static_cast<char>(sign), 0};
            if (!GramitAddWord(position++, s, sign9, 1, 2)) break;
        }
    }
    g_aTokenKind[g_nLastToken + 1] = 255;
    g_aTokenKind[g_nLastToken + 2] = 0;
    GramitIndexWordTable();
    g_nSentenceEnd = position;
}

int NoRuleFile() { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GramitHandle* handle = [] {
        static const std::string folder = FuzzFolder("gramitrulepass");
        ::setenv("VELMORA_WINDOWS_DIR", folder.c_str(), 1);
        GramitHandle* h = nullptr;
        if (GramitInit(&h, UnmapPath(GRAMIT_FUZZ_CONTAINER)) != 1) return static_cast<GramitHandle*>(nullptr);
        GramitSentenceSteps steps = GramitEngineSentenceSteps();
        steps.tokenize = Tokenize;
        steps.runRuleFile = NoRuleFile;
        GramitSetSentenceSteps(steps);
        return h;
    }();
    if (!handle) __builtin_trap();  // the seed container must open
    if (size < kGramitRuleCount + 4) return 0;
    s_data = data;
    s_size = size;
    for (int g = 0; g < kGramitRuleCount; ++g) g_aProfileSwitches[g] = static_cast<BYTE>(data[g] % 3);
    std::memcpy(g_aProfileLimits, data + kGramitRuleCount, 4);

    static std::string text(kGramitMaxText, 'x');
    GramitRequest request{static_cast<WORD>(text.size()), static_cast<WORD>(data[0] % 2 ? 0 : 100), 1, text.data()};
    static GramitSentence sentence{};
    static const BYTE kCheck[3] = {0, 0, 1};
    const WORD result = GramitAnalyseSentence(handle->session, 1, kCheck, &request, &sentence);
    if (result > 2) __builtin_trap();
    return 0;
}
