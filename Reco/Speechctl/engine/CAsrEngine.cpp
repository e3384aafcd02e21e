/*
 * Implements the engine behind the exported operations as one process-wide object. Maps guarded by
 * m_lock tie numeric handles to databases, contexts, dictionaries, recognisers and notifications,
 * all drawn from one counter that wraps to 201, so a result above 200 is a handle and 1 to 200 an
 * error. A database is opened from settings files, users are created and registered per language,
 * contexts are opened and filled with words or compiled sentences, then activated on a recogniser
 * whose RecStart gathers them into one vocabulary. Recogniser reports arrive as window messages on
 * a hidden window and return through Deliver.
 */
#include "CAsrEngine.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "AsrEngineErrors.h"
#include "CException.h"
#include "CFile.h"
#include "CINIFile.h"
#include "CStringArray.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FolderLock.h"

namespace {

// Window class name shared by every report window the engine creates.
constexpr char kReportClass[] = "VelmoraAsrReports";
// A list of names given to the engine is read up to this many bytes.
constexpr size_t kMaxNameList = 1u << 20;
// ValidName refuses names of this length or more, and each name in an active-word list is held to
// the same bound.
constexpr size_t kMaxName = 4096;
// Upper bound on the contexts one RecCtxActivate call accepts.
constexpr DWORD kMaxActivations = 64;

// The texts the control passes, bounded.
bool ValidName(const char* text) { return text && *text && std::strlen(text) < kMaxName; }

// Copies bytes to the caller's buffer: the size when it has none, else the
// bytes when they fit.
ASRRESULT Answer(const std::string& bytes, void* buffer, DWORD* size)
{
    // No size pointer is an argument error. No buffer reports the needed size with success, so
    // callers can size first. Too small a buffer gets the needed size and kAsrBufferTooSmall; for
    // example, a 7-byte answer with *size 4 sets *size to 7.
    if (!size) return kAsrBadArgument;
    const DWORD needed = static_cast<DWORD>(bytes.size());
    if (!buffer) {
        *size = needed;
        return 0;
    }
    if (*size < needed) {
        *size = needed;
        return kAsrBufferTooSmall;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    *size = needed;
    return 0;
}

// Writes the low 16 bits of value little-endian at at and at+1; bytes must already hold at+2
// characters and higher bits are dropped.
void PutWord(std::string& bytes, size_t at, unsigned value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Routes the three report messages to the recogniser whose handle sits in the window's user data;
// any other message gets default handling.
LRESULT ReportProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kAsrStatusMessage || message == kAsrErrorMessage || message == kAsrNotifyMessage) {
        // A handle already closed is simply not found by Deliver, so late reports are dropped.
        const auto recogniser = static_cast<DWORD>(GetWindowLongPtr(window, GWLP_USERDATA));
        CAsrEngine::Instance().Deliver(recogniser, message, wParam, lParam);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// A window of the calling thread for the reports. The class keeps the
// platform's procedure (it outlives this library); the window gets ours.
HWND OpenReportWindow(DWORD recogniser)
{
    // The RegisterClass result is ignored, so a class already registered under this name by an
    // earlier call is reused.
    WNDCLASS windowClass{0, &DefWindowProc, kReportClass};
    (void)RegisterClass(&windowClass);
    // A zero-sized popup with no parent, used only as a message target. It belongs to the calling
    // thread, so its reports run only when that thread pumps messages.
    HWND window = CreateWindowEx(0, kReportClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr);
    if (!window) return nullptr;
    (void)SetWindowLongPtr(window, GWLP_USERDATA, static_cast<LONG_PTR>(recogniser));
    (void)SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReportProc));
    return window;
}

void CloseReportWindow(HWND window)
{
    // When DestroyWindow fails, the handle is released instead so it is not left behind.
    if (window && !DestroyWindow(window)) (void)ReleaseWindowHandle(window);
}

bool FileThere(const std::string& linuxPath)
{
    std::error_code ec;
    // The error_code overload keeps filesystem errors from throwing; an empty path or an error
    // both count as absent.
    return !linuxPath.empty() && std::filesystem::exists(linuxPath, ec);
}

}  // namespace

CAsrEngine& CAsrEngine::Instance()
{
    // Function-local static: built on the first call and destroyed at process exit.
    static CAsrEngine engine;
    return engine;
}

CAsrEngine::~CAsrEngine()
{
    // The recognisers are swapped out under the lock and destroyed after it is released, so their
    // teardown never runs while m_lock is held.
    std::map<DWORD, Recogniser> open;
    {
        MutexLock hold(m_lock);
        open.swap(m_recognisers);
    }
    for (auto& [handle, slot] : open) {
        const HWND window = slot.engine->Window();
        // The window handle is read before the recogniser goes; here it is only released, not
        // destroyed.
        slot.engine.reset();
        (void)ReleaseWindowHandle(window);
    }
}

CString CAsrEngine::SettingsPath()
{
    // The settings file lies in LhAsrBin beside this module, which is located from the address of
    // this very function.
    return GetModuleDir(reinterpret_cast<const void*>(&CAsrEngine::SettingsPath)) + "LhAsrBin\\asrapi.ini";
}

// --- Handles ---------------------------------------------------------------------------

bool CAsrEngine::InUse(DWORD handle) const
{
    // A handle counts as taken if any of the five maps holds it, because all kinds share one
    // numbering.
    return m_databases.count(handle) || m_contexts.count(handle) || m_dictionaries.count(handle) ||
           m_recognisers.count(handle) || m_notifications.count(handle);
}

