// The engine's process-wide tables behind its exported operations: the
// databases asrapi.ini lists, their users and languages, temporary contexts,
// dictionaries, recognisers and results notifications, each known by a
// 32-bit handle above 200. Every operation answers 0, an error code
// (AsrEngineErrors.h) or a handle.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "AsrEngine.h"
#include "CAsrRecogniser.h"
#include "CString.h"
#include "ThreadSafety.h"

class CAsrEngine : private CAsrRecogniser::NotificationMaker {
public:
    static CAsrEngine& Instance();
    // Closes every recogniser left open (the library is being unloaded).
    ~CAsrEngine();

    // The settings file: "LhAsrBin\asrapi.ini" beside the library.
    static CString SettingsPath();

    [[nodiscard]] ASRRESULT DbOpen(const char* name);
    [[nodiscard]] ASRRESULT DbClose(DWORD db);
    [[nodiscard]] ASRRESULT DbQuery(DWORD db, DWORD item, void* buffer, DWORD* size);
    [[nodiscard]] ASRRESULT DbQueryLanguage(DWORD db, const char* language, DWORD item, void* buffer, DWORD* size);
    [[nodiscard]] ASRRESULT UsrCreate(DWORD db, const char* user);
    [[nodiscard]] ASRRESULT UsrRegister(DWORD db, const char* user, const char* language);
    [[nodiscard]] ASRRESULT UsrEnable(DWORD db, const char* user, const char* language, DWORD enable);
    [[nodiscard]] ASRRESULT UsrDelete(DWORD db, const char* user);

    [[nodiscard]] ASRRESULT RecOpen(DWORD db, const CAsrRecogniser::Callbacks& callbacks);
    [[nodiscard]] ASRRESULT RecClose(DWORD recogniser);
    [[nodiscard]] ASRRESULT RecSetMode(DWORD recogniser, DWORD mode);
    [[nodiscard]] ASRRESULT RecSetParam(DWORD recogniser, DWORD parameter, const void* value, DWORD size);
    [[nodiscard]] ASRRESULT RecAcqOpen(DWORD recogniser, const WAVEFORMATEX* format, DWORD source);
    [[nodiscard]] ASRRESULT RecAcqClose(DWORD recogniser);
    [[nodiscard]] ASRRESULT RecAcqWaveBuffer(DWORD recogniser, const void* samples, DWORD bytes);
    [[nodiscard]] ASRRESULT RecStart(DWORD recogniser);
    [[nodiscard]] ASRRESULT RecStop(DWORD recogniser);
    [[nodiscard]] ASRRESULT RecBreak(DWORD recogniser);
    [[nodiscard]] ASRRESULT RecGetState(DWORD recogniser, DWORD* state);
    [[nodiscard]] ASRRESULT RecCtxActivate(DWORD recogniser, const AsrActivation* list, DWORD count);
    [[nodiscard]] ASRRESULT RecSetActiveWords(DWORD recogniser, DWORD context, const char* names);
    [[nodiscard]] ASRRESULT StatusDetail(DWORD recogniser, DWORD* detail);

    [[nodiscard]] ASRRESULT CtxOpenTemp(DWORD db, const char* user, const char* language, const char* syntax);
    [[nodiscard]] ASRRESULT CtxClose(DWORD context);
    [[nodiscard]] ASRRESULT CtxAddWord(DWORD context, DWORD dictionary, const char* className, const char* word,
                         const char* transcription, DWORD transcriptionSize);
    // A grammar file of sentences over word classes ("<Phrase000>: <Mot000> <Trou001> ;"),
    // stored under name for the user, opened as a context whose class words
    // fill its classes (a class with class words given takes only those).
    [[nodiscard]] ASRRESULT CtxCompileGrammar(DWORD db, const char* user, const char* language, const char* path,
                                              const char* name);
    [[nodiscard]] ASRRESULT CtxOpen(DWORD db, const char* user, const char* name);
    [[nodiscard]] ASRRESULT CtxDelete(DWORD db, const char* user, const char* name);
    [[nodiscard]] ASRRESULT CtxAddClassWord(DWORD context, const char* className, const char* word);
    [[nodiscard]] ASRRESULT CtxGetTranscription(DWORD context, const char* className, const char* word, char* buffer, DWORD* size);
    [[nodiscard]] ASRRESULT DictOpen(DWORD db, const char* language, const char* name);

