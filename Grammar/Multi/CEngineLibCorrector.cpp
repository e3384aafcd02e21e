/*
 * Checks text sentence by sentence with an engine library for French, English or Spanish, turning
 * each sentence's error descriptors into numbered, named errors. Open picks the library through
 * LibraryFor, ends any earlier engine, loads the new one and calls InitInterfaceCorrection.
 * Analyse creates one context per call, asks AnalyseGrammaticale for the sentence that starts at
 * each position and moves past its last byte until the text ends. Close and the destructor end the
 * engine with FermeInterfaceCorrection before deleting it. An error's code is its kind bits, or
 * one suggestion bit moved up to bit 22 and above.
 */
#include "CEngineLibCorrector.h"

#include <climits>
#include <cstdint>
#include <string>

#include "CxCriticalException.h"
#include "FailureCause.h"

namespace {

// One bit of a kinds mask with the name MessageOf writes for it.
struct SKind {
    unsigned bit;
    const char* name;
};

// Names in code page 1252.
const SKind kErrorKinds[] = {
    {0x1, "Mode"},
    {0x2, "Temps"},
    {0x4, "Personne"},
    {0x8, "Genre"},
    {0x10, "Nombre"},
    {0x20, "Euphonisation"},
    {0x40, "Elision"},
    {0x80, "Ajout-ET"},
    {0x100, "Majuscule"},
    {0x200, "Union"},
    {0x400, "Contraction"},
    {0x800, "Espacement"},
    {0x1000, "Virgule"},
    {0x2000, "Comparatif-Superlatif"},
    {0x4000, "G\xE9nitif"},
    {0x8000, "Enclitique"},
    {0x10000, "Accent"},
    {0x20000, "Phon\xE9tique"},
    {0x40000, "Rejet"},
    {0x80000, "Alerte"},
    {0x100000, "Correction-manuelle-requise"},
};

// Table order matters to CodeOf: when several suggestion bits are set, the last one listed wins.
const SKind kSuggestionKinds[] = {
    {0x1, "G\xE9n\xE9rique"},
    {0x2, "Niveau-langue"},
    {0x4, "Confusion"},
    {0x8, "Syntaxe"},
    {0x10, "N\xE9ologisme"},
    {0x20, "Typographie"},
    {0x40, "Accords"},
    {0x80, "Nom-propre"},
    {0x100, "R\xE9gime-s\xE9mantique"},
    {0x200, "Concordance-mode-temps"},
};

// Moves a suggestion bit above every error-kind bit (the highest is 0x100000): 0x1 gives 0x400000,
// 0x4 gives 0x1000000.
constexpr int SuggestionCode(unsigned bit)
{
    return static_cast<int>(static_cast<uint32_t>(bit) << 22);
}

// Union, Espacement, Enclitique, Rejet, Alerte, then the ten suggestion codes.
const int kDropCodes[] = {
    0x200, 0x800, 0x8000, 0x40000, 0x80000,
    SuggestionCode(0x1), SuggestionCode(0x2), SuggestionCode(0x4), SuggestionCode(0x8), SuggestionCode(0x10),
    SuggestionCode(0x20), SuggestionCode(0x40), SuggestionCode(0x80), SuggestionCode(0x100), SuggestionCode(0x200),
};

}  // namespace

// Only stores the language and the drop list; no library is loaded until Open.
CEngineLibCorrector::CEngineLibCorrector(int language)
{
    m_nLanguage = language;
    m_pDropCodes = kDropCodes;
    m_nDropCodes = sizeof kDropCodes / sizeof kDropCodes[0];
}

// WaitForCheck runs first, so the engine is ended only after it returns.
CEngineLibCorrector::~CEngineLibCorrector()
{
    WaitForCheck();
    EndEngine();
}

// The default maps to French; any other language, Italian included, gives null and makes Open fail
// with CS_BAD_LANGUAGE.
const char* CEngineLibCorrector::LibraryFor(int language)
{
    switch (language) {
    case GC_LANG_DEFAULT:
    case GC_LANG_FRA:
        return "MoteurFrancais.so";
    case GC_LANG_ANG:
        return "MoteurAnglais.so";
    case GC_LANG_ESP:
        return "MoteurEspagnol.so";
    default:
        return nullptr;
    }
}

// Clears the pointer after deleting, so a second call, as from Close and then the destructor, does
// nothing.
void CEngineLibCorrector::EndEngine()
{
    if (!m_pEngineLib) return;
    (void)m_pEngineLib->FermeInterfaceCorrection();
    delete m_pEngineLib;
    m_pEngineLib = nullptr;
}

bool CEngineLibCorrector::Open()
{
    (void)CGrammaticalCorrectorImpl::Open();
    const char* library = LibraryFor(m_nLanguage);
    if (!library) {
        m_bOpen = false;
        m_nStatus = CS_BAD_LANGUAGE;
        return false;
    }
    // Opening again replaces the loaded engine rather than keeping two libraries loaded.
    EndEngine();
    m_strLibrary = library;
    try {
        m_pEngineLib = new CEngineLib(m_strLibrary);
    } catch (int thrown) {
        m_bOpen = false;
        // The thrown int is Load's result: -1 when the folder or the file is missing, -2 when an
        // entry point is missing.
        m_nStatus = thrown == -1 ? CS_ENGINE_DLL_MISSING : CS_ENGINE_ENTRY_MISSING;
        return false;
    }
    (void)m_pEngineLib->InitInterfaceCorrection();
    return true;
}

bool CEngineLibCorrector::Close()
{
    (void)CGrammaticalCorrectorImpl::Close();
    EndEngine();
    return false;
}

// The language is ignored and nothing is reopened; the result is always false.
bool CEngineLibCorrector::SetLanguage(int)
{
    return false;
}

