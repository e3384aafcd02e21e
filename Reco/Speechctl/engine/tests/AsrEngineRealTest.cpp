// The engine over PocketSphinx as the control loads it, with speech made by
// espeak-ng: the engine folder the build makes, copied into a test folder.
// The model, espeak-ng or sox missing fails these tests. Each test loads the
// engine afresh (the acoustic model and the 134,000-word dictionary, some
// seconds under the sanitizers); the road runs in real time: the program
// takes about half a minute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/RecoTestSupport.h"
#include "RealAsrEngine.h"
#include "AsrBinding.h"
#include "CINIFile.h"
#include "CReco.h"
#include "CWaveFile.h"
#include "DbTestSupport.h"
#include "PathMap.h"
#include "Process.h"
#include "WaveDevice.h"
#include "WindowMessages.h"

namespace {

namespace fs = std::filesystem;

// What the test's own recogniser reported, each with the thread it came on.
struct Reports {
    std::vector<std::string> events;
    std::vector<DWORD> threads;
    std::vector<std::pair<std::string, WORD>> results;
};
Reports g_reports;

void OnError(DWORD, DWORD, DWORD code)
{
    g_reports.events.push_back("error " + std::to_string(code));
    g_reports.threads.push_back(GetCurrentThreadId());
}

void OnStatus(DWORD recogniser, DWORD state, DWORD detail)
{
    // As the control does: the detail asked of the engine.
    EXPECT_EQ(AsrCall(&AsrApi::asrStatusDetail, recogniser, &detail), 0u);
    g_reports.events.push_back("status " + std::to_string(state) + (detail ? " speech" : ""));
    g_reports.threads.push_back(GetCurrentThreadId());
}

// Result index of a notification: its size, then its record.
void ReadResult(DWORD notification, unsigned index)
{
    const unsigned char request[8] = {static_cast<unsigned char>(index), static_cast<unsigned char>(index >> 8)};
    DWORD needed = 0;
    ASSERT_EQ(AsrCall(&AsrApi::asrNotifyQuery, notification, DWORD(4), static_cast<const void*>(request), DWORD(8),
                      static_cast<void*>(nullptr), &needed),
              0u);
    ASSERT_GT(needed, 20u);
    std::vector<unsigned char> record(needed);
    ASSERT_EQ(AsrCall(&AsrApi::asrNotifyQuery, notification, DWORD(4), static_cast<const void*>(request), DWORD(8),
                      static_cast<void*>(record.data()), &needed),
              0u);
    ASSERT_EQ(record.back(), 0) << "the text ends with a 0 byte";
    g_reports.results.emplace_back(reinterpret_cast<const char*>(record.data() + 20),
                                   static_cast<WORD>(record[18] | (record[19] << 8)));
}

DWORD OnNotify(DWORD notification, DWORD, DWORD kind, DWORD, void*)
{
    g_reports.events.push_back("notification " + std::to_string(kind));
    g_reports.threads.push_back(GetCurrentThreadId());
    unsigned char info[6] = {};
    DWORD size = sizeof info;
    EXPECT_EQ(AsrCall(&AsrApi::asrNotifyQuery, notification, DWORD(3), static_cast<const void*>(nullptr), DWORD(0),
                      static_cast<void*>(info), &size),
              0u);
    const unsigned count = info[4] | (info[5] << 8);
    for (unsigned i = 0; i < count; ++i) ReadResult(notification, i);
    EXPECT_EQ(AsrCall(&AsrApi::asrNotifyRelease, notification), 0u);
    return 0;
}

}  // namespace

