// Error localisation: which word of a recognised sentence was mispronounced,
// found by a second recogniser over a grammar in which each word in turn is
// replaced by a gap of competing cloud words.
#include <algorithm>
#include <cstring>
#include <string>

#include "AsrBinding.h"
#include "BstrText.h"
#include "CFile.h"
#include "CReco.h"
#include "CWaveFile.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "RecoTrace.h"

namespace {

// Name used to tag the error traces written by Localise.
const char kTraceUnit[] = "Duze1602.cpp";
// The longest sentence localised.
constexpr int kMaxLocalisedWords = 30;
constexpr DWORD kMaxResultRecord = 65536;

// Formats a single integer into a printf-style pattern; GrammarText and CompileLocalisationGrammar
// use it to build the numbered class, phrase and cloud-word names such as "Trou003" or "Nug012".
CString Numbered(const char* format, int i)
{
    CString text;
    text.Format(format, i);
    return text;
}

// The grammar file's text (the engine's BNF form) for n words.
std::string GrammarText(const CString& langue, int n)
{
    // For n = 2 the phrase rules come out as "<Phrase000>: <Trou000> <Mot001> ;" and "<Phrase001>:
    // <Mot000> <Trou001> ;". Phrase i is the whole sentence with word i swapped for its gap class.
    std::string g = "!grammar \"Localisation Erreur\";\n";
    g += "!language \"" + langue.str() + "\";\n\n";
    g += "\n";
    for (int i = 0; i < n; ++i) g += Numbered("!class <Trou%03d>:;\n", i).str();
    g += "\n";
    for (int i = 0; i < n; ++i) g += Numbered("!class <Mot%03d>:;\n", i).str();
    g += "\n";
    for (int i = 0; i < n; ++i) g += Numbered("!export <Phrase%03d>;\n", i).str();
    g += "\n";
    for (int i = 0; i < n; ++i) {
        g += Numbered("<Phrase%03d>: ", i).str();
        for (int j = 0; j < n; ++j) g += Numbered(j == i ? "<Trou%03d> " : "<Mot%03d> ", j).str();
        g += ";\n";
    }
    return g;
}

// The "|"-separated pieces of text; none for an empty text.
CStringArray SplitBars(const CString& text)
{
    CStringArray pieces;
    // An empty text gives zero pieces rather than one empty piece, so Localise then refuses it as
    // a zero-length sentence.
    if (text.IsEmpty()) return pieces;
    std::string rest = text.str();
    // Each bar ends a piece, and the text after the last bar is one more piece: "a||b" gives "a",
    // "", "b", and "a|" gives "a", "".
    for (;;) {
        const size_t bar = rest.find('|');
        pieces.Add(CString(rest.substr(0, bar).c_str()));
        if (bar == std::string::npos) break;
        rest = rest.substr(bar + 1);
    }
    return pieces;
}

// Converts each script string with FromBstr, keeping the order, so index i of the result still
// pairs with index i of the other list.
CStringArray FromScript(const ScriptTextArray& list)
{
    CStringArray out;
    for (const std::u16string& item : list) out.Add(FromBstr(item));
    return out;
}

// Engine notification callback for the localisation recogniser; userData is the CReco passed to
// asrRecOpenEx. Its one output is _ErrLocMalPrononce.
DWORD LocalisationHandler(DWORD notification, DWORD, DWORD kind, DWORD, void* userData)
{
    auto* reco = static_cast<CReco*>(userData);
    // Cleared before anything else, so any notification that does not yield a "Nug" word leaves
    // -1, meaning no word was found.
    if (reco) reco->_ErrLocMalPrononce = -1;
    if (reco && LOWORD(kind) == 1) {
        BYTE info[6] = {};
        DWORD size = sizeof info;
        const ASRRESULT queried = AsrCall(&AsrApi::asrNotifyQuery, notification, DWORD(3),
                                          static_cast<const void*>(nullptr), DWORD(0), static_cast<void*>(info), &size);
        // The result count is the little-endian 16-bit value in bytes 4 and 5 of the query reply:
        // bytes 0x02 and 0x01 give 258. A failed query counts as zero results.
        const unsigned count = queried == 0 ? info[4] | (info[5] << 8) : 0;
        // The first result only: the position of the word a cloud word replaced.
        if (count > 0) {
            const WORD request[3] = {0, 0, 0};
            DWORD needed = 0;
            // The first query, with no buffer, only asks for the record size. A record must be
            // longer than the 20-byte header that comes before its text, and it is capped at
            // kMaxResultRecord before the buffer is allocated.
            if (AsrCall(&AsrApi::asrNotifyQuery, notification, DWORD(4), static_cast<const void*>(request),
                        DWORD(sizeof request), static_cast<void*>(nullptr), &needed) == 0 &&
                needed > 20 && needed <= kMaxResultRecord) {
                std::string record(needed, '\0');
                DWORD got = needed;
                if (AsrCall(&AsrApi::asrNotifyQuery, notification, DWORD(4), static_cast<const void*>(request),
                            DWORD(sizeof request), static_cast<void*>(record.data()), &got) == 0) {
                    // The text starts at byte 20 and ends at the first NUL after it, or at the end
                    // of the record when there is no NUL.
                    const size_t end = record.find('\0', 20);
                    const std::string text = record.substr(20, end == std::string::npos ? std::string::npos : end - 20);
                    const size_t nug = text.find("Nug");
                    // The word index is the character offset of "Nug" divided by 7. For example,
                    // an offset of 14 gives word 2, and an offset of 0 gives word 0.
                    if (nug != std::string::npos) reco->_ErrLocMalPrononce = static_cast<LONG>(nug / 7);
                }
            }
        }
    }
    (void)AsrCall(&AsrApi::asrNotifyRelease, notification);
    // The notification is released on every path before this return, including when userData is
    // null.
    return 0;
}

// Records the engine state on the reco that TheCurrentReco currently holds, not on the one passed
// as userData.
void LocStatusHandler(DWORD, DWORD state, DWORD)
{
    if (CReco* reco = TheCurrentReco.load()) reco->m_engineState = static_cast<LONG>(state);
}

// Engine errors are traced only. They do not touch m_Erreur or the localisation result.
void LocErrorHandler(DWORD, DWORD, DWORD code)
{
    CString text;
    text.Format("Localisation : engine error %u", static_cast<unsigned>(code));
    RECO_TRACE('W', text);
}

}  // namespace

