// The recorder's and the player's loops over their rings of device buffers.
#include "CPlayer.h"
#include "CRecoSettings.h"
#include "CRecorder.h"
#include "Clock.h"
#include "Process.h"
#include "RecoTrace.h"

#include <algorithm>

namespace {

const char kTraceUnit[] = "Player.cpp";

// A header counts as finished only when the device has set WHDR_DONE and the header is still
// prepared. A zeroed slot has no flags, so it never counts, and Run's draining loop stops at the
// first slot the device has not yet returned.
bool IsDone(const WAVEHDR& header)
{
    const DWORD flags = WaveHeaderFlags(&header);
    return (flags & WHDR_DONE) && (flags & WHDR_PREPARED);
}

// Buffer count and size of a ring: count x samples, or 50 of 20 ms; whole samples.
void RingShape(const WAVEFORMATEX& format, BYTE count, DWORD samples, BYTE& ringCount, DWORD& size)
{
    ringCount = count;
    // Bytes per buffer are samples × bytes per sample × channels. For example, 441 samples of
    // 16-bit mono give 441 × 2 × 1 = 882 bytes.
    size = samples * (format.wBitsPerSample / 8) * format.nChannels;
    // A zero count, or a zero size (zero samples, or fewer than 8 bits per sample), falls back to
    // 50 buffers of a fiftieth of a second each. At 11025 Hz 16-bit mono that is 11025 / 50 = 220
    // samples, 220 × 16 × 1 / 8 = 440 bytes.
    if (count == 0 || size == 0) {
        ringCount = 50;
        size = (format.nSamplesPerSec / 50) * format.wBitsPerSample * format.nChannels / 8;
    }
    // The size is trimmed down to whole samples. With fewer than 8 bits per sample, sample is 0
    // and nothing is trimmed.
    const DWORD sample = format.wBitsPerSample / 8;
    if (sample > 0) size -= size % sample;
}

}  // namespace

// --- Recorder ------------------------------------------------------------------------------

CRecorder::CRecorder()
{
    // The event is auto-reset and starts unsignalled. Each wait in Run consumes one signal,
    // whether it came from the device or from Wake.
    m_hEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    Resume();
}

// Close runs first, so any transfer is stopped and the ring is freed before Stop. The event handle
// is closed last, because the device was given it and Run waits on it.
CRecorder::~CRecorder()
{
    (void)Close();
    Stop();
    if (m_hEvent) CloseHandle(m_hEvent);
}

void CRecorder::Wake()
{
    // A wake with nothing finished is harmless: Run sees that the head slot is not done and waits
    // again.
    if (m_hEvent) (void)SetEvent(m_hEvent);
}

// Any running transfer is stopped and an open device closed before the lock is taken, since
// StopTransfer must release the lock while it waits for Run. If the open fails, FALSE comes back
// with no ring, so Start will refuse.
BOOL CRecorder::OpenDevice(const WAVEFORMATEX& format, BYTE count, DWORD samples)
{
    if (IsActive()) StopTransfer();
    if (IsDeviceOpen()) (void)Close();
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    // The device is given m_hEvent, the same event Run waits on.
    if (!m_WaveIn.Open(WAVE_MAPPER, format, m_hEvent)) return FALSE;
    RingShape(format, count, samples, m_BufferCount, m_BufferSize);
    m_Format = format;
    // Both arrays are value-initialised to zero, so no slot counts as done until it is queued. The
    // ring is one block in which slot i starts at i × m_BufferSize; the size_t product keeps the
    // count × size multiplication out of 32-bit arithmetic.
    m_Headers.reset(new WAVEHDR[m_BufferCount]());
    m_Ring.reset(new BYTE[size_t(m_BufferCount) * m_BufferSize]());
    return TRUE;
}

BOOL CRecorder::Close()
{
    // Closing a device that is not open succeeds with nothing to do. Otherwise the transfer is
    // stopped, and Run has retired every buffer before the arrays are freed.
    if (!IsDeviceOpen()) return TRUE;
    if (IsActive()) StopTransfer();
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    (void)m_WaveIn.Close();
    m_Headers.reset();
    m_Ring.reset();
    return TRUE;
}

BOOL CRecorder::IsActive()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return m_bActive;
}

BOOL CRecorder::IsStopping()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return m_bStopping;
}

BOOL CRecorder::IsDeviceOpen()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return m_WaveIn.IsOpen();
}

MMRESULT CRecorder::GetDeviceStatus()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return m_WaveIn.GetStatus();
}