// A word spoken against a vocabulary of three: the engine reports Run, the
// start of speech, results led by that word, then Idle, each on the thread
// that opened the recogniser while another thread feeds it; silence gives
// results.
TEST(RealAsrEngine, RecognisesSpokenWords)
{
    RealEngine setup;
    ASSERT_TRUE(setup.ready);
    CReco reco;
    ASSERT_EQ(reco.put_CodeLangue(u"AME"), S_OK) << reco.m_Erreur.str();
    const DWORD db = reco.m_hDb;
    const DWORD recogniser = AsrCall(&AsrApi::asrRecOpenEx, db, "Win32", DWORD(0), &OnError, &OnStatus, &OnNotify,
                                     static_cast<void*>(nullptr));
    ASSERT_GT(recogniser, 200u);
    const DWORD context = AsrCall(&AsrApi::asrCtxOpenTemp, db, "USA", "American English", "Isolated Words");
    ASSERT_GT(context, 200u);
    for (const char* word : {"apple", "orange", "banana"})
        ASSERT_EQ(AsrCall(&AsrApi::asrCtxAddWordEx, context, DWORD(0), "Word", word, DWORD(0), DWORD(0),
                          static_cast<const char*>(nullptr), DWORD(0)),
                  0u);
    const AsrActivation activation{context, ""};
    const WAVEFORMATEX format = MonoPcm16(11025);
    ASSERT_EQ(AsrCall(&AsrApi::asrRecAcqOpenEx, recogniser, &format, DWORD(0)), 0u);

    const struct {
        const char* spoken;  // "": silence
        const char* active;  // the words left active, each ending with a 0 byte; null: all
        const char* first;   // the leading result; null: none
        const char* absent;  // a text no result may be
    } cases[] = {
        {"orange", nullptr, "orange", nullptr},
        {"banana", nullptr, "banana", nullptr},
        {"", nullptr, nullptr, nullptr},
        {"orange", "apple\0banana\0", nullptr, "orange"},
    };
    std::map<std::string, WORD> heard;  // the leading score of each word said, all words active
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(*c.spoken ? c.spoken : "silence") + (c.active ? " (two words active)" : ""));
        ASSERT_EQ(AsrCall(&AsrApi::asrRecCtxActivate, recogniser, &activation, DWORD(1), DWORD(0)), 0u);
        if (c.active) {
            ASSERT_EQ(AsrCall(&AsrApi::asrRecSetActiveWords, recogniser, context, DWORD(2), DWORD(0), c.active), 0u);
        }
        const std::vector<int16_t> samples = *c.spoken ? setup.Speak(c.spoken) : std::vector<int16_t>(2 * 11025, 0);
        ASSERT_FALSE(HasFailure());
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        g_reports = Reports();
        ASSERT_EQ(AsrCall(&AsrApi::asrRecStart, recogniser, DWORD(0), DWORD(0)), 0u);
        // 20 ms buffers from another thread, as the recorder gives them.
        std::atomic<bool> fed{false};
        const DWORD opener = GetCurrentThreadId();
        std::thread feeder([&] {
            for (size_t at = 0; at < samples.size(); at += 220) {
                const DWORD bytes = static_cast<DWORD>(2 * std::min<size_t>(220, samples.size() - at));
                EXPECT_EQ(AsrCall(&AsrApi::asrRecAcqWaveBuffer, recogniser, static_cast<const void*>(&samples[at]), bytes), 0u);
            }
            fed = true;
            EXPECT_TRUE(PostThreadMessage(opener, WM_NULL, 0, 0)) << "wakes the pump";
        });
        const auto idle = [] {
            return std::find(g_reports.events.begin(), g_reports.events.end(), "status 4") != g_reports.events.end();
        };
        EXPECT_TRUE(PumpMessagesUntil([&] { return fed.load(); }, 60000));
        feeder.join();
        // The end of the audio, when the engine has not heard the speech end.
        EXPECT_EQ(AsrCall(&AsrApi::asrRecStop, recogniser), 0u);
        EXPECT_TRUE(PumpMessagesUntil(idle, 60000)) << "no Idle";
        for (DWORD thread : g_reports.threads) EXPECT_EQ(thread, GetCurrentThreadId());
        for (const auto& result : g_reports.results) EXPECT_STRNE(result.first.c_str(), c.absent);
        if (c.absent) {
            // The word left out: what is heard instead scores below the word itself.
            ASSERT_TRUE(heard.count(c.spoken));
            for (const auto& result : g_reports.results) EXPECT_LT(result.second, heard[c.spoken]) << result.first;
            continue;
        }
        // Silence stopped: answered too, with nothing recognised ("---").
        const std::vector<std::string> expected =
            c.first ? std::vector<std::string>{"status 6", "status 6 speech", "notification 1", "status 4"}
                    : std::vector<std::string>{"status 6", "notification 1", "status 4"};
        EXPECT_EQ(g_reports.events, expected);
        if (!c.first) {
            EXPECT_EQ(g_reports.results, (std::vector<std::pair<std::string, WORD>>{{"---", 0}}));
            continue;
        }
        ASSERT_FALSE(g_reports.results.empty());
        EXPECT_EQ(g_reports.results[0].first, c.first);
        // Aligned on its own dictionary word (its phones in context), the
        // word heard scores high: over 6000 of 10000.
        EXPECT_GT(g_reports.results[0].second, 6000u);
        heard[c.spoken] = g_reports.results[0].second;
        for (const auto& [text, score] : g_reports.results) {
            EXPECT_GE(score, 1u) << text;
            EXPECT_LE(score, 10000u) << text;
        }
    }
    EXPECT_EQ(AsrCall(&AsrApi::asrRecClose, recogniser), 0u);
    EXPECT_EQ(AsrCall(&AsrApi::asrCtxClose, context, DWORD(0)), 0u);
}

