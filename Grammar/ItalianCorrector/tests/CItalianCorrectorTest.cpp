// GrammarItalian: the corrector over the real engine and the test lexicon
// (beside this program, as the build writes it), by LoadLibrary and in
// process, with a scripted tokenizer where a finding is made up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CItalianCorrector.h"
#include "FailureCause.h"
#include "GramitSentenceSupport.h"
#include "GramitTestSupport.h"
#include "GrammarPlugin.h"
#include "ModuleLoader.h"
#include "TestFolder.h"

namespace {

CString MessageHead(CGrammaticalCorrector& c, int i)
{
    const CString m = c.GetErrorMessage(i);
    const int colon = m.Find(" : ");
    return colon < 0 ? CString() : m.Left(colon + 3);
}

}  // namespace

// Each test opens the engine's one session of this program's image.
class ItalianCorrector : public ::testing::Test {
protected:
    void SetUp() override
    {
        GramitResetEngine();
        m_windows = std::make_unique<GramitEnvSetting>("VELMORA_WINDOWS_DIR", m_t.Linux().c_str());
    }
    void TearDown() override
    {
        GsCurrentScript() = nullptr;
        if (m_scripted) GramitSetSentenceSteps(m_steps);
        GramitResetEngine();
    }
    void Script(GsScript& script)
    {
        m_steps = GramitSetSentenceSteps(GsScriptedSteps());
        m_scripted = true;
        GsCurrentScript() = &script;
    }

    TestFolder m_t;
    std::unique_ptr<GramitEnvSetting> m_windows;
    GramitSentenceSteps m_steps{};
    bool m_scripted = false;
};

TEST_F(ItalianCorrector, ThroughThePlugin)
{
    HMODULE plugin = LoadLibrary(GRAMMAR_ITALIAN_PLUGIN);
    ASSERT_NE(plugin, nullptr);
    const auto create = GetProcAddressAs<NewGrammaticalCorrectorFunction>(plugin, kNewGrammaticalCorrectorName);
    ASSERT_NE(create, nullptr);
    for (const char* code : {"FRA", "IT", "ANG"}) EXPECT_EQ(create(code), nullptr) << code;
    CGrammaticalCorrector* c = create("ita");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->Open()) << "Grammar.lex beside the program";

    // Two sentences, the second with a double blank.
    const char* text = "Vado a casa. Ho visto  mia madre ieri.";
    ASSERT_TRUE(c->Check(text, nullptr, 0));
    EXPECT_EQ(c->GetSentenceCount(), 2);
    EXPECT_EQ(c->GetLastStatus(), CS_SENTENCE_WITHOUT_ERROR);
    ASSERT_EQ(c->GetErrorCount(), 1);
    EXPECT_EQ(c->GetErrorCode(0), 8);
    EXPECT_EQ(MessageHead(*c, 0), "Altri Errori : ");
    EXPECT_EQ(c->GetErrorStart(0), 21);
    EXPECT_EQ(c->GetErrorLength(0), 2);
    EXPECT_EQ(c->GetWordCount(), 8);
    EXPECT_EQ(c->GetWordsPerSentence(), 4);

    // A second check without ClearErrors appends.
    ASSERT_TRUE(c->Check("io vado a scuola.", nullptr, 0));
    ASSERT_EQ(c->GetErrorCount(), 2);
    EXPECT_EQ(c->GetErrorStart(1), 0);
    EXPECT_EQ(c->GetSentenceCount(), 1);

    // Blanks: no sentence, and no counts of the text before.
    ASSERT_TRUE(c->ClearErrors());
    ASSERT_TRUE(c->Check(" \t \n ", nullptr, 0));
    EXPECT_EQ(c->GetSentenceCount(), 0);
    EXPECT_EQ(c->GetWordCount(), 0);
    EXPECT_EQ(c->GetWordsPerSentence(), 0);
    EXPECT_EQ(c->GetErrorCount(), 0);

    // Over the engine's 9998 bytes: not checked.
    std::string longText;
    while (longText.size() < 10000) longText += "Vado a casa. ";
    longText.resize(10000);
    ClearFailureCause();
    EXPECT_FALSE(c->Check(longText.c_str(), nullptr, 0));
    EXPECT_EQ(c->GetLastStatus(), CS_ENGINE_ERROR);
    EXPECT_EQ(GetFailureCause().reason, "the text is longer than the checker takes: 10000 characters (blanks at "
                                        "its ends left out), at most 9998");
    // No sentence of it was checked, none is counted.
    EXPECT_EQ(c->GetSentenceCount(), 0);
    EXPECT_EQ(c->GetWordCount(), 0);

    // SetLanguage reopens the engine and keeps Italian.
    EXPECT_FALSE(c->SetLanguage(GC_LANG_AME));
    ASSERT_TRUE(c->Check("io vado.", nullptr, 0));
    EXPECT_EQ(c->GetErrorCount(), 1);

    // Closed: no check.
    EXPECT_FALSE(c->Close());
    EXPECT_FALSE(c->Check("Vado a casa.", nullptr, 0));
    EXPECT_EQ(c->GetLastStatus(), CS_NOT_OPEN);
    ASSERT_TRUE(c->Open());
    // The plug-in deletes its open corrector as it unloads.
    EXPECT_TRUE(FreeLibrary(plugin));
}

