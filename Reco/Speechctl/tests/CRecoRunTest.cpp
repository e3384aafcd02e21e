// The recognition run over the scripted engine: results and their index,
// the time-out, the score, feeding the engine and the sample-rate test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AsrBinding.h"
#include "CReco.h"
#include "CWaveFile.h"
#include "Clock.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "LanguageTable.h"
#include "PathMap.h"
#include "RecoTestSupport.h"
#include "WaveDevice.h"
#include "WindowMessages.h"

namespace {

// An engine folder with the scripted engine, its settings file and the
// English cloud files, and a recogniser opened on it for "ANG".
struct RunSetup {
    // Declared first, the sandbox is built before the engine and recogniser and, as members are
    // destroyed in reverse order, outlives both, so their files stay in place while they are torn
    // down.
    RecoSandbox sandbox;
    // Always set by the constructor; the recogniser below exists only when this engine reports
    // Ready, so every test asserts Ready before it touches reco.
    std::unique_ptr<ScriptedEngine> engine;
    std::unique_ptr<CReco> reco;
    // Receives the recogniser's events through the Advise call in the constructor; Events() and
    // the Attention records read from it.
    RecordingSink sink;

    // config is optional settings text handed to InstallEngine; SampleRates passes one with
    // IgnoreTest and SampleRate, the other tests pass none.
    explicit RunSetup(const char* config = nullptr)
    {
        const TestFolder& f = sandbox.Folder();
        (void)sandbox.InstallEngine(config);
        // The bin folder gets a settings file with zero databases, and the "ANG" cloud file starts
        // empty; the localisation tests overwrite it with their own cloud texts.
        f.MakeFolder("engine/Asr1602/LhAsrBin");
        f.Put("engine/Asr1602/LhAsrBin/asrapi.ini", "[Databases]\nNbrOfDatabases=0\n");
        f.Put("engine/Asr1602/Mic1602/ANG.nug", "");
        engine = std::make_unique<ScriptedEngine>(f, "engine/Asr1602/asr3234.so", SCRIPTED_ENGINE);
        // If the scripted engine failed to load, reco stays null and the constructor stops here.
        if (!engine->Ready()) return;
        reco = std::make_unique<CReco>();
        // The cookie is kept only in this local, so the sink is never unadvised; reco.reset() in
        // the destructor ends the link instead.
        DWORD cookie = 0;
        (void)reco->Advise(&sink, &cookie);
        (void)reco->put_CodeLangue(u"ANG");
        // The wait for the engine's answer; NoAnswerInTimeIsNoResult lowers it to 50 ms to force
        // the no-result path.
        reco->m_StateWaitMs = 5000;
        // Reading the call log drops setup's own calls, so each test's Calls() starts empty; tests
        // rely on this by calling Calls() and then expecting "".
        engine->Calls();
    }
    ~RunSetup()
    {
        // The recogniser is released first, while the sink member it was advised to still exists,
        // since members would otherwise be destroyed sink first.
        reco.reset();
        // Removes any test wave device a test installed with SetTestWaveDevice, so the next setup
        // starts from the default device.
        ClearTestWaveDevice();
    }
    // Events other than Attention.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> got;
        for (const std::string& e : sink.Events())
            if (e.rfind("Attention:", 0) != 0) got.push_back(e);
        return got;
    }
    // A 16-bit wave file rel of samples at rate with channels.
    std::string Wave(const std::string& rel, DWORD rate, const std::vector<short>& samples, WORD channels = 1) const
    {
        WAVEFORMATEX format = MonoPcm16(rate);
        // MonoPcm16 gives a mono 16-bit format; for more channels the block and byte rate are
        // scaled, e.g. stereo at 11025 Hz gives a block of 4 and 44100 bytes per second.
        format.nChannels = channels;
        format.nBlockAlign = WORD(2 * channels);
        format.nAvgBytesPerSec = rate * format.nBlockAlign;
        const std::string path = sandbox.Folder().Win(rel).str();
        // EXPECT rather than ASSERT: a failed write is reported but the path is still returned, so
        // the caller's own check shows the consequence.
        EXPECT_TRUE(WriteWaveFile(path.c_str(), format, samples.data(), DWORD(samples.size())));
        return path;
    }
};

// A sine with a period of about 44 samples plus noise from a linear congruential generator; the
// seed makes blocks differ, and the values stay within plus or minus 9000, well inside a short.
std::vector<short> Tone(size_t count, unsigned seed = 7)
{
    std::vector<short> s(count);
    unsigned v = seed;
    for (size_t i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform for
        // a given seed.
        v = v * 1103515245u + 12345u;
        // (v >> 16) % 2001 lies in 0..2000, so the noise added to the sine lies in -1000..1000.
        s[i] = short(int(8000 * std::sin(double(i) / 7.0)) + int((v >> 16) % 2001) - 1000);
    }
    return s;
}

// Reads bytes as native-endian 16-bit samples; an odd last byte is dropped, e.g. 883 bytes give
// 441 samples.
std::vector<short> Shorts(const std::string& bytes)
{
    std::vector<short> s(bytes.size() / 2);
    // The empty check keeps memcpy from being called with the null data pointer of an empty
    // vector.
    if (!s.empty()) std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

}  // namespace