// The control over the engine: its languages, users, vocabularies and the
// dictionary's transcriptions.
TEST(RealAsrEngine, ControlSession)
{
    RealEngine setup;
    ASSERT_TRUE(setup.ready);
    CReco reco;
    const struct {
        const char16_t* code;
        LONG ok;
    } languages[] = {{u"AME", 1}, {u"ANG", 1}, {u"FRA", 0}, {u"XYZ", 0}};
    for (const auto& l : languages) {
        LONG ok = -1;
        EXPECT_EQ(reco.IsLanguageOk(l.code, &ok), S_OK);
        EXPECT_EQ(ok, l.ok) << FromBstr(l.code).str();
    }
    ASSERT_EQ(reco.put_CodeLangue(u"ANG"), S_OK) << reco.m_Erreur.str();
    EXPECT_EQ(reco.m_User, "GB");
    EXPECT_EQ(reco.put_CodeLangue(u"FRA"), S_FALSE);
    EXPECT_EQ(reco.m_CodeLangue, "ANG");
    ASSERT_EQ(reco.put_CodeLangue(u"AME"), S_OK) << reco.m_Erreur.str();
    EXPECT_EQ(reco.UserExists("GB"), FALSE);
    EXPECT_EQ(reco.UserExists("USA"), TRUE);

    const struct {
        const char16_t* word;
        const char16_t* transcription;
    } words[] = {{u"apple", u"AE P AH L"}, {u"Banana", u"B AH N AE N AH"}, {u"good morning", u"G UH D M AO R N IH NG"},
                 {u"qqxzzv", u"*** ERREUR ***"}};
    for (const auto& w : words) {
        std::u16string answer;
        EXPECT_EQ(reco.GetTranscription(w.word, &answer), S_OK);
        EXPECT_EQ(answer, w.transcription) << FromBstr(w.word).str();
    }

    const struct {
        const char16_t* items;
        LONG transcriptions;
        HRESULT result;
    } vocabularies[] = {
        {u"apple|orange|banana", 0, S_OK},
        {u" Good morning | What's that? ", 0, S_OK},
        {u"apple|qqxzzv", 0, S_FALSE},
        {u"AE P AH L|AO R AH N JH", 1, S_OK},
        {u"AE P AH L|AO QQ", 1, S_FALSE},
    };
    for (const auto& v : vocabularies) {
        SCOPED_TRACE(FromBstr(v.items).str());
        ASSERT_EQ(reco.put_VocaAvecTranscriptions(v.transcriptions), S_OK);
        LONG res = -1;
        EXPECT_EQ(reco.InitialisationVocabulaire(v.items, &res), v.result) << reco.m_Erreur.str();
        EXPECT_EQ(res, v.result == S_OK ? 1 : 0);
    }
    ASSERT_EQ(reco.put_VocaAvecTranscriptions(0), S_OK);
    LONG res = -1;
    EXPECT_EQ(reco.InitialisationVocaAvecNug(u"AO R AH N JH", u"3;12", &res), S_OK) << reco.m_Erreur.str();
    EXPECT_EQ(res, 1);
    EXPECT_EQ(reco.InitialisationVocaAvecNug(u"AO R AH N JH", u"999", &res), S_FALSE) << "no cloud word 999";
    EXPECT_EQ(reco.DetruireVocabulaire(), S_OK);
}

