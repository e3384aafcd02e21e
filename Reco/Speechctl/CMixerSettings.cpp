/*
 * Saves the current state of the audio mixers' speaker and recording controls to a file, sets
 * those controls for speech input, and later writes the saved values back. SaveAndApply walks each
 * device and collects volume, switch and, under the recording destination only, list controls into
 * CElementMixer objects. It archives them, and only then does Apply change the controls. Restore
 * reads the archive, deletes the file and writes each element's values. m_LastResult always holds
 * the result of the latest mixer call, including those that DeviceCursor makes.
 */
#include "CMixerSettings.h"

#include <algorithm>

#include "CArchive.h"
#include "CException.h"
#include "CFile.h"
#include "CRecoSettings.h"
#include "CSaveFile.h"
#include "FileSystem.h"

IMPLEMENT_SERIAL(CElementMixer, CObject, 1)

void CElementMixer::Serialize(CArchive& ar)
{
    // Stored are the value count, the values, then device, control id, kind and item count;
    // Restore needs no other field.
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_Values.size()));
        for (DWORD v : m_Values) ar << v;
        ar << m_Device << m_ControlId << m_Kind << m_Items;
        return;
    }
    const DWORD count = ar.ReadCheckedCount(4);
    m_Values.assign(count, 0);
    for (DWORD& v : m_Values) ar >> v;
    ar >> m_Device >> m_ControlId >> m_Kind >> m_Items;
}

namespace {

bool IsSwitch(DWORD type) { return type == MIXERCONTROL_CONTROLTYPE_ONOFF || type == MIXERCONTROL_CONTROLTYPE_MUTE; }
bool IsList(DWORD type) { return type == MIXERCONTROL_CONTROLTYPE_MUX || type == MIXERCONTROL_CONTROLTYPE_MIXER; }

std::vector<LONG> Signed(const std::vector<DWORD>& values) { return std::vector<LONG>(values.begin(), values.end()); }

// The open device of the elements met so far: reopened when the device changes.
class DeviceCursor {
public:
    // m_last refers to the owner's m_LastResult, so each open and close here records its result
    // there.
    explicit DeviceCursor(MMRESULT& last) : m_last(last) {}
    ~DeviceCursor() { Close(); }
    HMIXER Get(DWORD device)
    {
        // A device whose open failed stays current with a null mixer, so its further elements are
        // skipped without another open.
        if (m_open && device == m_device) return m_mixer;
        Close();
        m_device = device;
        m_open = true;
        m_last = mixerOpen(&m_mixer, device);
        if (m_last != MMSYSERR_NOERROR) m_mixer = nullptr;
        return m_mixer;
    }

private:
    void Close()
    {
        if (m_mixer) m_last = mixerClose(m_mixer);
        m_mixer = nullptr;
        m_open = false;
    }
    MMRESULT& m_last;
    HMIXER m_mixer = nullptr;
    DWORD m_device = 0;
    bool m_open = false;
};

}  // namespace

void CMixerSettings::CollectLine(HMIXER mixer, UINT device, DWORD destinationType, const MIXERLINE& line,
                                 std::vector<std::unique_ptr<CElementMixer>>& elements)
{
    std::vector<MIXERCONTROL> controls;
    m_LastResult = mixerGetLineControls(mixer, line.dwLineID, &controls);
    if (m_LastResult != MMSYSERR_NOERROR) return;
    for (const MIXERCONTROL& c : controls) {
        // List controls, single or multiple select, are kept only under the recording destination.
        const bool list = IsList(c.dwControlType) && destinationType == MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
        if (!IsSwitch(c.dwControlType) && c.dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME && !list) continue;
        std::vector<LONG> values;
        m_LastResult = mixerGetControlValues(mixer, c.dwControlID, &values);
        if (m_LastResult != MMSYSERR_NOERROR) {
            // A volume that cannot be read is kept as 0; other controls are skipped.
            if (c.dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME) continue;
            values = {0};
        }
        auto e = std::make_unique<CElementMixer>();
        e->m_Device = device;
        e->m_DestinationType = destinationType;
        e->m_ControlType = c.dwControlType;
        e->m_LineType = line.dwComponentType;
        e->m_ControlId = c.dwControlID;
        // Kind 4 marks a volume, 1 a switch or list; Restore writes back only kinds 1, 3 and 4.
        e->m_Kind = c.dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME ? 4 : 1;
        e->m_Items = list ? c.cMultipleItems : 0;
        e->m_Maximum = static_cast<DWORD>(c.lMaximum);
        e->m_Steps = c.cSteps;
        // A list keeps one value per item and any other control one, so a mux of 3 items keeps 3
        // values; further values are dropped.
        values.resize(list ? c.cMultipleItems : 1, 0);
        e->m_Values.assign(values.begin(), values.end());
        elements.push_back(std::move(e));
    }
}

