/*
 * Implements the wave input and output calls over two backends behind WaveStream: an ALSA PCM
 * handle, or an in-memory stream while a test device is set. Open checks the format, picks the
 * backend through OpenStream, then builds a WaveDevice whose worker thread is already running when
 * its pointer goes into g_devices; every later call checks the handle against that list first. The
 * worker takes queued headers in order and moves each in chunks through the stream with the device
 * lock released. When a buffer ends, Done clears WHDR_INQUEUE, sets WHDR_DONE and signals the
 * event. Reset and the destructor coordinate with the worker through the same lock and condition
 * variable.
 */
#include "WaveDevice.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "Synchronization.h"
#include "ThreadSafety.h"

namespace {

// --- Backends: one stream of a device ----------------------------------------------

class WaveStream {
public:
    virtual ~WaveStream() = default;
    // Moves bytes (whole frames) to or from the device; false on a failure
    // that ends the transfer of this buffer.
    virtual bool Transfer(char* bytes, DWORD count) = 0;
    // The transfer stops: what is in flight is dropped.
    virtual void Stop() = 0;
    // The last bytes are played out before the close.
    virtual void Drain() {}
    // A transfer starts after an idle time (the pace counts from here).
    virtual void Resume() {}
};

// The test device.
Mutex g_testLock;
// Set while tests replace ALSA; OpenStream works from a copy of it taken by TestDeviceInUse.
std::optional<TestWaveDevice> g_test GUARDED_BY(g_testLock);
// What the last destroyed output TestStream collected; each one replaces it.
std::string g_testOutput GUARDED_BY(g_testLock);
WAVEFORMATEX g_testOutputFormat GUARDED_BY(g_testLock) = {};
// Opens tried, index 0 for input and 1 for output; OpenStream counts them before any check, so
// refused and query opens count too.
DWORD g_testOpens[2] GUARDED_BY(g_testLock) = {0, 0};

// Reports whether a test device is set and, with copy, hands back a snapshot taken under the lock,
// so a concurrent SetTestWaveDevice cannot change it halfway.
bool TestDeviceInUse(TestWaveDevice* copy)
{
    MutexLock hold(g_testLock);
    if (!g_test) return false;
    if (copy) *copy = *g_test;
    return true;
}

class TestStream : public WaveStream {
public:
    TestStream(bool capture, const WAVEFORMATEX& format, const TestWaveDevice& device)
        : m_capture(capture), m_format(format), m_input(device.input), m_pace(device.pace)
    {
        Resume();
    }
    // Only output streams publish, and at destruction, so TestWaveOutput holds what the last
    // closed output played.
    ~TestStream() override
    {
        if (m_capture) return;
        MutexLock hold(g_testLock);
        g_testOutput = m_output;
        g_testOutputFormat = m_format;
    }

