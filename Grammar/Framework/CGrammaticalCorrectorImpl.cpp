/*
 * Implements the corrector behaviour that adapters share. Adapters supply Analyse, and this code
 * runs it either at once or on a single worker thread. It keeps the errors as owned pointers
 * alongside a separate count, and serves, filters and prunes them by index. A check fills
 * m_strText, the errors, the sentence ranges and the counters, and every query, filter and
 * cross-check reads them afterwards. Queries report failure through m_nStatus. A failed check's
 * cause is stored with its status so that GetLastStatus can replay it on the calling thread.
 */
#include "CGrammaticalCorrectorImpl.h"

#include <algorithm>
#include <climits>
#include <system_error>

#include "FileAndSystemUtilities.h"
#include "StringHelpers.h"
#include "WindowMessages.h"

CGrammaticalCorrectorImpl::CGrammaticalCorrectorImpl()
{
    m_strModuleDir = GetModuleDir();
    // Guarantees a trailing backslash so that adapters can append file names directly; an empty
    // directory becomes a lone backslash.
    if (m_strModuleDir.IsEmpty() || m_strModuleDir[m_strModuleDir.GetLength() - 1] != '\\') m_strModuleDir += '\\';
}

CGrammaticalCorrectorImpl::~CGrammaticalCorrectorImpl()
{
    // The worker holds this pointer, so it must end before the members it uses are destroyed.
    WaitForCheck();
    for (CGrammaticalError* error : m_aErrors) delete error;
}

void CGrammaticalCorrectorImpl::WaitForCheck()
{
    // Skipped on the worker itself, where joining its own thread would throw instead of returning.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) m_worker.join();
}

bool CGrammaticalCorrectorImpl::Open()
{
    m_hThread = nullptr;
    // Reopening forgets any earlier failure cause, so GetLastStatus stops replaying it.
    m_failure = FailureCause();
    m_bOpen = true;
    return true;
}

bool CGrammaticalCorrectorImpl::Close()
{
    return true;
}

bool CGrammaticalCorrectorImpl::SetLanguage(int language)
{
    m_hThread = nullptr;
    // Close and Open dispatch to the adapter's overrides. A language change therefore reloads
    // whatever the adapter opens, and a failed Close keeps the old language.
    if (!Close()) return false;
    m_nLanguage = language;
    return Open();
}

bool CGrammaticalCorrectorImpl::Check(const char* text, HWND notifyWnd, UINT notifyMsg)
{
    // m_bChecking is raised before the worker starts and lowered by the worker, so a second call
    // during a threaded check refuses instead of touching shared state.
    if (m_bChecking.load()) return false;
    // Reaps the previous, already finished worker so m_worker can be reassigned; assigning over a
    // joinable std::thread would terminate the program.
    WaitForCheck();
    m_hThread = nullptr;
    m_failure = FailureCause();
    if (!notifyWnd) return RunAnalyse(text);
    // Copied here because the caller's buffer need not outlive this call.
    m_strText = text;
    m_hNotifyWnd = notifyWnd;
    m_nNotifyMsg = notifyMsg;
    // Raised before the thread exists so the worker never runs while it reads false; it is lowered
    // again if creation throws.
    m_bChecking = true;
    try {
        m_worker = std::thread(CheckThreadProc, this);
    } catch (const std::system_error&) {
        m_bChecking = false;
        return false;
    }
    m_hThread = static_cast<HANDLE>(&m_worker);
    return true;
}

bool CGrammaticalCorrectorImpl::RunAnalyse(const char* text)
{
    // Clears any stale cause first, so a cause recorded now belongs to this Analyse.
    ClearFailureCause();
    const bool done = Analyse(text);
    if (!done) {
        // Snapshot of the cause and the status. Later queries overwrite m_nStatus, and
        // GetLastStatus replays the cause only while the status still equals this one.
        m_failure = GetFailureCause();
        m_nFailureStatus = m_nStatus;
    }
    return done;
}

void CGrammaticalCorrectorImpl::CheckThreadProc(CGrammaticalCorrectorImpl* corrector)
{
    bool done = false;
    try {
        // A copy, because Analyse refills m_strText while it reads its argument.
        const CString text = corrector->m_strText;
        done = corrector->RunAnalyse(text);
    } catch (...) {
        // Nothing may leave the worker: the message says the check failed.
        done = false;
    }
    // Read before m_bChecking drops, because after that a new Check may overwrite both fields.
    const HWND window = corrector->m_hNotifyWnd;
    const UINT message = corrector->m_nNotifyMsg;
    // From here on the host may check again; this worker only posts.
    corrector->m_bChecking = false;
    (void)::PostMessage(window, message, done ? 1 : 0, 0);
}

