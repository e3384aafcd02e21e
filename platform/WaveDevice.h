// Wave input and output devices as the multimedia calls offer them: a
// device opened with a format and an event that it signals when a buffer
// is done, buffers handed in as headers, start, pause, restart, reset and
// close, and the results of those calls. Two backends: ALSA (the PCM device
// "default", or the one VELMORA_ALSA_DEVICE names) and, for tests, a device
// in memory that records what it is given and plays what it holds, paced
// against the real time.
#pragma once

#include "Export.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Types.h"

using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFF;
constexpr DWORD CALLBACK_EVENT = 0x00050000;
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;

constexpr WORD WAVE_FORMAT_PCM = 1;

// The format of a device or a file: PCM only here.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

// The flags of a buffer's header.
constexpr DWORD WHDR_DONE = 0x01;      // the device has finished with it
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_INQUEUE = 0x10;   // handed to the device, not done

struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;  // read and changed through WaveHeaderFlags while queued
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};

// The flags of a header as the device last set them (the device thread
// changes them while the buffer is queued).
VELMORA_EXPORT DWORD WaveHeaderFlags(const WAVEHDR* header);

// Capability bits of 16-bit mono and stereo at 11025, 22050 and 44100 Hz.
constexpr DWORD WAVE_FORMAT_1M16 = 0x0004;
constexpr DWORD WAVE_FORMAT_1S16 = 0x0008;
constexpr DWORD WAVE_FORMAT_2M16 = 0x0040;
constexpr DWORD WAVE_FORMAT_2S16 = 0x0080;
constexpr DWORD WAVE_FORMAT_4M16 = 0x0400;
constexpr DWORD WAVE_FORMAT_4S16 = 0x0800;

struct WAVEINCAPS {
    WORD wMid;
    WORD wPid;
    DWORD vDriverVersion;
    char szPname[32];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
};
struct WAVEOUTCAPS {
    WORD wMid;
    WORD wPid;
    DWORD vDriverVersion;
    char szPname[32];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
    DWORD dwSupport;
};

struct WaveDevice;
using HWAVEIN = WaveDevice*;
using HWAVEOUT = WaveDevice*;

// Input. waveInOpen: device 0 or WAVE_MAPPER; callback is the event's
// handle with CALLBACK_EVENT (or 0); WAVE_FORMAT_QUERY only asks whether
// the format would open. The event is signalled each time a buffer is done.
VELMORA_EXPORT UINT waveInGetNumDevs();
VELMORA_EXPORT MMRESULT waveInGetDevCaps(UINT device, WAVEINCAPS* caps, UINT size);
VELMORA_EXPORT MMRESULT waveInOpen(HWAVEIN* device, UINT id, const WAVEFORMATEX* format, DWORD_PTR callback,
                                   DWORD_PTR instance, DWORD flags);
VELMORA_EXPORT MMRESULT waveInPrepareHeader(HWAVEIN device, WAVEHDR* header, UINT size);
VELMORA_EXPORT MMRESULT waveInUnprepareHeader(HWAVEIN device, WAVEHDR* header, UINT size);
VELMORA_EXPORT MMRESULT waveInAddBuffer(HWAVEIN device, WAVEHDR* header, UINT size);
VELMORA_EXPORT MMRESULT waveInStart(HWAVEIN device);
// Stops recording and gives every queued buffer back as done, the one being
// filled with the bytes it holds.
VELMORA_EXPORT MMRESULT waveInReset(HWAVEIN device);
// WAVERR_STILLPLAYING while buffers are queued.
VELMORA_EXPORT MMRESULT waveInClose(HWAVEIN device);
// The mixer of an open device (0 for both backends).
VELMORA_EXPORT MMRESULT waveInGetMixerId(HWAVEIN device, UINT* mixer);

// Output: the same, with write in place of add; a device plays while it is
// not paused.
VELMORA_EXPORT UINT waveOutGetNumDevs();
VELMORA_EXPORT MMRESULT waveOutGetDevCaps(UINT device, WAVEOUTCAPS* caps, UINT size);
VELMORA_EXPORT MMRESULT waveOutOpen(HWAVEOUT* device, UINT id, const WAVEFORMATEX* format, DWORD_PTR callback,
                                    DWORD_PTR instance, DWORD flags);
VELMORA_EXPORT MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
VELMORA_EXPORT MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
VELMORA_EXPORT MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
VELMORA_EXPORT MMRESULT waveOutPause(HWAVEOUT device);
VELMORA_EXPORT MMRESULT waveOutRestart(HWAVEOUT device);
VELMORA_EXPORT MMRESULT waveOutReset(HWAVEOUT device);
VELMORA_EXPORT MMRESULT waveOutClose(HWAVEOUT device);
VELMORA_EXPORT MMRESULT waveOutGetMixerId(HWAVEOUT device, UINT* mixer);

// Tests: the device in memory in place of ALSA, until cleared. Input gives
// input's bytes and then silence; output collects what is played, one
// collection per open. Both pass pace x the real time of their bytes (0:
// at once). Formats are 16-bit PCM, one or two channels, at rates; an open
// answers openResult when it is not 0 (4: another program holds it).
struct TestWaveDevice {
    std::string input;
    double pace = 1.0;
    std::vector<DWORD> rates = {11025, 22050, 44100};
    MMRESULT inOpenResult = MMSYSERR_NOERROR;
    MMRESULT outOpenResult = MMSYSERR_NOERROR;
};
VELMORA_EXPORT void SetTestWaveDevice(const TestWaveDevice& device);
VELMORA_EXPORT void ClearTestWaveDevice();
// Of the test device: what the last closed output played, with the format it
// was opened with; the opens tried so far, input and output (queries too).
VELMORA_EXPORT std::string TestWaveOutput(WAVEFORMATEX* format = nullptr);
VELMORA_EXPORT DWORD TestWaveOpenCount(bool input);