// Builds and opens the "LocErreur" context for one sentence: it writes the grammar file, compiles
// it, and fills the word, gap and cloud-word entries. It leaves _ErrLocCtx above 200 on success
// and 0 on most failures.
void CReco::CompileLocalisationGrammar(const CString& key, const CStringArray& mots, const CStringArray& trous)
{
    // Same key with a context still open: the grammar compiled earlier is reused as it is. The
    // mots and trous arguments are ignored in this case.
    if (key == _ErrLocKey && _ErrLocCtx > 200) return;
    const auto* none = static_cast<const AsrActivation*>(nullptr);
    // The old context is first deactivated on the localisation recogniser (an empty activation
    // list), then closed. The key is cleared so a failure below can never match it.
    if (_ErrLocCtx > 200) {
        if (_ErrLocAsr != 0) (void)AsrCall(&AsrApi::asrRecCtxActivate, _ErrLocAsr, none, DWORD(0), DWORD(0));
        (void)AsrCall(&AsrApi::asrCtxClose, _ErrLocCtx, DWORD(0));
        _ErrLocCtx = 0;
        _ErrLocKey.Empty();
    }
    const int n = mots.GetSize();
    // The size check comes after the old context is closed, so a refused call leaves _ErrLocCtx at
    // 0. PreparePourLocalisation then reports the failure.
    if (n != trous.GetSize() || n > kMaxLocalisedWords) {
        m_Erreur = "Erreur dans les param\xE8tres";
        RECO_TRACE('W', m_Erreur);
        return;
    }
    // The first free number, made exclusively: a name taken meanwhile, or a
    // link, is passed over and never written through.
    CString path;
    const std::string text = GrammarText(m_Langue, n);
    bool written = false;
    // Tries numbered names 0.bnf, 1.bnf, and so on in m_WavesDir until one file is written. Any
    // open failure other than "already exists", or any write failure, ends the search.
    for (LONG i = 0; i < 0x7FFFFFFF && !written; ++i) {
        path.Format("%s%ld.bnf", m_WavesDir.c_str(), i);
        if (FileExists(path)) continue;
        CFile file;
        CFileException error;
        if (!file.Open(path, CFile::modeCreateNew | CFile::modeWrite | CFile::typeBinary | CFile::modeRegularOnly, &error)) {
            // Covers a file created between the FileExists check and the open; that number is
            // skipped.
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            break;
        }
        try {
            file.Write(text.data(), static_cast<UINT>(text.size()));
            file.Close();
            written = true;
        } catch (const CException&) {
            // A partly written file is aborted and deleted, so no truncated grammar remains under
            // that name.
            file.Abort();
            (void)DeleteFile(path);
            break;
        }
    }
    if (!written) {
        m_Erreur = "Impossible de cr\xE9" "er le fichier de syntaxe";
        RECO_TRACE('W', m_Erreur);
        return;
    }
    RECO_TRACE('M', "LocErreur : " + path);
    // A compile failure is only traced. The open that follows still runs and shows whether a
    // "LocErreur" context exists.
    if (!FormatAsrError("asrCtxCompileGrammar",
                        AsrCall(&AsrApi::asrCtxCompileGrammar, m_hDb, m_User.c_str(), m_Langue.c_str(), DWORD(0),
                                "BNF Grammar Compiler", path.c_str(), "LocErreur", DWORD(0))))
        RECO_TRACE('W', m_Erreur);
    _ErrLocCtx = AsrCall(&AsrApi::asrCtxOpen, m_hDb, m_User.c_str(), "LocErreur", DWORD(1));
    // A return of 200 or less is treated as no context. Only a nonzero one is formatted as an
    // engine error.
    if (_ErrLocCtx <= 200) {
        if (_ErrLocCtx != 0 && !FormatAsrError("asrCtxOpen", _ErrLocCtx)) RECO_TRACE('W', m_Erreur);
        _ErrLocCtx = 0;
        return;
    }
    // Each Mot class gets exactly one word: the transcription of the sentence word at the same
    // position. The length passed counts the terminating NUL.
    for (int i = 0; i < n; ++i) {
        const CString name = Numbered("Mot%03d", i);
        const CString transcription = GetTranscriptionHeader(mots[i]);
        if (!FormatAsrError("asrCtxAddWordEx", AsrCall(&AsrApi::asrCtxAddWordEx, _ErrLocCtx, DWORD(0), name.c_str(),
                                                       name.c_str(), DWORD(0), DWORD(0), transcription.c_str(),
                                                       DWORD(transcription.GetLength() + 1))))
            RECO_TRACE('W', m_Erreur);
    }
    CStringArray cloud;
    // If the cloud words cannot be read, the context stays open but its key is not stored. The
    // next call therefore closes it and compiles again.
    if (!ReadNug(cloud)) return;
    // Every cloud word k is added under every gap class j as "Nug%03d". The context then holds n
    // times the cloud size such words, plus the n Mot words.
    for (int k = 0; k < cloud.GetSize(); ++k)
        for (int j = 0; j < n; ++j)
            if (!FormatAsrError("asrCtxAddWordEx",
                                AsrCall(&AsrApi::asrCtxAddWordEx, _ErrLocCtx, DWORD(0), Numbered("Trou%03d", j).c_str(),
                                        Numbered("Nug%03d", k).c_str(), DWORD(0), DWORD(0), cloud[k].c_str(),
                                        DWORD(cloud[k].GetLength() + 1))))
                RECO_TRACE('W', m_Erreur);
    // trous[j] lists the cloud-word numbers allowed in gap j, separated by semicolons. A trailing
    // ";" is appended so the last number is also read. "3; 12" becomes "3; 12;" and adds Nug003
    // and Nug012.
    for (int j = 0; j < n; ++j) {
        CString numbers = trous[j];
        numbers.Trim();
        if (numbers.Right(1) != ";") numbers += ";";
        std::string rest = numbers.str();
        for (size_t semicolon; (semicolon = rest.find(';')) != std::string::npos; rest = rest.substr(semicolon + 1)) {
            CString piece(rest.substr(0, semicolon).c_str());
            piece.Trim();
            while (piece.GetLength() < 3) piece = "0" + piece;
            if (!FormatAsrError("asrCtxAddClassWord", AsrCall(&AsrApi::asrCtxAddClassWord, _ErrLocCtx,
                                                              Numbered("Trou%03d", j).c_str(), ("Nug" + piece).c_str())))
                RECO_TRACE('W', m_Erreur);
        }
    }
    // The key is stored only once the whole context is built; only then can the check at the top
    // reuse it.
    _ErrLocKey = key;
}