void CMixerSettings::Collect(HMIXER mixer, UINT device, std::vector<std::unique_ptr<CElementMixer>>& elements)
{
    DWORD destinations = 0;
    m_LastResult = mixerGetDestinationCount(mixer, &destinations);
    if (m_LastResult != MMSYSERR_NOERROR) return;
    for (DWORD d = 0; d < destinations; ++d) {
        MIXERLINE destination{};
        m_LastResult = mixerGetDestination(mixer, d, &destination);
        if (m_LastResult != MMSYSERR_NOERROR) continue;
        const DWORD type = destination.dwComponentType;
        if (type != MIXERLINE_COMPONENTTYPE_DST_SPEAKERS && type != MIXERLINE_COMPONENTTYPE_DST_WAVEIN) continue;
        CollectLine(mixer, device, type, destination, elements);
        // After the destination line itself, each source connected to it is collected; a source
        // that cannot be read is skipped.
        for (DWORD s = 0; s < destination.cConnections; ++s) {
            MIXERLINE source{};
            m_LastResult = mixerGetSource(mixer, d, s, &source);
            if (m_LastResult == MMSYSERR_NOERROR) CollectLine(mixer, device, type, source, elements);
        }
    }
}

void CMixerSettings::SetSwitchOff(HMIXER mixer, DWORD controlId)
{
    std::vector<LONG> values;
    m_LastResult = mixerGetControlValues(mixer, controlId, &values);
    if (m_LastResult != MMSYSERR_NOERROR) return;
    // Every value becomes 0; a control that reports no values is still written with a single 0.
    if (values.empty()) values.resize(1);
    std::fill(values.begin(), values.end(), 0);
    m_LastResult = mixerSetControlValues(mixer, controlId, values);
}

void CMixerSettings::Apply(const std::vector<std::unique_ptr<CElementMixer>>& elements)
{
    DeviceCursor cursor(m_LastResult);
    for (const auto& e : elements) {
        HMIXER mixer = cursor.Get(e->m_Device);
        if (!mixer) continue;
        const double value = e->m_Values.empty() ? 0 : double(e->m_Values[0]);
        // A maximum of 0 gives ratio 1, so nothing is raised. E.g. a maximum of 65535 and a value
        // of 500 give 0.0076, at most 0.01, so a wave-out volume is set to half, 32767.
        const double ratio = e->m_Maximum ? value / double(e->m_Maximum) : 1;
        const bool volume = e->m_ControlType == MIXERCONTROL_CONTROLTYPE_VOLUME;
        const LONG half = LONG(e->m_Maximum / 2);
        if (e->m_DestinationType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) {
            if (e->m_LineType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS && IsSwitch(e->m_ControlType)) {
                SetSwitchOff(mixer, e->m_ControlId);
            } else if (e->m_LineType == MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT) {
                if (volume && ratio <= 0.01) m_LastResult = mixerSetControlValues(mixer, e->m_ControlId, {half});
                else if (IsSwitch(e->m_ControlType)) SetSwitchOff(mixer, e->m_ControlId);
            }
        } else if (e->m_DestinationType == MIXERLINE_COMPONENTTYPE_DST_WAVEIN) {
            if (IsList(e->m_ControlType)) {
                // The microphone the recording source.
                std::vector<MIXERLISTITEM> items;
                m_LastResult = mixerGetListItems(mixer, e->m_ControlId, &items);
                if (m_LastResult != MMSYSERR_NOERROR) continue;
                std::vector<LONG> values(items.size(), 0);
                bool chosen = false;
                for (size_t i = 0; i < items.size(); ++i) {
                    const bool mic = items[i].dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
                    // A multiple-select mixer control gets every microphone item selected, a mux
                    // only the first. All other items get 0, as does every item when there is no
                    // microphone.
                    if (mic && (e->m_ControlType == MIXERCONTROL_CONTROLTYPE_MIXER || !chosen)) {
                        values[i] = 1;
                        chosen = true;
                    }
                }
                if (!values.empty()) m_LastResult = mixerSetControlValues(mixer, e->m_ControlId, values);
            } else if (e->m_LineType == MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE) {
                // The microphone volume is raised to half when it is below a tenth of its range,
                // e.g. 6000 of 65535 (0.092).
                if (volume && ratio < 0.1) m_LastResult = mixerSetControlValues(mixer, e->m_ControlId, {half});
                else if (e->m_ControlType == MIXERCONTROL_CONTROLTYPE_MUTE) SetSwitchOff(mixer, e->m_ControlId);
            }
        }
    }
}

