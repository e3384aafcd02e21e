// Where a recording goes: its wave file, written while the recorder runs,
// and the recogniser's own buffers.
#pragma once

#include "CAudioStream.h"
#include "CString.h"
#include "CWaveFile.h"

class CReco;

class CRecordSink : public CAudioStream {
public:
    // Creates path unless it is empty; createNew: only when the name is free.
    CRecordSink(CReco* reco, const CString& path, bool createNew = false);

    // The format of the recogniser's recording, then the data chunk.
    bool Open() override;
    DWORD Transfer(BYTE* memory, DWORD count) override;
    // Ends the file and releases the recorder's device.
    void Close() override;

    bool IsCreated() const { return m_created; }
    const CWaveFile& File() const { return m_File; }

private:
    // A write of the file that failed is kept by the object for its result.
    void NoteFailure();

    CWaveFile m_File;
    CReco* m_Reco;
    bool m_created = false;
};
