// MoteurAnglais: British English over the English engine's checker
// (link-grammar and hunspell), its rule classes turned into error kinds.
#include <hunspell/hunspell.h>
#include <string>

#include "CEnglishChecker.h"
#include "EngineFrame.h"

namespace {

// Serves British English: each sentence goes to CEnglishChecker in British mode, its rule classes
// become error kinds, and unknown words (rule class 1) are sorted by the en_GB hunspell suggester
// into Accent or CorrectionManuelle.
class CEnglishEngineChecker : public CEngineChecker {
public:
    ~CEnglishEngineChecker() override
    {
        if (m_suggester) Hunspell_destroy(m_suggester);
    }

    int Start() override
    {
        // Start answers -1 only when the sentence checker cannot start. If Hunspell_create returns
        // null, m_suggester stays null and AccentOnly answers false, so every unknown word becomes
        // CorrectionManuelle.
        if (!m_checker.IsStarted() && !m_checker.Start()) return -1;
        // The suggester is made once and kept, since Stop frees nothing.
        if (!m_suggester)
            m_suggester = Hunspell_create("/usr/share/hunspell/en_GB.aff", "/usr/share/hunspell/en_GB.dic");
        return 0;
    }
    // The checker's dictionaries stay loaded for the next start.
    void Stop() override {}
    bool Ready() override { return m_checker.IsStarted(); }
    int Language() const override { return 3; }

    bool Check(const std::string& text, SEngineReport& report) override
    {
        for (const STextSpan& s : SplitSentences(text)) {
            size_t length = static_cast<size_t>(s.length);
            while (length > 0 && static_cast<unsigned char>(text[static_cast<size_t>(s.start) + length - 1]) <= ' ') --length;
            const std::string_view sentence(text.data() + s.start, length);
            for (const SEnglishFinding& f : m_checker.CheckSentence(sentence, EnglishDialect::British)) {
                // f.offset counts from the sentence start. A sentence at 10 with a finding at
                // offset 3 gives 13 in the text.
                const int start = s.start + f.offset;
                unsigned kinds = KindsOf(f.ruleClass);
                // A rule-class-1 finding goes to unknownWords and gets its kind from the suggester
                // rather than from KindsOf.
                if (f.ruleClass == 1) {
                    report.unknownWords.push_back({start, f.length});
                    const std::string word(sentence.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.length)));
                    kinds = AccentOnly(word) ? EngineKinds::Accent : EngineKinds::CorrectionManuelle;
                }
                report.findings.push_back({start, f.length, kinds, 0});
            }
        }
        return true;
    }

private:
    static unsigned KindsOf(int ruleClass)
    {
        switch (ruleClass) {
        case 3: return EngineKinds::Majuscule;
        case 6: return EngineKinds::Euphonisation;
        case 50: return EngineKinds::Nombre;
        case 109: return EngineKinds::Mode;
        case 110: return EngineKinds::Personne;
        default: return EngineKinds::CorrectionManuelle;  // 4, 114 and any other
        }
    }

    // Asks hunspell for suggestions on the UTF-8 form of the word. It answers true at the first
    // suggestion that converts back to 1252 and differs from the word only in accents. Suggestions
    // that have no 1252 form are skipped.
    bool AccentOnly(const std::string& word)
    {
        if (!m_suggester) return false;
        char** suggestions = nullptr;
        const int n = Hunspell_suggest(m_suggester, &suggestions, Utf8From1252(word).c_str());
        bool accent = false;
        const std::u16string wide = Utf16From1252(word);
        for (int i = 0; i < n && !accent; ++i) {
            std::string suggestion;
            if (Cp1252FromUtf8(suggestions[i], suggestion)) accent = DiffersOnlyInAccents(wide, Utf16From1252(suggestion));
        }
        // The list is freed on the same handle with the same count it was returned with.
        if (suggestions) Hunspell_free_list(m_suggester, &suggestions, n);
        return accent;
    }

    CEnglishChecker m_checker;
    Hunhandle* m_suggester = nullptr;
};

}  // namespace

CEngineChecker* TheEngineChecker()
{
    // Every caller shares the one instance made by EngineCheckerOnce.
    return EngineCheckerOnce<CEnglishEngineChecker>();
}
