// The corrector interface that every grammar plug-in hands the host, and the
// numbers it speaks in. Host and plug-ins include this one header: the slot
// order of CGrammaticalCorrector binds them all.
#pragma once

#include "CString.h"
#include "CStringArray.h"
#include "Types.h"
#include "WindowMessages.h"

// The language a corrector works in.
enum CorrectorLanguage : int {
    GC_LANG_DEFAULT = 0,
    GC_LANG_AME = 2,
    GC_LANG_ANG = 3,
    GC_LANG_ANG_IZE = 4,
    GC_LANG_ESP = 6,
    GC_LANG_FRA = 7,
    GC_LANG_ITA = 8,
};

// What GetLastStatus answers; a corrector starts with CS_OK.
enum CorrectorStatus : int {
    CS_OK = 0,
    CS_NOT_OPEN = 1,
    CS_BAD_INDEX = 2,
    CS_LIST_MISMATCH = 3,
    CS_BAD_LANGUAGE = 4,
    CS_ENGINE_ERROR = 6,
    CS_ENGINE_7 = 7,
    CS_ENGINE_8 = 8,
    CS_ENGINE_10 = 10,
    CS_ENGINE_12 = 12,
    CS_ENGINE_13 = 13,
    CS_ENGINE_14 = 14,
    CS_ENGINE_15 = 15,
    CS_ENGINE_16 = 16,
    CS_ENGINE_17 = 17,
    CS_ENGINE_18 = 18,
    CS_ENGINE_DLL_MISSING = 19,
    CS_ENGINE_ENTRY_MISSING = 20,
    CS_NO_CONTEXT = 21,
    CS_ENGINE_NOT_LOADED = 22,
    CS_SENTENCE_WITHOUT_ERROR = 23,
};

class CGrammaticalCorrector {
public:
    virtual ~CGrammaticalCorrector() = default;
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    virtual bool SetLanguage(int language) = 0;
    // Without a window the check runs now; with one it runs on a worker
    // thread that posts notifyMsg (wParam 1 or 0, lParam 0) to the window.
    virtual bool Check(const char* text, HWND notifyWnd, UINT notifyMsg) = 0;
    virtual int GetErrorCount() = 0;
    virtual int GetErrorStart(int index) = 0;
    virtual int GetErrorLength(int index) = 0;
    virtual int GetErrorCode(int index) = 0;
    virtual void RemoveError(int index) = 0;
    virtual CString GetErrorMessage(int index) = 0;
    virtual CString GetErrorText(int index) = 0;
    virtual int GetSentenceCount() = 0;
    virtual int GetWordCount() = 0;
    virtual int GetWordsPerSentence() = 0;
    virtual void FilterErrors() = 0;
    virtual bool IgnoreWords(const CStringArray& words) = 0;
    virtual bool CrossCheck(const char* otherCode) = 0;
    virtual bool ClearErrors() = 0;
    virtual int GetLastStatus() = 0;
};

// The one export of a plug-in, looked up by this name.
using NewGrammaticalCorrectorFunction = CGrammaticalCorrector* (*)(const char* languageCode);
constexpr const char kNewGrammaticalCorrectorName[] = "NewGrammaticalCorrector";