TEST_F(ItalianCorrector, LanguagesAndSessions)
{
    // Italian or the default open; another language does not.
    const struct {
        int language;
        bool opens;
    } cases[] = {{GC_LANG_ITA, true}, {GC_LANG_DEFAULT, true}, {GC_LANG_FRA, false}, {GC_LANG_ANG, false}};
    for (const auto& k : cases) {
        CItalianCorrector c(k.language);
        EXPECT_EQ(c.Open(), k.opens) << k.language;
        if (!k.opens) {
            EXPECT_EQ(c.GetLastStatus(), CS_BAD_LANGUAGE) << k.language;
        }
    }
    // A corrector destroyed open leaves the session free; a second Open
    // ends the first one's engine.
    auto* first = new CItalianCorrector(GC_LANG_ITA);
    ASSERT_TRUE(first->Open());
    ASSERT_TRUE(first->Open());
    delete first;
    CItalianCorrector second(GC_LANG_ITA);
    ASSERT_TRUE(second.Open());
    EXPECT_TRUE(second.Check("Vado a casa.", nullptr, 0));
    EXPECT_EQ(second.GetSentenceCount(), 1);
    // SetLanguage closes and reopens, keeping Italian; false as always.
    EXPECT_FALSE(second.SetLanguage(GC_LANG_AME));
    EXPECT_EQ(second.GetLanguage(), GC_LANG_ITA);
    EXPECT_TRUE(second.IsOpen());
    // A missing lexicon: closed, nothing checked.
    (void)second.Close();
    struct Elsewhere : CItalianCorrector {
        explicit Elsewhere(const CString& folder) : CItalianCorrector(GC_LANG_ITA) { m_strModuleDir = folder; }
    } elsewhere(UnmapPath(m_t.Linux()) + "\\");
    EXPECT_FALSE(elsewhere.Open());
    EXPECT_FALSE(elsewhere.Check("Vado a casa.", nullptr, 0));
    EXPECT_EQ(elsewhere.GetLastStatus(), CS_NOT_OPEN);
}