// Opens the localisation recogniser once and sets its mode and parameters. Returns TRUE at once
// while a handle above 200 is held.
BOOL CReco::OpenLocalisationRecogniser()
{
    if (_ErrLocAsr > 200) return TRUE;
    // The three handlers are registered here, and this object is passed as userData. That is how
    // LocalisationHandler reaches _ErrLocMalPrononce.
    _ErrLocAsr = AsrCall(&AsrApi::asrRecOpenEx, m_hDb, "Win32", DWORD(0), &LocErrorHandler, &LocStatusHandler,
                         &LocalisationHandler, static_cast<void*>(this));
    if (_ErrLocAsr <= 200) {
        if (_ErrLocAsr != 0 && !FormatAsrError("asrRecOpenEx", _ErrLocAsr)) RECO_TRACE('W', m_Erreur);
        _ErrLocAsr = 0;
        return FALSE;
    }
    if (!FormatAsrError("asrRecSetMode", AsrCall(&AsrApi::asrRecSetMode, _ErrLocAsr, DWORD(0)))) {
        RECO_TRACE('W', m_Erreur);
        return FALSE;
    }
    // Pairs of parameter id and value, sent in this order as 4-byte LONGs.
    const LONG parameters[][2] = {{9, 50}, {13, 0}, {6, 1500}, {4, 500}, {8, 40}, {12, 0}, {1, 0},
                                  {5, 0},  {11, 5000}, {7, 0}, {2, 150}, {0, 2000}, {3, 75}};
    ASRRESULT last = 0;
    for (const auto& p : parameters) {
        const LONG value = p[1];
        last = AsrCall(&AsrApi::asrRecSetParam, _ErrLocAsr, DWORD(p[0]), static_cast<const void*>(&value), DWORD(4));
    }
    // Only the result of the last parameter call is checked. A failure there is traced, but the
    // recogniser is still reported as open.
    if (!FormatAsrError("asrRecSetParam", last)) RECO_TRACE('W', m_Erreur);
    return TRUE;
}