    bool Transfer(char* bytes, DWORD count) override
    {
        m_position += count;
        if (m_pace > 0) {
            // Sleeps until the stream's byte position, in real time scaled by pace, has passed
            // since Resume. Example: 16-bit stereo at 44100 Hz gives 176400 bytes per second;
            // after 17640 bytes and pace 1.0 the call returns 0.1 s after the start, with pace 0.5
            // after 0.05 s.
            const double seconds = double(m_position) / m_format.nAvgBytesPerSec * m_pace;
            std::this_thread::sleep_until(m_start + std::chrono::duration<double>(seconds));
        }
        if (!m_capture) {
            m_output.append(bytes, count);
            return true;
        }
        // m_read advances by count even past the input's end, so at is clamped. Example: 100 input
        // bytes, m_read 80, count 50 copies 20 bytes and zeroes 30; the next call finds at 100 and
        // gives silence only.
        const size_t at = std::min(m_read, m_input.size());
        const size_t from = std::min<size_t>(count, m_input.size() - at);
        std::memcpy(bytes, m_input.data() + at, from);
        std::memset(bytes + from, 0, count - from);
        m_read += count;
        return true;
    }
    void Stop() override {}
    // Restarts the pacing clock, so after an idle time the stream does not rush to catch up with
    // the time that passed.
    void Resume() override
    {
        m_start = std::chrono::steady_clock::now();
        m_position = 0;
    }

private:
    const bool m_capture;
    const WAVEFORMATEX m_format;
    const std::string m_input;
    const double m_pace;
    // Offset into m_input of the next capture read; may exceed its size.
    size_t m_read = 0;
    std::string m_output;
    std::chrono::steady_clock::time_point m_start;
    // Bytes moved since the last Resume; the pacing counts from it.
    ULONGLONG m_position = 0;
};

// Error handler that discards every message alsa-lib would print.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The environment variable's device when set and non-empty, else "default".
const char* AlsaDeviceName()
{
    const char* name = std::getenv("VELMORA_ALSA_DEVICE");
    return name && *name ? name : "default";
}

// snd_pcm_open returns a negative errno: busy or try-again reads as already allocated, out of
// memory as no memory, anything else as a bad device id.
MMRESULT AlsaOpenResult(int error)
{
    switch (-error) {
    case EBUSY:
    case EAGAIN: return MMSYSERR_ALLOCATED;
    case ENOMEM: return MMSYSERR_NOMEM;
    default: return MMSYSERR_BADDEVICEID;
    }
}

class AlsaStream : public WaveStream {
public:
    // m_frame is nBlockAlign, bytes per interleaved frame; FormatSupported makes it 2 or 4.
    explicit AlsaStream(snd_pcm_t* pcm, const WAVEFORMATEX& format) : m_pcm(pcm), m_frame(format.nBlockAlign) {}
    ~AlsaStream() override { snd_pcm_close(m_pcm); }

    bool Transfer(char* bytes, DWORD count) override
    {
        // Works in whole frames: a trailing partial frame is not moved. Example: 1766 bytes of
        // stereo (4-byte frames) move 441 frames and leave 2 bytes.
        snd_pcm_uframes_t left = count / m_frame;
        while (left > 0) {
            // readi and writei may move fewer frames than asked, so the loop advances by what was
            // moved until all are done.
            const snd_pcm_sframes_t moved = m_capture() ? snd_pcm_readi(m_pcm, bytes, left) : snd_pcm_writei(m_pcm, bytes, left);
            if (moved < 0) {
                // Recovery from an underrun, overrun or suspend is tried silently and the transfer
                // retried; if recovery fails the buffer ends, and the worker gives it back as
                // done.
                if (snd_pcm_recover(m_pcm, int(moved), 1) < 0) return false;
                continue;
            }
            bytes += moved * m_frame;
            left -= snd_pcm_uframes_t(moved);
        }
        return true;
    }
    // Dropping discards the frames in flight; preparing again leaves the handle ready for the next
    // transfer without a new open.
    void Stop() override
    {
        snd_pcm_drop(m_pcm);
        snd_pcm_prepare(m_pcm);
    }
    void Drain() override
    {
        // Playback only: blocks until the queued frames are played; capture has nothing to play
        // out.
        if (!m_capture()) snd_pcm_drain(m_pcm);
    }

private:
    // The direction comes from the handle itself, so the stream keeps no flag of its own.
    bool m_capture() const { return snd_pcm_stream(m_pcm) == SND_PCM_STREAM_CAPTURE; }