TEST_F(ItalianCorrector, CategoriesNameTheMessages)
{
    // Findings of groups mapped to each category, in one sentence.
    const struct {
        BYTE group;
        int category;
        const char* head;
    } cases[] = {{52, 0, "Ortografia : "},    {53, 1, "Punteggiatura : "}, {3, 2, "Frasi : "},
                 {26, 3, "AggettiviPronomi : "}, {28, 4, "Avverbi : "},   {31, 5, "Congiunzioni : "},
                 {29, 6, "Concordanza : "},   {30, 7, "Verbi : "},         {61, 8, "Altri Errori : "}};
    GsScript script;
    script.report = [&cases] {
        g_nFirstMatch = 0;
        g_nFocusWord = g_nItemRefC = g_nReportCursor = -1;
        WORD at = 0;
        for (const auto& k : cases) {
            GsReport0(k.group, at, static_cast<WORD>(at + 2), "[xy]", 121, static_cast<WORD>(2600 + k.group));
            at = static_cast<WORD>(at + 3);
        }
    };
    Script(script);
    CItalianCorrector c(GC_LANG_ITA);
    ASSERT_TRUE(c.Open());
    const char* text = "aa bb cc dd ee ff gg hh ii.";
    ASSERT_TRUE(c.Check(text, nullptr, 0));
    ASSERT_EQ(c.GetErrorCount(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(cases[i].head);
        EXPECT_EQ(c.GetErrorCode(i), cases[i].category);
        EXPECT_EQ(MessageHead(c, i), cases[i].head);
        EXPECT_EQ(c.GetErrorStart(i), 3 * i);
        EXPECT_EQ(c.GetErrorLength(i), 2);
        const CString m = c.GetErrorMessage(i);
        EXPECT_EQ(m[m.GetLength() - 1], '\n');
    }
    EXPECT_NE(c.GetLastStatus(), CS_SENTENCE_WITHOUT_ERROR);
}

TEST_F(ItalianCorrector, ACommaAtTheTextsEndIsFlaggedWithinTheText)
{
    // The comma after an article is reported with the blank after it; at
    // the text's end there is no blank, and the finding ends with the text.
    CItalianCorrector c(GC_LANG_ITA);
    ASSERT_TRUE(c.Open());
    const struct {
        const char* text;
        int length;
    } cases[] = {{"La scuola la, e la casa.", 2}, {"La scuola la,", 1}, {"La scuola la,   ", 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ASSERT_TRUE(c.Check(k.text, nullptr, 0));
        ASSERT_EQ(c.GetErrorCount(), 1);
        EXPECT_EQ(MessageHead(c, 0), "Punteggiatura : ");
        EXPECT_EQ(c.GetErrorStart(0), 12);
        EXPECT_EQ(c.GetErrorLength(0), k.length);
        (void)c.ClearErrors();
    }
}

TEST_F(ItalianCorrector, SentencesNotCheckedFailTheAnalysis)
{
    // The first of three sentences has 101 findings: status 6, the others
    // still checked, false at the end.
    GsScript script;
    int sentence = 0;
    script.report = [&sentence] {
        g_nFirstMatch = 0;
        g_nFocusWord = g_nItemRefC = g_nReportCursor = -1;
        const int findings = sentence++ == 0 ? 101 : (sentence == 3 ? 1 : 0);
        for (int i = 0; i < findings; ++i) GsReport0(61, static_cast<WORD>(g_nSentenceStart), static_cast<WORD>(g_nSentenceStart + 1), "[x]");
    };
    Script(script);
    CItalianCorrector c(GC_LANG_ITA);
    ASSERT_TRUE(c.Open());
    ClearFailureCause();
    EXPECT_FALSE(c.Check("Uno va. Due va. Tre va.", nullptr, 0));
    EXPECT_EQ(GetFailureCause().reason,
              "sentence 1 (bytes 0 to 6) could not be checked: it has more errors than the checker reports (100)");
    EXPECT_EQ(c.GetSentenceCount(), 3);
    ASSERT_EQ(c.GetErrorCount(), 1);
    EXPECT_EQ(c.GetErrorStart(0), 15);
    EXPECT_EQ(c.GetLastStatus(), CS_ENGINE_ERROR);
    EXPECT_EQ(c.GetWordCount(), 6);
}

TEST_F(ItalianCorrector, OnlyTheTextsFirstSentenceHasALeadingBlank)
{
    // A first line the engine does not analyse (only a sign, or too long)
    // does not make the next sentence the text's first: its blank is no
    // leading blank of the text, and a small letter after it is a capital
    // finding.
    std::string tooLong;
    while (tooLong.size() < 2400) tooLong += "abcdefghijklmnopqrstuvwx ";
    tooLong.resize(2300);
    tooLong += "y.\n vado a casa.";
    const struct {
        std::string text;
        int start;
    } cases[] = {{"Ciao.\n vado a casa.", 7}, {"-\n vado a casa.", 3}, {"(\n vado a casa.", 3}, {tooLong, 2304}};
    CItalianCorrector c(GC_LANG_ITA);
    ASSERT_TRUE(c.Open());
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text.substr(0, 12));
        (void)c.ClearErrors();
        (void)c.Check(k.text.c_str(), nullptr, 0);
        EXPECT_EQ(c.GetSentenceCount(), 2);
        ASSERT_EQ(c.GetErrorCount(), 1);
        EXPECT_EQ(MessageHead(c, 0), "Altri Errori : ");
        EXPECT_EQ(c.GetErrorStart(0), k.start);
        EXPECT_EQ(c.GetErrorLength(0), 1);
    }
}

TEST_F(ItalianCorrector, ALongTextIsCheckedToItsLastSentence)
{
    // Correct sentences up to 9,900 bytes (the engine takes 9,998), their
    // openings varied as a writer would; then the last one with an error.
    const char* const sentences[] = {
        "Il gatto dorme sul divano.",         "Oggi la nonna prepara una torta.",
        "Io leggo un libro nuovo.",           "Mio fratello compra il giornale.",
        "La ragazza guarda la strada.",       "Domani noi andiamo a scuola.",
        "Tu scrivi una lettera alla madre.",  "Le bambine sono contente.",
        "Ieri il medico \xE8 arrivato presto.", "Voi aprite la finestra.",
        "Il cane cerca il suo cappello.",      "Loro mangiano le mele.",
    };
    std::string text;
    std::vector<size_t> starts;
    for (size_t i = 0;; ++i) {
        const std::string next = sentences[i % std::size(sentences)];
        if (text.size() + 1 + next.size() > 9900) break;
        if (!text.empty()) text += ' ';
        starts.push_back(text.size());
        text += next;
    }
    ASSERT_GT(text.size(), 9850u);
    CItalianCorrector c(GC_LANG_ITA);
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.Check(text.c_str(), nullptr, 0)) << c.GetLastStatus();
    EXPECT_EQ(c.GetSentenceCount(), static_cast<int>(starts.size()));
    for (int i = 0; i < c.GetErrorCount(); ++i)
        ADD_FAILURE() << c.GetErrorStart(i) << ": " << c.GetErrorText(i).c_str() << ": " << c.GetErrorMessage(i).c_str();

    const std::string wrong = "I ragazzi corre al parco.";
    text.resize(starts.back());
    text += wrong;
    (void)c.ClearErrors();
    ASSERT_TRUE(c.Check(text.c_str(), nullptr, 0)) << c.GetLastStatus();
    ASSERT_EQ(c.GetErrorCount(), 1);
    EXPECT_EQ(c.GetErrorStart(0), static_cast<int>(starts.back()) + 10);
    EXPECT_STREQ(c.GetErrorText(0), "corre");
    EXPECT_EQ(MessageHead(c, 0), "Verbi : ");
}
