// The sound cards' mixers as the multimedia mixer calls offer them: devices,
// destination lines (speakers, wave input) with their source lines, and the
// controls of each line (switches, mutes, volumes, select lists), read and
// written one channel at a time. Two backends: ALSA's simple mixer (one
// device per card: "Master" the speakers, "PCM" the wave output, "Mic" the
// microphone, the capture source enumeration the wave input's list; a
// switch is shown as an inverted mute) and, for tests, a mixer in memory.
#pragma once

#include "Export.h"

#include <string>
#include <vector>

#include "Types.h"
#include "WaveDevice.h"

struct MixerDevice;
using HMIXER = MixerDevice*;

// Component types of lines.
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x1002;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x1003;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;

// Control types.
constexpr DWORD MIXERCONTROL_CONTROLTYPE_ONOFF = 0x20010001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUTE = 0x20010002;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUX = 0x70010001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MIXER = 0x71010001;

constexpr MMRESULT MIXERR_INVALLINE = 1024;
constexpr MMRESULT MIXERR_INVALCONTROL = 1025;
constexpr MMRESULT MIXERR_INVALVALUE = 1026;

struct MIXERLINE {
    DWORD dwDestination;    // index of its destination
    DWORD dwSource;         // index among the destination's sources (0 for a destination)
    DWORD dwLineID;
    DWORD dwComponentType;
    DWORD cConnections;     // sources of a destination
    DWORD cControls;
    std::string szName;
};

struct MIXERCONTROL {
    DWORD dwControlID;
    DWORD dwControlType;
    DWORD cMultipleItems;   // items of a list, 0 for a single value
    LONG lMinimum, lMaximum;
    DWORD cSteps;
};

// An item of a list control: its name and the component type of its line.
struct MIXERLISTITEM {
    DWORD dwComponentType;
    std::string szName;
};

VELMORA_EXPORT UINT mixerGetNumDevs();
VELMORA_EXPORT MMRESULT mixerOpen(HMIXER* mixer, UINT device);
VELMORA_EXPORT MMRESULT mixerClose(HMIXER mixer);
VELMORA_EXPORT MMRESULT mixerGetDestinationCount(HMIXER mixer, DWORD* count);
VELMORA_EXPORT MMRESULT mixerGetDestination(HMIXER mixer, DWORD destination, MIXERLINE* line);
VELMORA_EXPORT MMRESULT mixerGetSource(HMIXER mixer, DWORD destination, DWORD source, MIXERLINE* line);
// Every control of a line.
VELMORA_EXPORT MMRESULT mixerGetLineControls(HMIXER mixer, DWORD lineID, std::vector<MIXERCONTROL>* controls);
// One value, or one per item of a list.
VELMORA_EXPORT MMRESULT mixerGetControlValues(HMIXER mixer, DWORD controlID, std::vector<LONG>* values);
VELMORA_EXPORT MMRESULT mixerSetControlValues(HMIXER mixer, DWORD controlID, const std::vector<LONG>& values);
VELMORA_EXPORT MMRESULT mixerGetListItems(HMIXER mixer, DWORD controlID, std::vector<MIXERLISTITEM>* items);

// Tests: mixers in memory in place of ALSA, until cleared. Control
// identifiers are unique within a device.
struct TestMixerControl {
    DWORD id = 0;
    DWORD type = 0;
    LONG maximum = 0;
    DWORD steps = 0;
    std::vector<LONG> values;            // one, or one per item
    std::vector<MIXERLISTITEM> items;    // of a list
};
struct TestMixerLine {
    DWORD type = 0;
    std::string name;
    std::vector<TestMixerControl> controls;
    std::vector<TestMixerLine> sources;  // of a destination
};
struct TestMixer {
    std::vector<TestMixerLine> destinations;
    bool opens = true;
};
VELMORA_EXPORT void SetTestMixers(const std::vector<TestMixer>& mixers);
VELMORA_EXPORT void ClearTestMixers();
// The test mixers as they are now.
VELMORA_EXPORT std::vector<TestMixer> GetTestMixers();
