/*
 * Maps the multimedia mixer calls onto either an ALSA card's simple mixer elements or, after
 * SetTestMixers, onto shared TestMixer data guarded by g_testLock. Opening a card builds a
 * two-destination tree: speakers from Master with PCM as a source, and capture with a list control
 * and Mic as a source. Line ids pack destination plus one in the high 16 bits and source plus one
 * in the low bits. Control ids put the element above bit 8 and the kind in the low byte, so get
 * and set find their ALSA element from the id alone.
 */
#include "Mixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace {

// Shared by every test-mode handle. A test handle stores only its index, so its lines and controls
// are looked up again under the lock on each call.
std::mutex g_testLock;
bool g_testInUse = false;
std::vector<TestMixer> g_test;

// Line identifiers: destination d is (d + 1) << 16, its source s adds s + 1.
DWORD LineId(DWORD destination, DWORD source) { return ((destination + 1) << 16) | source; }

// The ALSA elements a card's mixer is shown through.
enum Element { kMaster = 1, kPcm, kMic, kCaptureList };
// Kind values fill the low byte of a control id.
enum Kind { kPlaybackVolume = 1, kPlaybackMute, kCaptureVolume, kCaptureMute, kList };
// Example: kMic (3) with kCaptureVolume (3) gives 0x303; mixerGetControlValues reads
// elements[0x303 >> 8] and kind 0x303 & 0xFF.
constexpr DWORD ControlId(Element element, Kind kind) { return (DWORD(element) << 8) | DWORD(kind); }
// Volumes are exposed on 0..65535 whatever the element's native range.
constexpr LONG kAlsaScale = 65535;

MIXERLINE Line(DWORD destination, DWORD source, DWORD type, DWORD connections, DWORD controls, std::string name)
{
    // The id built here uses source unchanged, which suits a destination (source 0);
    // mixerGetSource overwrites it with the source-plus-one form.
    return MIXERLINE{destination, source, LineId(destination, source), type, connections, controls, std::move(name)};
}

}  // namespace

struct MixerDevice {
    bool test = false;
    UINT index = 0;
    snd_mixer_t* alsa = nullptr;
    // Indexed by Element, so slot 0 stays empty; a null slot means the card lacks that element.
    snd_mixer_elem_t* elements[5] = {};

    // ALSA: the lines this card shows, with their controls.
    struct AlsaLine {
        DWORD type;
        std::string name;
        std::vector<MIXERCONTROL> controls;
        std::vector<AlsaLine> sources;
    };
    // The index is the destination number: 0 is speakers and 1 is capture. Both are present even
    // when the card has none of their elements.
    std::vector<AlsaLine> lines;

    void ShowAlsa()
    {
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(alsa); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e)) continue;
            const std::string name = snd_mixer_selem_get_name(e);
            // Names are matched exactly. The first active enumerated capture element not named
            // Master, PCM or Mic becomes the capture list, and later ones are ignored.
            if (name == "Master") elements[kMaster] = e;
            else if (name == "PCM") elements[kPcm] = e;
            else if (name == "Mic") elements[kMic] = e;
            else if (!elements[kCaptureList] && snd_mixer_selem_is_enum_capture(e)) elements[kCaptureList] = e;
        }
        const auto volume = [](Element element, Kind kind) {
            return MIXERCONTROL{ControlId(element, kind), MIXERCONTROL_CONTROLTYPE_VOLUME, 0, 0, kAlsaScale, 0};
        };
        const auto mute = [](Element element, Kind kind) {
            return MIXERCONTROL{ControlId(element, kind), MIXERCONTROL_CONTROLTYPE_MUTE, 0, 0, 1, 0};
        };
        // A control appears only when the element has that capability, so a line may carry no
        // controls.
        const auto playback = [&](Element element) {
            std::vector<MIXERCONTROL> c;
            if (snd_mixer_selem_has_playback_volume(elements[element])) c.push_back(volume(element, kPlaybackVolume));
            if (snd_mixer_selem_has_playback_switch(elements[element])) c.push_back(mute(element, kPlaybackMute));
            return c;
        };
        AlsaLine speakers{MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Master", {}, {}};
        if (elements[kMaster]) speakers.controls = playback(kMaster);
        if (elements[kPcm]) speakers.sources.push_back({MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "PCM", playback(kPcm), {}});
        AlsaLine input{MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Capture", {}, {}};
        if (elements[kCaptureList]) {
            // A negative item count from ALSA is taken as zero items.
            const int items = snd_mixer_selem_get_enum_items(elements[kCaptureList]);
            // The list control's maximum is 1, because each item's value is a 0 or 1 flag.
            input.controls.push_back(MIXERCONTROL{ControlId(kCaptureList, kList), MIXERCONTROL_CONTROLTYPE_MUX,
                                                  DWORD(std::max(items, 0)), 0, 1, 0});
        }
        if (elements[kMic]) {
            AlsaLine mic{MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "Mic", {}, {}};
            if (snd_mixer_selem_has_capture_volume(elements[kMic])) mic.controls.push_back(volume(kMic, kCaptureVolume));
            if (snd_mixer_selem_has_capture_switch(elements[kMic])) mic.controls.push_back(mute(kMic, kCaptureMute));
            input.sources.push_back(std::move(mic));
        }
        lines = {std::move(speakers), std::move(input)};
    }
};