// Runs one localisation pass over the given samples. Success means the pass ran; whether a word
// was found is left in _ErrLocMalPrononce.
BOOL CReco::PreparePourLocalisation(const CString& key, const CStringArray& mots, const CStringArray& trous,
                                    const BYTE* samples, DWORD bytes, DWORD rate)
{
    // Only a run's own result answers.
    _ErrLocMalPrononce = -1;
    if (!samples || bytes == 0) {
        RECO_TRACE('W', "Erreur de donn\xE9" "es");
        return FALSE;
    }
    // Compiling comes first, because the recogniser below is activated on the context that it
    // opens.
    CompileLocalisationGrammar(key, mots, trous);
    if (_ErrLocCtx <= 200) {
        RECO_TRACE('W', "Echec creation contexte");
        return FALSE;
    }
    // Any running recogniser is broken off and closed, so each pass starts on a freshly opened one
    // with its parameters set again.
    if (_ErrLocAsr != 0) {
        (void)AsrCall(&AsrApi::asrRecBreak, _ErrLocAsr);
        (void)AsrCall(&AsrApi::asrRecClose, _ErrLocAsr);
        _ErrLocAsr = 0;
    }
    if (!OpenLocalisationRecogniser()) {
        RECO_TRACE('W', "Echec creation moteur");
        return FALSE;
    }
    // Activates exactly one context: the localisation context.
    AsrActivation activation{_ErrLocCtx, {}};
    if (!FormatAsrError("asrRecCtxActivateEx ", AsrCall(&AsrApi::asrRecCtxActivate, _ErrLocAsr,
                                                        static_cast<const AsrActivation*>(&activation), DWORD(1), DWORD(0))))
        RECO_TRACE('W', m_Erreur);
    if (!FormatAsrError("asrRecAcqOpenEx", AsrCall(&AsrApi::asrRecAcqOpenEx, _ErrLocAsr,
                                                   static_cast<const WAVEFORMATEX*>(&m_WaveFormatLH), DWORD(0))))
        RECO_TRACE('W', m_Erreur);
    // A recogniser that does not start gives no result to wait for.
    if (!FormatAsrError("asrRecStart", AsrCall(&AsrApi::asrRecStart, _ErrLocAsr, DWORD(0), DWORD(0)))) {
        RECO_TRACE('W', m_Erreur);
        return FALSE;
    }
    // The localisation feed keeps its own filter history, separate from the main run's, and starts
    // each pass from zeros.
    std::fill(std::begin(m_LocFeedHistory), std::end(m_LocFeedHistory), short(0));
    FeedEngine(samples, bytes, _ErrLocAsr, rate);
    (void)WaitForState(6);
    // Stopping, waiting for state 4 and closing acquisition all happen even when state 6 was never
    // reached. Their failures are only traced.
    if (!FormatAsrError("asrRecStop", AsrCall(&AsrApi::asrRecStop, _ErrLocAsr))) RECO_TRACE('W', m_Erreur);
    (void)WaitForState(4);
    if (!FormatAsrError("asrRecAcqClose", AsrCall(&AsrApi::asrRecAcqClose, _ErrLocAsr))) RECO_TRACE('W', m_Erreur);
    return TRUE;
}