    [[nodiscard]] ASRRESULT NotifyQuery(DWORD notification, DWORD item, const void* request, DWORD requestSize, void* buffer,
                          DWORD* size);
    [[nodiscard]] ASRRESULT NotifyRelease(DWORD notification);
    [[nodiscard]] static ASRRESULT ErrorText(DWORD code, char* buffer, DWORD* size);

    // From the reports' window, on the opener's thread.
    void Deliver(DWORD recogniser, UINT message, WPARAM wParam, LPARAM lParam);

private:
    CAsrEngine() = default;

    struct ModelSettings {
        std::string section, acousticModel, dictionary;
        double scoreFloor = AsrModelInfo().scoreFloor, scoreCeiling = AsrModelInfo().scoreCeiling;
        double rejectBelow = AsrModelInfo().rejectBelow;
    };
    struct Database {
        std::string name;
        std::map<std::string, ModelSettings> languages;  // engine language -> its model
    };
    struct User {
        std::set<std::string> registered, enabled;
    };
    struct Context {
        DWORD db = 0;
        std::string user, language;
        std::shared_ptr<const AsrModelInfo> model;
        std::vector<AsrGrammarWord> words;
        std::vector<std::string> classes;  // each word's class
        std::vector<std::vector<std::string>> phrases;  // of a compiled grammar: its sentences' classes
        std::map<std::string, std::set<std::string>> classWords;
    };
    struct Compiled {
        std::string language;
        std::vector<std::vector<std::string>> phrases;
    };
    // The JSGF text of a compiled context's sentences; words gets the words it uses.
    static std::string SentencesText(const Context& context, std::vector<AsrGrammarWord>& words);
    struct Dictionary {
        DWORD db = 0;
        std::string language, name;
        std::shared_ptr<const AsrModelInfo> model;
    };
    struct Recogniser {
        DWORD db = 0;
        std::shared_ptr<CAsrRecogniser> engine;
        std::vector<DWORD> active;
        std::map<DWORD, std::vector<std::string>> activeWords;
    };
    struct Notification {
        DWORD recogniser = 0;
        std::vector<AsrResult> results;
    };

    DWORD Add(DWORD recogniser, std::vector<AsrResult> results) override;
    void Drop(DWORD notification) override;

    // A handle in use by nothing, above 200; 0 when none is left.
    DWORD NewHandle() REQUIRES(m_lock);
    bool InUse(DWORD handle) const REQUIRES(m_lock);
    // The model of settings with its dictionary, read once; null when it cannot be read.
    std::shared_ptr<const AsrModelInfo> Model(const ModelSettings& settings) REQUIRES(m_lock);
    std::shared_ptr<CAsrRecogniser> FindRecogniser(DWORD handle) REQUIRES(m_lock);

    Mutex m_lock;
    DWORD m_next GUARDED_BY(m_lock) = 200;
    std::map<DWORD, Database> m_databases GUARDED_BY(m_lock);
    std::map<std::string, std::map<std::string, User>> m_users GUARDED_BY(m_lock);  // by database name
    std::map<std::string, std::shared_ptr<const AsrModelInfo>> m_models GUARDED_BY(m_lock);  // by section
    std::map<DWORD, Context> m_contexts GUARDED_BY(m_lock);
    std::map<std::string, Compiled> m_compiled GUARDED_BY(m_lock);  // by database, user and name
    std::map<DWORD, Dictionary> m_dictionaries GUARDED_BY(m_lock);
    std::map<DWORD, Recogniser> m_recognisers GUARDED_BY(m_lock);
    std::map<DWORD, Notification> m_notifications GUARDED_BY(m_lock);
    unsigned long long m_nextKey GUARDED_BY(m_lock) = 0;  // numbers the words' keys
};