bool CGrammaticalCorrectorImpl::IsValidIndex(int index) const
{
    // Checks against both the count and the vector, since ClearErrors can leave them disagreeing.
    return index >= 0 && index < m_nErrors && static_cast<size_t>(index) < m_aErrors.size();
}

int CGrammaticalCorrectorImpl::GetErrorCount()
{
    return m_nErrors;
}

int CGrammaticalCorrectorImpl::GetErrorStart(int index)
{
    if (!IsValidIndex(index)) {
        m_nStatus = CS_BAD_INDEX;
        // INT_MAX stands for a bad index, and the status says why.
        return INT_MAX;
    }
    return m_aErrors[static_cast<size_t>(index)]->start;
}

int CGrammaticalCorrectorImpl::GetErrorLength(int index)
{
    if (!IsValidIndex(index)) {
        m_nStatus = CS_BAD_INDEX;
        return INT_MAX;
    }
    m_nStatus = CS_OK;
    return m_aErrors[static_cast<size_t>(index)]->length;
}

int CGrammaticalCorrectorImpl::GetErrorCode(int index)
{
    if (!IsValidIndex(index)) {
        m_nStatus = CS_BAD_INDEX;
        return INT_MAX;
    }
    m_nStatus = CS_OK;
    return m_aErrors[static_cast<size_t>(index)]->code;
}

void CGrammaticalCorrectorImpl::RemoveError(int index)
{
    if (!IsValidIndex(index)) {
        m_nStatus = CS_BAD_INDEX;
        return;
    }
    // The owned error is deleted before its pointer is erased, and the count is kept in step with
    // the vector.
    delete m_aErrors[static_cast<size_t>(index)];
    m_aErrors.erase(m_aErrors.begin() + index);
    --m_nErrors;
    m_nStatus = CS_OK;
}

CString CGrammaticalCorrectorImpl::GetErrorMessage(int index)
{
    if (!IsValidIndex(index)) {
        m_nStatus = CS_BAD_INDEX;
        return CString();
    }
    m_nStatus = CS_OK;
    return m_aErrors[static_cast<size_t>(index)]->message;
}

CString CGrammaticalCorrectorImpl::GetErrorText(int index)
{
    if (!IsValidIndex(index)) {
        m_nStatus = CS_BAD_INDEX;
        return CString();
    }
    m_nStatus = CS_OK;
    const CGrammaticalError* error = m_aErrors[static_cast<size_t>(index)];
    // Cut from the analysed text by offset; after FilterErrors this is the widened span.
    return m_strText.Mid(error->start, error->length);
}

int CGrammaticalCorrectorImpl::GetSentenceCount()
{
    return m_nSentences;
}

int CGrammaticalCorrectorImpl::GetWordCount()
{
    return m_nWords;
}

int CGrammaticalCorrectorImpl::GetWordsPerSentence()
{
    return m_nWordsPerSentence;
}

bool CGrammaticalCorrectorImpl::IsDropCode(int code) const
{
    // Adapters set these lists; without a list, no code matches.
    if (!m_pDropCodes) return false;
    for (unsigned i = 0; i < m_nDropCodes; ++i)
        if (m_pDropCodes[i] == code) return true;
    return false;
}

bool CGrammaticalCorrectorImpl::IsExtendCode(int code) const
{
    if (!m_pExtendCodes) return false;
    for (unsigned i = 0; i < m_nExtendCodes; ++i)
        if (m_pExtendCodes[i] == code) return true;
    return false;
}

void CGrammaticalCorrectorImpl::FilterErrors()
{
    // Walks by index because removals shift later errors down, so i advances only when the current
    // error stays.
    size_t i = 0;
    while (i < m_aErrors.size()) {
        CGrammaticalError* error = m_aErrors[i];
        if (IsDropCode(error->code)) {
            const size_t before = m_aErrors.size();
            RemoveError(static_cast<int>(i));
            // A list that disagrees with its count keeps the error: go past it.
            if (m_aErrors.size() == before) ++i;
            continue;
        }
        if (IsExtendCode(error->code)) {
            for (const SSentenceRange& range : m_aSentences) {
                // Takes the first range that contains the error's start; ranges are inclusive at
                // both ends.
                if (range.start <= error->start && error->start <= range.end) {
                    // The sentence's own characters: not its trailing blanks,
                    // nor the text's NUL that an engine counts in the last one.
                    int end = std::min(range.end, m_strText.GetLength() - 1);
                    while (end > range.start && static_cast<unsigned char>(m_strText[end]) <= ' ') --end;
                    // Widens the error only when the trimmed sentence still covers its last
                    // character. Example: range 10..25 with a blank at 25 trims to 24; an error at
                    // 12 of length 3 ends at 14, so it becomes start 10, length 15.
                    if (end >= error->start + error->length - 1) {
                        error->start = range.start;
                        error->length = end - range.start + 1;
                    }
                    break;
                }
            }
            // Two findings widened to one sentence are one finding.
            bool repeated = false;
            // Compared only with the errors before it, so the first of several equal findings is
            // the one kept.
            for (size_t k = 0; k < i && !repeated; ++k)
                repeated = m_aErrors[k]->start == error->start && m_aErrors[k]->length == error->length &&
                           m_aErrors[k]->code == error->code;
            if (repeated) {
                const size_t before = m_aErrors.size();
                RemoveError(static_cast<int>(i));
                if (m_aErrors.size() == before) ++i;
                continue;
            }
        }
        ++i;
    }
}

