// The speech binding over a scripted speech object.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CPRXOCXCtrl.h"
#include "CPrxOcxDlg.h"
#include "PageTestSupport.h"
#include "Process.h"
#include "TestFolder.h"

namespace {

// setenv with overwrite 0 sets the plug-in folder variable to the test plug-in path only when it
// is not already set. Running it at namespace scope makes it happen during static initialisation,
// before any test builds a control; the int is kept only so the call runs.
const int g_speechPluginDir = setenv("VELMORA_PLUGIN_DIR", PRXOCX_TEST_PLUGINS, 0);

// The wave files a movie may name: in the course folder, among the speech
// control's recordings; and one elsewhere.
struct SoundFiles {
    // course is added as the site's file root, recordings becomes the temp directory the scripted
    // object reports, and elsewhere is neither, so files there are refused.
    TestFolder course, recordings, elsewhere;
    SoundFiles()
    {
        // The files only need to exist; each holds just four bytes.
        course.Put("a.wav", "RIFF");
        course.Put("b.wav", "RIFF");
        recordings.Put("said.wav", "RIFF");
        elsewhere.Put("x.wav", "RIFF");
    }
};

const SoundFiles& Sounds()
{
    // The folders are created once, on first use, and are shared by all tests, so their paths stay
    // the same from case to case.
    static SoundFiles files;
    return files;
}

// Members are built in declaration order and destroyed in reverse. So site, reco and host exist
// before control and outlive it, and tearing down the control can still reach the scripted object
// and its sinks.
struct RecoPage {
    CTestSite site;
    CScriptedReco reco;
    CHostEvents host;
    CPRXOCXCtrl control;

    // With withReco false, site.reco stays null and the page runs with no speech object at all.
    explicit RecoPage(bool withReco = true)
    {
        EXPECT_TRUE(site.AddFileRoot(Sounds().course.Linux()));
        site.reco = withReco ? &reco : nullptr;
        control.SetEventSink(&host);
        control.Init(u"page.swf", false);
        control.CreateControlWindow(site, RECT{0, 0, 640, 480});
        // The temp directory is set after the window exists, copying the GetLength() units of the
        // folder's Windows form. The log is then cleared, so each test sees only the calls its own
        // commands cause, not the Advise made while creating the window.
        const CString recordings = Sounds().recordings.WinFolder();
        reco.tempDirectory.assign(recordings.c_str(), recordings.c_str() + recordings.GetLength());
        reco.calls.clear();
    }
    CPrxOcxDlg& Dlg() { return control.GetPage(); }
    CFakeMovie& Movie() { return *site.movie; }
    // Sends the command to the fake movie as if the movie itself had issued it.
    void Send(const char* command, const char* args = "") { Movie().Send(command, args); }
};

// Builds the expected sets for count samples: for sample i, an f0 entry and then a wave entry,
// each a slice of width characters starting at i*width. A wave slice past the end is empty, so
// Pairs("p.",2,"0102","10",2) gives "p.f00=01;p.wave0=10;p.f01=02;p.wave1=;". f0 must reach offset
// (count-1)*width, or substr throws std::out_of_range.
std::string Pairs(const char* prefix, int count, const std::string& f0, const std::string& wave, int width)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += prefix + std::string("f0") + std::to_string(i) + "=" + f0.substr(static_cast<size_t>(i * width), static_cast<size_t>(width)) + ";";
        const size_t at = static_cast<size_t>(i * width);
        out += prefix + std::string("wave") + std::to_string(i) + "=" + (at < wave.size() ? wave.substr(at, static_cast<size_t>(width)) : "") + ";";
    }
    return out;
}

}  // namespace

// Creating the window with a speech object advises exactly one sink and makes no other call on it.
TEST(SpeechBinding, CreatedAndConnectedWithThePage)
{
    CTestSite site;
    CScriptedReco reco;
    site.reco = &reco;
    CPRXOCXCtrl control;
    control.Init(u"a.swf", false);
    control.CreateControlWindow(site, RECT{0, 0, 10, 10});
    EXPECT_TRUE(control.GetPage().IsRecoCreated());
    EXPECT_EQ(reco.Calls(), "Advise;");
    ASSERT_EQ(reco.sinks.size(), 1u);
    // Teardown closes the engine first and only then unadvises cookie 1.
    control.DestroyControlWindow();
    EXPECT_EQ(reco.Calls(), "Advise;FermerMoteur;Unadvise(1);");
}

