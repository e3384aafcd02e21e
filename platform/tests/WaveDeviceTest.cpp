// Wave devices: the test device in memory (formats, opens refused, recording,
// reset, playback, pause) and ALSA over alsa-lib's "null" and "file" PCMs
// from a private configuration; events and thread priorities.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Synchronization.h"
#include "TestFolder.h"
#include "WaveDevice.h"

namespace {

// Byte rate and block align follow from 2 bytes per sample; for example, Pcm16(44100, 2) gives
// nAvgBytesPerSec 176400 and nBlockAlign 4, with cbSize 0.
WAVEFORMATEX Pcm16(DWORD rate, WORD channels = 1)
{
    return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * 2 * channels, WORD(2 * channels), 16, 0};
}

std::string Ramp(size_t bytes)
{
    std::string s(bytes, '\0');
    // The i / 256 term shifts each 256-byte run, so the pattern does not repeat every 256 bytes.
    // Byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF = 1, so a misplaced or repeated buffer
    // shows in a comparison.
    for (size_t i = 0; i < bytes; ++i) s[i] = char((i * 7 + i / 256) & 0xFF);
    return s;
}

// Buffers of one device, each of size bytes.
struct Buffers {
    // Each buffer starts filled with 0x55, so bytes the device did not write stay visible. The
    // headers point into memory's strings, so a string replaced later needs its header's lpData
    // set again.
    Buffers(size_t count, DWORD size) : memory(count, std::string(size, '\x55')), headers(count)
    {
        for (size_t i = 0; i < count; ++i) {
            headers[i] = WAVEHDR{};
            headers[i].lpData = memory[i].data();
            headers[i].dwBufferLength = size;
        }
    }
    std::vector<std::string> memory;
    std::vector<WAVEHDR> headers;
};

// Waits (a bounded number of event waits) until every header is done.
bool AllDone(HANDLE event, std::vector<WAVEHDR>& headers)
{
    // 500 waits of at most 100 ms bound the whole wait at about 50 seconds. The flags are checked
    // again after every wait, whatever the wait answered, so the event only shortens a round.
    for (int i = 0; i < 500; ++i) {
        bool all = true;
        for (const WAVEHDR& h : headers) all = all && (WaveHeaderFlags(&h) & WHDR_DONE);
        if (all) return true;
        (void)WaitForSingleObject(event, 100);
    }
    return false;
}

class TestDeviceScope {
public:
    // Installs the in-memory device for the scope and clears it on leaving, including when an
    // ASSERT returns early.
    explicit TestDeviceScope(const TestWaveDevice& device) { SetTestWaveDevice(device); }
    ~TestDeviceScope() { ClearTestWaveDevice(); }
};

}  // namespace

