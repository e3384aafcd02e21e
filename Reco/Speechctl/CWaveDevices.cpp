// The two device wrappers.
#include "CWaveIn.h"
#include "CWaveOut.h"

CWaveIn::~CWaveIn() { (void)Close(); }

// Opens the input device with completion signalled on event (CALLBACK_EVENT). The result passes
// through Keep, and the handle is stored and m_bOpen set only when waveInOpen succeeds, so a
// failed open stores no handle.
BOOL CWaveIn::Open(UINT device, const WAVEFORMATEX& format, HANDLE event)
{
    HWAVEIN handle = nullptr;
    m_bOpen = Keep(waveInOpen(&handle, device, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT)) ==
              MMSYSERR_NOERROR;
    if (m_bOpen) m_hWaveIn = handle;
    return m_bOpen;
}

MMRESULT CWaveIn::Prepare(WAVEHDR* header) { return Keep(waveInPrepareHeader(m_hWaveIn, header, sizeof(WAVEHDR))); }
MMRESULT CWaveIn::Unprepare(WAVEHDR* header) { return Keep(waveInUnprepareHeader(m_hWaveIn, header, sizeof(WAVEHDR))); }
MMRESULT CWaveIn::AddBuffer(WAVEHDR* header) { return Keep(waveInAddBuffer(m_hWaveIn, header, sizeof(WAVEHDR))); }
MMRESULT CWaveIn::Start() { return Keep(waveInStart(m_hWaveIn)); }
MMRESULT CWaveIn::Reset() { return Keep(waveInReset(m_hWaveIn)); }

// Returns TRUE whether or not a device was open. On an open one, the reset and close results are
// ignored and the handle is cleared, so a second Close does nothing.
BOOL CWaveIn::Close()
{
    if (m_bOpen) {
        // Buffers still queued are given back first: a close never leaves the device behind.
        (void)waveInReset(m_hWaveIn);
        (void)waveInClose(m_hWaveIn);
        m_hWaveIn = nullptr;
        m_bOpen = FALSE;
        m_Result = MMSYSERR_BADDEVICEID;
    }
    return TRUE;
}

// The query's result is ignored, so the caller gets the id the query wrote or the initial 0.
UINT CWaveIn::GetMixerId()
{
    UINT id = 0;
    (void)waveInGetMixerId(m_hWaveIn, &id);
    return id;
}

CWaveOut::~CWaveOut() { (void)Close(); }

// Works like CWaveIn::Open for output: the handle is stored only on success, and completion is
// signalled on event.
BOOL CWaveOut::Open(UINT device, const WAVEFORMATEX& format, HANDLE event)
{
    HWAVEOUT handle = nullptr;
    m_bOpen = Keep(waveOutOpen(&handle, device, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT)) ==
              MMSYSERR_NOERROR;
    if (m_bOpen) m_hWaveOut = handle;
    return m_bOpen;
}

MMRESULT CWaveOut::Prepare(WAVEHDR* header) { return Keep(waveOutPrepareHeader(m_hWaveOut, header, sizeof(WAVEHDR))); }
MMRESULT CWaveOut::Unprepare(WAVEHDR* header) { return Keep(waveOutUnprepareHeader(m_hWaveOut, header, sizeof(WAVEHDR))); }
MMRESULT CWaveOut::Write(WAVEHDR* header) { return Keep(waveOutWrite(m_hWaveOut, header, sizeof(WAVEHDR))); }
MMRESULT CWaveOut::Pause() { return Keep(waveOutPause(m_hWaveOut)); }
MMRESULT CWaveOut::Restart() { return Keep(waveOutRestart(m_hWaveOut)); }
MMRESULT CWaveOut::Reset() { return Keep(waveOutReset(m_hWaveOut)); }

// As with input, the reset gives back queued buffers before the close. Both results are ignored,
// and TRUE is always returned.
BOOL CWaveOut::Close()
{
    if (m_bOpen) {
        (void)waveOutReset(m_hWaveOut);
        (void)waveOutClose(m_hWaveOut);
        m_hWaveOut = nullptr;
        m_bOpen = FALSE;
        m_Result = MMSYSERR_ALLOCATED;
    }
    return TRUE;
}

UINT CWaveOut::GetMixerId()
{
    UINT id = 0;
    (void)waveOutGetMixerId(m_hWaveOut, &id);
    return id;
}