// The speech library is loaded by its full path from the plug-in folder.
TEST(SpeechBinding, LoadedFromTheSpeechLibrary)
{
    // Calls CPageSite's CreateSpeechObject instead of CTestSite's, so the real library in the
    // plug-in folder is loaded rather than the scripted object.
    struct LoadingSite : CTestSite {
        bool CreateSpeechObject(CDuze1602Driver& driver) override { return CPageSite::CreateSpeechObject(driver); }
    } site;
    CPRXOCXCtrl control;
    control.Init(u"a.swf", false);
    control.CreateControlWindow(site, RECT{0, 0, 10, 10});
    ASSERT_TRUE(control.GetPage().IsRecoCreated()) << GetPluginPath("Speechctl").c_str();
    // With the real object, reco.init must not report a missing sound card.
    site.movie->Send("reco.init", "");
    EXPECT_EQ(site.movie->SetsFrom(0).find("_noSoundCard"), std::string::npos);

    CDuze1602Driver driver;
    // Each of these must fail: a bare name, a path to a missing library, and a library that exists
    // but has no creation export. The driver then holds no object.
    EXPECT_FALSE(driver.CreateDispatch("Speechctl"));  // a bare name is never looked up
    EXPECT_FALSE(driver.CreateDispatch(GetPluginPath("NoSuchSpeech")));
    EXPECT_FALSE(driver.CreateDispatch(GetPluginPath("Trace")));  // no creation export
    EXPECT_EQ(driver.GetObject(), nullptr);
}

// No speech object: the process goes on, speech is off, the movie is told,
// and the site hears of the movie's start of speech (no box of a false cause).
TEST(SpeechBinding, WithoutTheObjectSpeechIsOff)
{
    // The notifier and trace log are built before the page, so they capture the boxes and trace
    // lines the page produces while it is created.
    CScriptedNotifier notifier;
    CTraceLog trace;
    trace.Clear();
    RecoPage page(false);
    EXPECT_FALSE(page.Dlg().IsRecoCreated());
    // A failed creation is expected to leave a level-2 trace line from PrxOcxDlg.
    EXPECT_NE(trace.Text().find("2|PrxOcxDlg|"), std::string::npos) << trace.Text();
    const size_t first = page.Movie().calls.size();
    // With no object, each of these commands, even with an argument, must write nothing to the
    // movie and must not count as a report of no speech object.
    for (const char* command : {"reco.reconnaissance", "reco.play", "reco.setCodeLangue", "reco.calculateWavAndF0",
                                "reco.getSoundDuration", "reco.localisationErreurStrings"})
        page.Send(command, "x");
    EXPECT_EQ(page.Movie().SetsFrom(first), "");
    EXPECT_EQ(page.site.noSpeechObject, 0);
    // Only reco.init tells the movie and raises the site's noSpeechObject count.
    page.Send("reco.init");
    EXPECT_EQ(page.Movie().SetsFrom(first), "_root._reco._noSoundCard=1;");
    EXPECT_EQ(page.site.noSpeechObject, 1);
    // With no object, no language check is made, so no box about an unsupported language appears.
    page.Send("reco.setCodeLangue", "AME");
    EXPECT_TRUE(notifier.shown.empty()) << notifier.shown[0];
}