// Shared path of the three public entry points. It checks the lists, reads the wave file, runs the
// pass and, when cache is set, keeps the answer in the current history entry.
HRESULT CReco::Localise(const char* name, const CString& key, const CStringArray& mots, const CStringArray& trous,
                        const CString& wave, bool cache, bool strings, LONG& mot)
{
    const int n = mots.GetSize();
    // Equal, non-zero sizes are required. strings selects the message that includes both counts.
    if (n == 0 || n != trous.GetSize()) {
        if (strings) {
            m_Erreur.Format("Trous et mots doivent avoir la m\xEAme taille >0 (%ld trous et %ld mots) !",
                            static_cast<LONG>(trous.GetSize()), static_cast<LONG>(n));
        } else {
            m_Erreur = "Trous et mots doivent avoir la m\xEAme taille >0 !";
        }
        RECO_TRACE('W', m_Erreur);
        return S_FALSE;
    }
    // Refused before anything runs: never a previous sentence's grammar.
    if (n > kMaxLocalisedWords) {
        m_Erreur = "Erreur dans les param\xE8tres";
        RECO_TRACE('W', m_Erreur);
        return S_FALSE;
    }
    if (strings) RECO_TRACE('M', "LocalisationErreurStrings : OutputStorage");
    CWaveFile file;
    std::unique_ptr<BYTE[]> samples;
    DWORD bytes = 0;
    WAVEFORMATEX format{};
    // The comma operator reads the format only after a successful open, and the data only after
    // that. A failed open leaves format zeroed.
    const bool read = file.OpenRead(wave) && ((format = file.ReadFormat()), file.ReadData(samples, bytes) != FALSE);
    file.Close();
    // Anything other than 16-bit mono is passed on as no samples. PreparePourLocalisation then
    // refuses it with its data error.
    if (!read || format.nChannels != 1 || format.wBitsPerSample != 16) {
        samples.reset();
        bytes = 0;
    }
    if (strings) RECO_TRACE('M', "LocalisationErreurStrings : PreparePourLocalisation");
    if (!PreparePourLocalisation(key, mots, trous, samples.get(), bytes, format.nSamplesPerSec)) {
        // A failure that left no specific message gets a generic one, so the trace and the caller
        // never see "OK".
        if (m_Erreur == "OK" || m_Erreur == "Ok" || m_Erreur.IsEmpty()) m_Erreur = "Localisation impossible";
        TraceErrorWithDump(kTraceUnit, __LINE__, CString("<--- ") + name + " : " + m_Erreur);
        return S_FALSE;
    }
    // -1 when the pass produced no "Nug" word. That -1 is cached too, and later calls return it as
    // the kept answer.
    mot = _ErrLocMalPrononce;
    if (cache && m_CurHistoryPos >= 0 && size_t(m_CurHistoryPos) < m_History.size() && m_History[size_t(m_CurHistoryPos)])
        m_History[size_t(m_CurHistoryPos)]->_LOKATPos = mot;
    m_Erreur = "Ok";
    // A stored file's run (no history entry) ends its trace before the answer.
    if (!cache) RECO_TRACE('M', CString(name) + " END");
    CString text;
    text.Format("<--- %s : %ld", name, mot);
    RECO_TRACE('M', text);
    return S_OK;
}