// Results as the engine gives them: the best, its index in the vocabulary,
// the history entry and the event; results naming nothing of the vocabulary
// give -1 and "Unrecognized", make no entry and leave no previous entry's
// score to answer.
TEST(CRecoRun, Results)
{
    // plain: vocabulary words, results name words; transcriptions: vocabulary of phoneme strings,
    // results give an item number; cloud: m_bUseNBest with only the first phoneme string loaded.
    enum Mode { plain, transcriptions, cloud };
    const struct {
        const char* name;
        Mode mode;
        const char* records;
        LONG index;
        const char* chaine;
        bool entry;
        LONG score;
    } cases[] = {
        {"of equal best scores the first", plain, "5000 orange\n9000 ###\n8000 ---\n6000 banana\n6000 apple\n", 2, "banana", true, 2},
        {"one result", plain, "9500 orange\n", 1, "orange", true, 7},
        {"a text found nowhere", plain, "9500 cherry\n", -1, "Unrecognized", false, 1},
        {"no result", plain, "", -1, "Unrecognized", false, 1},
        {"a score of 0", plain, "0 apple\n", -1, "Unrecognized", false, 1},
        {"a transcription number", transcriptions, "7100 2\n", 2, "B AH N AE N AH", true, 4},
        {"a number past the items", transcriptions, "9500 3\n", -1, "Unrecognized", false, 1},
        {"a huge number", transcriptions, "9500 99999999999999999999\n", -1, "Unrecognized", false, 1},
        {"no number", transcriptions, "9500 AE\n", -1, "Unrecognized", false, 1},
        {"the cloud's Single_Word", cloud, "9900 Nug003\n100 Single_Word\n", 0, "AE P AH L", true, 1},
        {"a cloud word best", cloud, "9900 Nug003\n", -1, "Unrecognized", false, 1},
    };
    // One setup serves all cases; each case clears the history and reloads the vocabulary, so
    // nothing from a previous case is kept.
    RunSetup s;
    ASSERT_TRUE(s.engine->Ready());
    CReco& reco = *s.reco;
    // With runs reported the engine answers within the wait; NoAnswerInTimeIsNoResult turns this
    // off to get no answer.
    s.engine->ReportRuns(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A previous entry with a kept score of 7, current.
        reco.ClearHistory();
        const std::string before = s.Wave("before.wav", 11025, Tone(2000));
        reco.AddHistoryEntry(before.c_str());
        // The forced score of 7 makes a leftover visible: cases without a new entry must answer 1,
        // not this 7.
        reco.m_History.back()->_Score = 7;
        reco.m_VocaAvecTranscriptions = c.mode == transcriptions;
        reco.m_bUseNBest = c.mode == cloud;
        reco.m_Vocabulaire.RemoveAll();
        const char* items[3] = {"apple", "orange", "banana"};
        const char* phones[3] = {"AE P AH L", "AO R AH N JH", "B AH N AE N AH"};
        // Cloud mode loads only "AE P AH L", which is why the cloud result answers index 0.
        for (int i = 0; i < (c.mode == cloud ? 1 : 3); ++i) reco.m_Vocabulaire.Add(c.mode == plain ? items[i] : phones[i]);
        s.engine->SetResults(c.records);
        s.sink.Clear();
        const std::string file = s.Wave("said.wav", 11025, Tone(11025));
        LONG res = -1;
        // res is 1 even when nothing is recognised: it tells the run took place, and the index and
        // text carry the outcome.
        ASSERT_EQ(reco.ReconnaissanceFrom(ToBstr(file.c_str()), &res), S_OK) << reco.m_Erreur.str();
        EXPECT_EQ(res, 1);
        LONG index = -5, score = -5;
        std::u16string chaine;
        EXPECT_EQ(reco.GetIndexResultat(&index), S_OK);
        EXPECT_EQ(reco.GetChaineResultat(&chaine), S_OK);
        EXPECT_EQ(reco.GetScoreResultat(&score), S_OK);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(FromBstr(chaine).str(), c.chaine);
        EXPECT_EQ(score, c.score);
        // A result adds an entry at position 1 and makes it current; no result leaves one entry
        // and no current position, so the earlier entry's score is not answered.
        EXPECT_EQ(reco.m_History.size(), c.entry ? 2u : 1u);
        EXPECT_EQ(reco.m_CurHistoryPos, c.entry ? 1 : -1);
        // Exactly one event besides Attentions per run, naming the file that was recognised.
        EXPECT_EQ(s.Events(), std::vector<std::string>{"ResultatExiste:" + file});
        // After a result no time-out timer may stay armed.
        EXPECT_EQ(reco.m_IdTimer, 0u) << "no time-out after a result";
        if (c.entry) {
            // The entry names the given file itself.
            EXPECT_EQ(reco.m_History.back()->_WaveFile.str(), file);
        }
    }
}

// An engine that does not run or answer within the wait (a loaded machine):
// no result, the cause kept, never the first item with the lowest score.
TEST(CRecoRun, NoAnswerInTimeIsNoResult)
{
    RunSetup s;
    ASSERT_TRUE(s.engine->Ready());
    CReco& reco = *s.reco;
    // Runs unreported and a 50 ms wait simulate a machine too loaded to answer in time.
    for (const char* item : {"apple", "orange"}) reco.m_Vocabulaire.Add(item);
    s.engine->ReportRuns(false);
    s.engine->SetResults("9500 orange\n");
    reco.m_StateWaitMs = 50;
    const std::string file = s.Wave("said.wav", 11025, Tone(11025));
    LONG res = -1, index = -5;
    ASSERT_EQ(reco.ReconnaissanceFrom(ToBstr(file.c_str()), &res), S_OK);
    EXPECT_EQ(res, 0);
    // The cause kept in m_Erreur carries the wait in milliseconds.
    EXPECT_EQ(reco.m_Erreur.str(), "the engine gave no result in 50 ms");
    EXPECT_EQ(reco.GetIndexResultat(&index), S_OK);
    EXPECT_EQ(index, -1);
    // Answered in time: the result.
    s.engine->ReportRuns(true);
    reco.m_StateWaitMs = 5000;
    ASSERT_EQ(reco.ReconnaissanceFrom(ToBstr(file.c_str()), &res), S_OK);
    EXPECT_EQ(res, 1) << reco.m_Erreur.str();
    EXPECT_EQ(reco.GetIndexResultat(&index), S_OK);
    EXPECT_EQ(index, 1);
}

// A stored file given to ReconnaissanceFrom is the caller's: whatever comes
// of the run (a result, none, a time-out, a result after a stop, the
// history cleared), it is neither cut nor deleted. The control's own
// recordings still are.
TEST(CRecoRun, GivenFileStaysWhole)
{
    RunSetup s;
    ASSERT_TRUE(s.engine->Ready());
    CReco& reco = *s.reco;
    for (const char* item : {"apple", "orange"}) reco.m_Vocabulaire.Add(item);
    s.engine->ReportRuns(true);
    // Silence around a tone: a recording the trimming would cut.
    std::vector<short> said(22050, 0);
    const std::vector<short> tone = Tone(6000);
    std::copy(tone.begin(), tone.end(), said.begin() + 8000);
    const std::string file = s.Wave("given.wav", 11025, said);
    // Captured once before any run; whole compares the file byte for byte with it.
    const std::string bytes = s.sandbox.Folder().Get("given.wav");
    const auto whole = [&] { return s.sandbox.Folder().Get("given.wav") == bytes; };
    // One run with a result and one without, both on the same given file.
    for (const char* records : {"9500 orange\n", ""}) {
        SCOPED_TRACE(records);
        s.engine->SetResults(records);
        LONG res = 0;
        ASSERT_EQ(reco.ReconnaissanceFrom(ToBstr(file.c_str()), &res), S_OK) << reco.m_Erreur.str();
        EXPECT_TRUE(whole());
    }
    // The empty run adds no entry, so the last entry is the first run's, and it names the given
    // file itself.
    EXPECT_EQ(reco.m_History.back()->_WaveFile.str(), file);
    reco.m_WavFileName = file.c_str();
    reco.m_bSendEventRE = TRUE;
    // Fires the time-out callback directly with a null window and zero ids, as if the timer had
    // expired while a result event was awaited.
    TimeOutTimerProc(nullptr, 0, 0, 0);
    EXPECT_EQ(reco.m_WavFileName, "");
    EXPECT_TRUE(whole()) << "time-out";
    reco.m_WavFileName = file.c_str();
    // Closing the engine stands for the client stopping; the late-result notification is then
    // posted to the recogniser.
    EXPECT_EQ(reco.FermerMoteur(), S_OK);
    s.engine->SetResults("9000 apple\n");
    ASSERT_TRUE(s.engine->PostNotify(5001, 1));
    // The handler empties m_WavFileName when done, so pumping until it is empty waits for the late
    // result to be processed.
    EXPECT_TRUE(PumpMessagesUntil([&] { return reco.m_WavFileName.IsEmpty(); }, 5000));
    EXPECT_TRUE(whole()) << "late result";
    EXPECT_EQ(reco.ReinitHistory(), S_OK);
    EXPECT_TRUE(whole()) << "history cleared";
    // A recording of the control's own goes with its entry.
    const std::string own = (reco.m_WavesDir + "~AT9.wav").str();
    ASSERT_TRUE(WriteWaveFile(own.c_str(), MonoPcm16(11025), said.data(), DWORD(said.size())));
    reco.AddHistoryEntry(own.c_str());
    EXPECT_EQ(reco.ReinitHistory(), S_OK);
    EXPECT_FALSE(FileExists(own.c_str()));
}

