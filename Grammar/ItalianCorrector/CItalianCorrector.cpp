/*
 * Wraps the Italian grammar engine behind the corrector interface. Open starts one engine session
 * on Grammar.lex in the module folder, and Analyse trims the text and walks it sentence by
 * sentence through GramitCheck, recording each sentence's range and each error found. Close and
 * the destructor end the session through EndEngine, which releases the handle and clears it.
 * Analyse refuses to run until an Open has succeeded. A sentence that fails does not stop the
 * walk; the first failure is kept as the failure cause.
 */
#include "CItalianCorrector.h"

#include <string>
#include <vector>

#include "CxCriticalException.h"
#include "FailureCause.h"
#include "GramitDriver.h"
#include "GramitServices.h"

namespace {

// Indexed by the engine's category; built when the library loads.
const CString g_aItalianCategories[] = {
    "Ortografia", "Punteggiatura", "Frasi",      "AggettiviPronomi", "Avverbi",
    "Congiunzioni", "Concordanza", "Verbi", "Altri Errori",
};
// Bounds CategoryName: with these nine names, categories 0 to 8 get a name and any other number
// gets an empty string.
constexpr int kCategoryCount = sizeof g_aItalianCategories / sizeof g_aItalianCategories[0];

}  // namespace

CItalianCorrector::CItalianCorrector(int language)
{
    m_nLanguage = language;
}

CItalianCorrector::~CItalianCorrector()
{
    // WaitForCheck is called before EndEngine, so the session ends only after it returns.
    WaitForCheck();
    EndEngine();
}

CString CItalianCorrector::CategoryName(int category)
{
    return category >= 0 && category < kCategoryCount ? g_aItalianCategories[category] : CString();
}

void CItalianCorrector::EndEngine()
{
    if (!m_hEngine) return;
    (void)GramitTerm(m_hEngine);
    // The engine leaves the handle's own memory to its caller.
    GramitHeapFree(m_hEngine);
    m_hEngine = nullptr;
}

bool CItalianCorrector::Open()
{
    (void)CGrammaticalCorrectorImpl::Open();
    // Only Italian or the default language is accepted; any other leaves the corrector closed with
    // CS_BAD_LANGUAGE and starts no engine.
    if (m_nLanguage != GC_LANG_ITA && m_nLanguage != GC_LANG_DEFAULT) {
        m_bOpen = false;
        m_nStatus = CS_BAD_LANGUAGE;
        return false;
    }
    // The engine has one session: a second Open ends the first one's.
    EndEngine();
    const CString lexicon = m_strModuleDir + "Grammar.lex";
    if (GramitInit(&m_hEngine, lexicon) != 1) {
        // Whatever GramitInit wrote, a failed start leaves no handle for Analyse or EndEngine to
        // use.
        m_hEngine = nullptr;
        m_bOpen = false;
        return false;
    }
    return true;
}

bool CItalianCorrector::Close()
{
    EndEngine();
    (void)CGrammaticalCorrectorImpl::Close();
    m_bOpen = false;
    return false;
}

bool CItalianCorrector::SetLanguage(int)
{
    (void)Close();
    (void)Open();
    return false;
}

bool CItalianCorrector::Analyse(const char* text)
{
    if (!m_bOpen || !m_hEngine) {
        m_nStatus = CS_NOT_OPEN;
        return false;
    }
    try {
        m_strText = text ? text : "";
        m_strText.TrimLeft();
        m_strText.TrimRight();
        m_nSentences = 0;
        // An all-blank text counts as zero sentences and zero words, and it succeeds.
        if (m_strText.IsEmpty()) {
            m_nWords = 0;
            m_nWordsPerSentence = 0;
            return true;
        }
        const LONG length = m_strText.GetLength();
        // The engine refuses the whole text: no sentence of it was checked.
        if (length > static_cast<LONG>(kGramitMaxText)) {
            SetFailureCause(CString(), "the text is longer than the checker takes: " + std::to_string(length) +
                                           " characters (blanks at its ends left out), at most " +
                                           std::to_string(kGramitMaxText));
            m_nWords = 0;
            m_nWordsPerSentence = 0;
            m_nStatus = CS_ENGINE_ERROR;
            return false;
        }
        // One buffer is reused for every sentence, because each GramitCheck call overwrites it
        // from the start.
        std::vector<GramitError> records(kMaxRecords);
        bool checked = true;
        std::string first;  // the first sentence not checked, and why
        LONG position = 0;
        // Each GramitCheck call moves position past one sentence, and it sets position to -1 after
        // the last one.
        while (position != -1) {
            const LONG start = position;
            ClearFailureCause();
            const int n = GramitCheck(m_hEngine, m_strText, &position, records.data(), kMaxRecords);
            const FailureCause why = GetFailureCause();
            // A position that does not move on would be checked for ever.
            if (position != -1 && (position <= start || position > length)) {
                if (checked)
                    first = "sentence " + std::to_string(m_nSentences + 1) + " (from byte " + std::to_string(start) +
                            ") could not be checked: the checker did not move past it";
                m_nStatus = CS_ENGINE_ERROR;
                checked = false;
                break;
            }
            // Start 0 and position 25 give bytes 0 to 24; position -1 with length 60 gives bytes 0
            // to 59.
            const LONG last = position == -1 ? length - 1 : position - 1;
            AddSentenceRange(start, last);
            ++m_nSentences;
            if (n < 0) {
                // The first sentence not checked is named; the others are checked on.
                if (checked) first = "sentence " + std::to_string(m_nSentences) + " (bytes " + std::to_string(start) +
                                     " to " + std::to_string(last) + ") could not be checked" +
                                     (why.IsEmpty() ? std::string() : ": " + why.reason);
                m_nStatus = CS_ENGINE_ERROR;
                checked = false;
                continue;
            }
            if (n == 0) {
                m_nStatus = CS_SENTENCE_WITHOUT_ERROR;
                continue;
            }
            // The k < kMaxRecords test keeps reads inside the buffer even if the engine reports
            // more errors than it holds.
            for (int k = 0; k < n && k < kMaxRecords; ++k) {
                const GramitError& r = records[static_cast<size_t>(k)];
                CString message = CategoryName(r.category);
                message += " : ";
                if (r.message) message += r.message;
                message += "\n";
                // The error length is end minus start, and the message reads like "Verbi : text"
                // plus a newline.
                AddError(r.start, r.end - r.start, r.category, message);
            }
        }
        // Words are counted over the whole trimmed text, even when some sentences failed.
        CountWordsOf(m_strText);
        // A later sentence without errors does not hide the failure.
        if (!checked) {
            m_nStatus = CS_ENGINE_ERROR;
            SetFailureCause(CString(), first);
        }
        return checked;
    } catch (const CxCriticalException&) {
        return false;
    }
}