// What the engine refuses, each with its own code and text; handles are
// numbers above 200.
TEST(RealAsrEngine, Refusals)
{
    RealEngine setup;
    ASSERT_TRUE(setup.ready);
    CReco reco;
    ASSERT_EQ(reco.put_CodeLangue(u"AME"), S_OK) << reco.m_Erreur.str();
    const DWORD db = reco.m_hDb;
    ASSERT_GT(db, 200u);
    const DWORD recogniser = AsrCall(&AsrApi::asrRecOpenEx, db, "Win32", DWORD(0), &OnError, &OnStatus, &OnNotify,
                                     static_cast<void*>(nullptr));
    ASSERT_GT(recogniser, 200u);
    const DWORD context = AsrCall(&AsrApi::asrCtxOpenTemp, db, "USA", "American English", "Isolated Words");
    ASSERT_GT(context, 200u);
    ASSERT_EQ(AsrCall(&AsrApi::asrCtxAddWordEx, context, DWORD(0), "Word", "apple", DWORD(0), DWORD(0),
                      static_cast<const char*>(nullptr), DWORD(0)),
              0u);
    DWORD state = 0, size = 0;
    char buffer[8] = {};
    const WAVEFORMATEX wide = MonoPcm16(22050), engine = MonoPcm16(11025);
    const AsrActivation activation{context, ""};
    const short samples[4] = {};
    const struct {
        const char* name;
        std::function<ASRRESULT()> call;
        ASRRESULT code;
    } cases[] = {
        {"a database asrapi.ini does not list", [] { return AsrCall(&AsrApi::asrDbOpen, "Nowhere"); }, 3},
        {"a database item it lacks",
         [&] { return AsrCall(&AsrApi::asrDbQuery, db, DWORD(9), static_cast<void*>(nullptr), &size); }, 20},
        {"a language it lacks",
         [&] {
             return AsrCall(&AsrApi::asrDbQueryLanguage, db, "Fran\xE7" "ais", DWORD(6), static_cast<void*>(nullptr), &size);
         },
         5},
        {"a user twice", [&] { return AsrCall(&AsrApi::asrUsrCreate, db, "USA"); }, 6},
        {"deleting no user", [&] { return AsrCall(&AsrApi::asrUsrDelete, db, "Nobody"); }, 7},
        {"a context of no user",
         [&] { return AsrCall(&AsrApi::asrCtxOpenTemp, db, "Nobody", "American English", "Isolated Words"); }, 7},
        {"a word the dictionary lacks",
         [&] {
             return AsrCall(&AsrApi::asrCtxAddWordEx, context, DWORD(0), "Word", "qqxzzv", DWORD(0), DWORD(0),
                            static_cast<const char*>(nullptr), DWORD(0));
         },
         9},
        {"a phone the model lacks",
         [&] {
             const char text[] = "([L=Eng,C=USA,T=\"Pm(L&H+)\"]AE QQ)";
             return AsrCall(&AsrApi::asrCtxAddWordEx, context, DWORD(0), "Word", "0", DWORD(0), DWORD(0), text,
                            DWORD(sizeof text));
         },
         10},
        {"the transcription of a word not added",
         [&] {
             return AsrCall(&AsrApi::asrCtxGetTranscription, context, "Word", "pear", static_cast<char*>(nullptr), &size);
         },
         21},
        {"a transcription into a buffer too small",
         [&] {
             size = sizeof buffer;
             return AsrCall(&AsrApi::asrCtxGetTranscription, context, "Word", "apple", buffer, &size);
         },
         11},
        {"Empty Idle before a vocabulary", [&] { return AsrCall(&AsrApi::asrRecGetState, recogniser, &state) + state * 1000; },
         1000},
        {"a start without vocabulary", [&] { return AsrCall(&AsrApi::asrRecStart, recogniser, DWORD(0), DWORD(0)); }, 13},
        {"samples before the acquisition is open",
         [&] { return AsrCall(&AsrApi::asrRecAcqWaveBuffer, recogniser, static_cast<const void*>(samples), DWORD(8)); },
         14},
        {"buffers at 22050 Hz", [&] { return AsrCall(&AsrApi::asrRecAcqOpenEx, recogniser, &wide, DWORD(0)); }, 15},
        {"the engine's own sound input",
         [&] { return AsrCall(&AsrApi::asrRecAcqOpenEx, recogniser, kAsrOwnInput, DWORD(2)); }, 16},
        {"activation", [&] { return AsrCall(&AsrApi::asrRecCtxActivate, recogniser, &activation, DWORD(1), DWORD(0)); }, 0},
        {"Idle with a vocabulary", [&] { return AsrCall(&AsrApi::asrRecGetState, recogniser, &state) + state * 1000; },
         4000},
        {"a start without acquisition", [&] { return AsrCall(&AsrApi::asrRecStart, recogniser, DWORD(0), DWORD(0)); }, 14},
        {"an active word the context lacks",
         [&] { return AsrCall(&AsrApi::asrRecSetActiveWords, recogniser, context, DWORD(2), DWORD(0), "Nope\0"); }, 21},
        {"acquisition on buffers", [&] { return AsrCall(&AsrApi::asrRecAcqOpenEx, recogniser, &engine, DWORD(0)); }, 0},
        {"samples while nothing runs",
         [&] { return AsrCall(&AsrApi::asrRecAcqWaveBuffer, recogniser, static_cast<const void*>(samples), DWORD(8)); },
         0},
        {"a notification that is none",
         [&] {
             return AsrCall(&AsrApi::asrNotifyQuery, DWORD(9999), DWORD(3), static_cast<const void*>(nullptr), DWORD(0),
                            static_cast<void*>(nullptr), &size);
         },
         1},
        {"the text of no error",
         [&] { return AsrCall(&AsrApi::asrErrorText, DWORD(0), DWORD(0), DWORD(999), static_cast<char*>(nullptr), &size); },
         20},
        {"a grammar file that is not there",
         [&] {
             return AsrCall(&AsrApi::asrCtxCompileGrammar, db, "USA", "American English", DWORD(0), "BNF Grammar Compiler",
                            "x.bnf", "LocErreur", DWORD(0));
         },
         18},
        {"a stored context never compiled", [&] { return AsrCall(&AsrApi::asrCtxOpen, db, "USA", "Nope", DWORD(1)); }, 20},
        {"deleting it", [&] { return AsrCall(&AsrApi::asrCtxDelete, db, "USA", "Nope"); }, 20},
    };
    // The sound input taken by another program.
    TestWaveDevice busy;
    busy.inOpenResult = MMSYSERR_ALLOCATED;
    SetTestWaveDevice(busy);
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.code) << c.name;
    ClearTestWaveDevice();
    // The control's text of an engine error.
    EXPECT_EQ(reco.FormatAsrError("asrCtxAddWordEx", 9), FALSE);
    EXPECT_EQ(reco.m_Erreur, "asrCtxAddWordEx : Word not in the dictionary");
    EXPECT_EQ(AsrCall(&AsrApi::asrRecClose, recogniser), 0u);
    EXPECT_EQ(AsrCall(&AsrApi::asrRecClose, recogniser), 1u) << "closed already";
    EXPECT_EQ(AsrCall(&AsrApi::asrCtxClose, context, DWORD(0)), 0u);
}