void SetTestMixers(const std::vector<TestMixer>& mixers)
{
    std::lock_guard<std::mutex> hold(g_testLock);
    g_test = mixers;
    // From here on, mixerGetNumDevs and mixerOpen use this copied list instead of ALSA cards.
    // Handles already open keep the mode they were opened in.
    g_testInUse = true;
}

void ClearTestMixers()
{
    std::lock_guard<std::mutex> hold(g_testLock);
    g_test.clear();
    // Test handles still open read this data. After clearing, their calls fail with a bad device
    // id, an invalid line or an invalid control.
    g_testInUse = false;
}

std::vector<TestMixer> GetTestMixers()
{
    std::lock_guard<std::mutex> hold(g_testLock);
    return g_test;
}

namespace {

bool TestInUse()
{
    std::lock_guard<std::mutex> hold(g_testLock);
    return g_testInUse;
}

// The test mixer's line of an identifier; null when none. Under g_testLock.
TestMixerLine* TestLine(UINT device, DWORD lineId)
{
    if (device >= g_test.size()) return nullptr;
    // Example: id 0x20002 is destination 1, source 2, which is sources[1]. Low bits 0 name the
    // destination itself, and high bits 0 name no line.
    const DWORD d = (lineId >> 16) - 1, s = lineId & 0xFFFF;
    if ((lineId >> 16) == 0 || d >= g_test[device].destinations.size()) return nullptr;
    TestMixerLine& destination = g_test[device].destinations[d];
    if (s == 0) return &destination;
    // s is non-zero here, so the unsigned s - 1 cannot wrap.
    return s - 1 < destination.sources.size() ? &destination.sources[s - 1] : nullptr;
}

TestMixerControl* TestControl(UINT device, DWORD id)
{
    if (device >= g_test.size()) return nullptr;
    for (TestMixerLine& d : g_test[device].destinations) {
        // The first control with the id wins, searching each destination's own controls, then its
        // sources', in order.
        for (TestMixerControl& c : d.controls)
            if (c.id == id) return &c;
        for (TestMixerLine& s : d.sources)
            for (TestMixerControl& c : s.controls)
                if (c.id == id) return &c;
    }
    return nullptr;
}

MIXERCONTROL Describe(const TestMixerControl& c)
{
    // The item count comes from the item list, and the minimum is 0.
    return MIXERCONTROL{c.id, c.type, DWORD(c.items.size()), 0, c.maximum, c.steps};
}

const MIXERCONTROL* AlsaControl(const MixerDevice& m, DWORD id)
{
    for (const auto& d : m.lines) {
        for (const auto& c : d.controls)
            if (c.dwControlID == id) return &c;
        for (const auto& s : d.sources)
            for (const auto& c : s.controls)
                if (c.dwControlID == id) return &c;
    }
    return nullptr;
}

}  // namespace

UINT mixerGetNumDevs()
{
    if (TestInUse()) {
        std::lock_guard<std::mutex> hold(g_testLock);
        return UINT(g_test.size());
    }
    UINT count = 0;
    // snd_card_next starts from -1 and gives -1 after the last card, so this counts every card
    // ALSA lists.
    for (int card = -1; snd_card_next(&card) == 0 && card >= 0;) ++count;
    return count;
}