TEST(SpeechBinding, SoundCardTestAndInitialisation)
{
    struct Case {
        const char* name;
        std::set<LONG> rates;
        std::vector<int> answers;     // of the Abort, Retry, Ignore box
        std::set<LONG> ratesOnRetry;  // what works after a Retry
        const char* calls;
        const char* sets;
        int boxes;
        const char* host;
    };
    // Every case ends with these four calls after its rate tests, even when the answer is Ignore
    // or Abort.
    const char* init = "Initialisation;RecoDepuisBuffer=1;TimeOut=8000;VocaAvecTranscriptions=1;";
    // Rates are tried in the order 11025, 44100, 22050, and testing stops at the first usable one.
    // A box appears only when none works, and Retry runs all three tests again.
    const std::vector<Case> cases = {
        {"the first rate works: one test, no box", {11025}, {}, {}, "TestAndSetSampleRate(11025);", "", 0, ""},
        {"the second works", {44100}, {}, {}, "TestAndSetSampleRate(11025);TestAndSetSampleRate(44100);", "", 0, ""},
        {"the third works", {22050}, {}, {},
         "TestAndSetSampleRate(11025);TestAndSetSampleRate(44100);TestAndSetSampleRate(22050);", "", 0, ""},
        {"none: Ignore", {}, {IDIGNORE}, {},
         "TestAndSetSampleRate(11025);TestAndSetSampleRate(44100);TestAndSetSampleRate(22050);",
         "_root._reco._noSoundCard=1;", 1, ""},
        {"none: Retry, then one works", {}, {IDRETRY}, {22050},
         "TestAndSetSampleRate(11025);TestAndSetSampleRate(44100);TestAndSetSampleRate(22050);"
         "TestAndSetSampleRate(11025);TestAndSetSampleRate(44100);TestAndSetSampleRate(22050);",
         "", 1, ""},
        {"none: Abort gives event 100 and tells the host", {}, {IDABORT}, {},
         "TestAndSetSampleRate(11025);TestAndSetSampleRate(44100);TestAndSetSampleRate(22050);",
         "_root._reco.message1=100;_root._reco.param1=;", 1, "reco.abort();"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedNotifier notifier;
        RecoPage page;
        page.reco.usableRates = c.rates;
        // The three variables are joined with CRLF to make the box text. The second holds a
        // two-byte UTF-8 character that the box is expected to show as the single byte 0xE9.
        page.Movie().variables["_root.sSoundCardPb1"] = "No sound card";
        page.Movie().variables["_root.sSoundCardPb2"] = "Check the \xC3\xA9quipement";
        page.Movie().variables["_root.sSoundCardPb3"] = "Then retry";
        notifier.answers.assign(c.answers.begin(), c.answers.end());
        struct Retry : CNotifier {};
        const size_t first = page.Movie().calls.size();
        // In the Retry case the test expects the box on fixing, not on notifier, and the card is
        // fixed while that box is up.
        if (!c.ratesOnRetry.empty()) {
            // The learner fixes the card while the box is shown.
            struct FixingNotifier : CScriptedNotifier {
                CScriptedReco* reco;
                std::set<LONG> rates;
                // Widens the usable rates before answering, so the retried tests find 22050.
                int MessageBox(const char* text, const char* caption, UINT type) override
                {
                    reco->usableRates = rates;
                    return CScriptedNotifier::MessageBox(text, caption, type);
                }
            } fixing;
            fixing.reco = &page.reco;
            fixing.rates = c.ratesOnRetry;
            fixing.answers.assign(c.answers.begin(), c.answers.end());
            page.Send("reco.init");
            EXPECT_EQ(static_cast<int>(fixing.shown.size()), c.boxes);
        } else {
            page.Send("reco.init");
            EXPECT_EQ(static_cast<int>(notifier.shown.size()), c.boxes);
            if (c.boxes) {
                EXPECT_EQ(notifier.shown[0], "Parolix|No sound card\r\nCheck the \xE9quipement\r\nThen retry|18");
            }
        }
        EXPECT_EQ(page.reco.Calls(), std::string(c.calls) + init);
        EXPECT_EQ(page.Movie().SetsFrom(first), c.sets);
        std::string host;
        // Host events are formatted as name(args); only the Abort case is expected to send
        // reco.abort() to the host.
        for (const auto& [command, args] : page.host.events)
            host += std::string(command.begin(), command.end()) + "(" + std::string(args.begin(), args.end()) + ");";
        EXPECT_EQ(host, c.host);
        // The page keeps its window whatever the answer, Abort included.
        EXPECT_TRUE(page.Dlg().HasWindow());
    }
}

// Every "reco." command, one row each.
TEST(SpeechBinding, Commands)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> commands;
        bool languageOk;
        std::string calls;
        const char* sets;
        int boxes;
    };
    // Paths are given in their Linux form. a.wav and b.wav sit in the course root, said.wav in the
    // recordings, and x.wav elsewhere.
    const std::string a = Sounds().course.Linux("a.wav"), b = Sounds().course.Linux("b.wav");
    const std::string said = Sounds().recordings.Linux("said.wav"), x = Sounds().elsewhere.Linux("x.wav");
    // The upper-case FERMERMOTEUR row shows that commands match regardless of case. A refused file
    // makes no call on the object, and getSoundDuration then writes 0. historyGoTo keeps only a
    // leading digit run: "12ab" gives 12, and "-3" gives 0. Width "3x" gives 3, so three samples
    // are sent; height 50 gives two-digit slices, so f0 "010203" splits into 01, 02, 03, and wave
    // "1020" runs out at the third sample.
    const std::vector<Case> cases = {
        {"reconnaissance", {{"reco.reconnaissance", ""}}, true, "Reconnaissance;", "", 0},
        {"fermerMoteur", {{"RECO.FERMERMOTEUR", ""}}, true, "FermerMoteur;", "", 0},
        {"play a file of the course", {{"reco.play", a}}, true, "Play(" + a + ");", "", 0},
        {"play a recording of the control", {{"reco.play", said}}, true, "Play(" + said + ");", "", 0},
        {"play a file elsewhere: refused", {{"reco.play", x}}, true, "", "", 0},
        {"play the current recording", {{"reco.play", ""}}, true, "Play();", "", 0},
        {"stopPlaying", {{"reco.stopPlaying", ""}}, true, "StopPlaying;", "", 0},
        {"setCodeLangue supported", {{"reco.setCodeLangue", "FRA"}}, true, "IsLanguageOk(FRA);CodeLangue=FRA;", "", 0},
        {"setCodeLangue unsupported", {{"reco.setCodeLangue", "XYZ"}}, false, "IsLanguageOk(XYZ);",
         "_root._reco._noSoundCard=1;", 1},
        {"detruireVocabulaire", {{"reco.detruireVocabulaire", ""}}, true, "DetruireVocabulaire;", "", 0},
        {"initialisationVocabulaire", {{"reco.initialisationVocabulaire", "un|deux|trois"}}, true,
         "DetruireVocabulaire;InitialisationVocabulaire(un|deux|trois);", "", 0},
        {"getSoundDuration", {{"reco.getSoundDuration", b}}, true, "GetSoundDuration(" + b + ");",
         "_root._reco.soundDuration=1234;_root._reco.durationCalculated=1;", 0},
        {"getSoundDuration of a file elsewhere: refused, no sound", {{"reco.getSoundDuration", x}}, true, "",
         "_root._reco.soundDuration=0;_root._reco.durationCalculated=1;", 0},
        {"localisation with the words and gaps", {{"reco.setMots", "a|b"}, {"reco.setTrous", "1|0"},
         {"reco.localisationErreurStrings", "k"}}, true, "LocalisationErreurStrings(k,a|b,1|0);",
         "_root._reco.numberSet=3;_root._reco.setCalculated=1;", 0},
        {"historyGoTo takes the digit run", {{"reco.historyGoTo", "12ab"}}, true, "HistoryGoTo(12);", "", 0},
        {"historyGoTo of no digits", {{"reco.historyGoTo", "-3"}}, true, "HistoryGoTo(0);", "", 0},
        {"setWaveWidth and Height go to the buffers", {{"reco.setWaveWidth", "3x"}, {"reco.setWaveHeight", "50"},
         {"reco.calculateWavAndF0", ""}}, true, "GetWaveBuffer(3,50);GetF0Buffer(3,50);",
         "_root._reco.sampleCount=3;_root._reco.f00=01;_root._reco.wave0=10;_root._reco.f01=02;_root._reco.wave1=20;"
         "_root._reco.f02=03;_root._reco.wave2=;_root._reco.calculated=1;", 0},
        {"an unknown reco command", {{"reco.unknown", ""}}, true, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedNotifier notifier;
        RecoPage page;
        // The language answer and the buffers are scripted before any command is sent.
        page.reco.languageOk = c.languageOk;
        page.reco.f0 = u"010203";
        page.reco.wave = u"1020";
        const size_t first = page.Movie().calls.size();
        for (const auto& [command, args] : c.commands) page.Send(command, args.c_str());
        EXPECT_EQ(page.reco.Calls(), c.calls);
        EXPECT_EQ(page.Movie().SetsFrom(first), c.sets);
        // ASSERT stops the case when the count is wrong, so shown[0] is read only when a box is
        // expected.
        ASSERT_EQ(static_cast<int>(notifier.shown.size()), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(notifier.shown[0], "Parolix|Language XYZ unsupported on this system.\r\nSpeech recognition disabled.|16");
        }
    }
}