// The pronunciation road as the course page drives it, on the real engine:
// the wave device plays espeak-ng's words at 11025, 22050 and 44100 Hz to
// the control's recorder, which feeds the engine. One recogniser serves the
// whole road (the model loads once); three recognitions in real time and
// the model's load take 20 to 30 s under the sanitizers.
TEST(RealAsrEngine, PronunciationRoad)
{
    RealEngine setup;
    ASSERT_TRUE(setup.ready);
    const TestFolder& f = setup.sandbox.Folder();
    // A word at rate as the device's input: 0.3 s before, 1 s after.
    const auto spoken = [&](const std::string& text, DWORD rate) { return setup.Raw(text, rate, "1"); };
    RecordingSink sink;
    CReco reco;
    DWORD cookie = 0;
    ASSERT_EQ(reco.Advise(&sink, &cookie), S_OK);
    ASSERT_EQ(reco.put_CodeLangue(u"AME"), S_OK) << reco.m_Erreur.str();
    ASSERT_EQ(reco.put_TimeOut(8000), S_OK);
    const auto events = [&] {
        std::vector<std::string> got;
        for (const std::string& e : sink.Events())
            if (e.rfind("Attention:", 0) != 0) got.push_back(e.substr(0, e.find(':')));
        return got;
    };
    // One recognition of the device's input: the index and the score.
    const auto recognise = [&](const std::string& input) -> std::pair<LONG, LONG> {
        TestWaveDevice device;
        device.input = input;
        device.pace = 1.0;
        SetTestWaveDevice(device);
        sink.Clear();
        LONG res = 0;
        EXPECT_EQ(reco.Reconnaissance(&res), S_OK);
        EXPECT_EQ(res, 1) << reco.m_Erreur.str();
        EXPECT_TRUE(PumpMessagesUntil([&] {
            const auto e = events();
            return std::find(e.begin(), e.end(), "ResultatExiste") != e.end() ||
                   std::find(e.begin(), e.end(), "TimeOut") != e.end();
        }, 60000));
        EXPECT_EQ(events(), (std::vector<std::string>{"DebutDeParole", "ResultatExiste"}));
        LONG index = -5, score = 0;
        EXPECT_EQ(reco.GetIndexResultat(&index), S_OK);
        EXPECT_EQ(reco.GetScoreResultat(&score), S_OK);
        return {index, score};
    };
    for (const DWORD rate : {11025u, 22050u, 44100u}) {
        SCOPED_TRACE(rate);
        SetTestWaveDevice(TestWaveDevice{});
        LONG r = 0;
        ASSERT_EQ(reco.TestAndSetSampleRate(LONG(rate), &r), S_OK);
        ASSERT_EQ(r, 1);
        ASSERT_EQ(reco.put_VocaAvecTranscriptions(0), S_OK);
        LONG res = 0;
        ASSERT_EQ(reco.InitialisationVocabulaire(u"apple|orange|banana", &res), S_OK) << reco.m_Erreur.str();
        // "orange" at every rate (at 11025 Hz the recogniser's first utterance).
        const LONG expected = 1;
        const char16_t* word = u"orange";
        const std::string input = spoken(FromBstr(word).str(), rate);
        const auto [index, score] = recognise(input);
        EXPECT_EQ(index, expected);
        std::u16string chaine;
        EXPECT_EQ(reco.GetChaineResultat(&chaine), S_OK);
        EXPECT_EQ(chaine, word);
        EXPECT_GE(score, 1);
        LONG size = 0;
        EXPECT_EQ(reco.get_HistorySize(&size), S_OK);
        // Nothing recognised leaves no entry to look at.
        ASSERT_EQ(size, 1) << reco.m_Erreur.str();
        // The recording kept, trimmed to its voiced part.
        const std::string kept = MapPath(reco.m_History[0]->_WaveFile.c_str());
        ASSERT_TRUE(fs::exists(kept));
        EXPECT_LT(fs::file_size(kept), input.size()) << "trimmed";
        std::u16string wave, f0;
        EXPECT_EQ(reco.GetWaveBuffer(200, 50, &wave), S_OK);
        EXPECT_EQ(wave.size(), 400u);
        EXPECT_TRUE(std::all_of(wave.begin(), wave.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }));
        EXPECT_EQ(reco.GetF0Buffer(200, 50, &f0), S_OK);
        EXPECT_NE(f0.find_first_not_of(u'0'), std::u16string::npos) << "a pitch curve";
        // Played back to its end. EndOfDiffusion comes on the player's thread,
        // which posts nothing to wake the pump: it looks every 50 ms.
        sink.Clear();
        EXPECT_EQ(reco.Play(u""), S_OK) << reco.m_Erreur.str();
        const auto played = [&] {
            const auto e = events();
            return std::find(e.begin(), e.end(), "EndOfDiffusion") != e.end();
        };
        for (int waited = 0; waited < 30000 && !PumpMessagesUntil(played, 50); waited += 50) {
        }
        EXPECT_TRUE(played());
        // The same speech from a file, twice: the same result and score.
        if (rate == 11025) {
            std::vector<short> samples(input.size() / 2);
            std::memcpy(samples.data(), input.data(), samples.size() * 2);
            const auto fromFile = [&]() -> std::pair<LONG, LONG> {
                const std::string file = f.Win("said.wav").str();
                EXPECT_TRUE(WriteWaveFile(file.c_str(), MonoPcm16(rate), samples.data(), DWORD(samples.size())));
                sink.Clear();
                LONG done = 0;
                EXPECT_EQ(reco.ReconnaissanceFrom(ToBstr(file.c_str()), &done), S_OK);
                EXPECT_EQ(done, 1) << reco.m_Erreur.str();
                EXPECT_EQ(events(), (std::vector<std::string>{"DebutDeParole", "ResultatExiste"}));
                LONG at = -5, points = 0;
                EXPECT_EQ(reco.GetIndexResultat(&at), S_OK);
                EXPECT_EQ(reco.GetScoreResultat(&points), S_OK);
                return {at, points};
            };
            const auto first = fromFile();
            const LONG firstRaw = reco.m_ScoreLH;
            EXPECT_EQ(first.first, expected);
            EXPECT_EQ(fromFile(), first);
            // The engine's own score too: the alignment that scores a result
            // normalises the utterance by its own cepstral mean, not by the
            // live mean that the searches carry from one utterance to the next.
            EXPECT_EQ(reco.m_ScoreLH, firstRaw) << "the engine's own score too";
            // The vocabulary as phones: the same word found.
            std::u16string phones[3];
            const char16_t* words[3] = {u"apple", u"orange", u"banana"};
            for (int i = 0; i < 3; ++i) EXPECT_EQ(reco.GetTranscription(words[i], &phones[i]), S_OK);
            ASSERT_EQ(reco.put_VocaAvecTranscriptions(1), S_OK);
            ASSERT_EQ(reco.InitialisationVocabulaire(phones[0] + u"|" + phones[1] + u"|" + phones[2], &res), S_OK)
                << reco.m_Erreur.str();
            EXPECT_EQ(fromFile().first, expected);
            EXPECT_EQ(reco.GetChaineResultat(&chaine), S_OK);
            EXPECT_EQ(chaine, phones[expected]);
        }
        (void)reco.FermerMoteur();
    }
    // The engine reading the wave input itself: recognised too.
    ASSERT_EQ(reco.TestAndSetSampleRate(11025, nullptr), S_OK);
    ASSERT_EQ(reco.put_VocaAvecTranscriptions(0), S_OK);
    LONG res = 0;
    ASSERT_EQ(reco.InitialisationVocabulaire(u"apple|orange|banana", &res), S_OK) << reco.m_Erreur.str();
    TestWaveDevice device;
    device.input = spoken("banana", 11025);
    SetTestWaveDevice(device);
    sink.Clear();
    ASSERT_EQ(reco.put_RecoDepuisBuffer(0), S_OK) << reco.m_Erreur.str();
    ASSERT_EQ(reco.Reconnaissance(&res), S_OK);
    EXPECT_EQ(res, 1) << reco.m_Erreur.str();
    EXPECT_TRUE(PumpMessagesUntil([&] {
        const auto e = events();
        return std::find(e.begin(), e.end(), "ResultatExiste") != e.end() ||
               std::find(e.begin(), e.end(), "TimeOut") != e.end();
    }, 60000));
    EXPECT_EQ(events(), (std::vector<std::string>{"DebutDeParole", "ResultatExiste"}));
    LONG index = -5;
    EXPECT_EQ(reco.GetIndexResultat(&index), S_OK);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(reco.put_RecoDepuisBuffer(1), S_OK);
    ClearTestWaveDevice();
}