// A result after the client stopped fires nothing and deletes its recording;
// a signal report reaches the client as an Attention.
TEST(CRecoRun, LateResultsAndSignalReports)
{
    RunSetup s;
    ASSERT_TRUE(s.engine->Ready());
    CReco& reco = *s.reco;
    reco.m_Vocabulaire.Add("apple");
    // A late result with a match and one with none: each must fire nothing, delete the recording
    // and add no entry.
    for (const char* records : {"9000 apple\n", ""}) {
        SCOPED_TRACE(records);
        // A recording of the object's own.
        const std::string file = (reco.m_WavesDir + "late.wav").str();
        const std::vector<short> tone = Tone(3000);
        ASSERT_TRUE(WriteWaveFile(file.c_str(), MonoPcm16(11025), tone.data(), DWORD(tone.size())));
        reco.m_WavFileName = file.c_str();
        reco.m_bSendEventRE = TRUE;
        EXPECT_EQ(reco.FermerMoteur(), S_OK);
        s.engine->SetResults(records);
        s.sink.Clear();
        ASSERT_TRUE(s.engine->PostNotify(5001, 1));
        EXPECT_TRUE(PumpMessagesUntil([&] { return reco.m_WavFileName.IsEmpty(); }, 5000));
        EXPECT_TRUE(s.Events().empty());
        EXPECT_FALSE(FileExists(file.c_str()));
        EXPECT_TRUE(reco.m_History.empty());
    }
    const struct {
        int code;
        const char* text;
    } qualities[] = {{0, "Mauvais rapport Signal/Bruit"}, {2, "Trop faible"}, {5, "Micro de mauvaise qualit\xE9"},
                     {9, "Autre difficult\xE9"}};
    for (const auto& q : qualities) {
        SCOPED_TRACE(q.text);
        // The notification's payload is two bytes: the quality code, then a zero byte.
        s.engine->SetNotification(std::string{char(q.code), 0}, "");
        s.sink.Clear();
        ASSERT_TRUE(s.engine->PostNotify(5002, 4));
        EXPECT_TRUE(PumpMessagesUntil([&] { return !s.sink.Attentions().empty(); }, 5000));
        // Exactly one Attention per report, of kind W.
        ASSERT_EQ(s.sink.Attentions().size(), 1u);
        EXPECT_EQ(ParseRecord(s.sink.Attentions()[0]).kind, "W");
        EXPECT_EQ(ParseRecord(s.sink.Attentions()[0]).text, std::string("Attention : ") + q.text);
    }
}

// A notification whose information cannot be had: the error text carries the
// operation's name with its " : " and the checking's own, and the client's
// warning that text.
TEST(CRecoRun, NotificationQueryFailures)
{
    RunSetup s;
    ASSERT_TRUE(s.engine->Ready());
    CReco& reco = *s.reco;
    reco.m_Vocabulaire.Add("apple");
    s.engine->SetResults("9000 apple\n");
    // Every asrNotifyQuery call now fails with 5; the text carries the operation's " : " and then
    // the checking's own " : " before its message, hence the doubled separator.
    s.engine->Answer("asrNotifyQuery", 5);
    for (const DWORD kind : {1u, 4u}) {
        SCOPED_TRACE(kind);
        // Setting "OK" first proves the failure rewrites m_Erreur on each notification kind.
        reco.m_Erreur = "OK";
        s.sink.Clear();
        ASSERT_TRUE(s.engine->PostNotify(5003, kind));
        EXPECT_TRUE(PumpMessagesUntil([&] { return !s.sink.Attentions().empty(); }, 5000));
        EXPECT_EQ(reco.m_Erreur.str(), "asrNotifyQuery :  : database busy");
        ASSERT_FALSE(s.sink.Attentions().empty());
        EXPECT_EQ(ParseRecord(s.sink.Attentions()[0]).text, "asrNotifyQuery :  : database busy");
        // A failed query adds no entry, whichever notification kind was posted.
        EXPECT_TRUE(reco.m_History.empty());
    }
}