DWORD CAsrEngine::NewHandle()
{
    for (int tries = 0; tries < 1000; ++tries) {
        // Wraps from the largest DWORD to 201, keeping 0 to 200 for failure and error codes. After
        // 1000 taken handles it gives up with 0, which callers treat as failure; every caller
        // shown holds m_lock.
        m_next = m_next == 0xFFFFFFFF ? 201 : m_next + 1;
        if (!InUse(m_next)) return m_next;
    }
    return 0;
}

std::shared_ptr<CAsrRecogniser> CAsrEngine::FindRecogniser(DWORD handle)
{
    const auto found = m_recognisers.find(handle);
    // Returns a shared copy, so a caller can drop m_lock and keep using the recogniser even if
    // RecClose removes it meanwhile.
    return found == m_recognisers.end() ? nullptr : found->second.engine;
}

std::shared_ptr<const AsrModelInfo> CAsrEngine::Model(const ModelSettings& settings)
{
    // Models are cached per settings section and reused only while their acoustic model and
    // dictionary paths still match. Otherwise a new one replaces the entry, and contexts or
    // dictionaries holding the old one keep it through their shared_ptr.
    const auto cached = m_models.find(settings.section);
    if (cached != m_models.end() && cached->second->acousticModel == settings.acousticModel &&
        cached->second->dictionary == settings.dictionary)
        return cached->second;
    auto model = std::make_shared<AsrModelInfo>();
    model->section = settings.section;
    model->acousticModel = settings.acousticModel;
    model->dictionary = settings.dictionary;
    model->scoreFloor = settings.scoreFloor;
    model->scoreCeiling = settings.scoreCeiling;
    model->rejectBelow = settings.rejectBelow;
    // The acoustic model's phone language model, where it is installed beside it.
    if (FileThere(settings.acousticModel + "-phone.lm.bin")) model->phoneModel = settings.acousticModel + "-phone.lm.bin";
    model->lexicon = CAsrLexicon::Load(settings.dictionary);
    // A lexicon that fails to load gives null, and the failure is not cached, so the next call
    // tries again.
    if (!model->lexicon) return nullptr;
    m_models[settings.section] = model;
    return model;
}

// --- Databases and users --------------------------------------------------------------------

ASRRESULT CAsrEngine::DbOpen(const char* name)
{
    if (!ValidName(name)) return kAsrBadArgument;
    CINIFile ini;
    if (!ini.Load(SettingsPath())) return kAsrNoSettings;
    Database database;
    database.name = name;
    // The user's registrations first, then the engine's own.
    CString folder;
    // Scans DBDir1Name to DBDirNName in the Databases section for this name and takes the matching
    // DBDirN folder. The count is clamped to 0 to 1000, and the loop stops at the first match
    // because folder is then set.
    const auto find = [&](CINIFile& file) {
        if (!file.SetSection("Databases")) return;
        const LONG count = std::clamp<LONG>(file.GetInt("NbrOfDatabases"), 0, 1000);
        for (LONG i = 1; i <= count && folder.IsEmpty(); ++i) {
            CString key;
            key.Format("DBDir%ldName", static_cast<long>(i));
            if (file.GetString(key) != name) continue;
            key.Format("DBDir%ld", static_cast<long>(i));
            folder = file.GetString(key);
        }
    };
    CINIFile user;
    const CString userPath = AsrUserSettingsPath();
    // Per-user settings are searched first; the engine's own file is searched only if they gave no
    // folder.
    if (!userPath.IsEmpty() && FileExists(userPath)) {
        // Read while no control replaces it (see AsrSettingsLockPath); a file
        // there that cannot be read is no settings, not a missing database.
        FolderLock lock;
        if (!lock.Lock(AsrSettingsLockPath(userPath), FolderLock::shared)) {
            SetFailureCause(AsrSettingsLockPath(userPath), DescribeSystemError(GetLastError()));
            return kAsrNoSettings;
        }
        if (!user.Load(userPath)) return kAsrNoSettings;
        // Read: a lock file that stays is the cause left for the caller.
        if (!lock.Release())
            SetFailureCause(AsrSettingsLockPath(userPath),
                            "the lock file could not be removed after use: " + DescribeSystemError(GetLastError()));
        find(user);
    }
    if (folder.IsEmpty()) find(ini);
    // A name found in neither file, or a folder that does not exist, gives kAsrNoDatabase.
    if (folder.IsEmpty() || !DirectoryExists(folder)) return kAsrNoDatabase;
    // Each key of Languages is a language whose value names a section with its model paths and
    // optional score bounds. Empty or missing sections are skipped, and blank bounds keep
    // ModelSettings' defaults.
    if (ini.SetSection("Languages")) {
        CStringArray languages;
        ini.GetKeys(languages);
        for (int i = 0; i < languages.GetSize(); ++i) {
            ModelSettings model;
            model.section = ini.GetSectionString("Languages", languages[i]).str();
            if (model.section.empty() || !ini.SetSection(model.section.c_str())) continue;
            model.acousticModel = ini.GetString("AcousticModel").str();
            model.dictionary = ini.GetString("Dictionary").str();
            const CString floor = ini.GetString("ScoreFloor"), ceiling = ini.GetString("ScoreCeiling");
            if (!floor.IsEmpty()) model.scoreFloor = ini.GetDouble("ScoreFloor");
            if (!ceiling.IsEmpty()) model.scoreCeiling = ini.GetDouble("ScoreCeiling");
            if (!ini.GetString("RejectBelow").IsEmpty()) model.rejectBelow = ini.GetDouble("RejectBelow");
            // SetSection moved to the language's own section, so Languages is selected again
            // before the next key is read.
            database.languages[languages[i].str()] = model;
            (void)ini.SetSection("Languages");
        }
    }
    // Only this step locks, since the reads above touch no shared state.
    MutexLock hold(m_lock);
    const DWORD handle = NewHandle();
    if (handle == 0) return kAsrOutOfHandles;
    m_databases[handle] = std::move(database);
    // The handle comes back as the result itself; callers tell it from an error because handles
    // are above 200.
    return handle;
}