// The scores of a table of espeak-ng's words, each said at 11025, 22050 and
// 44100 Hz and recognised from its file (decimated to the engine's rate as
// the recorder's buffers are): with the table as the vocabulary the word is
// found and scores 4 or more; left out of the vocabulary, nothing is
// recognised or the word heard in its place scores lower than the word
// itself.
TEST(RealAsrEngine, ScoresOfWordTable)
{
    RealEngine setup;
    ASSERT_TRUE(setup.ready);
    const TestFolder& f = setup.sandbox.Folder();
    CReco reco;
    ASSERT_EQ(reco.put_CodeLangue(u"AME"), S_OK) << reco.m_Erreur.str();
    const std::vector<std::string> table = {"apple", "banana", "onion", "window", "mountain", "silver", "pencil", "station"};
    const auto vocabulary = [&](const std::string& leftOut) {
        std::string text;
        for (const std::string& word : table)
            if (word != leftOut) text += (text.empty() ? "" : "|") + word;
        return ToBstr(text.c_str());
    };
    // The word at rate, 0.3 s of silence before and 0.5 s after.
    const auto spoken = [&](const std::string& word, DWORD rate) {
        const std::string bytes = setup.Raw(word, rate, "0.5");
        std::vector<short> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    };
    // The index and score of the samples, written afresh (the run trims its file).
    const auto recognise = [&](const std::vector<short>& samples, DWORD rate) -> std::pair<LONG, LONG> {
        const std::string file = f.Win("said.wav").str();
        EXPECT_TRUE(WriteWaveFile(file.c_str(), MonoPcm16(rate), samples.data(), DWORD(samples.size())));
        LONG done = 0, index = -5, score = 0;
        EXPECT_EQ(reco.ReconnaissanceFrom(ToBstr(file.c_str()), &done), S_OK);
        EXPECT_EQ(done, 1) << reco.m_Erreur.str();
        EXPECT_EQ(reco.GetIndexResultat(&index), S_OK);
        EXPECT_EQ(reco.GetScoreResultat(&score), S_OK);
        return {index, score};
    };
    for (const DWORD rate : {11025u, 22050u, 44100u}) {
        std::vector<std::vector<short>> said;
        for (const std::string& word : table) said.push_back(spoken(word, rate));
        ASSERT_FALSE(HasFailure());
        LONG res = 0;
        ASSERT_EQ(reco.InitialisationVocabulaire(vocabulary(""), &res), S_OK) << reco.m_Erreur.str();
        std::vector<LONG> scores;
        for (size_t w = 0; w < table.size(); ++w) {
            SCOPED_TRACE(table[w] + " at " + std::to_string(rate) + " Hz");
            const auto [index, score] = recognise(said[w], rate);
            EXPECT_EQ(index, LONG(w));
            EXPECT_GE(score, 4);
            scores.push_back(score);
        }
        for (size_t w = 0; w < table.size(); ++w) {
            SCOPED_TRACE(table[w] + " left out, at " + std::to_string(rate) + " Hz");
            ASSERT_EQ(reco.InitialisationVocabulaire(vocabulary(table[w]), &res), S_OK) << reco.m_Erreur.str();
            const auto [index, score] = recognise(said[w], rate);
            if (index < 0) continue;
            EXPECT_LT(score, scores[w]);
        }
    }
}