bool CMixerSettings::SaveAndApply(const char* file)
{
    // With the mixer default in use, nothing is saved or changed, and the call reports success.
    if (CRecoSettings::UseMixerDefault()) return true;
    std::vector<std::unique_ptr<CElementMixer>> elements;
    const UINT devices = mixerGetNumDevs();
    for (UINT device = 0; device < devices; ++device) {
        HMIXER mixer = nullptr;
        m_LastResult = mixerOpen(&mixer, device);
        if (m_LastResult != MMSYSERR_NOERROR) continue;
        Collect(mixer, device, elements);
        m_LastResult = mixerClose(mixer);
    }
    // The saved state first: nothing changes unless it is kept.
    try {
        CSaveFile save;
        CFileException error;
        // If the file cannot be opened, or a write throws, the call fails before any control
        // changes.
        if (!file || !save.Open(file, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error)) return false;
        {
            CArchive ar(&save, CArchive::store);
            ar.WriteCount(static_cast<DWORD>(elements.size()));
            for (const auto& e : elements) ar << static_cast<const CObject*>(e.get());
            // The archive is closed in its own scope, so everything is written before Commit.
            ar.Close();
        }
        save.Commit(true);
    } catch (const CException&) {
        return false;
    }
    Apply(elements);
    return true;
}

bool CMixerSettings::ReadState(const char* file, std::vector<std::unique_ptr<CElementMixer>>& elements)
{
    elements.clear();
    try {
        CFile in;
        CFileException error;
        if (!file || !in.Open(file, CFile::modeRead | CFile::typeBinary | CFile::modeRegularOnly, &error)) return false;
        CArchive ar(&in, CArchive::load);
        const DWORD count = ar.ReadCheckedCount(2);
        for (DWORD i = 0; i < count; ++i) {
            CObject* read = ar.ReadObject(RUNTIME_CLASS(CElementMixer));
            auto* element = dynamic_cast<CElementMixer*>(read);
            // An object read twice (a back reference) is owned once only.
            const bool again = std::any_of(elements.begin(), elements.end(),
                                           [read](const auto& e) { return e.get() == read; });
            if (again) {
                elements.clear();
                return false;
            }
            // An object of another class belongs to no element, so it is freed here. On every
            // failure, clearing elements deletes what was read.
            if (!element) {
                delete read;
                elements.clear();
                return false;
            }
            elements.emplace_back(element);
        }
    } catch (const CException&) {
        elements.clear();
        return false;
    }
    return true;
}

bool CMixerSettings::Restore(const char* file)
{
    if (CRecoSettings::UseMixerDefault()) return true;
    std::vector<std::unique_ptr<CElementMixer>> elements;
    if (!ReadState(file, elements)) return false;
    (void)DeleteFile(file);
    DeviceCursor cursor(m_LastResult);
    for (const auto& e : elements) {
        // Only known kinds are written back. An element with 0 items needs exactly one value and
        // one with 3 items exactly three, or it is skipped.
        if (e->m_Kind != 1 && e->m_Kind != 3 && e->m_Kind != 4) continue;
        // A value per item, or one: an element that says otherwise is damaged.
        if (e->m_Values.size() != std::max<DWORD>(e->m_Items, 1)) continue;
        HMIXER mixer = cursor.Get(e->m_Device);
        if (!mixer) continue;
        m_LastResult = mixerSetControlValues(mixer, e->m_ControlId, Signed(e->m_Values));
    }
    return true;
}