UINT CRecorder::GetMixerId()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return m_WaveIn.GetMixerId();
}

void CRecorder::WaitForEnd()
{
    // Run's own thread returns as soon as the transfer is inactive. Other threads also wait for
    // m_bEnding to clear, that is until the sink's Close has returned. The worker cannot wait on
    // m_bEnding because it is the one that clears it.
    const bool worker = GetCurrentThreadId() == GetThreadId();
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> hold(m_Lock);
            if (!m_bActive && (worker || !m_bEnding)) return;
        }
        if (!worker) ServeSentMessages();
        Sleep(100);
    }
}

int CRecorder::GetQueuedBuffers()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    int queued = 0;
    // This counts the headers the device still holds; it is 0 when no ring exists.
    for (BYTE i = 0; m_Headers && i < m_BufferCount; ++i)
        if (WaveHeaderFlags(&m_Headers[i]) & WHDR_INQUEUE) ++queued;
    return queued;
}

MMRESULT CRecorder::Start(CAudioStream* sink)
{
    // A device error is returned at once. A null sink selects the default stream.
    if (GetDeviceStatus() != MMSYSERR_NOERROR) return GetDeviceStatus();
    if (IsActive()) StopTransfer();
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    m_Stream = sink ? sink : &m_DefaultStream;
    if (!m_Headers || !m_Stream->Open()) return m_WaveIn.GetStatus();
    m_bStopping = FALSE;
    m_bActive = TRUE;
    m_Head = m_Tail = 0;
    m_DoneBytes = m_QueuedBytes = 0;
    SetPriority(CRecoSettings::GetRecorderPriority());
    // Only count − 1 buffers are queued. With 50 buffers, slots 0 to 48 go to the device and
    // m_Tail ends at 49. The slot at m_Tail is therefore never in the device's hands, so Run can
    // refill it after retiring the head.
    while (m_Tail + 1 < m_BufferCount) {
        WAVEHDR& header = m_Headers[m_Tail];
        header = WAVEHDR{};
        header.lpData = reinterpret_cast<char*>(m_Ring.get() + size_t(m_Tail) * m_BufferSize);
        header.dwBufferLength = m_BufferSize;
        (void)m_WaveIn.Prepare(&header);
        (void)m_WaveIn.AddBuffer(&header);
        // Queued bytes count full capacities here; Run replaces each with the bytes actually
        // recorded when that buffer returns.
        m_QueuedBytes += m_BufferSize;
        ++m_Tail;
    }
    (void)m_WaveIn.Start();
    return MMSYSERR_NOERROR;
}

void CRecorder::Run()
{
    for (;;) {
        (void)WaitForSingleObject(m_hEvent, INFINITE);
        // m_bStop is checked after every wake, before any slot is touched.
        if (m_bStop) return;
        bool ended = false;
        CAudioStream* sink = nullptr;
        {
            std::lock_guard<std::recursive_mutex> hold(m_Lock);
            // The loop drains every finished buffer from the head in ring order. Spurious wakes,
            // and wakes after the end, are passed over.
            if (!m_bActive || !m_Headers || !IsDone(m_Headers[m_Head])) continue;
            while (m_Headers && IsDone(m_Headers[m_Head])) {
                WAVEHDR& done = m_Headers[m_Head];
                (void)m_WaveIn.Unprepare(&done);
                const DWORD recorded = done.dwBytesRecorded;
                (void)m_Stream->Transfer(reinterpret_cast<BYTE*>(done.lpData), recorded);
                m_DoneBytes += recorded;
                // This is unsigned arithmetic: recorded − capacity wraps around, so the unrecorded
                // part is subtracted. For example, a 440-byte buffer that recorded 300 lowers
                // m_QueuedBytes by 140, leaving it as recorded bytes for returned buffers plus
                // capacity for outstanding ones.
                m_QueuedBytes += recorded - done.dwBufferLength;
                m_Head = BYTE((m_Head + 1) % m_BufferCount);
                // Refilling after every retirement keeps count − 1 buffers queued, so done never
                // catches up with queued while recording goes on.
                if (!m_bStopping) {
                    // The slot behind the last one queued; its memory is its own.
                    WAVEHDR& next = m_Headers[m_Tail];
                    next = WAVEHDR{};
                    next.lpData = reinterpret_cast<char*>(m_Ring.get() + size_t(m_Tail) * m_BufferSize);
                    next.dwBufferLength = m_BufferSize;
                    (void)m_WaveIn.Prepare(&next);
                    (void)m_WaveIn.AddBuffer(&next);
                    m_QueuedBytes += m_BufferSize;
                    m_Tail = BYTE((m_Tail + 1) % m_BufferCount);
                }
            }
            // The two totals meet only once every queued buffer has come back. That happens after
            // StopTransfer has set m_bStopping and reset the device.
            if (m_DoneBytes == m_QueuedBytes) {
                m_bActive = FALSE;
                // m_bActive and m_bEnding change together under the lock, so a waiting thread
                // never sees the transfer as both inactive and finished before the sink's Close.
                m_bEnding = TRUE;
                ended = true;
                sink = m_Stream;
            }
        }
        // The sink's end runs on this thread, outside the lock.
        if (ended) {
            sink->Close();
            std::lock_guard<std::recursive_mutex> hold(m_Lock);
            m_bEnding = FALSE;
        }
    }
}

