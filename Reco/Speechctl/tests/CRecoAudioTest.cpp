// The audio side over the test device: the device wrappers, the recorder and
// player workers, recording, the history and its small members, playback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CPlayer.h"
#include "CReco.h"
#include "CRecorder.h"
#include "CWaveFile.h"
#include "CWaveIn.h"
#include "CWaveOut.h"
#include "Clock.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "Process.h"
#include "RecoTestSupport.h"
#include "WaveDevice.h"
#include "WindowMessages.h"

namespace {

std::string Noise(size_t bytes, unsigned seed = 1)
{
    std::string s(bytes, '\0');
    unsigned v = seed;
    for (char& c : s) {
        v = v * 1103515245u + 12345u;
        c = char(v >> 16);
    }
    return s;
}

class AudioDevice {
public:
    explicit AudioDevice(const TestWaveDevice& device) { SetTestWaveDevice(device); }
    ~AudioDevice() { ClearTestWaveDevice(); }
};

TestWaveDevice Device(double pace, std::string input = "")
{
    TestWaveDevice d;
    d.pace = pace;
    d.input = std::move(input);
    return d;
}

// A sink or source that keeps what happens to it.
class Probe : public CAudioStream {
public:
    explicit Probe(std::string toPlay = "", bool opens = true) : m_play(std::move(toPlay)), m_opens(opens) {}
    bool Open() override
    {
        ++opened;
        return m_opens;
    }
    void Close() override
    {
        if (delayClose) std::this_thread::sleep_for(std::chrono::milliseconds(600));
        std::lock_guard<std::mutex> hold(lock);
        closeThread = GetCurrentThreadId();
        transfersAtClose = transfers;
        ++closed;
    }
    DWORD Transfer(BYTE* memory, DWORD count) override
    {
        if (delayFirst.exchange(0) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::lock_guard<std::mutex> hold(lock);
        ++transfers;
        if (m_play.empty()) {
            got.append(reinterpret_cast<const char*>(memory), count);
            return count;
        }
        const size_t n = std::min<size_t>(count, m_play.size() - m_at);
        std::memcpy(memory, m_play.data() + m_at, n);
        m_at += n;
        return DWORD(n);
    }

    std::mutex lock;
    std::string got;
    int transfers = 0, transfersAtClose = -1;
    std::atomic<int> opened{0}, closed{0};
    std::atomic<int> delayFirst{0};
    std::atomic<bool> delayClose{false};
    DWORD closeThread = 0;

private:
    std::string m_play;
    size_t m_at = 0;
    bool m_opens;
};

// Waits (bounded) until done() holds.
template <class Done>
bool Eventually(Done done)
{
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The test clock for a scope: sleeps of the waits pass at once.
class TestClock {
public:
    TestClock() { SetTestClock(1000); }
    ~TestClock()
    {
        SetSleepObserver(nullptr);
        ClearTestClock();
    }
};

std::vector<std::string> Traces(const RecordingSink& sink)
{
    std::vector<std::string> texts;
    for (const std::string& record : sink.Attentions()) {
        const TraceRecord r = ParseRecord(record);
        texts.push_back(r.kind + " " + r.text);
    }
    return texts;
}
size_t CountOf(const std::vector<std::string>& texts, const std::string& text)
{
    return size_t(std::count(texts.begin(), texts.end(), text));
}
bool HasPrefix(const std::vector<std::string>& texts, const std::string& prefix)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}

// A wave file of samples at rate and channels, as our writer makes it.
void PutWave(const CString& path, const std::string& samples, DWORD rate, WORD channels = 1)
{
    WAVEFORMATEX f = MonoPcm16(rate);
    f.nChannels = channels;
    f.nBlockAlign = WORD(2 * channels);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    CWaveFile file;
    ASSERT_TRUE(file.Create(path));
    ASSERT_TRUE(file.WriteFormat(f));
    ASSERT_TRUE(file.BeginData());
    if (!samples.empty()) {
        ASSERT_EQ(file.WriteData(samples.data(), DWORD(samples.size())), LONG(samples.size()));
    }
    ASSERT_TRUE(file.EndData());
    file.Close();
}

// The data of a wave file, and its format.
std::string DataOf(const CString& path, WAVEFORMATEX* format = nullptr)
{
    CWaveFile file;
    if (!file.OpenRead(path)) return "unreadable";
    if (format) *format = file.ReadFormat();
    std::unique_ptr<BYTE[]> data;
    DWORD count = 0;
    if (!file.ReadData(data, count)) return "no data";
    return std::string(reinterpret_cast<const char*>(data.get()), count);
}

std::string Normalized(std::string samples)
{
    NormalizeSamples(reinterpret_cast<short*>(samples.data()), DWORD(samples.size()));
    return samples;
}

// A recogniser in a sandbox, its traces all sent to a sink.
struct AudioReco {
    AudioReco()
    {
        reco = std::make_unique<CReco>();
        reco->m_bTrace = true;
        DWORD cookie = 0;
        EXPECT_EQ(reco->Advise(&sink, &cookie), S_OK);
    }
    RecoSandbox sandbox;
    RecordingSink sink;
    std::unique_ptr<CReco> reco;
};

}  // namespace

TEST(CRecoAudio, DeviceWrappers)
{
    AudioDevice device(Device(0));
    const HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    CWaveIn in;
    CWaveOut out;
    EXPECT_EQ(in.GetStatus(), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(out.GetStatus(), MMSYSERR_BADDEVICEID);
    EXPECT_FALSE(in.IsOpen());
    ASSERT_TRUE(in.Open(WAVE_MAPPER, MonoPcm16(11025), event));
    ASSERT_TRUE(out.Open(WAVE_MAPPER, MonoPcm16(11025), event));
    EXPECT_EQ(in.GetStatus(), 0u);
    EXPECT_TRUE(in.Close());
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(in.GetStatus(), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(out.GetStatus(), MMSYSERR_ALLOCATED);
    EXPECT_TRUE(in.Close());
    // A refused open keeps its result.
    TestWaveDevice busy = Device(0);
    busy.outOpenResult = MMSYSERR_ALLOCATED;
    SetTestWaveDevice(busy);
    EXPECT_FALSE(out.Open(WAVE_MAPPER, MonoPcm16(11025), event));
    EXPECT_EQ(out.GetStatus(), MMSYSERR_ALLOCATED);
    CloseHandle(event);
}

// Start queues one buffer fewer than the ring of 20 ms buffers.
TEST(CRecoAudio, RecorderQueues)
{
    const struct {
        DWORD rate, size;
    } cases[] = {{11025, 440}, {22050, 882}, {44100, 1764}};
    // Slow enough that no buffer comes back while they are counted.
    AudioDevice device(Device(20));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        CRecorder recorder;
        ASSERT_TRUE(recorder.OpenDevice(MonoPcm16(c.rate), 0, 0));
        EXPECT_EQ(recorder.GetBufferCount(), 50);
        EXPECT_EQ(recorder.GetBufferSize(), c.size);
        Probe sink;
        ASSERT_EQ(recorder.Start(&sink), 0u);
        EXPECT_EQ(recorder.GetQueuedBuffers(), 49);
        EXPECT_TRUE(recorder.IsActive());
        recorder.StopTransfer();
        EXPECT_FALSE(recorder.IsActive());
        EXPECT_EQ(sink.closed, 1);
    }
}

// A recording stopped after about half a second: every byte recorded reaches
// the sink, the returned partial and empty buffers too, before its Close.
TEST(CRecoAudio, RecorderStopsWithEveryByte)
{
    const std::string input = Noise(22050);
    AudioDevice device(Device(1, input));
    CRecorder recorder;
    ASSERT_TRUE(recorder.OpenDevice(MonoPcm16(11025), 0, 0));
    Probe sink;
    ASSERT_EQ(recorder.Start(&sink), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    recorder.StopTransfer();
    EXPECT_FALSE(recorder.IsActive());
    std::lock_guard<std::mutex> hold(sink.lock);
    EXPECT_EQ(sink.closed, 1);
    EXPECT_EQ(sink.transfersAtClose, sink.transfers);
    EXPECT_GE(sink.transfers, 49);  // the 49 queued at the start came back, full or not
    EXPECT_NE(sink.closeThread, GetCurrentThreadId());
    EXPECT_GT(sink.got.size(), 0u);
    EXPECT_EQ(sink.got, input.substr(0, sink.got.size()));
}

TEST(CRecoAudio, RecorderIdleAndFailures)
{
    AudioDevice device(Device(0));
    {
        // Stopping an idle worker does not wait.
        TestClock clock;
        int sleeps = 0;
        SetSleepObserver([&](DWORD) { ++sleeps; });
        CRecorder recorder;
        recorder.StopTransfer();
        CPlayer player;
        player.StopTransfer();
        EXPECT_EQ(sleeps, 0);
    }
    // A device that does not open: Start answers its result, nothing is recorded.
    TestWaveDevice busy = Device(0);
    busy.inOpenResult = MMSYSERR_ALLOCATED;
    SetTestWaveDevice(busy);
    CRecorder recorder;
    EXPECT_FALSE(recorder.OpenDevice(MonoPcm16(11025), 0, 0));
    Probe sink;
    EXPECT_EQ(recorder.Start(&sink), MMSYSERR_ALLOCATED);
    EXPECT_EQ(sink.opened, 0);
    EXPECT_FALSE(recorder.IsActive());
}

// A worker destroyed while its loop is busy in the sink (in a transfer, in
// the end of the recording): the destructor waits for the loop to leave (a
// wait of 200 ms would free what it still uses).
TEST(CRecoAudio, RecorderDestroyedWhileRunning)
{
    AudioDevice device(Device(0.05, Noise(4000)));
    for (const bool slowClose : {false, true}) {
        SCOPED_TRACE(slowClose ? "slow close" : "slow transfer");
        Probe sink;
        sink.delayFirst = slowClose ? 0 : 1;
        sink.delayClose = slowClose;
        auto recorder = std::make_unique<CRecorder>();
        ASSERT_TRUE(recorder->OpenDevice(MonoPcm16(11025), 0, 0));
        ASSERT_EQ(recorder->Start(&sink), 0u);
        ASSERT_TRUE(Eventually([&] { return sink.delayFirst == 0; }));
        recorder.reset();
        EXPECT_EQ(sink.closed, 1);
    }
    auto player = std::make_unique<CPlayer>();
    player.reset();
}

TEST(CRecoAudio, Player)
{
    AudioDevice device(Device(0.2));
    std::atomic<int> completions{0};
    std::atomic<DWORD> completionThread{0};
    struct Context {
        std::atomic<int>* count;
        std::atomic<DWORD>* thread;
    } context{&completions, &completionThread};
    auto completion = [](void* p) {
        auto* c = static_cast<Context*>(p);
        c->thread->store(GetCurrentThreadId());
        c->count->fetch_add(1);
    };
    {
        // A source that delivers nothing: inactive, device closed, no completion.
        CPlayer player;
        player.SetCompletion(completion, &context);
        ASSERT_TRUE(player.OpenDevice(MonoPcm16(11025), 0, 0));
        CAudioStream empty;
        player.Start(&empty);
        EXPECT_FALSE(player.IsActive());
        EXPECT_FALSE(player.IsDeviceOpen());
        EXPECT_EQ(player.GetDeviceStatus(), MMSYSERR_ALLOCATED);
        // A source that refuses to open starts nothing.
        ASSERT_TRUE(player.OpenDevice(MonoPcm16(11025), 0, 0));
        Probe refusing(Noise(100), false);
        player.Start(&refusing);
        EXPECT_FALSE(player.IsActive());
    }
    EXPECT_EQ(completions, 0);

    // One second: the output gets it whole, the completion comes after the
    // last buffer, on the worker.
    const std::string second = Noise(22050, 7);
    CPlayer player;
    player.SetCompletion(completion, &context);
    ASSERT_TRUE(player.OpenDevice(MonoPcm16(11025), 0, 0));
    Probe source(second);
    player.Start(&source);
    EXPECT_TRUE(player.IsActive());
    ASSERT_TRUE(Eventually([&] { return completions == 1; }));
    EXPECT_NE(completionThread.load(), GetCurrentThreadId());
    EXPECT_EQ(completionThread.load(), player.GetThreadId());
    EXPECT_EQ(source.closed, 1);
    EXPECT_FALSE(player.IsActive());
    player.Close();
    EXPECT_EQ(TestWaveOutput(), second);
}

// The completion sends a message to a window of the thread that ends the
// player (the page's event sink does): the end waits for the worker, the
// worker for the answer, so the waiting thread must answer meanwhile.
TEST(CRecoAudio, PlayerEndedWhileItsCompletionSendsToTheEndingThread)
{
    AudioDevice device(Device(0.2));
    static std::atomic<int> answered{0};
    answered = 0;
    WNDCLASS windowClass{0, &DefWindowProc, "PlayerCompletionTarget"};
    (void)RegisterClass(&windowClass);
    HWND window = CreateWindowEx(0, "PlayerCompletionTarget", "", WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr);
    ASSERT_NE(window, nullptr);
    (void)SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m != WM_USER + 7) return DefWindowProc(w, m, wp, lp);
        answered.fetch_add(1);
        return 1;
    }));
    struct Context {
        HWND window;
        std::atomic<bool> sending{false};
        std::atomic<LRESULT> answer{0};
    } context{window};
    {
        CPlayer player;
        player.SetCompletion(
            [](void* p) {
                auto* c = static_cast<Context*>(p);
                c->sending = true;
                c->answer = SendMessage(c->window, WM_USER + 7, 0, 0);
            },
            &context);
        ASSERT_TRUE(player.OpenDevice(MonoPcm16(11025), 0, 0));
        Probe source(Noise(2205, 3));
        player.Start(&source);
        // The worker is in its completion, waiting for this thread's answer;
        // the player's end must not wait for it without answering.
        ASSERT_TRUE(Eventually([&] { return context.sending.load(); }));
    }
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(context.answer, 1);
    EXPECT_TRUE(DestroyWindow(window));
}