ASRRESULT CAsrEngine::DbClose(DWORD db)
{
    MutexLock hold(m_lock);
    // Users live in m_users under the database name, not the handle, so they outlive the close and
    // reappear when the same name is opened again.
    return m_databases.erase(db) ? 0 : kAsrBadHandle;
}

ASRRESULT CAsrEngine::DbQuery(DWORD db, DWORD item, void* buffer, DWORD* size)
{
    MutexLock hold(m_lock);
    const auto found = m_databases.find(db);
    if (found == m_databases.end()) return kAsrBadHandle;
    // Only item 2 is answered: user names each ending in a null, then one more null; users a and
    // bc give 6 bytes. operator[] inserts an empty user map for a name queried the first time.
    if (item != 2) return kAsrNoItem;
    std::string list;
    for (const auto& [name, user] : m_users[found->second.name]) list += name + '\0';
    list += '\0';
    return Answer(list, buffer, size);
}

ASRRESULT CAsrEngine::DbQueryLanguage(DWORD db, const char* language, DWORD item, void* buffer, DWORD* size)
{
    if (!ValidName(language)) return kAsrBadArgument;
    MutexLock hold(m_lock);
    const auto found = m_databases.find(db);
    if (found == m_databases.end()) return kAsrBadHandle;
    // Only item 6 is answered. A language counts as available only when its acoustic model folder
    // holds mdef and its dictionary file exists; the answer is its name and a null.
    if (item != 6) return kAsrNoItem;
    const auto model = found->second.languages.find(language);
    if (model == found->second.languages.end() || !FileThere(model->second.acousticModel + "/mdef") ||
        !FileThere(model->second.dictionary))
        return kAsrLanguageUnknown;
    return Answer(std::string(language) + '\0', buffer, size);
}

ASRRESULT CAsrEngine::UsrCreate(DWORD db, const char* user)
{
    if (!ValidName(user)) return kAsrBadArgument;
    MutexLock hold(m_lock);
    const auto found = m_databases.find(db);
    if (found == m_databases.end()) return kAsrBadHandle;
    auto& users = m_users[found->second.name];
    // An existing name is refused rather than reset.
    if (users.count(user)) return kAsrUserExists;
    users[user] = User();
    return 0;
}

ASRRESULT CAsrEngine::UsrRegister(DWORD db, const char* user, const char* language)
{
    if (!ValidName(user) || !ValidName(language)) return kAsrBadArgument;
    MutexLock hold(m_lock);
    const auto found = m_databases.find(db);
    if (found == m_databases.end()) return kAsrBadHandle;
    // Registration needs a language configured for the database and an existing user.
    if (!found->second.languages.count(language)) return kAsrLanguageUnknown;
    auto& users = m_users[found->second.name];
    const auto known = users.find(user);
    if (known == users.end()) return kAsrUserUnknown;
    known->second.registered.insert(language);
    return 0;
}

ASRRESULT CAsrEngine::UsrEnable(DWORD db, const char* user, const char* language, DWORD enable)
{
    if (!ValidName(user) || !ValidName(language)) return kAsrBadArgument;
    MutexLock hold(m_lock);
    const auto found = m_databases.find(db);
    if (found == m_databases.end()) return kAsrBadHandle;
    auto& users = m_users[found->second.name];
    const auto known = users.find(user);
    if (known == users.end()) return kAsrUserUnknown;
    // Enabling or disabling needs the language to be registered first.
    if (!known->second.registered.count(language)) return kAsrUserLanguage;
    if (enable) known->second.enabled.insert(language);
    else known->second.enabled.erase(language);
    return 0;
}

ASRRESULT CAsrEngine::UsrDelete(DWORD db, const char* user)
{
    if (!ValidName(user)) return kAsrBadArgument;
    MutexLock hold(m_lock);
    const auto found = m_databases.find(db);
    if (found == m_databases.end()) return kAsrBadHandle;
    // The user's registrations go with it; contexts already opened for that user stay open.
    return m_users[found->second.name].erase(user) ? 0 : kAsrUserUnknown;
}

// --- Contexts and dictionaries ---------------------------------------------------------------

ASRRESULT CAsrEngine::CtxOpenTemp(DWORD db, const char* user, const char* language, const char* syntax)
{
    // syntax is validated but not stored; CtxOpen passes "Sentences".
    if (!ValidName(user) || !ValidName(language) || !ValidName(syntax)) return kAsrBadArgument;
    MutexLock hold(m_lock);
    const auto found = m_databases.find(db);
    if (found == m_databases.end()) return kAsrBadHandle;
    const auto settings = found->second.languages.find(language);
    if (settings == found->second.languages.end()) return kAsrLanguageUnknown;
    auto& users = m_users[found->second.name];
    const auto known = users.find(user);
    if (known == users.end()) return kAsrUserUnknown;
    if (!known->second.registered.count(language)) return kAsrUserLanguage;
    // The checks run as database, configured language, existing user, registered user, then model.
    // Model runs under m_lock, so loading a lexicon holds up every other engine call until it
    // finishes.
    std::shared_ptr<const AsrModelInfo> model = Model(settings->second);
    if (!model) return kAsrModelFailed;
    const DWORD handle = NewHandle();
    if (handle == 0) return kAsrOutOfHandles;
    Context& context = m_contexts[handle];
    context.db = db;
    context.user = user;
    context.language = language;
    context.model = std::move(model);
    return handle;
}