bool CEngineLibCorrector::Analyse(const char* text)
{
    if (!m_bOpen) {
        m_nStatus = CS_NOT_OPEN;
        return false;
    }
    try {
        // A null text becomes empty, so the loop below never runs and the call returns true with
        // no sentences.
        m_strText = text ? text : "";
        if (!m_pEngineLib) {
            m_nStatus = CS_ENGINE_NOT_LOADED;
            return false;
        }
        // One context for the whole text; every exit past this point below destroys it and clears
        // m_pContext.
        m_pContext = m_pEngineLib->CreeContexte();
        if (!m_pContext) {
            m_nStatus = CS_NO_CONTEXT;
            return false;
        }
        const CString copy = m_strText;
        // Sentence counts and ranges restart, but errors from earlier calls are kept and new ones
        // appended.
        m_nSentences = 0;
        m_aSentences.clear();
        const int length = m_strText.GetLength();
        int position = 0;
        while (position < length) {
            // Cleared per sentence so that a cause read after a failure belongs to this sentence
            // only.
            ClearFailureCause();
            SEngineAnalysis* result =
                m_pEngineLib->AnalyseGrammaticale(m_pContext, m_strText, length, position, position);
            // No result, or a sentence that ends before it starts, would be
            // read or looped on for ever.
            if (!result || result->last < position) {
                // The engine's cause, if it gave one, after what was not checked.
                const FailureCause why = GetFailureCause();
                // E.g. a failure at the second sentence starting at byte 13 gives "sentence 2
                // (from byte 13) could not be checked", followed by the engine's cause when it
                // gave one.
                SetFailureCause(CString(), (position == 0 ? std::string("the text")
                                                          : "sentence " + std::to_string(m_aSentences.size() + 1) +
                                                                " (from byte " + std::to_string(position) + ")") +
                                               " could not be checked" +
                                               (why.IsEmpty() ? std::string() : ": " + why.reason));
                if (result) m_pEngineLib->DetruisResultatAnalyse(result);
                m_pEngineLib->DetruisContexte(m_pContext);
                m_pContext = nullptr;
                m_nStatus = CS_ENGINE_ERROR;
                return false;
            }
            // E.g. for "Vado. Io." (length 9) a first result with last 4 records bytes 0 to 4, and
            // the next analysis starts at 5.
            const int last = result->last;
            AddSentenceRange(position, last);
            char* explanation = nullptr;
            (void)m_pEngineLib->DonneExplicationAnalyse(m_pContext, result, 0, &explanation, 0);
            if (explanation) {
                SEngineErrorDescriptor* descriptors = m_pEngineLib->DonnePositionsErreurs(m_pContext, result, 0);
                (void)BuildErrors(descriptors);
                m_pEngineLib->DetruisDescripteursErreurs(descriptors);
                m_pEngineLib->DetruisChaine(explanation);
                // Only sentences the engine explained are counted; the range was recorded either
                // way.
                ++m_nSentences;
            } else {
                // Computed in 64 bits so that last - position + 1 cannot overflow; the whole
                // sentence becomes one error with code 0.
                const int64_t span = static_cast<int64_t>(last) - position + 1;
                AddError(position, span > INT_MAX ? INT_MAX : static_cast<int>(span), 0,
                         CString(kMessageHead) + kNoSense);
            }
            m_pEngineLib->DetruisResultatAnalyse(result);
            // A last character at or past the text's end ends the text.
            position = last >= length - 1 ? length : last + 1;
        }
        m_pEngineLib->DetruisContexte(m_pContext);
        m_pContext = nullptr;
        // Words are counted from the copy taken before the loop, and only when every sentence was
        // analysed.
        CountWordsOf(copy);
        return true;
    } catch (const CxCriticalException&) {
        // m_nStatus is left as it was; the context is still released so it does not outlive the
        // call.
        if (m_pContext && m_pEngineLib) m_pEngineLib->DetruisContexte(m_pContext);
        m_pContext = nullptr;
        return false;
    }
}

// Any known suggestion bit replaces the kind bits entirely: kinds 0x10 with suggestions 0x4 and
// 0x40 give SuggestionCode(0x40), 0x10000000; with no known suggestion bit the code is 0x10.
int CEngineLibCorrector::CodeOf(unsigned kinds, unsigned suggestions)
{
    int code = static_cast<int>(kinds);
    for (const SKind& k : kSuggestionKinds)
        if (suggestions & k.bit) code = SuggestionCode(k.bit);
    return code;
}

// Unknown bits add no name; kinds 0x11 with no suggestions give the head, then "Erreurs : -  Mode
// -  Nombre -  ", then "\nSuggestions : -  \n".
CString CEngineLibCorrector::MessageOf(unsigned kinds, unsigned suggestions)
{
    CString message = kMessageHead;
    message += "Erreurs : -  ";
    for (const SKind& k : kErrorKinds) {
        if (!(kinds & k.bit)) continue;
        message += k.name;
        message += " -  ";
    }
    message += "\nSuggestions : -  ";
    for (const SKind& k : kSuggestionKinds) {
        if (!(suggestions & k.bit)) continue;
        message += k.name;
        message += " -  ";
    }
    message += "\n";
    return message;
}

bool CEngineLibCorrector::BuildErrors(const SEngineErrorDescriptor* descriptors)
{
    if (!descriptors) return true;
    // The list ends at the first descriptor whose start is -1; a null list adds nothing.
    for (const SEngineErrorDescriptor* d = descriptors; d->start != -1; ++d) {
        // A descriptor with no kind bits is skipped even when it has suggestions.
        if (d->kinds == 0) continue;
        AddError(d->start, d->length, CodeOf(d->kinds, d->suggestions), MessageOf(d->kinds, d->suggestions));
    }
    return true;
}