// Recording into the recordings folder: the first free name, made exclusively.
TEST(CRecoAudio, Recording)
{
    const std::string input = Noise(11025 * 2);
    AudioDevice device(Device(0.5, input));
    const struct {
        const char* name;
        const char* beside;  // "", "file" or "link": what holds ~AT0.wav
        const char* expected;
    } cases[] = {{"empty folder", "", "~AT0.wav"}, {"a file", "file", "~AT1.wav"}, {"a dangling link", "link", "~AT1.wav"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioReco r;
        CReco& reco = *r.reco;
        const std::string waves = MapPath(reco.m_WavesDir);
        const std::string outside = r.sandbox.Folder().Linux("outside.wav");
        if (std::string(c.beside) == "file") std::ofstream(waves + "/~AT0.wav") << "old";
        if (std::string(c.beside) == "link") std::filesystem::create_symlink(outside, waves + "/~AT0.wav");
        LONG recording = 5;
        EXPECT_EQ(reco.IsRecording(&recording), S_OK);
        EXPECT_EQ(recording, 0);
        reco.StartRecording();
        EXPECT_EQ(reco.IsRecording(&recording), S_OK);
        EXPECT_EQ(recording, 1);
        EXPECT_EQ(reco.m_WavFileName, reco.m_WavesDir + c.expected);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        reco.StopRecording();
        EXPECT_EQ(reco.IsRecording(&recording), S_OK);
        EXPECT_EQ(recording, 0);
        WAVEFORMATEX format{};
        const std::string data = DataOf(reco.m_WavFileName, &format);
        EXPECT_EQ(format.nSamplesPerSec, 11025u);
        EXPECT_EQ(format.nChannels, 1u);
        EXPECT_GT(data.size(), 0u);
        EXPECT_EQ(data, input.substr(0, data.size()));
        EXPECT_FALSE(std::filesystem::exists(outside));
        if (std::string(c.beside) == "file") {
            std::ifstream in(waves + "/~AT0.wav");
            std::string old;
            in >> old;
            EXPECT_EQ(old, "old");
        }
    }
}

TEST(CRecoAudio, RecordingRefused)
{
    // Too little space on the recordings' drive: no file.
    {
        AudioDevice device(Device(0));
        AudioReco r;
        CReco& reco = *r.reco;
        const CString drive = reco.m_WavesDir.Left(2);
        SetTestDiskSpace(drive[0], 1ull << 30, 1000ull * 1024);
        const auto before = r.sandbox.Folder().Snapshot();
        reco.StartRecording();
        ClearTestDiskSpace();
        const auto traces = Traces(r.sink);
        EXPECT_EQ(CountOf(traces, "E Disk full (" + std::string(drive.c_str()) + "), can't record."), 1u);
        EXPECT_TRUE(HasPrefix(traces, "W Reco dump after error : \r\n<*** Reco General State ***>"));
        EXPECT_EQ(r.sandbox.Folder().Snapshot(), before);
        EXPECT_EQ(reco._theRecorder, nullptr);
    }
    // A busy device: 51 tries 100 ms apart, then the errors; no file.
    {
        TestWaveDevice busy = Device(0);
        busy.inOpenResult = MMSYSERR_ALLOCATED;
        AudioDevice device(busy);
        AudioReco r;
        CReco& reco = *r.reco;
        TestClock clock;
        std::vector<DWORD> sleeps;
        SetSleepObserver([&](DWORD ms) { sleeps.push_back(ms); });
        const auto before = r.sandbox.Folder().Snapshot();
        const CString previous = reco.m_WavFileName;
        reco.StartRecording();
        SetSleepObserver(nullptr);
        const auto traces = Traces(r.sink);
        EXPECT_EQ(TestWaveOpenCount(true), 51u);
        EXPECT_EQ(CountOf(traces, "W Can't opendev"), 50u);
        EXPECT_EQ(sleeps, std::vector<DWORD>(50, 100));
        EXPECT_EQ(CountOf(traces, "E Device Status Error..."), 1u);
        EXPECT_EQ(CountOf(traces, "E Recorder busy."), 1u);
        EXPECT_EQ(reco.m_Erreur, "Recorder busy.");
        std::u16string error;
        EXPECT_EQ(reco.GetError(&error), S_OK);
        EXPECT_EQ(error, u"Recorder busy.");
        EXPECT_EQ(r.sandbox.Folder().Snapshot(), before);
        EXPECT_EQ(reco.m_WavFileName, previous);
        LONG recording = 5;
        EXPECT_EQ(reco.IsRecording(&recording), S_OK);
        EXPECT_EQ(recording, 0);
        // The dump shows the recorder and its device's result.
        EXPECT_NE(std::string(reco.BuildStateDump().c_str()).find("\tDevice Status = 0x00000004 : "), std::string::npos);
    }
}

// The history: one table of moves over entries whose files exist or not.
TEST(CRecoAudio, History)
{
    AudioDevice device(Device(0));
    enum Op { back, forward, go };
    const struct {
        const char* name;
        std::vector<bool> exists;  // the entries' files
        LONG position;
        Op op;
        int goTo;
        HRESULT result;
        LONG res;          // *pRes of back and forward
        LONG newPosition;
        const char* trace;  // the warning, or ""
    } cases[] = {
        {"back at 0", {true, true}, 0, back, 0, S_FALSE, 0, 0, ""},
        {"back", {true, true, true}, 2, back, 0, S_OK, 1, 1, ""},
        {"back over deleted", {true, false, true}, 2, back, 0, S_OK, 1, 0, ""},
        {"back, earlier files deleted", {false, false, true}, 2, back, 0, S_FALSE, 0, 2,
         "Impossible de remonter dans l'historique... "},
        {"forward at the end", {true, true}, 1, forward, 0, S_FALSE, 0, 1, ""},
        {"forward", {true, false, true}, 0, forward, 0, S_OK, 1, 2, ""},
        {"forward, later files deleted", {true, false, false}, 0, forward, 0, S_FALSE, 0, 0,
         "Impossible d'avancer dans l'historique... "},
        {"go to a deleted entry", {true, false}, 0, go, 1, S_OK, 0, 1, "deleted"},
        {"go to", {true, true}, 0, go, 1, S_OK, 0, 1, ""},
        {"go past the end", {true, true}, 0, go, 2, S_FALSE, 0, 0, ""},
        {"go below 0", {true, true}, 1, go, -1, S_FALSE, 0, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioReco r;
        CReco& reco = *r.reco;
        std::vector<CString> files;
        for (size_t i = 0; i < c.exists.size(); ++i) {
            CString name;
            name.Format("%s~AT%d.wav", reco.m_WavesDir.c_str(), int(i));
            PutWave(name, "ab", 11025);
            reco.AddHistoryEntry(name);
            files.push_back(name);
        }
        for (size_t i = 0; i < c.exists.size(); ++i)
            if (!c.exists[i]) {
                ASSERT_TRUE(DeleteFile(files[i]));
            }
        reco.m_CurHistoryPos = c.position;
        reco.m_WavFileName = "unchanged";
        r.sink.Clear();
        LONG res = 7;
        HRESULT result = S_OK;
        switch (c.op) {
        case back: result = reco.HistoryBack(&res); break;
        case forward: result = reco.HistoryForward(&res); break;
        case go: result = reco.HistoryGoTo(c.goTo); break;
        }
        EXPECT_EQ(result, c.result);
        if (c.op != go) {
            EXPECT_EQ(res, c.res);
        }
        EXPECT_EQ(reco.m_CurHistoryPos, c.newPosition);
        const bool moved = c.result == S_OK;
        EXPECT_EQ(reco.m_WavFileName, moved ? files[size_t(c.newPosition)] : CString("unchanged"));
        std::vector<std::string> warnings;
        for (const std::string& t : Traces(r.sink))
            if (t[0] == 'W' || t[0] == 'E') warnings.push_back(t.substr(2));
        std::string expected = c.trace;
        if (expected == "deleted") expected = "Le fichier " + std::string(files[1].c_str()) + " de l'historique n'existe pas.";
        EXPECT_EQ(warnings, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
        LONG size = 0;
        EXPECT_EQ(reco.get_HistorySize(&size), S_OK);
        EXPECT_EQ(size, LONG(c.exists.size()));
    }
    // ReinitHistory deletes the files.
    AudioReco r;
    CReco& reco = *r.reco;
    const CString kept = reco.m_WavesDir + "~AT0.wav";
    PutWave(kept, "ab", 11025);
    reco.AddHistoryEntry(kept);
    EXPECT_EQ(reco.ReinitHistory(), S_OK);
    EXPECT_FALSE(FileExists(kept));
    EXPECT_EQ(reco.m_CurHistoryPos, -1);
    LONG size = 5;
    EXPECT_EQ(reco.get_HistorySize(&size), S_OK);
    EXPECT_EQ(size, 0);
}

TEST(CRecoAudio, SoundDurationAndFolders)
{
    AudioDevice device(Device(0));
    AudioReco r;
    CReco& reco = *r.reco;
    const TestFolder& folder = r.sandbox.Folder();
    PutWave(folder.Win("mono.wav"), Noise(22050), 11025);
    PutWave(folder.Win("stereo.wav"), Noise(44100), 11025, 2);
    PutWave(folder.Win("rate.wav"), Noise(22050), 22050);
    PutWave(folder.Win("empty.wav"), "", 11025);
    folder.Put("text.wav", "not a wave file");
    const struct {
        const char* name;
        const char* file;
        HRESULT result;
        int duration;
        const char* error;  // the start of the 'E' trace, or ""
    } cases[] = {
        {"mono 11025", "mono.wav", S_OK, 1000, ""},
        {"stereo", "stereo.wav", S_OK, 1000, ""},
        {"22050", "rate.wav", S_OK, 500, ""},
        {"empty data", "empty.wav", S_OK, 0, ""},
        {"missing", "missing.wav", S_FALSE, 2000, "<--- GetSoundDuration failed, file "},
        {"not a wave file", "text.wav", S_FALSE, 2000, "<--- GetSoundDuration Can't open sound "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r.sink.Clear();
        int duration = -1;
        EXPECT_EQ(reco.GetSoundDuration(ToBstr(folder.Win(c.file)), &duration), c.result);
        EXPECT_EQ(duration, c.duration);
        const auto traces = Traces(r.sink);
        EXPECT_EQ(HasPrefix(traces, std::string("E ") + c.error), *c.error != 0);
        EXPECT_EQ(HasPrefix(traces, "W Reco dump after error"), *c.error != 0);
    }
    // An empty name: the current history entry, else the current recording.
    reco.m_WavFileName = folder.Win("rate.wav");
    int duration = 0;
    EXPECT_EQ(reco.GetSoundDuration(u"", &duration), S_OK);
    EXPECT_EQ(duration, 500);
    reco.AddHistoryEntry(folder.Win("mono.wav"));
    EXPECT_EQ(reco.GetSoundDuration(u"", &duration), S_OK);
    EXPECT_EQ(duration, 1000);

    // The temporary folder, not the recordings folder, also after it moved.
    std::u16string dir;
    EXPECT_EQ(reco.GetTempDirectory(&dir), S_OK);
    EXPECT_EQ(FromBstr(dir), AddBackslash(GetTempDir()));
    EXPECT_NE(FromBstr(dir), reco.m_WavesDir);
    folder.MakeFolder("elsewhere");
    EXPECT_EQ(reco.SetTempDirectory(ToBstr(folder.Win("elsewhere"))), S_OK);
    EXPECT_EQ(reco.GetTempDirectory(&dir), S_OK);
    EXPECT_EQ(FromBstr(dir), AddBackslash(GetTempDir()));
}

TEST(CRecoAudio, Playback)
{
    const std::string input = Noise(11025);
    AudioDevice device(Device(0.2, input));
    AudioReco r;
    CReco& reco = *r.reco;
    const TestFolder& folder = r.sandbox.Folder();
    auto endEvents = [&] {
        const auto events = r.sink.Events();
        return size_t(std::count(events.begin(), events.end(), "EndOfDiffusion"));
    };

    // No player yet: StopPlaying says nothing.
    EXPECT_EQ(reco.StopPlaying(), S_OK);
    EXPECT_EQ(CountOf(Traces(r.sink), "W The Player set to NULL"), 0u);

    // After a recording, without history: the current recording plays.
    reco.StartRecording();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reco.StopRecording();
    const std::string recorded = DataOf(reco.m_WavFileName);
    ASSERT_GT(recorded.size(), 0u);
    r.sink.Clear();
    EXPECT_EQ(reco.Play(u""), S_OK);
    EXPECT_EQ(reco.m_Erreur, "OK");
    EXPECT_EQ(CountOf(Traces(r.sink), "E Play called without history"), 1u);
    ASSERT_TRUE(Eventually([&] { return endEvents() == 1; }));
    EXPECT_EQ(TestWaveOutput(), Normalized(recorded));
    // EndOfDiffusion comes on the player's thread.
    const auto threads = r.sink.Threads();
    const auto events = r.sink.Events();
    const size_t at = size_t(std::find(events.begin(), events.end(), "EndOfDiffusion") - events.begin());
    EXPECT_NE(threads[at], std::this_thread::get_id());

    // A 44100 Hz stereo file plays at its own rate and channels while recording is at 11025.
    const std::string stereo = Noise(44100 * 4 / 5, 3);
    PutWave(folder.Win("stereo.wav"), stereo, 44100, 2);
    EXPECT_EQ(reco.m_WavesDir.IsEmpty(), false);
    EXPECT_EQ(reco.Play(ToBstr(folder.Win("stereo.wav"))), S_OK);
    ASSERT_TRUE(Eventually([&] { return endEvents() == 2; }));
    WAVEFORMATEX played{};
    EXPECT_EQ(TestWaveOutput(&played), Normalized(stereo));
    EXPECT_EQ(played.nSamplesPerSec, 44100u);
    EXPECT_EQ(played.nChannels, 2u);
    EXPECT_EQ(reco.m_WaveFormatIn.nSamplesPerSec, 11025u);

    // Play while playing: the first stops, the second plays from its start.
    const std::string first = Noise(22050 * 2, 4), second = Noise(22050, 5);
    PutWave(folder.Win("first.wav"), first, 11025);
    PutWave(folder.Win("second.wav"), second, 11025);
    EXPECT_EQ(reco.Play(ToBstr(folder.Win("first.wav"))), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(reco.Play(ToBstr(folder.Win("second.wav"))), S_OK);
    ASSERT_TRUE(Eventually([&] { return endEvents() == 4; }));
    EXPECT_EQ(TestWaveOutput(), Normalized(second));

    // A file that cannot be read: S_FALSE, the error names it, nothing plays.
    r.sink.Clear();
    folder.Put("bad.wav", "RIFF");
    EXPECT_EQ(reco.Play(ToBstr(folder.Win("bad.wav"))), S_FALSE);
    EXPECT_NE(std::string(reco.m_Erreur.c_str()).find(folder.Win("bad.wav").str()), std::string::npos);
    EXPECT_EQ(reco.Play(ToBstr(folder.Win("missing.wav"))), S_FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(endEvents(), 0u);

    // With a player: StopPlaying always says it is gone.
    EXPECT_EQ(reco.StopPlaying(), S_OK);
    EXPECT_EQ(CountOf(Traces(r.sink), "W The Player set to NULL"), 1u);
    EXPECT_EQ(reco._thePlayer, nullptr);
}

// The output device held by another program for the whole wait, then free.
TEST(CRecoAudio, PlayerDeviceHeld)
{
    TestWaveDevice held = Device(0);
    held.outOpenResult = MMSYSERR_ALLOCATED;
    AudioDevice device(held);
    AudioReco r;
    CReco& reco = *r.reco;
    PutWave(r.sandbox.Folder().Win("a.wav"), Noise(2000), 11025);
    {
        TestClock clock;
        LONG ready = 5;
        EXPECT_EQ(reco.AttendrePlayerPret(&ready), S_OK);
        EXPECT_EQ(ready, 0);
        EXPECT_GE(TestWaveOpenCount(false), 300u);  // 10 ms apart for 3 s
        EXPECT_EQ(reco.Play(ToBstr(r.sandbox.Folder().Win("a.wav"))), S_FALSE);
        EXPECT_EQ(reco.m_Erreur, "Ouverture audio play impossible. Status du device MMRESULT = 4");
        EXPECT_EQ(CountOf(Traces(r.sink), "W Ouverture audio play impossible. Status du device MMRESULT = 4"), 1u);
    }
    SetTestWaveDevice(Device(0));
    LONG ready = 5;
    EXPECT_EQ(reco.AttendrePlayerPret(&ready), S_OK);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(CountOf(Traces(r.sink), "M <--- AttendrePlayerPret : true"), 1u);
}

// Stopping the engine stops the recording when recognition runs from the
// control's buffers, and only then.
TEST(CRecoAudio, StopEngineStopsRecording)
{
    AudioDevice device(Device(0.5, Noise(4000)));
    for (const LONG fromBuffers : {1, 0}) {
        SCOPED_TRACE(fromBuffers);
        AudioReco r;
        CReco& reco = *r.reco;
        reco.m_RecoDepuisBuffer = fromBuffers;
        reco.m_hAsr = 1;  // a recogniser (no engine library: its calls answer 0)
        reco.StartRecording();
        EXPECT_EQ(reco.FermerMoteur(), S_OK);
        LONG recording = 5;
        EXPECT_EQ(reco.IsRecording(&recording), S_OK);
        EXPECT_EQ(recording, fromBuffers ? 0 : 1);
        reco.StopRecording();
        reco.m_hAsr = 0;
    }
}
