// CWordPronAnalyze::AnalyzeSpoken: the loop over the spoken words and
// sentences that the word, sentence and phonetics analysers share.
#include "CWordPronAnalyze.h"

#include "CSentencePronAnalyze.h"
#include "Evt.h"

bool CWordPronAnalyze::AnalyzeSpoken(const CActivityAnalysis& bindings, DWORD lesson, const Events& events,
                                     std::vector<CDoneActivity>& done, const Evt::DebutPrononc** start)
{
    // These fresh analysers are bound as the caller is, so a word or sentence reaches the same
    // bindings whichever analyser ran the loop.
    CWordPronAnalyze words;
    CSentencePronAnalyze sentences;
    bindings.Bind(words);
    bindings.Bind(sentences);
    const Evt::DebutPrononc* current = nullptr;
    bool result = false;
    for (int i = 0; i < events.GetSize(); ++i) {
        const Evt::Base* event = events[i];
        if (const auto* s = dynamic_cast<const Evt::DebutPrononc*>(event)) {
            // A later start event replaces the current one, so the words after it are judged with
            // its threshold.
            current = s;
        } else if (const auto* w = dynamic_cast<const Evt::PrononcMot*>(event)) {
            // The result becomes true even without a preceding start event; such a word counts as
            // seen but is not analysed.
            result = true;
            if (current) words.AnalyzeWord(lesson, current, w, done);
        } else if (const auto* p = dynamic_cast<const Evt::PrononcPhrase*>(event)) {
            result = true;
            if (current) sentences.AnalyzeSentence(lesson, current, p, done);
        }
    }
    // start receives null when no start event was met.
    if (start) *start = current;
    return result;
}