namespace {

std::string CompiledKey(DWORD db, const std::string& user, const std::string& name)
{
    // Joins database handle, user and grammar name with newlines, so 205, ann and menu give
    // "205\nann\nmenu". Compiled grammars are therefore tied to the handle, not the database name.
    return std::to_string(db) + '\n' + user + '\n' + name;
}

// The largest grammar file read.
constexpr ULONGLONG kMaxGrammarFile = 1 << 20;

// The sentences of a grammar file: each "<Name>: <A> <B> ... ;" line.
bool ParseSentences(const std::string& text, std::vector<std::vector<std::string>>& phrases)
{
    // Goes line by line and keeps only lines starting with '<' that contain ">:". Each kept line
    // needs a ';' and at least one <class> of letters, digits or '_', or the whole file fails.
    // "<Order>: <Verb> <Food> ;" yields {Verb, Food}, and text between references is ignored.
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        // After the last line, at passes the size and ends the loop.
        at = end + 1;
        const size_t colon = line.find(">:");
        if (line.empty() || line[0] != '<' || colon == std::string::npos) continue;
        const size_t semicolon = line.find(';', colon);
        if (semicolon == std::string::npos) return false;
        std::vector<std::string> classes;
        // The body runs from after ">:" up to the semicolon; the left-hand name is not kept.
        std::string rest = line.substr(colon + 2, semicolon - colon - 2);
        size_t p = 0;
        while ((p = rest.find('<', p)) != std::string::npos) {
            const size_t q = rest.find('>', p);
            if (q == std::string::npos) return false;
            const std::string name = rest.substr(p + 1, q - p - 1);
            if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
                return false;
            classes.push_back(name);
            p = q + 1;
        }
        if (classes.empty()) return false;
        phrases.push_back(std::move(classes));
    }
    return !phrases.empty();
}

}  // namespace

std::string CAsrEngine::SentencesText(const Context& context, std::vector<AsrGrammarWord>& words)
{
    // Keeps the context's words in order, grouping their spellings by class. A class restricted by
    // CtxAddClassWord keeps only the words named there, and a word without tokens is skipped.
    words.clear();
    std::map<std::string, std::vector<std::string>> rules;  // class -> its words' token sequences
    for (size_t i = 0; i < context.words.size(); ++i) {
        const std::string& cls = context.classes[i];
        const auto only = context.classWords.find(cls);
        if (only != context.classWords.end() && !only->second.count(context.words[i].name)) continue;
        std::string sequence;
        for (size_t t = 0; t < context.words[i].tokens.size(); ++t)
            sequence += (sequence.empty() ? "" : " ") + CAsrRecogniser::TokenName(context.words[i], t);
        if (sequence.empty()) continue;
        rules[cls].push_back(sequence);
        words.push_back(context.words[i]);
    }
    // Every sentence spelt out as flat alternatives (groups and rule
    // references leak in the grammar parser), at most kMaxSentences of them.
    constexpr size_t kMaxSentences = 20000;
    std::vector<std::string> sentences;
    // A phrase naming a class with no kept words is dropped. The rest expand as the cross product
    // of their classes, so classes of 2 and 3 words give 6 sentences. Reaching kMaxSentences in
    // total aborts with an empty text, which RecStart reports as kAsrNoVocabulary.
    for (const auto& classes : context.phrases) {
        if (!std::all_of(classes.begin(), classes.end(), [&](const std::string& c) { return rules.count(c) != 0; }))
            continue;
        std::vector<std::string> partial = {""};
        for (const std::string& c : classes) {
            std::vector<std::string> next;
            for (const std::string& head : partial)
                for (const std::string& tail : rules[c]) {
                    if (sentences.size() + next.size() >= kMaxSentences) return "";
                    next.push_back(head.empty() ? tail : head + " " + tail);
                }
            partial = std::move(next);
        }
        sentences.insert(sentences.end(), partial.begin(), partial.end());
    }
    if (sentences.empty()) return "";
    // All sentences become alternatives, separated by '|', of one public JSGF rule.
    std::string text = "#JSGF V1.0;\ngrammar sentences;\npublic <sentence> = ";
    for (size_t i = 0; i < sentences.size(); ++i) text += (i ? " | " : "") + sentences[i];
    return text + " ;\n";
}

