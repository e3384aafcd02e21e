// The mixer settings over the test mixers: what is saved, what is raised or
// unmuted, and that everything is put back; the state file's form.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CArchive.h"
#include "CFile.h"
#include "CMixerSettings.h"
#include "CReco.h"
#include "CRecoSettings.h"
#include "FileAndSystemUtilities.h"
#include "Mixer.h"
#include "PathMap.h"
#include "RecoTestSupport.h"

namespace {

// steps follows maximum, so a ranged control gets one step per unit and a plain switch gets none.
// For example, a volume with maximum 1000 has 1000 steps, while a mute left at the default 0 has
// 0.
TestMixerControl Control(DWORD id, DWORD type, std::vector<LONG> values, LONG maximum = 0,
                         std::vector<MIXERLISTITEM> items = {})
{
    TestMixerControl c;
    c.id = id;
    c.type = type;
    c.values = std::move(values);
    c.maximum = maximum;
    c.steps = maximum ? DWORD(maximum) : 0;
    c.items = std::move(items);
    return c;
}

// A card: speakers with a mute and a volume, the wave output with a volume
// and a mute; the wave input with a single-select list (line, mic, mic), the
// microphone with a volume and a mute; and a line of another kind.
TestMixer Card(LONG micVolume, LONG waveVolume)
{
    // The speakers start muted (1) at volume 300 of 1000. The test checks that only the mute
    // changes.
    TestMixerLine speakers{MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Master",
                           {Control(1, MIXERCONTROL_CONTROLTYPE_MUTE, {1}), Control(2, MIXERCONTROL_CONTROLTYPE_VOLUME, {300}, 1000)},
                           {}};
    // The wave output's volume is the case's parameter, and its on/off control starts at 1.
    speakers.sources.push_back({MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "PCM",
                                {Control(3, MIXERCONTROL_CONTROLTYPE_VOLUME, {waveVolume}, 1000),
                                 Control(4, MIXERCONTROL_CONTROLTYPE_ONOFF, {1})},
                                {}});
    speakers.sources.push_back({MIXERLINE_COMPONENTTYPE_SRC_LINE, "Line", {Control(5, MIXERCONTROL_CONTROLTYPE_MUTE, {1})}, {}});
    // The single-select list holds one value per item. {1, 0, 0} starts with the line item chosen,
    // ahead of the two microphone items.
    TestMixerLine input{MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Capture",
                        {Control(6, MIXERCONTROL_CONTROLTYPE_MUX, {1, 0, 0}, 1,
                                 {{MIXERLINE_COMPONENTTYPE_SRC_LINE, "Line"},
                                  {MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "Mic"},
                                  {MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "Front Mic"}})},
                        {}};
    input.sources.push_back({MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "Mic",
                             {Control(7, MIXERCONTROL_CONTROLTYPE_VOLUME, {micVolume}, 1000),
                              Control(8, MIXERCONTROL_CONTROLTYPE_MUTE, {1})},
                             {}});
    TestMixer m;
    // The third destination is of a type the settings do not handle. Its control 9 must stay as it
    // is.
    m.destinations = {speakers, input, TestMixerLine{9, "Other", {Control(9, MIXERCONTROL_CONTROLTYPE_MUTE, {1})}, {}}};
    return m;
}

// Control id -> values of device 0.
std::map<DWORD, std::vector<LONG>> Values(size_t device = 0)
{
    // Values flattens the controls of every destination and source into one map keyed by control
    // id. Ids are unique within Card, so no entry overwrites another. A device number past the
    // list yields an empty map.
    std::map<DWORD, std::vector<LONG>> out;
    const std::vector<TestMixer> mixers = GetTestMixers();
    // The device check keeps a missing device from being indexed; the result is simply empty.
    if (device >= mixers.size()) return out;
    for (const TestMixerLine& d : mixers[device].destinations) {
        for (const TestMixerControl& c : d.controls) out[c.id] = c.values;
        for (const TestMixerLine& s : d.sources)
            for (const TestMixerControl& c : s.controls) out[c.id] = c.values;
    }
    return out;
}

// MixerScope installs the test mixers for a scope and clears them when it ends, even when an
// assertion leaves the test early.
struct MixerScope {
    explicit MixerScope(const std::vector<TestMixer>& m) { SetTestMixers(m); }
    ~MixerScope() { ClearTestMixers(); }
};

std::string Bytes(const std::string& linuxPath)
{
    // The file is read raw in binary mode. A file that cannot be opened yields an empty string.
    std::ifstream in(linuxPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Raised, unmuted and selected while the recogniser lives; all back after.
TEST(CMixerSettings, RecogniserSavesAppliesAndRestores)
{
    const struct {
        LONG mic, wave;
        LONG micAfter, waveAfter;
    } cases[] = {
        {50, 10, 500, 500},    // 5 % and 1 %: raised to half
        {100, 20, 100, 20},    // 10 % and 2 %: kept
        {0, 0, 500, 500},
    };
    // Each case gets a fresh sandbox and fresh mixers, so no state file or control value carries
    // over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mic) + "/" + std::to_string(c.wave));
        RecoSandbox sandbox;
        (void)sandbox.InstallEngine("[RECO]\nUseMixerDefault=FALSE\n");
        // Two identical cards make the loop below check that every device is handled, not just
        // device 0.
        MixerScope scope({Card(c.mic, c.wave), Card(c.mic, c.wave)});
        const auto before = Values(0);
        std::string stateFile;
        {
            CReco reco;
            // MapPath turns the member's Windows-style path into the Linux path the filesystem
            // calls need.
            stateFile = MapPath(reco.m_MixerStateFile.c_str());
            EXPECT_TRUE(std::filesystem::exists(stateFile));
            // Every device must show the same result, so both cards are checked against the same
            // expectations.
            for (size_t device : {0u, 1u}) {
                const auto now = Values(device);
                EXPECT_EQ(now.at(1), std::vector<LONG>{0}) << "speakers unmuted";
                EXPECT_EQ(now.at(2), std::vector<LONG>{300}) << "speakers' volume untouched";
                EXPECT_EQ(now.at(3), std::vector<LONG>{c.waveAfter});
                EXPECT_EQ(now.at(4), std::vector<LONG>{0}) << "wave output's switch";
                EXPECT_EQ(now.at(5), std::vector<LONG>{1}) << "another source untouched";
                // The selection moves to the second item, the first microphone. "Front Mic", also
                // a microphone, stays unselected.
                EXPECT_EQ(now.at(6), (std::vector<LONG>{0, 1, 0})) << "the first microphone item";
                EXPECT_EQ(now.at(7), std::vector<LONG>{c.micAfter});
                EXPECT_EQ(now.at(8), std::vector<LONG>{0}) << "microphone unmuted";
                EXPECT_EQ(now.at(9), std::vector<LONG>{1}) << "another destination untouched";
            }
        }
        // Once the recogniser is gone, every control on both devices equals its value from before
        // the recogniser was constructed, and the state file has been removed.
        EXPECT_EQ(Values(0), before);
        EXPECT_EQ(Values(1), before);
        EXPECT_FALSE(std::filesystem::exists(stateFile));
    }
}

// UseMixerDefault: nothing read or written, no state file.
TEST(CMixerSettings, UseMixerDefault)
{
    RecoSandbox sandbox;
    (void)sandbox.InstallEngine("[RECO]\nUseMixerDefault=TRUE\n");
    MixerScope scope({Card(50, 10)});
    const auto before = Values();
    {
        CReco reco;
        // With UseMixerDefault on, construction leaves every control untouched.
        EXPECT_EQ(Values(), before);
        EXPECT_FALSE(std::filesystem::exists(MapPath(reco.m_MixerStateFile.c_str())));
    }
    EXPECT_EQ(Values(), before);
    // The temp folder stays empty, so nothing at all was written there, not only the state file.
    EXPECT_TRUE(std::filesystem::is_empty(sandbox.Folder().Linux("temp")));
}

// No sound card (ALSA shows no mixer): an empty list saved, nothing restored.
TEST(CMixerSettings, NoCard)
{
    RecoSandbox sandbox;
    (void)sandbox.InstallEngine("[RECO]\nUseMixerDefault=FALSE\n");
    ASSERT_TRUE(CRecoSettings::Load());
    // With the test mixers cleared, the device count comes from the system, so the test can only
    // run where it reports none.
    ClearTestMixers();
    ASSERT_EQ(mixerGetNumDevs(), 0u) << "this machine has a sound card";
    CMixerSettings mixer;
    const std::string file = sandbox.Folder().Win("temp\\state.tmp").str();
    ASSERT_TRUE(mixer.SaveAndApply(file.c_str()));
    // With no device, the saved file is just two zero bytes, which ReadState reads back as an
    // empty list.
    EXPECT_EQ(Bytes(sandbox.Folder().Linux("temp/state.tmp")), std::string("\0\0", 2));
    std::vector<std::unique_ptr<CElementMixer>> elements;
    EXPECT_TRUE(CMixerSettings::ReadState(file.c_str(), elements));
    EXPECT_TRUE(elements.empty());
    // Restore deletes the state file after reading it. A second Restore finds no file and answers
    // false.
    EXPECT_TRUE(mixer.Restore(file.c_str()));
    EXPECT_FALSE(sandbox.Folder().Has("temp/state.tmp"));
    EXPECT_FALSE(mixer.Restore(file.c_str())) << "no file to read";
}

// A state file written by hand: one element, class "CElementMixer", schema 1.
TEST(CMixerSettings, StateFileForm)
{
    RecoSandbox sandbox;
    (void)sandbox.InstallEngine("[RECO]\nUseMixerDefault=FALSE\n");
    ASSERT_TRUE(CRecoSettings::Load());
    MixerScope scope({Card(50, 10)});
    // The fields are laid out in the order the reader expects. The last four bytes are the item
    // count, which the damaged copy below overwrites.
    const std::string element = std::string("\x01\x00", 2) +                          // one object
                                std::string("\xFF\xFF\x01\x00\x0D\x00", 6) + "CElementMixer" +  // new class, schema 1
                                std::string("\x03\x00", 2) + std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00", 12) +
                                std::string("\x00\x00\x00\x00", 4) +                    // device 0
                                std::string("\x06\x00\x00\x00", 4) +                    // control 6
                                std::string("\x01\x00\x00\x00", 4) +                    // kind 1
                                std::string("\x03\x00\x00\x00", 4);                     // 3 items
    sandbox.Folder().Put("temp/hand.tmp", element);
    const std::string file = sandbox.Folder().Win("temp\\hand.tmp").str();
    std::vector<std::unique_ptr<CElementMixer>> elements;
    // ReadState fills one element from these bytes, with the values that Restore will put back
    // into control 6.
    ASSERT_TRUE(CMixerSettings::ReadState(file.c_str(), elements));
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->m_ControlId, 6u);
    EXPECT_EQ(elements[0]->m_Kind, 1u);
    EXPECT_EQ(elements[0]->m_Items, 3u);
    EXPECT_EQ(elements[0]->m_Values, (std::vector<DWORD>{0, 0, 1}));
    // Written back the same way by SaveAndApply's writer.
    const std::string again = sandbox.Folder().Win("temp\\again.tmp").str();
    {
        // Writing the element back through CArchive, count first and then the object, must
        // reproduce the hand-made bytes exactly. This ties the reader and the writer to one
        // layout.
        CFile out(again.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        CArchive ar(&out, CArchive::store);
        ar.WriteCount(1);
        ar << static_cast<const CObject*>(elements[0].get());
        ar.Close();
    }
    EXPECT_EQ(Bytes(sandbox.Folder().Linux("temp/again.tmp")), element);
    CMixerSettings mixer;
    // A successful Restore applies the saved values to control 6 and deletes the file.
    EXPECT_TRUE(mixer.Restore(file.c_str()));
    EXPECT_EQ(Values().at(6), (std::vector<LONG>{0, 0, 1}));
    EXPECT_FALSE(sandbox.Folder().Has("temp/hand.tmp"));
    // An element whose item count is not its values': read, left out.
    std::string damaged = element;
    // The item count is replaced by one that does not match the three stored values.
    damaged.replace(damaged.size() - 4, 4, std::string("\x00\x00\x00\x40", 4));
    sandbox.Folder().Put("temp/damaged.tmp", damaged);
    // The mixers are reset so control 6 is back at {1, 0, 0}. Restore still answers true, yet it
    // leaves that control alone.
    SetTestMixers({Card(50, 10)});
    EXPECT_TRUE(mixer.Restore(sandbox.Folder().Win("temp\\damaged.tmp").str().c_str()));
    EXPECT_EQ(Values().at(6), (std::vector<LONG>{1, 0, 0}));
    // Cut short, or another class: refused, nothing changed.
    for (const std::string& bad : {element.substr(0, element.size() - 1),
                                   std::string("\x01\x00\xFF\xFF\x01\x00\x0B\x00" "CStringList", 19)}) {
        sandbox.Folder().Put("temp/bad.tmp", bad);
        EXPECT_FALSE(mixer.Restore(sandbox.Folder().Win("temp\\bad.tmp").str().c_str()));
        EXPECT_TRUE(sandbox.Folder().Has("temp/bad.tmp"));
    }
}

// A state file that cannot be written: false, nothing changed, nothing made.
TEST(CMixerSettings, UnwritableStateFile)
{
    RecoSandbox sandbox;
    (void)sandbox.InstallEngine("[RECO]\nUseMixerDefault=FALSE\n");
    ASSERT_TRUE(CRecoSettings::Load());
    MixerScope scope({Card(50, 10)});
    const auto before = Values();
    // The temp folder is snapshotted first, so each failed attempt can be shown to leave no file
    // or folder behind.
    const auto folder = sandbox.Folder().Snapshot("temp");
    CMixerSettings mixer;
    // The two targets are a path inside a folder that does not exist, and the temp folder itself
    // used as a file name. Both must fail.
    for (const std::string& file : {sandbox.Folder().Win("temp\\no-folder\\state.tmp").str(),
                                    sandbox.Folder().Win("temp").str()}) {
        SCOPED_TRACE(file);
        // A failed save changes no control on the mixer.
        EXPECT_FALSE(mixer.SaveAndApply(file.c_str()));
        EXPECT_EQ(Values(), before);
        EXPECT_EQ(sandbox.Folder().Snapshot("temp"), folder);
    }
    // A file there already is never written over.
    sandbox.Folder().Put("temp/taken.tmp", "kept");
    // An existing file makes SaveAndApply answer false, leaving the file's content and the mixer
    // as they were.
    EXPECT_FALSE(mixer.SaveAndApply(sandbox.Folder().Win("temp\\taken.tmp").str().c_str()));
    EXPECT_EQ(sandbox.Folder().Get("temp/taken.tmp"), "kept");
    EXPECT_EQ(Values(), before);
}