void CRecorder::StopTransfer()
{
    // The lock is held while m_bStopping is set and the device reset, so Run cannot queue a new
    // buffer in between. It is then released, because Run needs the lock to retire the buffers
    // that the reset returns.
    std::unique_lock<std::recursive_mutex> hold(m_Lock);
    Resume();
    if (!m_bActive) return;
    m_bStopping = TRUE;
    (void)m_WaveIn.Reset();
    hold.unlock();
    // The wait lasts until Run has drained the ring and closed the sink. Only then is the priority
    // set by Start restored.
    WaitForEnd();
    RestorePriority();
}

// --- Player ----------------------------------------------------------------------------------

CPlayer::CPlayer()
{
    m_hEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    Resume();
}

CPlayer::~CPlayer()
{
    (void)Close();
    Stop();
    if (m_hEvent) CloseHandle(m_hEvent);
}

void CPlayer::Wake()
{
    if (m_hEvent) (void)SetEvent(m_hEvent);
}

BOOL CPlayer::OpenDevice(const WAVEFORMATEX& format, BYTE count, DWORD samples)
{
    if (IsActive()) StopTransfer();
    if (IsDeviceOpen()) (void)Close();
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    // As for the recorder: the output device signals m_hEvent for Run, and the ring is shaped by
    // RingShape and zeroed.
    if (!m_WaveOut.Open(WAVE_MAPPER, format, m_hEvent)) return FALSE;
    RingShape(format, count, samples, m_BufferCount, m_BufferSize);
    m_Format = format;
    m_Headers.reset(new WAVEHDR[m_BufferCount]());
    m_Ring.reset(new BYTE[size_t(m_BufferCount) * m_BufferSize]());
    return TRUE;
}

BOOL CPlayer::Close()
{
    if (!IsDeviceOpen()) return TRUE;
    // A Close from Run's thread, such as one made from the completion callback, skips
    // StopTransfer. There, WaitForEnd would wait for Run, which is the caller itself, and never
    // return.
    if (IsActive() && GetCurrentThreadId() != GetThreadId()) StopTransfer();
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    (void)m_WaveOut.Close();
    m_Headers.reset();
    m_Ring.reset();
    return TRUE;
}

BOOL CPlayer::IsActive()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return m_bActive;
}

BOOL CPlayer::IsStopping()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return m_bStopping;
}

BOOL CPlayer::IsDeviceOpen()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return m_WaveOut.IsOpen();
}

MMRESULT CPlayer::GetDeviceStatus()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return m_WaveOut.GetStatus();
}

UINT CPlayer::GetMixerId()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return m_WaveOut.GetMixerId();
}

void CPlayer::WaitForEnd()
{
    const bool worker = GetCurrentThreadId() == GetThreadId();
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> hold(m_Lock);
            if (!m_bActive && (worker || !m_bEnding)) return;
        }
        if (!worker) ServeSentMessages();
        Sleep(100);
    }
}

void CPlayer::SetCompletion(Completion callback, void* context)
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    // Run copies both fields under the lock when playback ends, so a change applies to every end
    // that has not yet been copied.
    m_Completion = callback;
    m_CompletionContext = context;
}