TEST(WaveDevice, TestDeviceOpens)
{
    TestWaveDevice busyOut;
    // Only outputs are refused with MMSYSERR_ALLOCATED; the "input held, output free" case opens
    // an input on the same device.
    busyOut.outOpenResult = MMSYSERR_ALLOCATED;
    TestWaveDevice failedIn;
    failedIn.inOpenResult = MMSYSERR_BADDEVICEID;
    TestWaveDevice only11025;
    only11025.rates = {11025};
    WAVEFORMATEX eightBit = Pcm16(11025);
    eightBit.wBitsPerSample = 8;
    eightBit.nBlockAlign = 1;
    const struct {
        const char* name;
        TestWaveDevice device;
        bool input;
        WAVEFORMATEX format;
        MMRESULT expected;
    } cases[] = {
        {"mono 11025 in", {}, true, Pcm16(11025), MMSYSERR_NOERROR},
        {"stereo 44100 out", {}, false, Pcm16(44100, 2), MMSYSERR_NOERROR},
        {"a rate the device lacks", only11025, true, Pcm16(22050), WAVERR_BADFORMAT},
        {"8 bits", {}, true, eightBit, WAVERR_BADFORMAT},
        {"output held by another program", busyOut, false, Pcm16(11025), MMSYSERR_ALLOCATED},
        {"input held, output free", busyOut, true, Pcm16(11025), MMSYSERR_NOERROR},
        {"input fails", failedIn, true, Pcm16(11025), MMSYSERR_BADDEVICEID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDeviceScope scope(c.device);
        EXPECT_EQ(c.input ? waveInOpen(nullptr, WAVE_MAPPER, &c.format, 0, 0, WAVE_FORMAT_QUERY)
                          : waveOutOpen(nullptr, WAVE_MAPPER, &c.format, 0, 0, WAVE_FORMAT_QUERY),
                  c.expected);
        // The handle starts non-null, so the check below proves that a failed open writes null.
        HWAVEIN device = reinterpret_cast<HWAVEIN>(1);
        const MMRESULT opened = c.input ? waveInOpen(&device, WAVE_MAPPER, &c.format, 0, 0, 0)
                                        : waveOutOpen(&device, WAVE_MAPPER, &c.format, 0, 0, 0);
        EXPECT_EQ(opened, c.expected);
        // The WAVE_FORMAT_QUERY call and the real open are both counted as opens of that
        // direction, hence 2.
        EXPECT_EQ(TestWaveOpenCount(c.input), 2u);
        if (opened != MMSYSERR_NOERROR) {
            EXPECT_EQ(device, nullptr);
            continue;
        }
        EXPECT_EQ(c.input ? waveInClose(device) : waveOutClose(device), MMSYSERR_NOERROR);
        // A second close of the same handle answers MMSYSERR_INVALHANDLE, because the first close
        // already ended it.
        EXPECT_EQ(c.input ? waveInClose(device) : waveOutClose(device), MMSYSERR_INVALHANDLE);
    }
    // The capability bits follow the device's rates.
    TestDeviceScope scope(only11025);
    WAVEINCAPS caps;
    ASSERT_EQ(waveInGetDevCaps(WAVE_MAPPER, &caps, sizeof caps), MMSYSERR_NOERROR);
    // With 11025 Hz as the only rate, only the 11 kHz 16-bit mono and stereo bits are set.
    EXPECT_EQ(caps.dwFormats, WAVE_FORMAT_1M16 | WAVE_FORMAT_1S16);
    // Replaces the device while scope is still alive; scope's destructor still clears it at the
    // end of the test.
    SetTestWaveDevice(TestWaveDevice{});
    ASSERT_EQ(waveInGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.dwFormats & (WAVE_FORMAT_1M16 | WAVE_FORMAT_2M16 | WAVE_FORMAT_4M16),
              WAVE_FORMAT_1M16 | WAVE_FORMAT_2M16 | WAVE_FORMAT_4M16);
    // Id 3 is refused with MMSYSERR_BADDEVICEID.
    EXPECT_EQ(waveInGetDevCaps(3, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}

// Recording: the input's bytes then silence; a reset gives the buffer being
// filled back with what it holds, the others empty.
TEST(WaveDevice, TestDeviceRecords)
{
    TestWaveDevice test;
    test.input = Ramp(3000);
    // pace 0 lets the device fill buffers at once after the start, with no real-time wait; the
    // paced run below sets it to 1.
    test.pace = 0;
    TestDeviceScope scope(test);
    const HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    const WAVEFORMATEX format = Pcm16(11025);
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT), 0u);
    Buffers b(4, 1000);
    for (WAVEHDR& h : b.headers) {
        // Adding a header before it is prepared is refused, and preparing sets WHDR_PREPARED
        // alone.
        ASSERT_EQ(waveInAddBuffer(in, &h, sizeof h), WAVERR_UNPREPARED);
        ASSERT_EQ(waveInPrepareHeader(in, &h, sizeof h), 0u);
        EXPECT_EQ(WaveHeaderFlags(&h), WHDR_PREPARED);
        ASSERT_EQ(waveInAddBuffer(in, &h, sizeof h), 0u);
    }
    // While buffers are queued, neither unprepare nor close is allowed; both answer
    // WAVERR_STILLPLAYING.
    EXPECT_EQ(waveInUnprepareHeader(in, &b.headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInClose(in), WAVERR_STILLPLAYING);
    // Nothing moves before the start.
    EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
    ASSERT_EQ(waveInStart(in), 0u);
    ASSERT_TRUE(AllDone(event, b.headers));
    std::string got;
    for (const WAVEHDR& h : b.headers) {
        EXPECT_EQ(h.dwBytesRecorded, 1000u);
        EXPECT_EQ(WaveHeaderFlags(&h), WHDR_PREPARED | WHDR_DONE);
        got.append(h.lpData, h.dwBytesRecorded);
    }
    // The 3000 input bytes fill three buffers of 1000 each. The fourth gets 1000 zero bytes of
    // silence, replacing its 0x55 fill.
    EXPECT_EQ(got, test.input + std::string(1000, '\0'));
    ASSERT_EQ(waveInReset(in), 0u);
    for (WAVEHDR& h : b.headers) ASSERT_EQ(waveInUnprepareHeader(in, &h, sizeof h), 0u);
    ASSERT_EQ(waveInClose(in), 0u);

    // Paced: a reset after about 30 ms of 20 ms buffers.
    test.pace = 1;
    SetTestWaveDevice(test);
    ASSERT_EQ(waveInOpen(&in, 0, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT), 0u);
    // 11025 Hz mono 16-bit is 22050 bytes a second, so 440 bytes is just under 20 ms, and an even
    // count keeps whole samples.
    Buffers paced(5, 440);  // 20 ms each
    for (WAVEHDR& h : paced.headers) {
        ASSERT_EQ(waveInPrepareHeader(in, &h, sizeof h), 0u);
        ASSERT_EQ(waveInAddBuffer(in, &h, sizeof h), 0u);
    }
    ASSERT_EQ(waveInStart(in), 0u);
    // About 30 ms lets one buffer fill and a second start before the reset.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(waveInReset(in), 0u);
    DWORD total = 0;
    got.clear();
    for (const WAVEHDR& h : paced.headers) {
        EXPECT_TRUE(WaveHeaderFlags(&h) & WHDR_DONE);
        EXPECT_EQ(h.dwBytesRecorded % 2, 0u);
        total += h.dwBytesRecorded;
        got.append(h.lpData, h.dwBytesRecorded);
    }
    // All five buffers together hold 2200 bytes, so a total below that shows the reset cut
    // recording short. Each buffer's count stays even, in whole 16-bit samples.
    EXPECT_LT(total, 2200u);
    // The buffers, joined in order, hold the start of the input with no gap or repeat.
    EXPECT_EQ(got, test.input.substr(0, total));
    // After 30 ms the last buffer has not been reached, so the reset returns it with 0 bytes.
    EXPECT_EQ(paced.headers.back().dwBytesRecorded, 0u);
    ASSERT_EQ(waveInClose(in), 0u);
    CloseHandle(event);
}

// Playback: the buffers in order into the output, nothing while paused.
TEST(WaveDevice, TestDevicePlays)
{
    TestWaveDevice test;
    test.pace = 0;
    TestDeviceScope scope(test);
    const HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    const WAVEFORMATEX format = Pcm16(44100, 2);
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT), 0u);
    // Paused before any write, so the buffers queue but nothing plays until waveOutRestart.
    ASSERT_EQ(waveOutPause(out), 0u);
    // Each 1764-byte buffer is 10 ms at 44100 Hz stereo 16-bit, which is 176400 bytes a second.
    const std::string sound = Ramp(4 * 1764);
    Buffers b(4, 1764);
    for (size_t i = 0; i < 4; ++i) {
        // The assignment replaces the string's bytes, so lpData is pointed at them again before
        // the header is prepared.
        b.memory[i] = sound.substr(i * 1764, 1764);
        b.headers[i].lpData = b.memory[i].data();
        ASSERT_EQ(waveOutPrepareHeader(out, &b.headers[i], sizeof(WAVEHDR)), 0u);
        ASSERT_EQ(waveOutWrite(out, &b.headers[i], sizeof(WAVEHDR)), 0u);
    }
    // While paused, the event stays unsignalled and the first buffer is not done.
    EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
    EXPECT_FALSE(WaveHeaderFlags(&b.headers[0]) & WHDR_DONE);
    ASSERT_EQ(waveOutRestart(out), 0u);
    ASSERT_TRUE(AllDone(event, b.headers));
    EXPECT_EQ(TestWaveOutput(), "");  // collected at the close
    ASSERT_EQ(waveOutClose(out), 0u);
    WAVEFORMATEX played{};
    // After the close, the output holds the four buffers in order, along with the format they were
    // played in.
    EXPECT_EQ(TestWaveOutput(&played), sound);
    EXPECT_EQ(played.nSamplesPerSec, 44100u);
    EXPECT_EQ(played.nChannels, 2u);
    CloseHandle(event);
}