MMRESULT mixerOpen(HMIXER* mixer, UINT device)
{
    if (!mixer) return MMSYSERR_INVALPARAM;
    *mixer = nullptr;
    if (TestInUse()) {
        std::lock_guard<std::mutex> hold(g_testLock);
        if (device >= g_test.size()) return MMSYSERR_BADDEVICEID;
        // A test mixer whose opens flag is false reports the device as allocated.
        if (!g_test[device].opens) return MMSYSERR_ALLOCATED;
        auto* made = new MixerDevice;
        made->test = true;
        made->index = device;
        *mixer = made;
        return MMSYSERR_NOERROR;
    }
    int card = -1;
    // The device number is the position among listed cards, while the hw name is built from ALSA's
    // own card number.
    for (UINT i = 0; snd_card_next(&card) == 0 && card >= 0; ++i) {
        if (i != device) continue;
        snd_mixer_t* handle = nullptr;
        if (snd_mixer_open(&handle, 0) < 0) return MMSYSERR_NOMEM;
        const std::string name = "hw:" + std::to_string(card);
        if (snd_mixer_attach(handle, name.c_str()) < 0 || snd_mixer_selem_register(handle, nullptr, nullptr) < 0 ||
            snd_mixer_load(handle) < 0) {
            // When any setup step fails, the handle is closed before returning.
            snd_mixer_close(handle);
            return MMSYSERR_NODRIVER;
        }
        auto* made = new MixerDevice;
        made->index = device;
        made->alsa = handle;
        made->ShowAlsa();
        *mixer = made;
        return MMSYSERR_NOERROR;
    }
    return MMSYSERR_BADDEVICEID;
}