// A sentence from a file with a long pause inside: decoded whole, not ended at
// the pause (cut there, each of these answers would begin alike).
TEST(RealAsrEngine, SentenceWithPauseFromFile)
{
    RealEngine setup;
    ASSERT_TRUE(setup.ready);
    const TestFolder& f = setup.sandbox.Folder();
    CReco reco;
    ASSERT_EQ(reco.put_CodeLangue(u"AME"), S_OK) << reco.m_Erreur.str();
    ASSERT_EQ(reco.put_VocaAvecTranscriptions(0), S_OK);
    LONG res = 0;
    ASSERT_EQ(reco.InitialisationVocabulaire(u"the train is there|the train leaves at nine|the train is late", &res), S_OK)
        << reco.m_Erreur.str();
    const std::vector<std::pair<std::string, LONG>> rows = {
        {"the train leaves at nine", 1}, {"the train is late", 2}, {"the train is there", 0}};
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text);
        // "the train", 1.2 s of silence, the rest.
        const size_t cut = text.find(' ', 4);
        std::string bytes = setup.Raw(text.substr(0, cut), 22050, "1.2");
        const std::string rest = setup.Raw(text.substr(cut + 1), 22050, "0.5");
        bytes += rest.substr(std::min(rest.size(), size_t(22050 * 3 / 10 * 2)));
        std::vector<short> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        const std::string file = f.Win("said.wav").str();
        ASSERT_TRUE(WriteWaveFile(file.c_str(), MonoPcm16(22050), samples.data(), DWORD(samples.size())));
        LONG done = 0, index = -5, score = 0;
        EXPECT_EQ(reco.ReconnaissanceFrom(ToBstr(file.c_str()), &done), S_OK);
        EXPECT_EQ(done, 1) << reco.m_Erreur.str();
        EXPECT_EQ(reco.GetIndexResultat(&index), S_OK);
        EXPECT_EQ(reco.GetScoreResultat(&score), S_OK);
        EXPECT_EQ(index, expected);
        EXPECT_GE(score, 3);
    }
}

