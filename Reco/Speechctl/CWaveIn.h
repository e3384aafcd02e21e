// The wave-input device of the recorder: open or not, and the result of the
// last call (2, no device, after construction and after a close).
#pragma once

#include "Synchronization.h"
#include "Types.h"
#include "WaveDevice.h"

class CWaveIn {
public:
    CWaveIn() = default;
    virtual ~CWaveIn();
    CWaveIn(const CWaveIn&) = delete;
    CWaveIn& operator=(const CWaveIn&) = delete;

    virtual BOOL IsOpen() const { return m_bOpen; }

    // Opens device with format, event signalled for each buffer done.
    BOOL Open(UINT device, const WAVEFORMATEX& format, HANDLE event);
    MMRESULT Prepare(WAVEHDR* header);
    MMRESULT Unprepare(WAVEHDR* header);
    MMRESULT AddBuffer(WAVEHDR* header);
    MMRESULT Start();
    MMRESULT Reset();
    // Closes an open device; the last result is then 2. Always true.
    BOOL Close();
    MMRESULT GetStatus() const { return m_Result; }
    UINT GetMixerId();

private:
    MMRESULT Keep(MMRESULT result) { return m_Result = result; }

    BYTE m_bOpen = FALSE;
    MMRESULT m_Result = MMSYSERR_BADDEVICEID;
    HWAVEIN m_hWaveIn = nullptr;
};