ASRRESULT CAsrEngine::CtxCompileGrammar(DWORD db, const char* user, const char* language, const char* path,
                                        const char* name)
{
    // path is only checked for null. The file is read and parsed before any lock or handle check,
    // so a bad grammar is reported before a bad handle.
    if (!ValidName(user) || !ValidName(language) || !ValidName(name) || !path) return kAsrBadArgument;
    std::string text;
    try {
        CFile file;
        CFileException error;
        // A failed open, a file over kMaxGrammarFile, a short read or any CException all give
        // kAsrGrammarFailed.
        if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::modeRegularOnly, &error)) return kAsrGrammarFailed;
        const ULONGLONG length = file.GetLength();
        if (length > kMaxGrammarFile) return kAsrGrammarFailed;
        text.resize(static_cast<size_t>(length));
        if (length && file.Read(text.data(), static_cast<UINT>(length)) != length) return kAsrGrammarFailed;
    } catch (const CException&) {
        return kAsrGrammarFailed;
    }
    Compiled compiled;
    compiled.language = language;
    if (!ParseSentences(text, compiled.phrases)) return kAsrGrammarFailed;
    MutexLock hold(m_lock);
    const auto found = m_databases.find(db);
    if (found == m_databases.end()) return kAsrBadHandle;
    if (!found->second.languages.count(language)) return kAsrLanguageUnknown;
    auto& users = m_users[found->second.name];
    const auto known = users.find(user);
    if (known == users.end()) return kAsrUserUnknown;
    if (!known->second.registered.count(language)) return kAsrUserLanguage;
    // Compiling again under the same key replaces the earlier grammar; contexts already opened
    // from it keep their own copy of the phrases.
    m_compiled[CompiledKey(db, user, name)] = std::move(compiled);
    return 0;
}

ASRRESULT CAsrEngine::CtxOpen(DWORD db, const char* user, const char* name)
{
    if (!ValidName(user) || !ValidName(name)) return kAsrBadArgument;
    std::string language;
    std::vector<std::vector<std::string>> phrases;
    {
        MutexLock hold(m_lock);
        // Copies what it needs and releases the lock, because CtxOpenTemp takes m_lock itself.
        const auto found = m_compiled.find(CompiledKey(db, user, name));
        if (found == m_compiled.end()) return kAsrNoItem;
        language = found->second.language;
        phrases = found->second.phrases;
    }
    const ASRRESULT handle = CtxOpenTemp(db, user, language.c_str(), "Sentences");
    // A result of 200 or less is an error from CtxOpenTemp and is passed straight through.
    if (handle <= 200) return handle;
    // Relocks and looks the context up again, since another thread could have closed it in
    // between.
    MutexLock hold(m_lock);
    const auto context = m_contexts.find(handle);
    if (context == m_contexts.end()) return kAsrBadHandle;
    context->second.phrases = std::move(phrases);
    return handle;
}

ASRRESULT CAsrEngine::CtxDelete(DWORD db, const char* user, const char* name)
{
    if (!ValidName(user) || !ValidName(name)) return kAsrBadArgument;
    MutexLock hold(m_lock);
    // Contexts already opened from this grammar are unaffected.
    return m_compiled.erase(CompiledKey(db, user, name)) ? 0 : kAsrNoItem;
}

ASRRESULT CAsrEngine::CtxAddClassWord(DWORD context, const char* className, const char* word)
{
    if (!ValidName(className) || !ValidName(word)) return kAsrBadArgument;
    MutexLock hold(m_lock);
    const auto found = m_contexts.find(context);
    if (found == m_contexts.end()) return kAsrBadHandle;
    // The first call for a class turns on a restriction to the listed words when sentences are
    // built; a class never named here keeps all its words.
    found->second.classWords[className].insert(word);
    return 0;
}

ASRRESULT CAsrEngine::CtxClose(DWORD context)
{
    MutexLock hold(m_lock);
    return m_contexts.erase(context) ? 0 : kAsrBadHandle;
}

ASRRESULT CAsrEngine::CtxAddWord(DWORD context, DWORD dictionary, const char* className, const char* word,
                                 const char* transcription, DWORD transcriptionSize)
{
    if (!ValidName(word)) return kAsrBadArgument;
    // A null class means "Word".
    const std::string wordClass = className ? className : "Word";
    MutexLock hold(m_lock);
    const auto found = m_contexts.find(context);
    if (found == m_contexts.end()) return kAsrBadHandle;
    Context& ctx = found->second;
    if (dictionary != 0) {
        const auto dict = m_dictionaries.find(dictionary);
        // A nonzero dictionary must exist and share the very model object of the context; 0 skips
        // the check.
        if (dict == m_dictionaries.end() || dict->second.model != ctx.model) return kAsrBadHandle;
    }
    // A word already present under the same class is accepted again and left unchanged.
    for (size_t i = 0; i < ctx.words.size(); ++i)
        if (ctx.words[i].name == word && ctx.classes[i] == wordClass) return 0;
    AsrGrammarWord entry;
    entry.name = word;
    const CAsrLexicon& lexicon = *ctx.model->lexicon;
    if (transcription) {
        // A nonzero transcriptionSize bounds the scan; 0 means the text ends at its null.
        const size_t length = transcriptionSize > 0 ? strnlen(transcription, transcriptionSize) : std::strlen(transcription);
        if (length >= kMaxName) return kAsrBadTranscription;
        // TranscriptionPhones gives an empty string for a transcription it cannot map, which
        // becomes kAsrBadTranscription.
        const std::string phones = TranscriptionPhones(lexicon, std::string_view(transcription, length));
        if (phones.empty()) return kAsrBadTranscription;
        entry.tokens.push_back({phones});
    } else {
        // Without a transcription, the word is split by SpellingTokens and every token must be in
        // the lexicon. One unknown token refuses the whole word, and a token may keep several
        // pronunciations.
        const std::vector<std::string> tokens = SpellingTokens(word);
        if (tokens.empty()) return kAsrWordUnknown;
        for (const std::string& token : tokens) {
            std::vector<std::string> pronunciations = lexicon.Lookup(token);
            if (pronunciations.empty()) return kAsrWordUnknown;
            entry.tokens.push_back(std::move(pronunciations));
        }
    }
    // Keys come from an engine-wide counter, giving k1, k2 and so on, unique across all contexts.
    entry.key = "k" + std::to_string(++m_nextKey);
    ctx.words.push_back(std::move(entry));
    // classes stays parallel to words: index i of each describes the same entry.
    ctx.classes.push_back(wordClass);
    return 0;
}