// alsa-lib without a card: its "null" PCM, and "file" PCMs that write what
// is played and read a raw file for capture (unpaced: only bytes are checked).
TEST(WaveDevice, Alsa)
{
    TestFolder folder;
    // 22050 bytes is one second at 11025 Hz mono 16-bit.
    const std::string in = Ramp(22050);
    folder.Put("in.raw", in);
    // A private alsa-lib configuration: "play" writes what is played into out.raw through the null
    // PCM, and "rec" reads in.raw as its captured input.
    folder.Put("asound.conf", "pcm.null { type null }\n"
                              "pcm.play { type file slave.pcm \"null\" file \"" + folder.Linux("out.raw") +
                                  "\" format \"raw\" }\n"
                                  "pcm.rec { type file slave.pcm \"null\" file \"/dev/null\" infile \"" +
                                  folder.Linux("in.raw") + "\" format \"raw\" }\n");
    ::setenv("ALSA_CONFIG_PATH", folder.Linux("asound.conf").c_str(), 1);
    const HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    const WAVEFORMATEX format = Pcm16(11025);

    // "null": open, start, reset, close.
    ::setenv("VELMORA_ALSA_DEVICE", "null", 1);
    {
        HWAVEIN dev = nullptr;
        ASSERT_EQ(waveInOpen(&dev, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT), 0u);
        Buffers b(3, 440);
        for (WAVEHDR& h : b.headers) {
            ASSERT_EQ(waveInPrepareHeader(dev, &h, sizeof h), 0u);
            ASSERT_EQ(waveInAddBuffer(dev, &h, sizeof h), 0u);
        }
        ASSERT_EQ(waveInStart(dev), 0u);
        // A reset straight after the start returns every queued buffer as done, even though the
        // null PCM has produced nothing.
        ASSERT_EQ(waveInReset(dev), 0u);
        for (WAVEHDR& h : b.headers) EXPECT_TRUE(WaveHeaderFlags(&h) & WHDR_DONE);
        ASSERT_EQ(waveInClose(dev), 0u);
        HWAVEOUT out = nullptr;
        ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT), 0u);
        ASSERT_EQ(waveOutReset(out), 0u);
        ASSERT_EQ(waveOutClose(out), 0u);
    }

    // "play": one second played arrives whole, zeros after it at most.
    ::setenv("VELMORA_ALSA_DEVICE", "play", 1);
    {
        HWAVEOUT out = nullptr;
        ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT), 0u);
        // 25 buffers of 882 bytes are exactly the 22050 bytes of in, 40 ms each.
        Buffers b(25, 882);
        for (size_t i = 0; i < 25; ++i) {
            b.memory[i] = in.substr(i * 882, 882);
            b.headers[i].lpData = b.memory[i].data();
            ASSERT_EQ(waveOutPrepareHeader(out, &b.headers[i], sizeof(WAVEHDR)), 0u);
            ASSERT_EQ(waveOutWrite(out, &b.headers[i], sizeof(WAVEHDR)), 0u);
        }
        ASSERT_TRUE(AllDone(event, b.headers));
        ASSERT_EQ(waveOutClose(out), 0u);
        const std::string played = folder.Get("out.raw");
        // The file PCM may add zeros after the data, so only the first in.size() bytes are
        // compared, and any bytes past them must be zero.
        ASSERT_GE(played.size(), in.size());
        EXPECT_EQ(played.substr(0, in.size()), in);
        EXPECT_EQ(played.find_first_not_of('\0', in.size()), std::string::npos);
    }

    // "rec": the raw file comes back as the first bytes recorded.
    ::setenv("VELMORA_ALSA_DEVICE", "rec", 1);
    {
        HWAVEIN dev = nullptr;
        ASSERT_EQ(waveInOpen(&dev, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT), 0u);
        // 10 buffers of 2000 bytes take 20000 bytes, fewer than the 22050 in the file, so every
        // recorded byte comes from it.
        Buffers b(10, 2000);
        for (WAVEHDR& h : b.headers) {
            ASSERT_EQ(waveInPrepareHeader(dev, &h, sizeof h), 0u);
            ASSERT_EQ(waveInAddBuffer(dev, &h, sizeof h), 0u);
        }
        ASSERT_EQ(waveInStart(dev), 0u);
        ASSERT_TRUE(AllDone(event, b.headers));
        std::string got;
        for (const WAVEHDR& h : b.headers) got.append(h.lpData, h.dwBytesRecorded);
        EXPECT_EQ(got, in.substr(0, 20000));
        ASSERT_EQ(waveInClose(dev), 0u);
    }
    // A device that does not exist.
    ::setenv("VELMORA_ALSA_DEVICE", "nosuchdevice", 1);
    HWAVEIN none = nullptr;
    // An ALSA device name the configuration lacks fails the open with MMSYSERR_BADDEVICEID.
    EXPECT_EQ(waveInOpen(&none, WAVE_MAPPER, &format, 0, 0, 0), MMSYSERR_BADDEVICEID);
    ::unsetenv("VELMORA_ALSA_DEVICE");
    ::unsetenv("ALSA_CONFIG_PATH");
    CloseHandle(event);
}