bool CGrammaticalCorrectorImpl::IgnoreWords(const CStringArray& words)
{
    // With no errors nothing is compared and the call succeeds.
    if (GetErrorCount() < 1) {
        m_nStatus = CS_OK;
        return true;
    }
    int i = 0;
    while (i < GetErrorCount()) {
        // GetErrorStart and GetErrorLength go through the index check; the status they leave is
        // overwritten at the end.
        const CString span = m_strText.Mid(GetErrorStart(i), GetErrorLength(i));
        bool removed = false;
        for (INT_PTR w = 0; w < words.GetSize(); ++w) {
            // The whole span must equal one word; a longer span that contains the word stays.
            if (span == words[w]) {
                const int before = GetErrorCount();
                RemoveError(i);
                removed = GetErrorCount() != before;
                break;
            }
        }
        if (!removed) ++i;
    }
    m_nStatus = CS_OK;
    return true;
}

bool CGrammaticalCorrectorImpl::CrossCheck(const char* otherCode)
{
    const CString code(otherCode ? otherCode : "");
    (void)Close();
    // The second corrector comes from this plug-in's factory, so only codes this plug-in serves
    // can cross-check. Any other code leaves every error in place and still returns true.
    CGrammaticalCorrectorImpl* other = CreateCorrector(code);
    if (!other) return true;
    // The other corrector checks the same analysed text synchronously; if it cannot open or check,
    // no error is removed.
    if (other->Open() && other->Check(m_strText, nullptr, 0)) {
        int i = 0;
        while (i < GetErrorCount()) {
            const int before = GetErrorCount();
            const int start = GetErrorStart(i);
            bool found = false;
            for (int k = 0; k < other->GetErrorCount(); ++k) {
                // An error survives when the other corrector has any error at the same start
                // offset; length and code are not compared. Example: errors at 4 and 19 here and
                // at 4 and 30 there leave only the one at 4.
                if (other->GetErrorStart(k) == start) {
                    found = true;
                    break;
                }
            }
            if (found) {
                ++i;
            } else {
                RemoveError(i);
                if (GetErrorCount() == before) ++i;
            }
        }
    }
    delete other;
    return true;
}

bool CGrammaticalCorrectorImpl::ClearErrors()
{
    // Tested before the list is emptied: on a mismatch the list is still cleared, but the count
    // stays and the status is CS_LIST_MISMATCH.
    const bool agree = static_cast<size_t>(m_nErrors) == m_aErrors.size();
    for (CGrammaticalError* error : m_aErrors) delete error;
    m_aErrors.clear();
    m_aErrors.shrink_to_fit();
    if (!agree) {
        m_nStatus = CS_LIST_MISMATCH;
        return false;
    }
    m_nErrors = 0;
    m_nStatus = CS_OK;
    return true;
}

int CGrammaticalCorrectorImpl::GetLastStatus()
{
    // Only while the status is still the failed check's.
    if (!m_failure.IsEmpty() && m_nStatus == m_nFailureStatus) SetFailureCause(m_failure.file, m_failure.reason);
    return m_nStatus;
}

void CGrammaticalCorrectorImpl::AddError(int start, int length, int code, const CString& message)
{
    // The error is heap-owned by m_aErrors; RemoveError, ClearErrors and the destructor delete it.
    m_aErrors.push_back(new CGrammaticalError{start, length, code, message});
    ++m_nErrors;
}

void CGrammaticalCorrectorImpl::CountWordsOf(const char* text)
{
    m_nWords = CountWords(text);
    // Integer division, and with no sentences the whole word count stands. Example: 23 words in 4
    // sentences give 5.
    m_nWordsPerSentence = m_nSentences ? m_nWords / m_nSentences : m_nWords;
}

CString CGrammaticalCorrectorImpl::LanguageCodeKey(const char* languageCode)
{
    // A null code yields an empty key; "ang_ize" becomes "ANG_IZE".
    CString key(languageCode ? languageCode : "");
    key.MakeUpper();
    return key;
}