    snd_pcm_t* m_pcm;
    const DWORD m_frame;
};

// Only 16-bit PCM, mono or stereo, with nBlockAlign matching the channels (4 for stereo), at 1000
// to 192000 Hz; a null format fails.
bool FormatSupported(const WAVEFORMATEX* f)
{
    return f && f->wFormatTag == WAVE_FORMAT_PCM && (f->nChannels == 1 || f->nChannels == 2) && f->wBitsPerSample == 16 &&
           f->nBlockAlign == 2 * f->nChannels && f->nSamplesPerSec >= 1000 && f->nSamplesPerSec <= 192000;
}

// The stream of an open, or the result that refuses it; query only tries.
MMRESULT OpenStream(bool capture, const WAVEFORMATEX* format, bool query, std::unique_ptr<WaveStream>& stream)
{
    TestWaveDevice test;
    const bool testDevice = TestDeviceInUse(&test);
    if (testDevice) {
        MutexLock hold(g_testLock);
        ++g_testOpens[capture ? 0 : 1];
    }
    // The format is checked before either backend, so tests and ALSA refuse the same formats the
    // same way.
    if (!FormatSupported(format)) return WAVERR_BADFORMAT;
    if (testDevice) {
        // The test device's configured refusal for this direction, for example MMSYSERR_ALLOCATED
        // to act as a device held elsewhere.
        const MMRESULT refused = capture ? test.inOpenResult : test.outOpenResult;
        if (refused != MMSYSERR_NOERROR) return refused;
        // A rate missing from the test's list fails as a bad format, as a real device would refuse
        // it.
        if (std::find(test.rates.begin(), test.rates.end(), format->nSamplesPerSec) == test.rates.end())
            return WAVERR_BADFORMAT;
        if (!query) stream = std::make_unique<TestStream>(capture, *format, test);
        return MMSYSERR_NOERROR;
    }
    // alsa-lib's own messages stay out of the program's output: the results say it.
    static const bool quiet = [] {
        // A function-local static initializes once per process and thread-safely, installing the
        // handler before the first snd_pcm_open.
        snd_lib_error_set_handler(&QuietAlsa);
        return true;
    }();
    (void)quiet;
    snd_pcm_t* pcm = nullptr;
    // Flags 0 opens in blocking mode, so Transfer waits on the device.
    const int opened = snd_pcm_open(&pcm, AlsaDeviceName(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, 0);
    if (opened < 0) return AlsaOpenResult(opened);
    // No resampling: the device takes the rate or refuses it.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, format->nChannels,
                           format->nSamplesPerSec, 0, 100000) < 0) {
        // Closed here so a refused format leaves no handle open.
        snd_pcm_close(pcm);
        return WAVERR_BADFORMAT;
    }
    // A query opens and configures the real device to prove the format, then closes it.
    if (query) {
        snd_pcm_close(pcm);
        return MMSYSERR_NOERROR;
    }
    stream = std::make_unique<AlsaStream>(pcm, *format);
    return MMSYSERR_NOERROR;
}

// Header flags go through atomic_ref because the worker changes them while the caller may read
// them through WaveHeaderFlags.
std::atomic_ref<DWORD> Flags(WAVEHDR* header) { return std::atomic_ref<DWORD>(header->dwFlags); }

}  // namespace

// --- The device: its queue of buffers and the thread that moves them --------------------

