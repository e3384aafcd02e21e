// MoteurEspagnol: Spanish over hunspell-es. Words the dictionary lacks are
// Accent when a suggestion differs only in accents, else
// Correction-manuelle-requise; a sentence starting lower-case is Majuscule.
#include <cstdlib>
#include <hunspell/hunspell.h>
#include <string>

#include "EngineFrame.h"

namespace {

// The dictionary: VELMORA_SPANISH_DICTIONARY (an absolute path without
// .aff/.dic) when set, else Debian's es_ES.
std::string DictionaryBase()
{
    // Only a setting starting with '/' is taken. A relative or empty value falls back to es_ES.
    const char* setting = std::getenv("VELMORA_SPANISH_DICTIONARY");
    if (setting && setting[0] == '/') return setting;
    return "/usr/share/hunspell/es_ES";
}

class CSpanishChecker : public CEngineChecker {
public:
    ~CSpanishChecker() override { Stop(); }

    int Start() override
    {
        // A second Start keeps the loaded dictionary and succeeds at once.
        if (m_hunspell) return 0;
        const std::string base = DictionaryBase();
        const std::string aff = base + ".aff", dic = base + ".dic";
        // Hunspell reports a missing file by an empty dictionary.
        FILE* probe = std::fopen(dic.c_str(), "rb");
        // Only the .dic file is probed. A missing .aff is left to Hunspell_create.
        if (!probe) return -1;
        std::fclose(probe);
        m_hunspell = Hunspell_create(aff.c_str(), dic.c_str());
        return m_hunspell ? 0 : -1;
    }
    void Stop() override
    {
        // Stop frees the handle and clears it, so the destructor's call and a later Start both see
        // a clean state.
        if (m_hunspell) Hunspell_destroy(m_hunspell);
        m_hunspell = nullptr;
    }
    bool Ready() override { return m_hunspell != nullptr; }
    int Language() const override { return 6; }

    bool Check(const std::string& text, SEngineReport& report) override
    {
        // Check before Start, or after Stop, fails and leaves the report untouched.
        if (!m_hunspell) return false;
        for (const STextSpan& s : SplitSentences(text)) {
            const std::string_view sentence(text.data() + s.start, static_cast<size_t>(s.length));
            // Only the first word of each sentence is tested for a lower-case start. A first word
            // that is both lower-case and unknown gets two findings at the same span.
            bool first = true;
            for (const STextSpan& w : SplitWords(sentence)) {
                const std::string word(sentence.substr(static_cast<size_t>(w.start), static_cast<size_t>(w.length)));
                // The word offset counts from the sentence start, so adding s.start gives the text
                // position.
                const int start = s.start + w.start;
                if (first && IsLower1252(static_cast<unsigned char>(word[0])))
                    report.findings.push_back({start, w.length, EngineKinds::Majuscule, 0});
                first = false;
                const std::string utf8 = Utf8From1252(word);
                if (Hunspell_spell(m_hunspell, utf8.c_str())) continue;
                // Each unknown word is listed both in unknownWords and as a finding.
                report.unknownWords.push_back({start, w.length});
                report.findings.push_back({start, w.length, AccentOnly(word, utf8) ? EngineKinds::Accent
                                                                                   : EngineKinds::CorrectionManuelle,
                                           0});
            }
        }
        return true;
    }

private:
    // True at the first suggestion that converts to 1252 and differs from the word only in
    // accents. Suggestions with no 1252 form are skipped.
    bool AccentOnly(const std::string& word, const std::string& utf8)
    {
        char** suggestions = nullptr;
        const int n = Hunspell_suggest(m_hunspell, &suggestions, utf8.c_str());
        bool accent = false;
        const std::u16string wide = Utf16From1252(word);
        for (int i = 0; i < n && !accent; ++i) {
            std::string suggestion;
            if (Cp1252FromUtf8(suggestions[i], suggestion)) accent = DiffersOnlyInAccents(wide, Utf16From1252(suggestion));
        }
        if (suggestions) Hunspell_free_list(m_hunspell, &suggestions, n);
        return accent;
    }

    Hunhandle* m_hunspell = nullptr;
};

}  // namespace

CEngineChecker* TheEngineChecker()
{
    return EngineCheckerOnce<CSpanishChecker>();
}
