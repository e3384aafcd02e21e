// The corrector framework every adapter derives from: error list, sentence
// ranges, counters, the two code lists, threaded checks.
#pragma once

#include <atomic>
#include <thread>

#include "CGrammaticalCorrector.h"
#include "CGrammaticalError.h"
#include "FailureCause.h"

class CGrammaticalCorrectorImpl : public CGrammaticalCorrector {
public:
    CGrammaticalCorrectorImpl();
    // Waits for a running check, then deletes the errors.
    ~CGrammaticalCorrectorImpl() override;
    CGrammaticalCorrectorImpl(const CGrammaticalCorrectorImpl&) = delete;
    CGrammaticalCorrectorImpl& operator=(const CGrammaticalCorrectorImpl&) = delete;

    bool Open() override;
    bool Close() override;
    bool SetLanguage(int language) override;
    // A check while this corrector's worker still runs gives false and
    // changes nothing.
    bool Check(const char* text, HWND notifyWnd, UINT notifyMsg) override;
    int GetErrorCount() override;
    int GetErrorStart(int index) override;
    int GetErrorLength(int index) override;
    int GetErrorCode(int index) override;
    void RemoveError(int index) override;
    CString GetErrorMessage(int index) override;
    CString GetErrorText(int index) override;
    int GetSentenceCount() override;
    int GetWordCount() override;
    int GetWordsPerSentence() override;
    void FilterErrors() override;
    bool IgnoreWords(const CStringArray& words) override;
    bool CrossCheck(const char* otherCode) override;
    bool ClearErrors() override;
    // After a failed check, also makes the check's failure cause the calling
    // thread's: a threaded check fails on its worker, the host reads there.
    int GetLastStatus() override;

    // Fills m_strText, the errors, the ranges and the counters.
    virtual bool Analyse(const char* text) = 0;

    // The code as the factories compare it: copied and upper-cased.
    static CString LanguageCodeKey(const char* languageCode);

    bool IsDropCode(int code) const;
    bool IsExtendCode(int code) const;

    int GetLanguage() const { return m_nLanguage; }
    bool IsOpen() const { return m_bOpen; }
    // Returns once no worker of a threaded check runs; adapters call it first
    // in their destructors, before they close their engine.
    void WaitForCheck();

protected:
    static void CheckThreadProc(CGrammaticalCorrectorImpl* corrector);
    // Analyse on this thread; the failure cause it records is kept with the
    // status it left, for GetLastStatus.
    bool RunAnalyse(const char* text);
    // Appends an error and counts it.
    void AddError(int start, int length, int code, const CString& message);
    void AddSentenceRange(int start, int end) { m_aSentences.push_back({start, end}); }
    // m_nWords from the text, m_nWordsPerSentence from it and m_nSentences.
    void CountWordsOf(const char* text);
    bool IsValidIndex(int index) const;

    HANDLE m_hThread = nullptr;
    CString m_strModuleDir;
    bool m_bOpen = false;
    int m_nLanguage = 0;
    CString m_strText;
    int m_nErrors = 0;
    CGrammaticalErrorArray m_aErrors;
    int m_nStatus = CS_OK;
    int m_nSentences = 0;
    int m_nWords = 0;
    int m_nWordsPerSentence = 0;
    CSentenceRangeArray m_aSentences;
    const int* m_pDropCodes = nullptr;
    unsigned m_nDropCodes = 0;
    const int* m_pExtendCodes = nullptr;
    unsigned m_nExtendCodes = 0;
    HWND m_hNotifyWnd = nullptr;
    UINT m_nNotifyMsg = 0;

private:
    // The cause of the last failed check and the status it left; empty once
    // another check starts or the corrector opens again.
    FailureCause m_failure;
    int m_nFailureStatus = CS_OK;
    std::thread m_worker;
    std::atomic<bool> m_bChecking{false};
};

// The plug-in's factory (each plug-in defines it): the adapter for a language
// code, closed; null for a code the plug-in does not serve.
CGrammaticalCorrectorImpl* CreateCorrector(const char* languageCode);
