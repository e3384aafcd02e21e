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

class CAsrEngine : private CAsrRecogniser::NotificationMaker {
public:
    static CAsrEngine& Instance();
    // Closes every recogniser left open (the library is being unloaded).
    ~CAsrEngine();

    // The settings file: "LhAsrBin\asrapi.ini" beside the library.
    static CString SettingsPath();

    ASRRESULT DbOpen(const char* name);
    ASRRESULT DbClose(DWORD db);
    ASRRESULT DbQuery(DWORD db, DWORD item, void* buffer, DWORD* size);
    ASRRESULT DbQueryLanguage(DWORD db, const char* language, DWORD item, void* buffer, DWORD* size);
    ASRRESULT UsrCreate(DWORD db, const char* user);
    ASRRESULT UsrRegister(DWORD db, const char* user, const char* language);
    ASRRESULT UsrEnable(DWORD db, const char* user, const char* language, DWORD enable);
    ASRRESULT UsrDelete(DWORD db, const char* user);

    ASRRESULT RecOpen(DWORD db, const CAsrRecogniser::Callbacks& callbacks);
    ASRRESULT RecClose(DWORD recogniser);
    ASRRESULT RecSetMode(DWORD recogniser, DWORD mode);
    ASRRESULT RecSetParam(DWORD recogniser, DWORD parameter, const void* value, DWORD size);
    ASRRESULT RecAcqOpen(DWORD recogniser, const WAVEFORMATEX* format, DWORD source);
    ASRRESULT RecAcqClose(DWORD recogniser);
    ASRRESULT RecAcqWaveBuffer(DWORD recogniser, const void* samples, DWORD bytes);
    ASRRESULT RecStart(DWORD recogniser);
    ASRRESULT RecStop(DWORD recogniser);
    ASRRESULT RecBreak(DWORD recogniser);
    ASRRESULT RecGetState(DWORD recogniser, DWORD* state);
    ASRRESULT RecCtxActivate(DWORD recogniser, const AsrActivation* list, DWORD count);
    ASRRESULT RecSetActiveWords(DWORD recogniser, DWORD context, const char* names);
    ASRRESULT StatusDetail(DWORD recogniser, DWORD* detail);

    ASRRESULT CtxOpenTemp(DWORD db, const char* user, const char* language, const char* syntax);
    ASRRESULT CtxClose(DWORD context);
    ASRRESULT CtxAddWord(DWORD context, DWORD dictionary, const char* className, const char* word,
                         const char* transcription, DWORD transcriptionSize);
    ASRRESULT CtxGetTranscription(DWORD context, const char* className, const char* word, char* buffer, DWORD* size);
    ASRRESULT DictOpen(DWORD db, const char* language, const char* name);

    ASRRESULT NotifyQuery(DWORD notification, DWORD item, const void* request, DWORD requestSize, void* buffer,
                          DWORD* size);
    ASRRESULT NotifyRelease(DWORD notification);
    static ASRRESULT ErrorText(DWORD code, char* buffer, DWORD* size);

    // From the reports' window, on the opener's thread.
    void Deliver(DWORD recogniser, UINT message, WPARAM wParam, LPARAM lParam);

private:
    CAsrEngine() = default;

    struct ModelSettings {
        std::string section, acousticModel, dictionary;
        double scoreFloor = -60, scoreCeiling = 0;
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
    };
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

    // Under m_lock.
    DWORD NewHandle();
    bool InUse(DWORD handle) const;
    std::shared_ptr<const AsrModelInfo> Model(const ModelSettings& settings);
    std::shared_ptr<CAsrRecogniser> FindRecogniser(DWORD handle);

    std::mutex m_lock;
    DWORD m_next = 200;
    std::map<DWORD, Database> m_databases;
    std::map<std::string, std::map<std::string, User>> m_users;  // by database name
    std::map<std::string, std::shared_ptr<const AsrModelInfo>> m_models;  // by section
    std::map<DWORD, Context> m_contexts;
    std::map<DWORD, Dictionary> m_dictionaries;
    std::map<DWORD, Recogniser> m_recognisers;
    std::map<DWORD, Notification> m_notifications;
    unsigned long long m_nextKey = 0;  // numbers the words' keys
};