struct WaveDevice {
    WaveDevice(bool capture, const WAVEFORMATEX& format, HANDLE event, std::unique_ptr<WaveStream> stream)
        : capture(capture), format(format), event(event), stream(std::move(stream))
    {
        // Chunks of 10 ms: a reset waits at most one of them.
        chunk = std::max<DWORD>(format.nBlockAlign, format.nAvgBytesPerSec / 100 / format.nBlockAlign * format.nBlockAlign);
        // Output plays as soon as buffers arrive; input waits for waveInStart.
        running = !capture;
        // Started last, after every member is initialized, because Run reads them at once.
        worker = std::thread([this] { Run(); });
    }
    // Setting closing wakes the worker, which returns at its next check, at most one chunk later;
    // the join comes before Drain so no Transfer runs alongside it.
    ~WaveDevice()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            closing = true;
        }
        changed.notify_all();
        worker.join();
        stream->Drain();
    }

    void Run()
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            if (closing) return;
            // Resume is called only after a wait, so buffers queued back to back share one pacing
            // clock.
            if (!running || queue.empty() || resetting) {
                changed.wait(hold, [&] { return closing || (running && !queue.empty() && !resetting); });
                if (closing) return;
                stream->Resume();
            }
            WAVEHDR* header = queue.front();
            // Marks a transfer in progress outside the lock; Reset waits until it is cleared.
            current = header;
            bool failed = false;
            // The flags are checked at each chunk, so pause, reset and close take effect at chunk
            // boundaries; progress survives a pause, and the buffer continues where it stopped.
            while (progress < header->dwBufferLength && !resetting && !closing && running) {
                const DWORD n = std::min(chunk, header->dwBufferLength - progress);
                char* at = header->lpData + progress;
                // The lock is released while the device blocks, so Add, SetRunning and Reset can
                // proceed meanwhile.
                hold.unlock();
                failed = !stream->Transfer(at, n);
                hold.lock();
                if (failed) break;
                progress += n;
            }
            current = nullptr;
            // Paused, closing or reset: the buffer stays for the reset to give back.
            if (failed || progress == header->dwBufferLength) {
                // A failed buffer is also given back, with progress holding the bytes moved before
                // the failure.
                queue.pop_front();
                Done(header);
            }
            // Wakes a Reset waiting for current to become null.
            changed.notify_all();
        }
    }

    // Gives the front buffer back; under the lock.
    void Done(WAVEHDR* header)
    {
        // Capture reports how much was filled; progress is then zeroed so the next front buffer
        // starts at 0.
        if (capture) header->dwBytesRecorded = progress;
        progress = 0;
        // WHDR_INQUEUE is cleared before WHDR_DONE is set, so a caller that sees DONE can requeue
        // or unprepare the header at once.
        Flags(header).fetch_and(~WHDR_INQUEUE);
        Flags(header).fetch_or(WHDR_DONE);
        if (event) SetEvent(event);
    }

    MMRESULT Reset()
    {
        std::unique_lock<std::mutex> hold(lock);
        // Keeps Run from starting or continuing a buffer until the reset ends.
        resetting = true;
        // Waits for the chunk in transfer to finish, at most one chunk of about 10 ms.
        changed.wait(hold, [&] { return current == nullptr; });
        stream->Stop();
        // The front buffer with what it holds, the others empty.
        while (!queue.empty()) {
            WAVEHDR* header = queue.front();
            queue.pop_front();
            Done(header);
        }
        // Capture stays stopped until the next waveInStart; output keeps its paused or playing
        // state.
        if (capture) running = false;
        resetting = false;
        changed.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Add(WAVEHDR* header)
    {
        if (!header || !header->lpData) return MMSYSERR_INVALPARAM;
        const DWORD flags = Flags(header).load();
        // A header must be prepared and not already queued.
        if (!(flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
        if (flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
        if (capture) header->dwBytesRecorded = 0;
        // DONE is cleared and INQUEUE set before the header is queued, so the worker never holds a
        // header that lacks INQUEUE.
        Flags(header).store((flags & ~WHDR_DONE) | WHDR_INQUEUE);
        {
            std::lock_guard<std::mutex> hold(lock);
            queue.push_back(header);
        }
        changed.notify_all();
        return MMSYSERR_NOERROR;
    }

    // Start, pause and restart: clearing it stops the worker at the next chunk boundary with the
    // front buffer kept.
    MMRESULT SetRunning(bool on)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            running = on;
        }
        changed.notify_all();
        return MMSYSERR_NOERROR;
    }

    // Close refuses while this is true; Reset empties the queue.
    bool Busy()
    {
        std::lock_guard<std::mutex> hold(lock);
        return !queue.empty();
    }

    const bool capture;
    const WAVEFORMATEX format;
    // May be null, in which case Done signals nothing.
    const HANDLE event;
    std::unique_ptr<WaveStream> stream;
    DWORD chunk = 0;

    std::mutex lock;
    std::condition_variable changed;
    std::deque<WAVEHDR*> queue;
    WAVEHDR* current = nullptr;  // being moved outside the lock
    DWORD progress = 0;          // bytes of the front buffer moved
    bool running = false;        // input started, output not paused
    // True for the whole of a Reset.
    bool resetting = false;
    bool closing = false;
    std::thread worker;
};

namespace {

Mutex g_devicesLock;
// The open devices: a handle is checked against them before use.
std::vector<WaveDevice*> g_devices GUARDED_BY(g_devicesLock);

// A handle is valid only while listed; a closed pointer is only compared, never dereferenced here.
bool Known(WaveDevice* device)
{
    MutexLock hold(g_devicesLock);
    return device && std::find(g_devices.begin(), g_devices.end(), device) != g_devices.end();
}

MMRESULT Open(bool capture, WaveDevice** device, UINT id, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD flags)
{
    const bool query = (flags & WAVE_FORMAT_QUERY) != 0;
    // A query may pass no device pointer; any other open needs one.
    if (!query && !device) return MMSYSERR_INVALPARAM;
    // Cleared first, so every failure leaves the caller's handle null.
    if (device) *device = nullptr;
    // One device each way: id 0 or WAVE_MAPPER.
    if (id != 0 && id != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
    if ((flags & ~(WAVE_FORMAT_QUERY | CALLBACK_EVENT)) != 0) return MMSYSERR_INVALFLAG;
    // The callback is an event handle only with CALLBACK_EVENT; without it nothing is signalled.
    const HANDLE event = (flags & CALLBACK_EVENT) ? reinterpret_cast<HANDLE>(callback) : nullptr;
    std::unique_ptr<WaveStream> stream;
    const MMRESULT result = OpenStream(capture, format, query, stream);
    if (result != MMSYSERR_NOERROR || query) return result;
    // Made only after the stream opened, so a failed open starts no thread.
    auto* made = new WaveDevice(capture, *format, event, std::move(stream));
    {
        MutexLock hold(g_devicesLock);
        g_devices.push_back(made);
    }
    *device = made;
    return MMSYSERR_NOERROR;
}

MMRESULT Close(WaveDevice* device)
{
    if (!Known(device)) return MMSYSERR_INVALHANDLE;
    // Buffers still queued block the close; the caller resets first.
    if (device->Busy()) return WAVERR_STILLPLAYING;
    {
        MutexLock hold(g_devicesLock);
        // Unlisted before deletion, so later calls with this handle fail Known.
        g_devices.erase(std::find(g_devices.begin(), g_devices.end(), device));
    }
    delete device;
    return MMSYSERR_NOERROR;
}

// Only flips WHDR_PREPARED; the device is checked but the header is not tied to it, and preparing
// a queued header is allowed.
MMRESULT Prepare(WaveDevice* device, WAVEHDR* header, UINT size, bool prepare)
{
    if (!Known(device)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    const DWORD flags = Flags(header).load();
    if (!prepare && (flags & WHDR_INQUEUE)) return WAVERR_STILLPLAYING;
    Flags(header).store(prepare ? (flags | WHDR_PREPARED) : (flags & ~WHDR_PREPARED));
    return MMSYSERR_NOERROR;
}

// Probes each of the three rates in mono and stereo with a query open and sets the bit of each
// that would open. Example: a device taking only 44100 Hz stereo yields WAVE_FORMAT_4S16. With the
// test device each call counts six opens.
MMRESULT Caps(bool capture, UINT id, DWORD& formats)
{
    if (id != 0 && id != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
    formats = 0;
    const struct {
        DWORD rate, mono, stereo;
    } bits[] = {{11025, WAVE_FORMAT_1M16, WAVE_FORMAT_1S16},
                {22050, WAVE_FORMAT_2M16, WAVE_FORMAT_2S16},
                {44100, WAVE_FORMAT_4M16, WAVE_FORMAT_4S16}};
    for (const auto& b : bits)
        for (WORD channels : {1, 2}) {
            // Fields in order: PCM, channels, rate, rate * 2 * channels bytes per second, block
            // align, 16 bits, no extra bytes.
            const WAVEFORMATEX f{WAVE_FORMAT_PCM, channels, b.rate, b.rate * 2 * channels, WORD(2 * channels), 16, 0};
            std::unique_ptr<WaveStream> none;
            if (OpenStream(capture, &f, true, none) == MMSYSERR_NOERROR) formats |= channels == 1 ? b.mono : b.stereo;
        }
    return MMSYSERR_NOERROR;
}

}  // namespace

DWORD WaveHeaderFlags(const WAVEHDR* header)
{
    // atomic_ref needs a non-const object, hence the cast; the load pairs with the worker's atomic
    // writes.
    return std::atomic_ref<DWORD>(const_cast<WAVEHDR*>(header)->dwFlags).load();
}

UINT waveInGetNumDevs() { return 1; }

MMRESULT waveInGetDevCaps(UINT device, WAVEINCAPS* caps, UINT size)
{
    if (!caps || size < sizeof(WAVEINCAPS)) return MMSYSERR_INVALPARAM;
    *caps = WAVEINCAPS{};
    // strncpy into the zeroed struct stops one byte short, so the name stays terminated.
    std::strncpy(caps->szPname, TestDeviceInUse(nullptr) ? "Test device" : AlsaDeviceName(), sizeof caps->szPname - 1);
    // Two channels are reported whatever the probe found.
    caps->wChannels = 2;
    return Caps(true, device, caps->dwFormats);
}

MMRESULT waveInOpen(HWAVEIN* device, UINT id, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR, DWORD flags)
{
    return Open(true, device, id, format, callback, flags);
}

MMRESULT waveInPrepareHeader(HWAVEIN device, WAVEHDR* header, UINT size) { return Prepare(device, header, size, true); }
MMRESULT waveInUnprepareHeader(HWAVEIN device, WAVEHDR* header, UINT size) { return Prepare(device, header, size, false); }

MMRESULT waveInAddBuffer(HWAVEIN device, WAVEHDR* header, UINT size)
{
    if (!Known(device)) return MMSYSERR_INVALHANDLE;
    if (size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    return device->Add(header);
}

// Only sets running; buffers added before the start are taken then.
MMRESULT waveInStart(HWAVEIN device) { return Known(device) ? device->SetRunning(true) : MMSYSERR_INVALHANDLE; }
MMRESULT waveInReset(HWAVEIN device) { return Known(device) ? device->Reset() : MMSYSERR_INVALHANDLE; }
MMRESULT waveInClose(HWAVEIN device) { return Close(device); }

MMRESULT waveInGetMixerId(HWAVEIN device, UINT* mixer)
{
    if (!Known(device)) return MMSYSERR_INVALHANDLE;
    // Every known device reports mixer 0.
    if (mixer) *mixer = 0;
    return MMSYSERR_NOERROR;
}

UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutGetDevCaps(UINT device, WAVEOUTCAPS* caps, UINT size)
{
    if (!caps || size < sizeof(WAVEOUTCAPS)) return MMSYSERR_INVALPARAM;
    *caps = WAVEOUTCAPS{};
    std::strncpy(caps->szPname, TestDeviceInUse(nullptr) ? "Test device" : AlsaDeviceName(), sizeof caps->szPname - 1);
    caps->wChannels = 2;
    return Caps(false, device, caps->dwFormats);
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT id, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR, DWORD flags)
{
    return Open(false, device, id, format, callback, flags);
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) { return Prepare(device, header, size, true); }
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) { return Prepare(device, header, size, false); }

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    if (!Known(device)) return MMSYSERR_INVALHANDLE;
    if (size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    return device->Add(header);
}

MMRESULT waveOutPause(HWAVEOUT device) { return Known(device) ? device->SetRunning(false) : MMSYSERR_INVALHANDLE; }
MMRESULT waveOutRestart(HWAVEOUT device) { return Known(device) ? device->SetRunning(true) : MMSYSERR_INVALHANDLE; }
MMRESULT waveOutReset(HWAVEOUT device) { return Known(device) ? device->Reset() : MMSYSERR_INVALHANDLE; }
MMRESULT waveOutClose(HWAVEOUT device) { return Close(device); }

// Both handle types are WaveDevice*, so the input's check serves.
MMRESULT waveOutGetMixerId(HWAVEOUT device, UINT* mixer) { return waveInGetMixerId(device, mixer); }

// Resets the collected output, its format and both open counts along with the device.
void SetTestWaveDevice(const TestWaveDevice& device)
{
    MutexLock hold(g_testLock);
    g_test = device;
    g_testOutput.clear();
    g_testOutputFormat = WAVEFORMATEX{};
    g_testOpens[0] = g_testOpens[1] = 0;
}

// The last output format and the open counts stay readable after clearing.
void ClearTestWaveDevice()
{
    MutexLock hold(g_testLock);
    g_test.reset();
    g_testOutput.clear();
}

std::string TestWaveOutput(WAVEFORMATEX* format)
{
    MutexLock hold(g_testLock);
    if (format) *format = g_testOutputFormat;
    return g_testOutput;
}

// Index 0 counts input opens, 1 output opens.
DWORD TestWaveOpenCount(bool input)
{
    MutexLock hold(g_testLock);
    return g_testOpens[input ? 0 : 1];
}