// Nothing said: TimeOut after TimeOut ms, counted again from the start of
// speech; its recording deleted. A time-out of 0 arms no timer.
TEST(CRecoRun, TimeOut)
{
    RunSetup s;
    ASSERT_TRUE(s.engine->Ready());
    CReco& reco = *s.reco;
    TestWaveDevice device;
    device.pace = 1.0;
    // Installed for this setup's recordings; the RunSetup destructor removes it.
    SetTestWaveDevice(device);
    // A previous entry: no time-out leaves it current.
    const std::string before = s.Wave("before.wav", 11025, Tone(2000));
    // Kept current by the run with time-out 0 and must lose its place only after a real time-out.
    reco.AddHistoryEntry(before.c_str());

    // With a time-out of 0 the run starts but no timer is armed; FermerMoteur closes that run
    // before the next.
    ASSERT_EQ(reco.put_TimeOut(0), S_OK);
    LONG res = 0;
    ASSERT_EQ(reco.Reconnaissance(&res), S_OK);
    EXPECT_EQ(res, 1) << reco.m_Erreur.str();
    EXPECT_EQ(reco.m_IdTimer, 0u);
    EXPECT_EQ(reco.FermerMoteur(), S_OK);

    ASSERT_EQ(reco.put_TimeOut(2000), S_OK);
    LONG got = 0;
    EXPECT_EQ(reco.get_TimeOut(&got), S_OK);
    EXPECT_EQ(got, 2000);
    // Taken before the run, so the 2300 ms wait below counts from the start of recording.
    const DWORD start = GetTickCount();
    ASSERT_EQ(reco.Reconnaissance(&res), S_OK);
    EXPECT_EQ(res, 1);
    const std::string recording = reco.m_WavFileName.str();
    EXPECT_TRUE(FileExists(recording.c_str()));
    // Speech at 0.7 s: the time-out counts from there.
    (void)PumpMessagesUntil([] { return false; }, 700);
    // Reports the start of speech, which the client sees as DebutDeParole.
    ASSERT_TRUE(s.engine->PostStatus(6, 1));
    (void)PumpMessagesUntil([&] { return GetTickCount() - start >= 2300; }, 3000);
    EXPECT_EQ(s.Events(), std::vector<std::string>{"DebutDeParole"}) << "no time-out 2 s after the start";
    // TimeOut is expected near 2.7 s; the 10 s limit only bounds a failing run.
    EXPECT_TRUE(PumpMessagesUntil([&] { return reco.m_Chaine == "Time Out"; }, 10000));
    EXPECT_EQ(s.Events(), (std::vector<std::string>{"DebutDeParole", "TimeOut"}));
    // The time-out deletes its recording, clears the file name, leaves no entry current and
    // answers the lowest score, 1.
    EXPECT_FALSE(FileExists(recording.c_str()));
    EXPECT_EQ(reco.m_WavFileName, "");
    EXPECT_EQ(reco.m_CurHistoryPos, -1);
    LONG score = 0;
    EXPECT_EQ(reco.GetScoreResultat(&score), S_OK);
    EXPECT_EQ(score, 1);
}

// 1 plus the thresholds passed, by the course language and the kind of
// vocabulary; an entry keeps its score.
TEST(CRecoRun, Score)
{
    const struct {
        const char* code;
        bool cloud;
        LONG raw;
        LONG score;
    } cases[] = {
        {"FRA", false, 0, 1},    {"FRA", false, 4500, 1}, {"FRA", false, 4501, 2}, {"FRA", false, 9100, 6},
        {"FRA", false, 9101, 7}, {"ALL", false, 5701, 3}, {"ESP", false, 5401, 3}, {"ESP", false, 8500, 6},
        {"ESP", false, 8501, 7}, {"ITA", false, 4700, 1}, {"ITA", false, 8901, 7}, {"ANG", false, 5000, 1},
        {"ANG", false, 9401, 7}, {"PIN", false, 3501, 2}, {"PIN", false, 8401, 7}, {"AME", false, 4501, 2},
        {"AME", false, 9101, 7}, {"DUT", false, 5701, 3}, {"KAN", false, 9100, 6}, {"FRA", true, 2200, 1},
        {"FRA", true, 9501, 7},  {"ANG", true, 8101, 6},  {"AME", true, 8101, 6}, {"ESP", true, 8400, 5},
        {"ESP", true, 9401, 7},  {"ITA", true, 5900, 2},  {"PIN", true, 4501, 3}, {"PIN", true, 7201, 7},
        {"DUT", true, 9500, 6},  {"FRA", false, -1, 7},
    };
    RecoSandbox sandbox;
    CReco reco;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.cloud ? " cloud " : " plain ") + std::to_string(c.raw));
        // No current entry, so the score comes from m_ScoreLH, rated by language and vocabulary
        // kind.
        reco.i_Langue = GetLanguageFromCode(c.code);
        reco.m_bUseNBest = c.cloud;
        reco.m_ScoreLH = c.raw;
        reco.m_CurHistoryPos = -1;
        LONG score = 0;
        EXPECT_EQ(reco.GetScoreResultat(&score), S_OK);
        EXPECT_EQ(score, c.score);
        // A successful score answer sets m_Erreur to "Ok".
        EXPECT_EQ(reco.m_Erreur, "Ok");
    }
    // Entries keep their scores: after HistoryGoTo the entry's, not ScoreLH's.
    reco.i_Langue = GetLanguageFromCode("FRA");
    reco.m_bUseNBest = 0;
    sandbox.Folder().Put("a.wav", "x");
    sandbox.Folder().Put("b.wav", "x");
    // The one-byte files are enough for AddHistoryEntry; their content is never analysed here.
    reco.AddHistoryEntry(sandbox.Folder().Win("a.wav"));
    // 9200 passes FRA plain's 9101 threshold: 7; then 4600 passes 4501: 2.
    reco.m_ScoreLH = 9200;
    LONG score = 0;
    EXPECT_EQ(reco.GetScoreResultat(&score), S_OK);
    EXPECT_EQ(score, 7);
    reco.AddHistoryEntry(sandbox.Folder().Win("b.wav"));
    reco.m_ScoreLH = 4600;
    EXPECT_EQ(reco.GetScoreResultat(&score), S_OK);
    EXPECT_EQ(score, 2);
    // With m_ScoreLH at 0, entries still answer 7 and 2, so each entry holds the score it had when
    // it was current.
    reco.m_ScoreLH = 0;
    EXPECT_EQ(reco.HistoryGoTo(0), S_OK);
    EXPECT_EQ(reco.GetScoreResultat(&score), S_OK);
    EXPECT_EQ(score, 7);
    EXPECT_EQ(reco.HistoryGoTo(1), S_OK);
    EXPECT_EQ(reco.GetScoreResultat(&score), S_OK);
    EXPECT_EQ(score, 2);
}

