// What the player plays: the normalised samples of one recording.
#pragma once

#include <memory>

#include "CAudioStream.h"
#include "CString.h"
#include "RecoWaveFormat.h"

class CReco;

class OutputStorage : public CAudioStream {
public:
    // Reads path unless it is empty (IsRead tells whether that worked).
    OutputStorage(CReco* owner, const CString& path);

    bool Open() override { return true; }
    DWORD Transfer(BYTE* memory, DWORD count) override;
    // Frees the samples and releases the owner's output device.
    void Close() override;

    // Takes other's samples, size, position and owner (other is left empty).
    void TakeOver(OutputStorage& other);
    bool IsRead() const { return m_read; }
    const WAVEFORMATEX& Format() const { return m_Format; }
    DWORD GetSize() const { return m_Size; }

private:
    std::unique_ptr<BYTE[]> m_Samples;
    DWORD m_Size = 0;
    DWORD m_Position = 0;
    CReco* m_Owner;
    WAVEFORMATEX m_Format = MonoPcm16(11025);
    bool m_read = false;
};