ASRRESULT CAsrEngine::CtxGetTranscription(DWORD context, const char* className, const char* word, char* buffer,
                                          DWORD* size)
{
    if (!ValidName(word) || !size) return kAsrBadArgument;
    const std::string wordClass = className ? className : "Word";
    MutexLock hold(m_lock);
    const auto found = m_contexts.find(context);
    if (found == m_contexts.end()) return kAsrBadHandle;
    const Context& ctx = found->second;
    for (size_t i = 0; i < ctx.words.size(); ++i) {
        if (ctx.words[i].name != word || ctx.classes[i] != wordClass) continue;
        std::string phones;
        // Reports only the first pronunciation of each token, joined by spaces and ended by a
        // null.
        for (const auto& token : ctx.words[i].tokens) phones += (phones.empty() ? "" : " ") + token.front();
        return Answer(phones + '\0', buffer, size);
    }
    return kAsrWordNotInContext;
}

ASRRESULT CAsrEngine::DictOpen(DWORD db, const char* language, const char* name)
{
    if (!ValidName(language) || !ValidName(name)) return kAsrBadArgument;
    // Any dictionary name but STANDARD is kAsrNoItem.
    if (std::strcmp(name, "STANDARD") != 0) return kAsrNoItem;
    MutexLock hold(m_lock);
    const auto found = m_databases.find(db);
    if (found == m_databases.end()) return kAsrBadHandle;
    const auto settings = found->second.languages.find(language);
    if (settings == found->second.languages.end()) return kAsrLanguageUnknown;
    // One handle per database and language: the control never closes it.
    for (const auto& [handle, dict] : m_dictionaries)
        if (dict.db == db && dict.language == language && dict.name == name) return handle;
    std::shared_ptr<const AsrModelInfo> model = Model(settings->second);
    if (!model) return kAsrModelFailed;
    const DWORD handle = NewHandle();
    if (handle == 0) return kAsrOutOfHandles;
    // The dictionary keeps its own reference to the model, which CtxAddWord compares against the
    // context's model.
    m_dictionaries[handle] = Dictionary{db, language, name, std::move(model)};
    return handle;
}

// --- Recognisers ------------------------------------------------------------------------------

ASRRESULT CAsrEngine::RecOpen(DWORD db, const CAsrRecogniser::Callbacks& callbacks)
{
    // All three callbacks are required; userData may be null.
    if (!callbacks.onError || !callbacks.onStatus || !callbacks.onNotify) return kAsrBadArgument;
    MutexLock hold(m_lock);
    if (!m_databases.count(db)) return kAsrBadHandle;
    const DWORD handle = NewHandle();
    if (handle == 0) return kAsrOutOfHandles;
    // The report window is made on the calling thread. If it fails, nothing has been stored, so
    // the computed handle stays free.
    const HWND window = OpenReportWindow(handle);
    if (!window) return kAsrNotSupported;
    Recogniser& slot = m_recognisers[handle];
    slot.db = db;
    // The engine itself is passed as the recogniser's NotificationMaker.
    slot.engine = std::make_shared<CAsrRecogniser>(handle, callbacks, window,
                                                   static_cast<CAsrRecogniser::NotificationMaker&>(*this));
    return handle;
}

ASRRESULT CAsrEngine::RecClose(DWORD recogniser)
{
    std::shared_ptr<CAsrRecogniser> engine;
    {
        MutexLock hold(m_lock);
        const auto found = m_recognisers.find(recogniser);
        if (found == m_recognisers.end()) return kAsrBadHandle;
        // The recogniser and its notifications leave the maps under the lock; destruction and
        // window teardown follow after it is released.
        engine = std::move(found->second.engine);
        m_recognisers.erase(found);
        for (auto it = m_notifications.begin(); it != m_notifications.end();)
            it = it->second.recogniser == recogniser ? m_notifications.erase(it) : std::next(it);
    }
    // The window is read before this reference goes. A shared copy still held by another call
    // keeps the recogniser alive until that call ends.
    const HWND window = engine->Window();
    engine.reset();
    CloseReportWindow(window);
    return 0;
}

ASRRESULT CAsrEngine::RecSetMode(DWORD recogniser, DWORD mode)
{
    MutexLock hold(m_lock);
    const auto engine = FindRecogniser(recogniser);
    if (!engine) return kAsrBadHandle;
    engine->SetMode(mode);
    return 0;
}

ASRRESULT CAsrEngine::RecSetParam(DWORD recogniser, DWORD parameter, const void* value, DWORD size)
{
    // The value must be exactly 4 bytes and is copied into a LONG with memcpy, so its alignment
    // does not matter.
    if (!value || size != 4) return kAsrBadArgument;
    LONG v = 0;
    std::memcpy(&v, value, sizeof v);
    MutexLock hold(m_lock);
    const auto engine = FindRecogniser(recogniser);
    if (!engine) return kAsrBadHandle;
    engine->SetParam(parameter, v);
    return 0;
}

