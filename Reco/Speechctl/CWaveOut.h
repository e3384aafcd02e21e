// The wave-output device of the player: open or not, and the result of the
// last call (4 after a close).
#pragma once

#include "Synchronization.h"
#include "Types.h"
#include "WaveDevice.h"

class CWaveOut {
public:
    CWaveOut() = default;
    virtual ~CWaveOut();
    CWaveOut(const CWaveOut&) = delete;
    CWaveOut& operator=(const CWaveOut&) = delete;

    virtual BOOL IsOpen() const { return m_bOpen; }

    BOOL Open(UINT device, const WAVEFORMATEX& format, HANDLE event);
    MMRESULT Prepare(WAVEHDR* header);
    MMRESULT Unprepare(WAVEHDR* header);
    MMRESULT Write(WAVEHDR* header);
    MMRESULT Pause();
    MMRESULT Restart();
    MMRESULT Reset();
    // Closes an open device; the last result is then 4. Always true.
    BOOL Close();
    MMRESULT GetStatus() const { return m_Result; }
    UINT GetMixerId();

private:
    MMRESULT Keep(MMRESULT result) { return m_Result = result; }

    BYTE m_bOpen = FALSE;
    MMRESULT m_Result = MMSYSERR_BADDEVICEID;
    HWAVEOUT m_hWaveOut = nullptr;
};