TEST(WaveDevice, EventsAndPriorities)
{
    // Auto-reset and created signalled: one wait takes the signal. Two sets in a row still leave
    // only one signal for the waits that follow.
    const HANDLE autoReset = CreateEvent(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(autoReset));
    ASSERT_TRUE(SetEvent(autoReset));
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT);
    // Manual-reset: the signal survives any number of waits until ResetEvent clears it.
    const HANDLE manual = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    // Named events are refused with a null handle.
    EXPECT_EQ(CreateEvent(nullptr, FALSE, FALSE, "named"), nullptr);
    // A set from another thread ends a wait.
    std::thread setter([&] { SetEvent(autoReset); });
    // The 10-second bound only limits a hang; the setter's SetEvent ends the wait.
    EXPECT_EQ(WaitForSingleObject(autoReset, 10000), WAIT_OBJECT_0);
    setter.join();
    EXPECT_FALSE(SetEvent(nullptr));
    CloseHandle(autoReset);
    CloseHandle(manual);

    // Priorities: every level is accepted (raising may be refused by the
    // system, which is no error); another level is.
    const HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    // A thread created suspended starts at normal priority.
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    for (int level : {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                      THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL}) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(SetThreadPriority(thread, level));
        EXPECT_EQ(GetThreadPriority(thread), level);
    }
    // 3 is not one of the levels above, so it is refused.
    EXPECT_FALSE(SetThreadPriority(thread, 3));
    // Resumed only after the priority checks, so the thread cannot end during them; its routine
    // then returns 0 at once.
    ResumeThread(thread);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
    // A null handle answers THREAD_PRIORITY_ERROR_RETURN.
    EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
}