MMRESULT mixerClose(HMIXER mixer)
{
    if (!mixer) return MMSYSERR_INVALHANDLE;
    // Test handles have no ALSA handle to close.
    if (mixer->alsa) snd_mixer_close(mixer->alsa);
    delete mixer;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetDestinationCount(HMIXER mixer, DWORD* count)
{
    if (!mixer || !count) return MMSYSERR_INVALPARAM;
    if (mixer->test) {
        std::lock_guard<std::mutex> hold(g_testLock);
        // The list may have been replaced by SetTestMixers since open, so the stored index is
        // checked again.
        if (mixer->index >= g_test.size()) return MMSYSERR_BADDEVICEID;
        *count = DWORD(g_test[mixer->index].destinations.size());
        return MMSYSERR_NOERROR;
    }
    *count = DWORD(mixer->lines.size());
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetDestination(HMIXER mixer, DWORD destination, MIXERLINE* line)
{
    if (!mixer || !line) return MMSYSERR_INVALPARAM;
    if (mixer->test) {
        std::lock_guard<std::mutex> hold(g_testLock);
        const TestMixerLine* d = TestLine(mixer->index, LineId(destination, 0));
        if (!d) return MIXERR_INVALLINE;
        *line = Line(destination, 0, d->type, DWORD(d->sources.size()), DWORD(d->controls.size()), d->name);
        return MMSYSERR_NOERROR;
    }
    if (destination >= mixer->lines.size()) return MIXERR_INVALLINE;
    const auto& d = mixer->lines[destination];
    *line = Line(destination, 0, d.type, DWORD(d.sources.size()), DWORD(d.controls.size()), d.name);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetSource(HMIXER mixer, DWORD destination, DWORD source, MIXERLINE* line)
{
    if (!mixer || !line) return MMSYSERR_INVALPARAM;
    // source + 1 must fit in the low 16 bits of the line id, which 0xFFFF and above cannot.
    if (source >= 0xFFFF) return MIXERR_INVALLINE;
    if (mixer->test) {
        std::lock_guard<std::mutex> hold(g_testLock);
        const TestMixerLine* s = TestLine(mixer->index, LineId(destination, source + 1));
        if (!s) return MIXERR_INVALLINE;
        *line = Line(destination, source, s->type, 0, DWORD(s->controls.size()), s->name);
        // Only the id changes from what Line built; a source line reports no connections of its
        // own.
        line->dwLineID = LineId(destination, source + 1);
        return MMSYSERR_NOERROR;
    }
    if (destination >= mixer->lines.size() || source >= mixer->lines[destination].sources.size()) return MIXERR_INVALLINE;
    const auto& s = mixer->lines[destination].sources[source];
    *line = Line(destination, source, s.type, 0, DWORD(s.controls.size()), s.name);
    line->dwLineID = LineId(destination, source + 1);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControls(HMIXER mixer, DWORD lineID, std::vector<MIXERCONTROL>* controls)
{
    if (!mixer || !controls) return MMSYSERR_INVALPARAM;
    controls->clear();
    if (mixer->test) {
        std::lock_guard<std::mutex> hold(g_testLock);
        const TestMixerLine* l = TestLine(mixer->index, lineID);
        if (!l) return MIXERR_INVALLINE;
        for (const TestMixerControl& c : l->controls) controls->push_back(Describe(c));
        return MMSYSERR_NOERROR;
    }
    // The same decoding as TestLine, applied to the tree ShowAlsa built.
    const DWORD d = (lineID >> 16) - 1, s = lineID & 0xFFFF;
    if ((lineID >> 16) == 0 || d >= mixer->lines.size()) return MIXERR_INVALLINE;
    if (s == 0) {
        *controls = mixer->lines[d].controls;
        return MMSYSERR_NOERROR;
    }
    if (s - 1 >= mixer->lines[d].sources.size()) return MIXERR_INVALLINE;
    *controls = mixer->lines[d].sources[s - 1].controls;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlValues(HMIXER mixer, DWORD controlID, std::vector<LONG>* values)
{
    if (!mixer || !values) return MMSYSERR_INVALPARAM;
    if (mixer->test) {
        std::lock_guard<std::mutex> hold(g_testLock);
        const TestMixerControl* c = TestControl(mixer->index, controlID);
        if (!c) return MIXERR_INVALCONTROL;
        *values = c->values;
        return MMSYSERR_NOERROR;
    }
    const MIXERCONTROL* c = AlsaControl(*mixer, controlID);
    if (!c) return MIXERR_INVALCONTROL;
    // AlsaControl has confirmed this card showed the id, so the element slot the id names is set.
    snd_mixer_elem_t* e = mixer->elements[controlID >> 8];
    // Only the front-left channel is read, and its value stands for the whole element.
    const auto channel = SND_MIXER_SCHN_FRONT_LEFT;
    values->clear();
    long min = 0, max = 0, v = 0;
    int on = 0;
    switch (controlID & 0xFF) {
    case kPlaybackVolume:
    case kCaptureVolume: {
        const bool playback = (controlID & 0xFF) == kPlaybackVolume;
        if ((playback ? snd_mixer_selem_get_playback_volume_range(e, &min, &max)
                      : snd_mixer_selem_get_capture_volume_range(e, &min, &max)) < 0 ||
            (playback ? snd_mixer_selem_get_playback_volume(e, channel, &v)
                      : snd_mixer_selem_get_capture_volume(e, channel, &v)) < 0)
            return MMSYSERR_ERROR;
        // Example: range 0..87 at 43 gives 43 * 65535 / 87 = 32390. An empty range reads as 0.
        values->push_back(max > min ? LONG((v - min) * kAlsaScale / (max - min)) : 0);
        return MMSYSERR_NOERROR;
    }
    case kPlaybackMute:
    case kCaptureMute:
        if (((controlID & 0xFF) == kPlaybackMute ? snd_mixer_selem_get_playback_switch(e, channel, &on)
                                                  : snd_mixer_selem_get_capture_switch(e, channel, &on)) < 0)
            return MMSYSERR_ERROR;
        values->push_back(on ? 0 : 1);  // a switch is an inverted mute
        return MMSYSERR_NOERROR;
    case kList: {
        unsigned item = 0;
        if (snd_mixer_selem_get_enum_item(e, SND_MIXER_SCHN_MONO, &item) < 0) return MMSYSERR_ERROR;
        // One flag per item, with 1 on the item selected on the element's mono channel.
        for (DWORD i = 0; i < c->cMultipleItems; ++i) values->push_back(i == item ? 1 : 0);
        return MMSYSERR_NOERROR;
    }
    default: return MIXERR_INVALCONTROL;
    }
}

MMRESULT mixerSetControlValues(HMIXER mixer, DWORD controlID, const std::vector<LONG>& values)
{
    if (!mixer) return MMSYSERR_INVALPARAM;
    if (mixer->test) {
        std::lock_guard<std::mutex> hold(g_testLock);
        TestMixerControl* c = TestControl(mixer->index, controlID);
        if (!c) return MIXERR_INVALCONTROL;
        // Exactly one value per item is needed, or a single value when the control has no items.
        if (values.size() != std::max<size_t>(c->items.size(), 1)) return MIXERR_INVALVALUE;
        c->values = values;
        return MMSYSERR_NOERROR;
    }
    const MIXERCONTROL* c = AlsaControl(*mixer, controlID);
    if (!c) return MIXERR_INVALCONTROL;
    // Same count rule as for test controls, using the item count ShowAlsa recorded.
    if (values.size() != std::max<size_t>(c->cMultipleItems, 1)) return MIXERR_INVALVALUE;
    snd_mixer_elem_t* e = mixer->elements[controlID >> 8];
    long min = 0, max = 0;
    switch (controlID & 0xFF) {
    case kPlaybackVolume:
    case kCaptureVolume: {
        const bool playback = (controlID & 0xFF) == kPlaybackVolume;
        if ((playback ? snd_mixer_selem_get_playback_volume_range(e, &min, &max)
                      : snd_mixer_selem_get_capture_volume_range(e, &min, &max)) < 0)
            return MMSYSERR_ERROR;
        // Example: 32768 on range 0..87 sets 0 + 32768 * 87 / 65535 = 43. Values are clamped
        // first, so -5 sets min. The result goes to every channel.
        const long v = min + long(std::clamp<LONG>(values[0], 0, kAlsaScale)) * (max - min) / kAlsaScale;
        return (playback ? snd_mixer_selem_set_playback_volume_all(e, v) : snd_mixer_selem_set_capture_volume_all(e, v)) < 0
                   ? MMSYSERR_ERROR
                   : MMSYSERR_NOERROR;
    }
    case kPlaybackMute:
        // A non-zero mute turns the switch off on every channel.
        return snd_mixer_selem_set_playback_switch_all(e, values[0] ? 0 : 1) < 0 ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
    case kCaptureMute:
        return snd_mixer_selem_set_capture_switch_all(e, values[0] ? 0 : 1) < 0 ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
    case kList: {
        // A single select: the first item set.
        const auto first = std::find_if(values.begin(), values.end(), [](LONG v) { return v != 0; });
        // When all values are zero, nothing is selected and nothing changes, yet the call
        // succeeds.
        if (first == values.end()) return MMSYSERR_NOERROR;
        const unsigned item = unsigned(first - values.begin());
        // The item is set on each channel the element captures on, and a failure on any channel is
        // ignored.
        for (int ch = 0; ch <= SND_MIXER_SCHN_LAST; ++ch)
            if (snd_mixer_selem_has_capture_channel(e, snd_mixer_selem_channel_id_t(ch)))
                (void)snd_mixer_selem_set_enum_item(e, snd_mixer_selem_channel_id_t(ch), item);
        return MMSYSERR_NOERROR;
    }
    default: return MIXERR_INVALCONTROL;
    }
}

MMRESULT mixerGetListItems(HMIXER mixer, DWORD controlID, std::vector<MIXERLISTITEM>* items)
{
    if (!mixer || !items) return MMSYSERR_INVALPARAM;
    items->clear();
    if (mixer->test) {
        std::lock_guard<std::mutex> hold(g_testLock);
        const TestMixerControl* c = TestControl(mixer->index, controlID);
        if (!c) return MIXERR_INVALCONTROL;
        *items = c->items;
        return MMSYSERR_NOERROR;
    }
    const MIXERCONTROL* c = AlsaControl(*mixer, controlID);
    if (!c || (controlID & 0xFF) != kList) return MIXERR_INVALCONTROL;
    // Only the capture list control has items; other control ids were turned away above.
    snd_mixer_elem_t* e = mixer->elements[kCaptureList];
    for (DWORD i = 0; i < c->cMultipleItems; ++i) {
        char name[64] = {};
        // ALSA is given one byte less than the zeroed buffer, so the name stays null-terminated.
        if (snd_mixer_selem_get_enum_item_name(e, i, sizeof name - 1, name) < 0) return MMSYSERR_ERROR;
        const std::string text = name;
        // An item whose name contains "Mic" is typed as a microphone, and any other item as a line
        // input.
        items->push_back({text.find("Mic") != std::string::npos ? MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE
                                                                  : MIXERLINE_COMPONENTTYPE_SRC_LINE,
                          text});
    }
    return MMSYSERR_NOERROR;
}