ASRRESULT CAsrEngine::RecAcqOpen(DWORD recogniser, const WAVEFORMATEX* format, DWORD source)
{
    std::shared_ptr<CAsrRecogniser> engine;
    {
        MutexLock hold(m_lock);
        engine = FindRecogniser(recogniser);
    }
    // The recogniser is looked up under the lock but used outside it, so audio calls do not hold
    // up the engine's other operations.
    if (!engine) return kAsrBadHandle;
    // kAsrOwnInput as format means the engine's own input and is allowed only with source 2; a
    // real format needs source 0.
    if (format == kAsrOwnInput) return source == 2 ? engine->OpenOwnInput() : kAsrBadArgument;
    if (!format || source != 0) return kAsrBadArgument;
    return engine->OpenAcquisition(*format);
}

ASRRESULT CAsrEngine::RecAcqClose(DWORD recogniser)
{
    std::shared_ptr<CAsrRecogniser> engine;
    {
        MutexLock hold(m_lock);
        engine = FindRecogniser(recogniser);
    }
    return engine ? engine->CloseAcquisition() : kAsrBadHandle;
}

ASRRESULT CAsrEngine::RecAcqWaveBuffer(DWORD recogniser, const void* samples, DWORD bytes)
{
    std::shared_ptr<CAsrRecogniser> engine;
    {
        MutexLock hold(m_lock);
        engine = FindRecogniser(recogniser);
    }
    return engine ? engine->Feed(samples, bytes) : kAsrBadHandle;
}

ASRRESULT CAsrEngine::RecStart(DWORD recogniser)
{
    std::shared_ptr<CAsrRecogniser> engine;
    std::shared_ptr<const AsrModelInfo> model;
    std::vector<AsrGrammarWord> words;
    std::string sentences;
    {
        MutexLock hold(m_lock);
        const auto found = m_recognisers.find(recogniser);
        if (found == m_recognisers.end()) return kAsrBadHandle;
        engine = found->second.engine;
        // Contexts closed since activation are skipped, and all others must share one model. The
        // first compiled context met supplies the sentences and ends the scan; because
        // SentencesText clears words, plain-context words gathered before it are dropped. Plain
        // contexts add their words, filtered by any RecSetActiveWords list.
        for (DWORD handle : found->second.active) {
            const auto ctx = m_contexts.find(handle);
            if (ctx == m_contexts.end()) continue;  // closed since
            if (model && ctx->second.model != model) return kAsrLanguageMismatch;
            model = ctx->second.model;
            if (!ctx->second.phrases.empty()) {
                // A compiled context: its sentences alone.
                sentences = SentencesText(ctx->second, words);
                if (sentences.empty()) return kAsrNoVocabulary;
                break;
            }
            const auto only = found->second.activeWords.find(handle);
            for (const AsrGrammarWord& word : ctx->second.words) {
                if (only != found->second.activeWords.end() &&
                    std::find(only->second.begin(), only->second.end(), word.name) == only->second.end())
                    continue;
                words.push_back(word);
            }
        }
    }
    // Start runs outside the lock; with no usable context, model is null and words is empty.
    return engine->Start(model, words, sentences);
}

ASRRESULT CAsrEngine::RecStop(DWORD recogniser)
{
    std::shared_ptr<CAsrRecogniser> engine;
    {
        MutexLock hold(m_lock);
        engine = FindRecogniser(recogniser);
    }
    return engine ? engine->Stop() : kAsrBadHandle;
}

ASRRESULT CAsrEngine::RecBreak(DWORD recogniser)
{
    std::shared_ptr<CAsrRecogniser> engine;
    {
        MutexLock hold(m_lock);
        engine = FindRecogniser(recogniser);
    }
    return engine ? engine->Break() : kAsrBadHandle;
}

ASRRESULT CAsrEngine::RecGetState(DWORD recogniser, DWORD* state)
{
    if (!state) return kAsrBadArgument;
    // State is read with the lock held, unlike the acquisition calls.
    MutexLock hold(m_lock);
    const auto engine = FindRecogniser(recogniser);
    if (!engine) return kAsrBadHandle;
    *state = engine->State();
    return 0;
}

ASRRESULT CAsrEngine::RecCtxActivate(DWORD recogniser, const AsrActivation* list, DWORD count)
{
    // A count of 0 with a null list is allowed and clears the active set.
    if ((count > 0 && !list) || count > kMaxActivations) return kAsrBadArgument;
    MutexLock hold(m_lock);
    const auto found = m_recognisers.find(recogniser);
    if (found == m_recognisers.end()) return kAsrBadHandle;
    std::vector<DWORD> active;
    std::shared_ptr<const AsrModelInfo> model;
    for (DWORD i = 0; i < count; ++i) {
        const auto ctx = m_contexts.find(list[i].context);
        // Each context must exist and come from the recogniser's database. Any failure returns
        // before the stored set is touched, leaving the previous activation in place.
        if (ctx == m_contexts.end() || ctx->second.db != found->second.db) return kAsrBadHandle;
        if (model && ctx->second.model != model) return kAsrLanguageMismatch;
        model = ctx->second.model;
        active.push_back(list[i].context);
    }
    // The recogniser learns whether any vocabulary is active before the new set is stored, and a
    // refusal keeps the old set. A new activation drops every active-word filter.
    const ASRRESULT set = found->second.engine->SetVocabularyPresent(!active.empty());
    if (set != 0) return set;
    found->second.active = std::move(active);
    found->second.activeWords.clear();
    return 0;
}