namespace {

// The current entry's kept result, when it has one.
bool Cached(CReco& reco, LONG& mot)
{
    // _LOKATPos below -1 marks an entry with no kept result, while -1 is a kept answer of "no
    // word". A missing or out-of-range entry has none.
    if (reco.m_CurHistoryPos < 0 || size_t(reco.m_CurHistoryPos) >= reco.m_History.size()) return false;
    const RecoHistoryEntry* entry = reco.m_History[size_t(reco.m_CurHistoryPos)].get();
    if (!entry || entry->_LOKATPos < -1) return false;
    mot = entry->_LOKATPos;
    return true;
}

}  // namespace

HRESULT CReco::LocalisationErreur(const std::u16string& key, const ScriptTextArray* mots, const ScriptTextArray* trous,
                                  LONG* mot)
{
    LONG local = -1;
    // answer refers to the caller's LONG, or to a local one when mot is null, so the code below
    // can always write it.
    LONG& answer = mot ? *mot : local;
    return Guarded("LocalisationErreur", [&]() -> HRESULT {
        const CString k = FromBstr(key);
        RECO_TRACE('M', "---> LocalisationErreur(" + k + ")");
        answer = -1;
        // The kept answer is checked before the arguments. A sentence already localised answers
        // even when the lists are null.
        if (Cached(*this, answer)) {
            m_Erreur = "Ok";
            CString text;
            text.Format("<--- LocalisationErreur : %ld", answer);
            RECO_TRACE('M', text);
            return S_OK;
        }
        if (!mots || !trous) {
            m_Erreur = "Mauvais arguments";
            RECO_TRACE('W', m_Erreur);
            return S_FALSE;
        }
        // Runs on the current recording m_WavFileName and caches the answer (cache = true).
        return Localise("LocalisationErreur", k, FromScript(*mots), FromScript(*trous), m_WavFileName, true, false, answer);
    });
}

HRESULT CReco::LocalisationErreurStrings(const std::u16string& key, const std::u16string& mots,
                                         const std::u16string& trous, LONG* mot)
{
    LONG local = -1;
    LONG& answer = mot ? *mot : local;
    return Guarded("LocalisationErreurStrings", [&]() -> HRESULT {
        // Both lists arrive as single "|"-separated strings and are split by SplitBars below.
        const CString k = FromBstr(key), m = FromBstr(mots), t = FromBstr(trous);
        if (m_bTrace) {
            CString text;
            text.Format("---> LocalisationErreurStrings(%s, %s, %s)", k.c_str(), m.c_str(), t.c_str());
            RECO_TRACE('M', text);
        }
        answer = -1;
        RECO_TRACE('M', "LocalisationErreurStrings : test history");
        if (Cached(*this, answer)) {
            m_Erreur = "Ok";
            CString text;
            text.Format("<--- LocalisationErreurStrings : %ld", answer);
            RECO_TRACE('M', text);
            return S_OK;
        }
        // "a|b|c" gives three words. Empty mots gives zero words, which Localise refuses.
        return Localise("LocalisationErreurStrings", k, SplitBars(m), SplitBars(t), m_WavFileName, true, true, answer);
    });
}

HRESULT CReco::LocalisationErreurFrom(const std::u16string& fichier, const std::u16string& key,
                                      const ScriptTextArray* mots, const ScriptTextArray* trous, LONG* mot)
{
    LONG local = -1;
    LONG& answer = mot ? *mot : local;
    return Guarded("LocalisationErreurFrom", [&]() -> HRESULT {
        RECO_TRACE('W', "NE PAS UTILISER LocalisationErreurFrom, MAIS LocalisationErreur !!!");
        RECO_TRACE('M', "LocalisationErreurFrom BEGIN");
        answer = -1;
        if (!mots || !trous) {
            m_Erreur = "Mauvais arguments";
            RECO_TRACE('W', m_Erreur);
            return S_FALSE;
        }
        // cache is false, so the history is neither read nor written, and the wave comes from the
        // file argument.
        return Localise("LocalisationErreurFrom", FromBstr(key), FromScript(*mots), FromScript(*trous),
                        FromBstr(fichier), false, false, answer);
    });
}