// Decimation to 11025 Hz against the 9-tap formula computed by numpy, with
// the previous block's last samples as history.
TEST(CRecoFeed, DecimationMatchesTheFormula)
{
    RecoSandbox sandbox;
    const TestFolder& f = sandbox.Folder();
    struct Run {
        DWORD factor;
        std::vector<std::vector<short>> blocks;
        std::vector<short> out;
    };
    // Factor 2 with two full blocks, factor 4 with an odd second block, and factor 2 with blocks
    // of 5, 1, 0 and 9 samples, to cover short and empty blocks across the carried history.
    std::vector<Run> runs = {
        {2, {Tone(441, 1), Tone(441, 2)}, {}},
        {4, {Tone(882, 3), Tone(883, 4)}, {}},
        {2, {Tone(441, 5), Tone(5, 6), Tone(1, 7), Tone(0, 8), Tone(9, 9)}, {}},
    };
    std::ostringstream input;
    for (Run& r : runs) {
        // Zeroed per run, as the oracle's h = np.zeros(8); Decimate updates it in place between
        // the blocks of a run.
        short history[8] = {};
        // The oracle's input: a line "factor count" per run, then per block its size and its
        // samples.
        input << r.factor << " " << r.blocks.size() << "\n";
        for (const auto& b : r.blocks) {
            const std::vector<short> out = CReco::Decimate(b.data(), DWORD(b.size()), r.factor, history);
            r.out.insert(r.out.end(), out.begin(), out.end());
            input << b.size();
            for (short v : b) input << " " << v;
            input << "\n";
        }
    }
    // 441 samples at 22050 Hz: outputs at -4, -2 and 0 to 436.
    EXPECT_EQ(CReco::Decimate(runs[0].blocks[0].data(), 441, 2, std::vector<short>(8).data()).size(), 221u);
    f.Put("input.txt", input.str());
    // The divisor is the sum of the nine taps, so the filter has unit gain; outputs are truncated
    // toward zero. Each output at p reads x[p+4..p+12], so the negative positions reach into the
    // 8-sample history, and p < n - 4 keeps the four taps past the centre inside the block.
    f.Put("oracle.py",
          "import sys, numpy as np\n"
          "c = np.array([0.00938715, 0.07065183, 0.06942827, 0.4899808, 1.0, 0.4899808, 0.06942827, 0.07065183, "
          "0.00938715])\n"
          "lines = open(sys.argv[1]).read().split('\\n')\n"
          "i = 0\n"
          "while i < len(lines) and lines[i].strip():\n"
          "    factor, count = map(int, lines[i].split()); i += 1\n"
          "    h = np.zeros(8)\n"
          "    out = []\n"
          "    for _ in range(count):\n"
          "        v = [int(t) for t in lines[i].split()]; i += 1\n"
          "        b = np.array(v[1:], dtype=np.float64)\n"
          "        x = np.concatenate([h, b])\n"
          "        n = len(b)\n"
          "        ps = [p for p in range(-4, 0, factor) if p < n - 4] + list(range(0, max(n - 4, 0), factor))\n"
          "        for p in ps:\n"
          "            s = 0.0\n"
          "            for k in range(9): s += c[k] * x[p - 4 + k + 8]\n"
          "            out.append(int(np.trunc(s / 2.2788961)))\n"
          "        h = x[-8:]\n"
          "    print(' '.join(map(str, out)))\n");
    // 2>&1 puts python's errors into text, which the pclose check prints on failure.
    const std::string command = "/usr/bin/python3 " + f.Linux("oracle.py") + " " + f.Linux("input.txt") + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << "cannot run python3";
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    // A non-zero status means python3 or numpy failed; the output explains which.
    ASSERT_EQ(pclose(pipe), 0) << "python3 oracle failed (numpy needed): " << text;
    std::istringstream lines(text);
    // The oracle prints one line per run, in the order of runs.
    for (size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(r);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream values(line);
        std::vector<short> expected;
        int v = 0;
        while (values >> v) expected.push_back(short(v));
        EXPECT_EQ(runs[r].out, expected);
    }
}

// What reaches the engine: samples at 11025 Hz unchanged, others decimated
// from a history that each recording and each file starts from zero; empty,
// odd and short blocks.
TEST(CRecoFeed, FeedingTheEngine)
{
    RunSetup s;
    ASSERT_TRUE(s.engine->Ready());
    CReco& reco = *s.reco;
    const std::vector<short> tone = Tone(441);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(tone.data());

    reco.m_WaveFormatIn = MonoPcm16(11025);
    // At 11025 Hz the 882 bytes (441 samples) reach the engine unchanged.
    reco.FeedEngine(bytes, 882, 0);
    EXPECT_EQ(Shorts(s.engine->Fed()), tone);
    // An empty block is still passed on, as a call with 0 bytes.
    reco.FeedEngine(bytes, 0, 0);
    EXPECT_EQ(s.engine->Calls(), "asrRecAcqWaveBuffer(2001,882)\nasrRecAcqWaveBuffer(2001,0)\n");

    // At 22050 Hz: 221 outputs, 442 bytes, the history kept between blocks.
    s.engine->ReportRuns(false);
    reco.m_WaveFormatIn = MonoPcm16(22050);
    short history[8] = {};
    // Decimating the same block twice with one history gives what two consecutive blocks should
    // produce, the second continuing from the first's tail.
    std::vector<short> expected = CReco::Decimate(tone.data(), 441, 2, history);
    const std::vector<short> second = CReco::Decimate(tone.data(), 441, 2, history);
    expected.insert(expected.end(), second.begin(), second.end());
    const size_t fed = s.engine->Fed().size();
    reco.FeedEngine(bytes, 882, 0);
    // 883 bytes make 441 whole samples, so both calls feed 221 samples, 442 bytes.
    reco.FeedEngine(bytes, 883, 0);  // an odd byte count: its last byte unused
    EXPECT_EQ(s.engine->Calls(), "asrRecAcqWaveBuffer(2001,442)\nasrRecAcqWaveBuffer(2001,442)\n");
    EXPECT_EQ(Shorts(s.engine->Fed().substr(fed)), expected);
    // Factor 4 at 44100 Hz, short blocks.
    reco.m_WaveFormatIn = MonoPcm16(44100);
    // Read from one byte in, the counts give 1, 3, 7, 8 and 8 samples; at factor 4 each has the
    // output at -4, and 7 or 8 samples also the one at 0, hence 2, 2, 4, 4 and 4 bytes.
    for (DWORD count : {2u, 6u, 14u, 16u, 17u}) reco.FeedEngine(bytes + 1, count, 0);
    EXPECT_EQ(s.engine->Calls(), "asrRecAcqWaveBuffer(2001,2)\nasrRecAcqWaveBuffer(2001,2)\nasrRecAcqWaveBuffer(2001,4)\n"
                                 "asrRecAcqWaveBuffer(2001,4)\nasrRecAcqWaveBuffer(2001,4)\n");

    // A recording starts from zero history.
    bool nonZero = false;
    // The feeding above leaves a non-zero history, so the silence check below can pass only if a
    // new recording resets it.
    for (short v : reco.m_FeedHistory) nonZero = nonZero || v != 0;
    EXPECT_TRUE(nonZero);
    // Silence recorded after a block of sound: all of it zero.
    SetTestWaveDevice(TestWaveDevice{});
    s.engine->ReportRuns(true);
    reco.m_WaveFormatIn = MonoPcm16(22050);
    // No time-out, so the recording runs until FermerMoteur.
    reco.m_TimeOut = 0;
    const size_t before = s.engine->Fed().size();
    LONG res = 0;
    ASSERT_EQ(reco.Reconnaissance(&res), S_OK);
    EXPECT_EQ(res, 1) << reco.m_Erreur.str();
    // More than 400 bytes show enough of the recording has been fed.
    EXPECT_TRUE(PumpMessagesUntil([&] { return s.engine->Fed().size() > before + 400; }, 5000));
    EXPECT_EQ(reco.FermerMoteur(), S_OK);
    const std::string silence = s.engine->Fed().substr(before);
    // With the old non-zero history, the first outputs would be non-zero; all-zero bytes show the
    // recording started from zero history.
    EXPECT_EQ(silence, std::string(silence.size(), '\0'));
    const std::string file = s.Wave("one.wav", 22050, tone);
    // Two files alike feed alike.
    std::string feeds[2];
    for (std::string& feed : feeds) {
        const std::string copy = s.Wave("copy.wav", 22050, tone);
        // Feeding a block first leaves a history that a file must not start from.
        reco.FeedEngine(bytes, 882, 0);  // leaves a history behind
        const size_t at = s.engine->Fed().size();
        ASSERT_EQ(reco.ReconnaissanceFrom(ToBstr(copy.c_str()), &res), S_OK);
        feed = s.engine->Fed().substr(at);
    }
    short zero[8] = {};
    // Both files' feeds match Decimate from a zero history, so each file resets it.
    EXPECT_EQ(Shorts(feeds[0]), CReco::Decimate(tone.data(), 441, 2, zero));
    EXPECT_EQ(feeds[0], feeds[1]);
}