void CPlayer::Start(CAudioStream* source)
{
    if (GetDeviceStatus() != MMSYSERR_NOERROR) return;
    if (IsActive()) StopTransfer();
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    m_Stream = source ? source : &m_DefaultStream;
    if (!m_Headers) return;
    if (!m_Stream->Open()) {
        RECO_TRACE('W', "Can't open storage");
        return;
    }
    m_bStopping = FALSE;
    m_bActive = TRUE;
    m_Head = m_Tail = 0;
    m_DoneBytes = m_QueuedBytes = 0;
    (void)m_WaveOut.Pause();
    SetPriority(CRecoSettings::GetPlayerPriority());
    while (m_Tail + 1 < m_BufferCount) {
        WAVEHDR& header = m_Headers[m_Tail];
        header = WAVEHDR{};
        header.lpData = reinterpret_cast<char*>(m_Ring.get() + size_t(m_Tail) * m_BufferSize);
        // The source fills the slot directly. std::min bounds the length if the source reports
        // more than it was asked for.
        const DWORD n = m_Stream->Transfer(reinterpret_cast<BYTE*>(header.lpData), m_BufferSize);
        header.dwBufferLength = std::min(n, m_BufferSize);
        // Priming stops at the first empty read, leaving that slot unqueued. For example, 1000
        // bytes of source with 440-byte buffers give slots of 440, 440 and 120, and m_Tail becomes
        // 3.
        if (header.dwBufferLength == 0) break;
        (void)m_WaveOut.Prepare(&header);
        (void)m_WaveOut.Write(&header);
        m_QueuedBytes += header.dwBufferLength;
        ++m_Tail;
    }
    // An empty source leaves the first slot's length at 0. The device is then closed under the
    // still-held recursive lock, and no completion is called.
    m_bActive = m_Headers[0].dwBufferLength != 0;
    if (!m_bActive) {
        // Nothing to play: the device goes, no completion.
        (void)Close();
        return;
    }
    (void)m_WaveOut.Restart();
}

void CPlayer::Run()
{
    for (;;) {
        (void)WaitForSingleObject(m_hEvent, INFINITE);
        if (m_bStop) return;
        CAudioStream* source = nullptr;
        Completion completion = nullptr;
        void* context = nullptr;
        {
            std::lock_guard<std::recursive_mutex> hold(m_Lock);
            if (!m_bActive || !m_Headers || !IsDone(m_Headers[m_Head])) continue;
            while (m_Headers && IsDone(m_Headers[m_Head])) {
                WAVEHDR& done = m_Headers[m_Head];
                (void)m_WaveOut.Unprepare(&done);
                // Played buffers count their full length, unlike the recorder's recorded bytes.
                m_DoneBytes += done.dwBufferLength;
                m_Head = BYTE((m_Head + 1) % m_BufferCount);
                if (!m_bStopping) {
                    WAVEHDR& next = m_Headers[m_Tail];
                    next = WAVEHDR{};
                    next.lpData = reinterpret_cast<char*>(m_Ring.get() + size_t(m_Tail) * m_BufferSize);
                    const DWORD n = std::min(m_Stream->Transfer(reinterpret_cast<BYTE*>(next.lpData), m_BufferSize), m_BufferSize);
                    next.dwBufferLength = n;
                    if (n != 0) {
                        (void)m_WaveOut.Prepare(&next);
                        (void)m_WaveOut.Write(&next);
                        m_QueuedBytes += n;
                        m_Tail = BYTE((m_Tail + 1) % m_BufferCount);
                    } else {
                        // An empty read ends refilling. The buffers still queued drain, and the
                        // end is reached when the last one returns.
                        m_bStopping = TRUE;
                    }
                }
            }
            // The completion also runs after StopTransfer, because the reset returns the queued
            // buffers as done and Run drains them like any others.
            if (m_DoneBytes < m_QueuedBytes) continue;
            m_bActive = FALSE;
            m_bEnding = TRUE;
            source = m_Stream;
            completion = m_Completion;
            context = m_CompletionContext;
        }
        // The source's end and the completion run on this thread, outside the lock.
        source->Close();
        if (completion) completion(context);
        std::lock_guard<std::recursive_mutex> hold(m_Lock);
        m_bEnding = FALSE;
    }
}

void CPlayer::StopTransfer()
{
    RECO_TRACE('M', "Player Stop");
    std::unique_lock<std::recursive_mutex> hold(m_Lock);
    Resume();
    if (!m_bActive) return;
    // As in the recorder, m_bStopping is set before the reset so that Run refills nothing. The
    // lock is then released so Run can drain the ring while this thread waits.
    m_bStopping = TRUE;
    (void)m_WaveOut.Reset();
    hold.unlock();
    RECO_TRACE('M', "Waiting (Stop)");
    WaitForEnd();
    RestorePriority();
}