TEST(SpeechBinding, LocalisationFailureTracesTheError)
{
    CTraceLog trace;
    RecoPage page;
    // Scripts a failed localisation. The binding is then expected to fetch GetError and trace its
    // text after "ERREUR : ".
    page.reco.localisation = -1;
    // The trace is cleared after the page is built, so only this command's lines remain.
    trace.Clear();
    const size_t first = page.Movie().calls.size();
    page.Send("reco.localisationErreurStrings", "k");
    EXPECT_EQ(page.Movie().SetsFrom(first), "_root._reco.numberSet=-1;_root._reco.setCalculated=1;");
    EXPECT_NE(trace.Text().find("|ERREUR : no grammar\n"), std::string::npos) << trace.Text();
}

// The events, one row each: the variables they write under the event counter.
TEST(SpeechBinding, Events)
{
    struct Case {
        const char* name;
        int height;
        std::u16string f0, wave;
        std::function<void(_IDuze1602Events&)> fire;
        std::string sets;
        int counter;  // the counter afterwards
    };
    // Builds 200 two-digit samples whose digits are i%10 then (i/10)%10, units first, so sample 12
    // is "21"; every wave sample is "99".
    std::u16string f0_200, wave_200;
    std::string f0s, waves;
    for (int i = 0; i < 200; ++i) {
        const char pair[3] = {char('0' + i % 10), char('0' + (i / 10) % 10), 0};
        f0_200 += char16_t(pair[0]);
        f0_200 += char16_t(pair[1]);
        wave_200 += u"99";
        f0s += pair;
        waves += "99";
    }
    std::u16string f0_150(f0_200.begin(), f0_200.begin() + 300);  // 100 samples of 3 digits
    // Narrow copies of the same 300 characters, used to build the expected sets.
    const std::string f0s150(f0s.begin(), f0s.begin() + 300), waves150(waves.begin(), waves.begin() + 300);
    // The tail every ResultatExiste writes: the scripted string, index and score under counter
    // suffix 1, then message1=1 and param1=the path.
    const std::string result = "_root._reco.chaineResultat1=bonjour;_root._reco.indexResultat1=2;_root._reco.scoreResultat1=6;"
                               "_root._reco.message1=1;_root._reco.param1=/tmp/r1.wav;";
    // The counter starts at 1 and each event that writes raises it by one; 5, 6 and 7 leave it at
    // 1. The sample count is the f0 length divided by the digits per sample: 400/2 gives 200 at
    // height 99, and 300/3 gives 100 at height 150.
    const std::vector<Case> cases = {
        {"1, height 99, width 200: 200 pairs of 2 digits", 99, f0_200, wave_200,
         [](_IDuze1602Events& s) { s.ResultatExiste(u"/tmp/r1.wav"); },
         "_root._reco.soundDuration=1234;_root._reco.sampleCount1=200;" + Pairs("_root._reco.", 200, f0s, waves, 2) + result, 2},
        {"1, height 150: samples of 3 digits", 150, f0_150, std::u16string(wave_200.begin(), wave_200.begin() + 300),
         [](_IDuze1602Events& s) { s.ResultatExiste(u"/tmp/r1.wav"); },
         "_root._reco.soundDuration=1234;_root._reco.sampleCount1=100;" + Pairs("_root._reco.", 100, f0s150, waves150, 3) + result, 2},
        {"2: empty param", 99, u"", u"", [](_IDuze1602Events& s) { s.DebutDeParole(); },
         "_root._reco.message1=2;_root._reco.param1=;", 2},
        {"3: empty param", 99, u"", u"", [](_IDuze1602Events& s) { s.TimeOut(); },
         "_root._reco.message1=3;_root._reco.param1=;", 2},
        {"2 then 3: the counter moves", 99, u"", u"", [](_IDuze1602Events& s) { s.DebutDeParole(); s.TimeOut(); },
         "_root._reco.message1=2;_root._reco.param1=;_root._reco.message2=3;_root._reco.param2=;", 3},
        {"5, 6 and 7 write nothing", 99, u"", u"",
         [](_IDuze1602Events& s) { s.InitialisationOK(); s.PlusLeFocus(); s.EndOfDiffusion(); }, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecoPage page;
        // The height is sent through the movie before the event, so the binding uses it when it
        // slices the buffers.
        page.Send("reco.setWaveHeight", std::to_string(c.height).c_str());
        page.reco.f0 = c.f0;
        page.reco.wave = c.wave;
        const size_t first = page.Movie().calls.size();
        ASSERT_EQ(page.reco.sinks.size(), 1u);
        // The event fires synchronously on the test thread.
        c.fire(*page.reco.sinks[0]);
        EXPECT_EQ(page.Movie().SetsFrom(first), c.sets);
        EXPECT_EQ(page.Dlg().GetRecoEventCount(), c.counter);
    }
}

// The first letter sets the level: M gives 0, W gives 1, and anything else, empty text included,
// gives 2; level 2 also writes ErrorMessage as "Error <line> <text>". A text of the form "X :
// |file|line|n|text" is split. A non-zero n is prefixed as <[n]>, while "0" and "x" are dropped.
// Without a line field the source falls back to the default, and without the text field the whole
// text is kept.
TEST(SpeechBinding, AttentionTexts)
{
    struct Case {
        const char* text;
        const char* trace;  // level|source|line|text
        const char* sets;
    };
    const std::vector<Case> cases = {
        {"M no bars at all", "0|speechctl.dll|-1|M no bars at all", ""},
        {"W no bars", "1|speechctl.dll|-1|W no bars", ""},
        {"X no bars", "2|speechctl.dll|-1|X no bars", "_root._reco.ErrorMessage=Error -1 X no bars;"},
        {"E : |f.cpp|120|0|bad", "2|f.cpp|120|bad", "_root._reco.ErrorMessage=Error 120 bad;"},
        {"M : |reco.cpp|42|7|started", "0|reco.cpp|42|<[7]>started", ""},
        {"W : |a.cpp|9|x|text|with|bars", "1|a.cpp|9|text|with|bars", ""},
        {"M : |only.cpp", "0|speechctl.dll|-1|M : |only.cpp", ""},
        {"M : |src.cpp|", "0|src.cpp|-1|M : |src.cpp|", ""},
        {"M : |src.cpp|77|", "0|src.cpp|77|M : |src.cpp|77|", ""},
        {"|E at the start", "2|speechctl.dll|-1||E at the start", "_root._reco.ErrorMessage=Error -1 |E at the start;"},
        {"", "2|speechctl.dll|-1|", "_root._reco.ErrorMessage=Error -1 ;"},
    };
    CTraceLog trace;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecoPage page;
        const size_t first = page.Movie().calls.size();
        trace.Clear();
        std::string text = c.text;
        // Widens char by char, which holds for these ASCII texts.
        page.reco.sinks[0]->Attention(std::u16string(text.begin(), text.end()));
        // One trace line per event, ending in a newline.
        EXPECT_EQ(trace.Text(), std::string(c.trace) + "\n");
        EXPECT_EQ(page.Movie().SetsFrom(first), c.sets);
    }
}

