// The recorder: a worker thread that keeps a ring of buffers queued on the
// wave-input device and hands every filled buffer to its sink.
#pragma once

#include <memory>
#include <mutex>

#include "CAudioStream.h"
#include "CWaveIn.h"
#include "CWorkerThread.h"

class CRecorder : public CWorkerThread {
public:
    CRecorder();
    ~CRecorder() override;

    void Wake() override;
    void Run() override;

    // Opens the device with format and a ring of count buffers of samples
    // each (0 and 0: 50 buffers of 20 ms).
    BOOL OpenDevice(const WAVEFORMATEX& format, BYTE count, DWORD samples);
    // Stops a transfer, frees the ring and closes the device; true.
    BOOL Close();
    BOOL IsActive();
    BOOL IsStopping();
    BOOL IsDeviceOpen();
    MMRESULT GetDeviceStatus();
    UINT GetMixerId();
    // 0 when started; the device's last result when it is not usable.
    MMRESULT Start(CAudioStream* sink);
    // Stops a transfer and returns once it has ended: every buffer back,
    // the stream closed (and the completion run).
    void StopTransfer();

    BYTE GetBufferCount() const { return m_BufferCount; }
    DWORD GetBufferSize() const { return m_BufferSize; }
    // Buffers handed to the device and not back yet.
    int GetQueuedBuffers();

    std::recursive_mutex m_Lock;

private:
    // Polls every 100 ms until the transfer has ended.
    void WaitForEnd();

    BYTE m_bStopping = FALSE;
    BYTE m_bActive = FALSE;
    // The end of a transfer (the stream's Close, the completion) runs.
    BYTE m_bEnding = FALSE;
    DWORD m_DoneBytes = 0;
    DWORD m_QueuedBytes = 0;
    BYTE m_Head = 0;
    BYTE m_Tail = 0;
    CWaveIn m_WaveIn;
    std::unique_ptr<BYTE[]> m_Ring;
    HANDLE m_hEvent = nullptr;
    BYTE m_BufferCount = 0;
    DWORD m_BufferSize = 0;
    WAVEFORMATEX m_Format{};
    CAudioStream m_DefaultStream;
    CAudioStream* m_Stream = &m_DefaultStream;
    std::unique_ptr<WAVEHDR[]> m_Headers;
};
