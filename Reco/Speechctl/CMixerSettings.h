// The sound cards' mixer as the pronunciation exercises need it: the
// microphone the recording source, unmuted and loud enough, the wave output
// audible. The controls it may touch are saved into a state file first and
// put back from it later. With UseMixerDefault the mixer is left alone.
#pragma once

#include <memory>
#include <vector>

#include "CObject.h"
#include "Mixer.h"
#include "Types.h"

// One saved control of a mixer line.
class CElementMixer : public CObject {
    DECLARE_SERIAL(CElementMixer)
public:
    CElementMixer() = default;
    // Values, then device, control identifier, kind and items.
    void Serialize(CArchive& ar) override;

    DWORD m_Device = 0;
    DWORD m_DestinationType = 0;
    DWORD m_ControlType = 0;
    DWORD m_LineType = 0;
    DWORD m_ControlId = 0;
    DWORD m_Kind = 0;   // 1 a value per item or a switch, 4 a volume
    DWORD m_Items = 0;  // of a list, 0 for a single value
    DWORD m_Maximum = 0;
    DWORD m_Steps = 0;
    std::vector<DWORD> m_Values;
};

class CMixerSettings {
public:
    // Saves the controls it may touch into file (created anew, never over an
    // existing file), then selects the microphone and raises or unmutes the
    // controls. False, with nothing changed, when the file cannot be written.
    [[nodiscard]] bool SaveAndApply(const char* file);
    // Puts the saved controls back and deletes file; false when it cannot be read.
    [[nodiscard]] bool Restore(const char* file);
    // The elements of a state file's bytes; false when they do not read whole.
    [[nodiscard]] static bool ReadState(const char* file, std::vector<std::unique_ptr<CElementMixer>>& elements);

    // The last mixer call's result.
    MMRESULT m_LastResult = MMSYSERR_NOERROR;

private:
    void Collect(HMIXER mixer, UINT device, std::vector<std::unique_ptr<CElementMixer>>& elements);
    void CollectLine(HMIXER mixer, UINT device, DWORD destinationType, const MIXERLINE& line,
                     std::vector<std::unique_ptr<CElementMixer>>& elements);
    void Apply(const std::vector<std::unique_ptr<CElementMixer>>& elements);
    void SetSwitchOff(HMIXER mixer, DWORD controlId);
};