ASRRESULT CAsrEngine::RecSetActiveWords(DWORD recogniser, DWORD context, const char* names)
{
    if (!names) return kAsrBadArgument;
    std::vector<std::string> list;
    size_t scanned = 0;
    // names is a run of null-terminated names closed by an empty one, so "yes\0no\0\0" gives two
    // names. Each name must stay under kMaxName bytes and the whole list within kMaxNameList.
    for (const char* n = names; *n; n += std::strlen(n) + 1) {
        const size_t length = strnlen(n, kMaxName);
        if (length >= kMaxName || (scanned += length + 1) > kMaxNameList) return kAsrBadArgument;
        list.emplace_back(n, length);
    }
    MutexLock hold(m_lock);
    const auto found = m_recognisers.find(recogniser);
    if (found == m_recognisers.end()) return kAsrBadHandle;
    const auto& active = found->second.active;
    // The context must be among those activated on this recogniser, and each name must be one of
    // its words.
    if (std::find(active.begin(), active.end(), context) == active.end()) return kAsrBadHandle;
    const auto ctx = m_contexts.find(context);
    if (ctx == m_contexts.end()) return kAsrBadHandle;
    for (const std::string& name : list) {
        const auto& words = ctx->second.words;
        if (std::none_of(words.begin(), words.end(), [&name](const AsrGrammarWord& w) { return w.name == name; }))
            return kAsrWordNotInContext;
    }
    // Replaces any earlier list. An empty list, from names pointing at an empty string, makes
    // RecStart exclude every word of this context.
    found->second.activeWords[context] = std::move(list);
    return 0;
}

ASRRESULT CAsrEngine::StatusDetail(DWORD recogniser, DWORD* detail)
{
    if (!detail) return kAsrBadArgument;
    std::shared_ptr<CAsrRecogniser> engine;
    {
        MutexLock hold(m_lock);
        engine = FindRecogniser(recogniser);
    }
    if (!engine) return kAsrBadHandle;
    *detail = engine->Detail();
    return 0;
}

// Runs from ReportProc on the window's thread, and a recogniser closed meanwhile is skipped.
// wParam and lParam are narrowed to DWORDs, and a message that is neither status nor error is
// treated as a notification.
void CAsrEngine::Deliver(DWORD recogniser, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<CAsrRecogniser> engine;
    {
        MutexLock hold(m_lock);
        engine = FindRecogniser(recogniser);
    }
    if (!engine) return;
    const auto first = static_cast<DWORD>(wParam);
    const auto second = static_cast<DWORD>(lParam);
    if (message == kAsrStatusMessage) engine->DeliverStatus(first, second);
    else if (message == kAsrErrorMessage) engine->DeliverError(first);
    else engine->DeliverNotification(first, second);
}

// --- Notifications ------------------------------------------------------------------------------

DWORD CAsrEngine::Add(DWORD recogniser, std::vector<AsrResult> results)
{
    MutexLock hold(m_lock);
    // Gives 0 when the recogniser is gone or handles ran out. A notification belongs to its
    // recogniser and is removed with it in RecClose.
    if (!m_recognisers.count(recogniser)) return 0;
    const DWORD handle = NewHandle();
    if (handle == 0) return 0;
    m_notifications[handle] = Notification{recogniser, std::move(results)};
    return handle;
}

void CAsrEngine::Drop(DWORD notification)
{
    MutexLock hold(m_lock);
    m_notifications.erase(notification);
}

ASRRESULT CAsrEngine::NotifyQuery(DWORD notification, DWORD item, const void* request, DWORD requestSize,
                                  void* buffer, DWORD* size)
{
    MutexLock hold(m_lock);
    const auto found = m_notifications.find(notification);
    if (found == m_notifications.end()) return kAsrBadHandle;
    const std::vector<AsrResult>& results = found->second.results;
    // Item 3 answers 6 bytes: kind 1 in byte 0, bytes 1 to 3 zero, and the result count in 16 bits
    // little-endian at 4. Three results give 01 00 00 00 03 00.
    if (item == 3) {
        // The kind (1: results), then the number of results.
        std::string info(6, '\0');
        info[0] = 1;
        PutWord(info, 4, static_cast<unsigned>(results.size()));
        return Answer(info, buffer, size);
    }
    if (item != 4) return kAsrNoItem;
    if (!request || requestSize < 2) return kAsrBadArgument;
    const auto* r = static_cast<const unsigned char*>(request);
    // The first two request bytes are the result index, little-endian; bytes 02 00 ask for the
    // third result.
    const unsigned index = r[0] | (r[1] << 8);
    if (index >= results.size()) return kAsrNoItem;
    // The index, the score at 18, the text from 20.
    std::string record(20, '\0');
    PutWord(record, 0, index);
    PutWord(record, 18, results[index].score);
    record += results[index].text;
    record += '\0';
    return Answer(record, buffer, size);
}

ASRRESULT CAsrEngine::NotifyRelease(DWORD notification)
{
    MutexLock hold(m_lock);
    return m_notifications.erase(notification) ? 0 : kAsrBadHandle;
}

ASRRESULT CAsrEngine::ErrorText(DWORD code, char* buffer, DWORD* size)
{
    // Needs neither the lock nor an instance, as it only maps a code to fixed text.
    const char* text = AsrEngineErrorText(code);
    if (!text) return kAsrNoItem;
    return Answer(std::string(text) + '\0', buffer, size);
}