// A file is fed at its own rate whatever the recording rate; one the
// engine cannot take is refused before anything starts.
TEST(CRecoFeed, FilesAtTheirOwnRate)
{
    RunSetup s;
    ASSERT_TRUE(s.engine->Ready());
    CReco& reco = *s.reco;
    const std::vector<short> tone = Tone(882);
    // A recording rate of 44100 Hz, different from most files, shows that files are fed at their
    // own rate.
    reco.m_WaveFormatIn = MonoPcm16(44100);
    s.engine->ReportRuns(true);
    const struct {
        const char* name;
        DWORD rate;
        WORD channels;
        HRESULT result;
        size_t fedBytes;
    } cases[] = {
        {"11025 Hz", 11025, 1, S_OK, 1764},
        {"22050 Hz", 22050, 1, S_OK, 2 * (2 + 439)},
        {"44100 Hz", 44100, 1, S_OK, 2 * (1 + 220)},
        {"16000 Hz", 16000, 1, S_FALSE, 0},
        {"stereo", 11025, 2, S_FALSE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = s.Wave("f.wav", c.rate, tone, c.channels);
        const size_t at = s.engine->Fed().size();
        s.engine->Calls();
        LONG res = -1;
        EXPECT_EQ(reco.ReconnaissanceFrom(ToBstr(file.c_str()), &res), c.result);
        EXPECT_EQ(res, c.result == S_OK ? 1 : 0);
        EXPECT_EQ(s.engine->Fed().size() - at, c.fedBytes);
        if (c.result == S_FALSE) {
            // A refused file makes no engine call at all.
            EXPECT_EQ(s.engine->Calls(), "") << "nothing started";
        }
    }
    LONG res = -1;
    // A missing file is refused the same way, with res 0.
    EXPECT_EQ(reco.ReconnaissanceFrom(u"C:\\no\\such.wav", &res), S_FALSE);
    EXPECT_EQ(res, 0);
}

// The sound card's rates: the control is usable only after a rate passed.
TEST(CRecoFeed, SampleRates)
{
    {
        // With IgnoreTest and SampleRate in the settings, a test for 16000 Hz answers 1 and the
        // rate stays at the configured 22050.
        RunSetup s("[RECO]\nIgnoreTest=TRUE\nSampleRate=22050\n");
        ASSERT_TRUE(s.engine->Ready());
        LONG r = 0;
        EXPECT_EQ(s.reco->TestAndSetSampleRate(16000, &r), S_OK);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(s.reco->m_SampleRate, 22050);
        EXPECT_EQ(s.reco->m_WaveFormatIn.nSamplesPerSec, 22050u);
    }
    RunSetup s;
    ASSERT_TRUE(s.engine->Ready());
    CReco& reco = *s.reco;
    TestWaveDevice device;
    // The device accepts only 11025 and 44100 Hz, so 22050, 16000 and 0 are refused.
    device.rates = {11025, 44100};
    SetTestWaveDevice(device);
    const struct {
        LONG rate;
        LONG r;
    } cases[] = {{44100, 1}, {22050, 0}, {16000, 0}, {11025, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        s.sink.Clear();
        LONG r = -1;
        EXPECT_EQ(reco.TestAndSetSampleRate(c.rate, &r), S_OK);
        EXPECT_EQ(r, c.r);
        // The answer also sets m_bSoundCardOk; only a passed rate rewrites the format, with 2
        // bytes per mono 16-bit sample.
        EXPECT_EQ(reco.m_bSoundCardOk, c.r);
        if (c.r) {
            EXPECT_EQ(reco.m_WaveFormatIn.nSamplesPerSec, DWORD(c.rate));
            EXPECT_EQ(reco.m_WaveFormatIn.nAvgBytesPerSec, DWORD(2 * c.rate));
        }
    }
    // After a failed test the control refuses.
    LONG r = -1;
    // Failing last, the control is left unusable: each entry point below refuses.
    EXPECT_EQ(reco.TestAndSetSampleRate(16000, &r), S_OK);
    s.sink.Clear();
    LONG res = -1;
    EXPECT_EQ(reco.Initialisation(&res), S_OK);
    EXPECT_EQ(res, 0);
    EXPECT_EQ(reco.InitialisationVocabulaire(u"apple", &res), S_OK);
    EXPECT_EQ(res, 0);
    res = -1;
    // Reconnaissance answers -1 for the refusal, where the initialisations answer 0.
    EXPECT_EQ(reco.Reconnaissance(&res), S_OK);
    EXPECT_EQ(res, -1);
    EXPECT_EQ(reco.Play(u""), S_OK);
    std::vector<std::string> refusals;
    for (const std::string& a : s.sink.Attentions()) refusals.push_back(ParseRecord(a).text);
    // Each refusal is one Attention whose text names the entry point.
    EXPECT_EQ(refusals, (std::vector<std::string>{"<--- Initialisation : SoundCard not ready",
                                                  "<--- InitialisationVocabulaire : SoundCard not ready",
                                                  "<--- Reconnaissance : SoundCard not ready",
                                                  "<--- Play : SoundCard not ready"}));
}

// Switching the engine between the control's buffers and its own input.
TEST(CRecoFeed, RecoDepuisBuffer)
{
    RunSetup s;
    ASSERT_TRUE(s.engine->Ready());
    CReco& reco = *s.reco;
    LONG value = -1;
    EXPECT_EQ(reco.get_RecoDepuisBuffer(&value), S_OK);
    EXPECT_EQ(value, 1);
    // Setting the current value again calls nothing on the engine.
    EXPECT_EQ(reco.put_RecoDepuisBuffer(1), S_OK);
    EXPECT_EQ(s.engine->Calls(), "");
    EXPECT_EQ(reco.put_RecoDepuisBuffer(0), S_OK);
    // Switching to the engine's own input queries the state twice, closes the acquisition, sets
    // the mode and reopens it with -1 as its source.
    EXPECT_EQ(s.engine->Calls(), "asrRecGetState(2001)\nasrRecGetState(2001)\nasrRecAcqClose(2001)\n"
                                 "asrRecSetMode(2001,2)\nasrRecAcqOpenEx(2001,-1,2)\n");
    EXPECT_EQ(reco.m_RecoDepuisBuffer, 0);
    LONG res = -1;
    // With the engine reading its own input, files cannot be recognised.
    EXPECT_EQ(reco.ReconnaissanceFrom(u"any.wav", &res), S_FALSE) << "files go through buffers only";
    EXPECT_EQ(res, 0);
    // A failing reopen makes the switch answer S_FALSE.
    s.engine->Answer("asrRecAcqOpenEx", 16);
    EXPECT_EQ(reco.put_RecoDepuisBuffer(1), S_FALSE);
    s.engine->Answer("asrRecAcqOpenEx", 0);
    EXPECT_EQ(reco.put_RecoDepuisBuffer(0), S_OK);
    s.engine->Calls();
    EXPECT_EQ(reco.put_RecoDepuisBuffer(1), S_OK);
    // Back to buffers, the acquisition reopens with the fields of a mono 16-bit PCM format at
    // 11025 Hz.
    EXPECT_EQ(s.engine->Calls(), "asrRecGetState(2001)\nasrRecGetState(2001)\nasrRecAcqClose(2001)\n"
                                 "asrRecSetMode(2001,2)\nasrRecAcqOpenEx(2001,1/1/11025/22050/2/16,0)\n");
}

namespace {

// The cloud file of "ANG": two cloud texts.
const char kTwoClouds[] = {2, 0, 2, 'A', 'H', 2, 'E', 'H'};

CStringArray Texts(std::initializer_list<const char*> items)
{
    // Builds the word and hole lists that CompileLocalisationGrammar takes.
    CStringArray out;
    for (const char* i : items) out.Add(i);
    return out;
}

std::string ReadAll(const std::string& linuxPath)
{
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    std::ifstream in(linuxPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The grammar of a sentence of three words, its compilation and its words;
// the same key again compiles nothing.
TEST(CRecoLocalisation, Grammar)
{
    RunSetup s;
    ASSERT_TRUE(s.engine->Ready());
    CReco& reco = *s.reco;
    s.sandbox.Folder().Put("engine/Asr1602/Mic1602/ANG.nug", std::string(kTwoClouds, sizeof kTwoClouds));
    // The hole texts " 1 ", "2;3" and "12;" become class words Nug001, Nug002 and Nug003, and
    // Nug012: spaces dropped, each number padded to three digits, an empty part after ";" adding
    // nothing.
    reco.CompileLocalisationGrammar("k1", Texts({"AE P AH L", "IH Z", "R EH D"}), Texts({" 1 ", "2;3", "12;"}));
    // The first grammar file is 0.bnf; the next compilation writes 1.bnf.
    const std::string file = reco.m_WavesDir.str() + "0.bnf";
    // Each phrase replaces one word by its hole class, so phrase i has Trou00i at position i.
    EXPECT_EQ(ReadAll(MapPath(file.c_str())),
              "!grammar \"Localisation Erreur\";\n"
              "!language \"British English\";\n\n"
              "\n"
              "!class <Trou000>:;\n!class <Trou001>:;\n!class <Trou002>:;\n"
              "\n"
              "!class <Mot000>:;\n!class <Mot001>:;\n!class <Mot002>:;\n"
              "\n"
              "!export <Phrase000>;\n!export <Phrase001>;\n!export <Phrase002>;\n"
              "\n"
              "<Phrase000>: <Trou000> <Mot001> <Mot002> ;\n"
              "<Phrase001>: <Mot000> <Trou001> <Mot002> ;\n"
              "<Phrase002>: <Mot000> <Mot001> <Trou002> ;\n");
    // The pronunciation prefix that each word in the expected calls carries before its phonemes.
    const std::string h = "([L=Eng,C=GB,T=\"Pm(L&H+)\"]";
    std::string expected = "asrCtxCompileGrammar(1001,GB,British English,BNF Grammar Compiler," + file + ",LocErreur)\n"
                           "asrCtxOpen(1001,GB,LocErreur,1)\n"
                           "asrCtxAddWordEx(3002,Mot000,Mot000," + h + "AE P AH L))\n"
                           "asrCtxAddWordEx(3002,Mot001,Mot001," + h + "IH Z))\n"
                           "asrCtxAddWordEx(3002,Mot002,Mot002," + h + "R EH D))\n";
    // For each hole and each of the two cloud texts a word named by the hole, with the cloud's
    // Nug00k name and its phonemes.
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j)
            expected += "asrCtxAddWordEx(3002,Trou00" + std::to_string(j) + ",Nug00" + std::to_string(k) + "," + h +
                        (k ? "EH" : "AH") + "))\n";
    expected += "asrCtxAddClassWord(3002,Trou000,Nug001)\nasrCtxAddClassWord(3002,Trou001,Nug002)\n"
                "asrCtxAddClassWord(3002,Trou001,Nug003)\nasrCtxAddClassWord(3002,Trou002,Nug012)\n";
    EXPECT_EQ(s.engine->Calls(), expected);
    EXPECT_EQ(reco._ErrLocKey, "k1");
    // The key and the context are kept, so a later call with the same key can skip compilation and
    // a new key can close this context.
    EXPECT_EQ(reco._ErrLocCtx, 3002u);
    // The same key: no rewrite, no compilation.
    reco.CompileLocalisationGrammar("k1", Texts({"X"}), Texts({"1"}));
    EXPECT_EQ(s.engine->Calls(), "");
    EXPECT_FALSE(FileExists((reco.m_WavesDir + "1.bnf").c_str()));
    // Another key: the old context closed, a new file.
    reco.CompileLocalisationGrammar("k2", Texts({"X"}), Texts({"1"}));
    EXPECT_TRUE(FileExists((reco.m_WavesDir + "1.bnf").c_str()));
    // A new key closes the kept context before compiling the new grammar.
    EXPECT_EQ(s.engine->Calls().rfind("asrCtxClose(3002)\nasrCtxCompileGrammar(", 0), 0u);
}

// The entry points: list checks, the run and its cached answer, and
// failures that answer -1 and cache nothing.
TEST(CRecoLocalisation, Runs)
{
    RunSetup s;
    ASSERT_TRUE(s.engine->Ready());
    CReco& reco = *s.reco;
    s.sandbox.Folder().Put("engine/Asr1602/Mic1602/ANG.nug", std::string(kTwoClouds, sizeof kTwoClouds));
    s.engine->ReportRuns(true);
    // Each entry is a 22050 Hz recording of 4410 samples, added to the history and made the
    // current file.
    const auto entry = [&](const char* rel) {
        const std::string wave = s.Wave(rel, 22050, Tone(4410));
        reco.AddHistoryEntry(wave.c_str());
        reco.m_WavFileName = wave.c_str();
    };
    entry("one.wav");
    LONG mot = 0;
    // Lists that do not match.
    EXPECT_EQ(reco.LocalisationErreurStrings(u"k", u"a|b|c|d|e|f|g|h|i|j", u"1|2|3|4|5|6|7|8|9", &mot), S_FALSE);
    EXPECT_EQ(mot, -1);
    EXPECT_EQ(reco.m_Erreur.str(), "Trous et mots doivent avoir la m\xEAme taille >0 (9 trous et 10 mots) !");
    const ScriptTextArray ten(10, u"a"), nine(9, u"1");
    // The array form checks the same sizes but its message has no counts.
    EXPECT_EQ(reco.LocalisationErreur(u"k", &ten, &nine, &mot), S_FALSE);
    EXPECT_EQ(reco.m_Erreur.str(), "Trous et mots doivent avoir la m\xEAme taille >0 !");
    // A null list is refused with its own message.
    EXPECT_EQ(reco.LocalisationErreur(u"k", nullptr, &nine, &mot), S_FALSE);
    EXPECT_EQ(reco.m_Erreur, "Mauvais arguments");
    EXPECT_EQ(reco.LocalisationErreurStrings(u"k", u"", u"", &mot), S_FALSE);
    // Over 30 words: refused before anything runs.
    std::u16string many, gaps;
    // 31 words and holes, one over the limit.
    for (int i = 0; i < 31; ++i) {
        many += i ? u"|w" : u"w";
        gaps += i ? u"|1" : u"1";
    }
    s.engine->Calls();
    EXPECT_EQ(reco.LocalisationErreurStrings(u"k", many, gaps, &mot), S_FALSE);
    EXPECT_EQ(mot, -1);
    EXPECT_EQ(reco.m_Erreur.str(), "Erreur dans les param\xE8tres");
    EXPECT_EQ(s.engine->Calls(), "");
    // A refusal keeps nothing for the entry: its position stays at -2.
    EXPECT_EQ(reco.m_History.back()->_LOKATPos, -2);

    // The third word replaced by a cloud word: 2, kept for the entry.
    s.engine->SetResults("6000 Mot000 Mot001 Nug003 Mot003 \n");
    EXPECT_EQ(reco.LocalisationErreurStrings(u"k", u"a|b|c|d", u"1|2|3|4", &mot), S_OK) << reco.m_Erreur.str();
    EXPECT_EQ(mot, 2);
    EXPECT_EQ(reco.m_History.back()->_LOKATPos, 2);
    const std::string calls = s.engine->Calls();
    EXPECT_NE(calls.find("asrRecStart(2001,0,0)\n"), std::string::npos) << calls;
    // 4410 samples at 22050 Hz decimate to 2 + 2203 = 2205 samples, 4410 bytes.
    EXPECT_NE(calls.find("asrRecAcqWaveBuffer(2001,4410)\n"), std::string::npos) << "decimated: " << calls;
    // Changed results would give 2 no longer; the unchanged answer and no engine call show the
    // entry's kept position is answered.
    s.engine->SetResults("6000 Mot000 Mot001 Mot002 Mot003 \n");
    EXPECT_EQ(reco.LocalisationErreurStrings(u"k", u"a|b|c|d", u"1|2|3|4", &mot), S_OK);
    EXPECT_EQ(mot, 2) << "asked again: the kept answer";
    EXPECT_EQ(s.engine->Calls(), "");

    // No cloud word: -1, kept too.
    entry("two.wav");
    EXPECT_EQ(reco.LocalisationErreurStrings(u"k", u"a|b|c|d", u"1|2|3|4", &mot), S_OK);
    EXPECT_EQ(mot, -1);
    EXPECT_EQ(reco.m_History.back()->_LOKATPos, -1);

    // A recogniser that cannot open: -1, S_FALSE, nothing kept.
    entry("three.wav");
    // Set beforehand so the -1 after the failure shows it is reset.
    reco._ErrLocMalPrononce = 2;
    // asrRecOpenEx answering 0 makes the recogniser fail to open; 2001 restores it below.
    s.engine->Answer("asrRecOpenEx", 0);
    EXPECT_EQ(reco.LocalisationErreurStrings(u"k", u"a|b|c|d", u"1|2|3|4", &mot), S_FALSE);
    EXPECT_EQ(mot, -1);
    EXPECT_EQ(reco._ErrLocMalPrononce, -1);
    EXPECT_EQ(reco.m_History.back()->_LOKATPos, -2);
    // A missing recording: the same.
    s.engine->Answer("asrRecOpenEx", 2001);
    // A missing recording fails the same way: -1, S_FALSE and nothing kept.
    reco.m_WavFileName = "C:\\no\\such.wav";
    EXPECT_EQ(reco.LocalisationErreurStrings(u"k", u"a|b|c|d", u"1|2|3|4", &mot), S_FALSE);
    EXPECT_EQ(mot, -1);
    EXPECT_EQ(reco.m_History.back()->_LOKATPos, -2);
    // From a file: no cache.
    const std::string other = s.Wave("other.wav", 11025, Tone(2000));
    const ScriptTextArray words = {u"a", u"b", u"c"}, holes = {u"1", u"2", u"3"};
    s.engine->SetResults("6000 Mot000 Nug001 Mot002 \n");
    // The file form answers from a fresh run, Nug001 at position 1, and leaves the entry's kept -2
    // unchanged.
    EXPECT_EQ(reco.LocalisationErreurFrom(ToBstr(other.c_str()), u"k3", &words, &holes, &mot), S_OK);
    EXPECT_EQ(mot, 1);
    EXPECT_EQ(reco.m_History.back()->_LOKATPos, -2);
    // Its last traces: the end, then the answer.
    reco.m_bTrace = true;
    s.sink.Clear();
    EXPECT_EQ(reco.LocalisationErreurFrom(ToBstr(other.c_str()), u"k3", &words, &holes, &mot), S_OK);
    std::vector<std::string> texts;
    // Each record's text is what follows its last '|'.
    for (const std::string& record : s.sink.Attentions()) texts.push_back(record.substr(record.rfind('|') + 1));
    ASSERT_GE(texts.size(), 2u);
    // The last two traces: the end of the run, then the answer with its arrow.
    EXPECT_EQ(texts[texts.size() - 2], "LocalisationErreurFrom END");
    EXPECT_EQ(texts.back(), "<--- LocalisationErreurFrom : 1");
}
