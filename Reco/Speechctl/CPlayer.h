// The player: a worker thread that keeps a ring of buffers filled from its
// source queued on the wave-output device, and calls its completion when
// the source ran dry and every buffer has played.
#pragma once

#include <memory>
#include <mutex>

#include "CAudioStream.h"
#include "CWaveOut.h"
#include "CWorkerThread.h"

class CPlayer : public CWorkerThread {
public:
    using Completion = void (*)(void* context);

    CPlayer();
    ~CPlayer() override;

    void Wake() override;
    void Run() override;

    BOOL OpenDevice(const WAVEFORMATEX& format, BYTE count, DWORD samples);
    BOOL Close();
    BOOL IsActive();
    BOOL IsStopping();
    BOOL IsDeviceOpen();
    MMRESULT GetDeviceStatus();
    UINT GetMixerId();
    void Start(CAudioStream* source);
    // Stops a transfer and returns once it has ended: every buffer back,
    // the stream closed (and the completion run).
    void StopTransfer();
    void SetCompletion(Completion callback, void* context);

    BYTE GetBufferCount() const { return m_BufferCount; }
    DWORD GetBufferSize() const { return m_BufferSize; }
    const WAVEFORMATEX& GetFormat() const { return m_Format; }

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
    CWaveOut m_WaveOut;
    std::unique_ptr<BYTE[]> m_Ring;
    HANDLE m_hEvent = nullptr;
    Completion m_Completion = nullptr;
    void* m_CompletionContext = nullptr;
    BYTE m_BufferCount = 0;
    DWORD m_BufferSize = 0;
    WAVEFORMATEX m_Format{};
    CAudioStream m_DefaultStream;
    CAudioStream* m_Stream = &m_DefaultStream;
    std::unique_ptr<WAVEHDR[]> m_Headers;
};