// Each word the first utterance of a new control's recogniser: found. (On
// the model's own cepstral mean, which PocketSphinx's live mean starts from,
// most of these words were heard as another; searched again once the mean has
// taken the utterance in, they are found.)
TEST(RealAsrEngine, FirstUtteranceOfRecogniser)
{
    RealEngine setup;
    ASSERT_TRUE(setup.ready);
    const TestFolder& f = setup.sandbox.Folder();
    const std::vector<std::string> table = {"lemon", "grape", "melon", "plum", "potato", "butter", "mountain", "summer"};
    std::string vocabulary;
    for (const std::string& word : table) vocabulary += (vocabulary.empty() ? "" : "|") + word;
    for (size_t w = 0; w < table.size(); ++w) {
        SCOPED_TRACE(table[w]);
        const std::string bytes = setup.Raw(table[w], 11025, "0.5");
        std::vector<short> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        const std::string file = f.Win("first.wav").str();
        ASSERT_TRUE(WriteWaveFile(file.c_str(), MonoPcm16(11025), samples.data(), DWORD(samples.size())));
        CReco reco;
        ASSERT_EQ(reco.put_CodeLangue(u"AME"), S_OK) << reco.m_Erreur.str();
        LONG res = 0, index = -5;
        ASSERT_EQ(reco.InitialisationVocabulaire(ToBstr(vocabulary.c_str()), &res), S_OK) << reco.m_Erreur.str();
        EXPECT_EQ(reco.ReconnaissanceFrom(ToBstr(file.c_str()), &res), S_OK);
        EXPECT_EQ(res, 1) << reco.m_Erreur.str();
        EXPECT_EQ(reco.GetIndexResultat(&index), S_OK);
        EXPECT_EQ(index, LONG(w));
    }
}

// Error localisation on the real engine: a sentence of three words said
// with its middle word replaced by a cloud word is found at position 1.
// (Every sentence of the grammar has a gap: a sentence said as written is
// matched with a gap somewhere too.)
TEST(RealAsrEngine, ErrorLocalisation)
{
    RealEngine setup;
    ASSERT_TRUE(setup.ready);
    const TestFolder& f = setup.sandbox.Folder();
    CReco reco;
    ASSERT_EQ(reco.put_CodeLangue(u"AME"), S_OK) << reco.m_Erreur.str();
    ScriptTextArray mots;
    for (const char16_t* word : {u"apple", u"orange", u"banana"}) {
        std::u16string phones;
        ASSERT_EQ(reco.GetTranscription(word, &phones), S_OK);
        mots.push_back(phones);
    }
    // Cloud words: 135 "sea", 88 "water", 28 "hot", 115 "sun", 126 "tree".
    const ScriptTextArray trous = {u"135;126", u"88;28", u"115;126"};
    const auto said = [&](const std::string& text) {
        const std::string wav = f.Linux("said.wav"), out = f.Linux("said11.wav");
        (void)dbtest::RunProgram(f, "espeak-ng -v en-us -s 130 -w " + dbtest::ShellQuoted(wav) + " " + dbtest::ShellQuoted(text));
        (void)dbtest::RunProgram(f, "sox " + dbtest::ShellQuoted(wav) + " -r 11025 -c 1 -b 16 -e signed-integer " +
                                        dbtest::ShellQuoted(out) + " pad 0.3 0.5");
        return f.Win("said11.wav").str();
    };
    const struct {
        const char* text;
        LONG mot;
    } cases[] = {{"apple water banana", 1}, {"sea orange banana", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LONG mot = -5;
        EXPECT_EQ(reco.LocalisationErreurFrom(ToBstr(said(c.text).c_str()), u"k", &mots, &trous, &mot), S_OK)
            << reco.m_Erreur.str();
        EXPECT_EQ(mot, c.mot);
    }
}