// An event fired on another thread is handled on the user-interface thread
// while the firing thread waits.
TEST(SpeechBinding, EventFromAnotherThreadRunsOnTheUiThread)
{
    RecoPage page;
    std::atomic<bool> fired{false};
    page.Movie().calls.clear();
    page.Movie().setThreads.clear();
    // The sink call blocks the worker until the user-interface thread has dispatched the event. So
    // fired turns true only afterwards, and the loop below keeps pumping in 50-unit waits until
    // then.
    std::thread worker([&] {
        page.reco.sinks[0]->DebutDeParole();
        fired = true;
    });
    // The user-interface thread pumps until the worker's event is done.
    while (!fired) page.site.GetQueue().WaitAndDispatch(50);
    worker.join();
    EXPECT_EQ(page.Movie().SetsFrom(0), "_root._reco.message1=2;_root._reco.param1=;");
    // message1 and param1 must both be set on the test thread, not on the worker.
    ASSERT_EQ(page.Movie().setThreads.size(), 2u);
    EXPECT_EQ(page.Movie().setThreads[0], std::this_thread::get_id());
    EXPECT_EQ(page.Movie().setThreads[1], std::this_thread::get_id());
}

// Events are sent as message 1124 to the page's window: one fired on another
// thread runs on the user-interface thread wherever that thread looks at its
// messages (here a wait such as a call into the speech object makes), with
// its text; a window that is gone drops them.
TEST(SpeechBinding, EventsAreSentToThePageWindow)
{
    struct Case {
        const char* name;
        std::function<void(_IDuze1602Events&)> fire;
        const char* sets;
    };
    const std::vector<Case> cases = {
        {"TimeOut", [](_IDuze1602Events& s) { s.TimeOut(); }, "_root._reco.message1=3;_root._reco.param1=;"},
        {"Attention with its text", [](_IDuze1602Events& s) { s.Attention(u"E : |f.cpp|120|0|bad"); },
         "_root._reco.ErrorMessage=Error 120 bad;"},
        {"ResultatExiste with its text", [](_IDuze1602Events& s) { s.ResultatExiste(u"/tmp/r.wav"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecoPage page;
        // Events are sent to this window, so it must exist.
        ASSERT_TRUE(::IsWindow(page.Dlg().GetSafeHwnd()));
        const size_t first = page.Movie().calls.size();
        page.Movie().setThreads.clear();
        std::atomic<bool> fired{false};
        // Captured so the worker can post to this thread.
        const DWORD ui = GetCurrentThreadId();
        std::thread worker([&] {
            c.fire(*page.reco.sinks[0]);
            // fired is set before WM_NULL is posted, so when the pump wakes, the predicate is
            // already true.
            fired = true;
            (void)::PostThreadMessage(ui, WM_NULL, 0, 0);  // wakes the wait
        });
        // Fails if fired is not seen within the given limit.
        EXPECT_TRUE(::PumpMessagesUntil([&] { return fired.load(); }, 10000));
        worker.join();
        const std::string sets = page.Movie().SetsFrom(first);
        // ResultatExiste writes many values, so only its parameter is checked.
        if (c.sets) {
            EXPECT_EQ(sets, c.sets);
        } else {
            EXPECT_NE(sets.find("_root._reco.param1=/tmp/r.wav;"), std::string::npos) << sets;
        }
        ASSERT_FALSE(page.Movie().setThreads.empty());
        for (const auto& id : page.Movie().setThreads) EXPECT_EQ(id, std::this_thread::get_id());
    }

    RecoPage page;
    // The sink is kept before the window goes; the scripted object itself stays alive in page.
    _IDuze1602Events* sink = page.reco.sinks[0];
    page.control.DestroyControlWindow();
    // With no window, the event returns at once, so join does not hang and the counter stays at 1.
    std::thread worker([&] { sink->TimeOut(); });
    worker.join();
    EXPECT_EQ(page.Dlg().GetSafeHwnd(), nullptr);
    EXPECT_EQ(page.Dlg().GetRecoEventCount(), 1);
}

// A thread still waiting when the page goes is let go, and its event is dropped.
TEST(SpeechBinding, WaitingEventIsDroppedWhenThePageGoes)
{
    auto page = std::make_unique<RecoPage>();
    _IDuze1602Events* sink = page->reco.sinks[0];
    std::atomic<bool> fired{false};
    std::thread worker([&] {
        sink->TimeOut();
        fired = true;
    });
    while (page->site.GetQueue().GetPendingCount() == 0) std::this_thread::yield();
    const size_t first = page->Movie().calls.size();
    // The page's window goes: the send is answered 0.
    page->control.DestroyControlWindow();
    worker.join();
    EXPECT_TRUE(fired);
    // Dispatching what is left after the window is gone runs nothing, so the counter stays at 1.
    page->site.GetQueue().DispatchPending();
    EXPECT_EQ(page->control.GetPage().GetRecoEventCount(), 1);
    (void)first;
}

// Deactivation closes the engine and blocks reconnaissance until the page is activated again. Each
// change also writes the new state to the movie.
TEST(SpeechBinding, DeactivationClosesTheEngineAndBlocksRecognition)
{
    RecoPage page;
    const size_t first = page.Movie().calls.size();
    page.Dlg().OnAppDeactivate();
    page.Send("reco.reconnaissance");
    EXPECT_EQ(page.reco.Calls(), "FermerMoteur;");
    EXPECT_FALSE(page.Dlg().IsAppActive());
    page.Dlg().OnAppActivate();
    page.Send("reco.reconnaissance");
    EXPECT_EQ(page.reco.Calls(), "FermerMoteur;Reconnaissance;");
    EXPECT_EQ(page.Movie().SetsFrom(first), "_root.WM_ACTIVATEAPP.state=inactive;_root.WM_ACTIVATEAPP.state=active;");
}
