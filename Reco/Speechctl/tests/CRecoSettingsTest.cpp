// Config.ini [RECO]: where it is found and how each key is read.
#include <gtest/gtest.h>

#include <string>

#include "CRecoSettings.h"
#include "RecoTestSupport.h"

namespace {

// One expected reading of all seven CRecoSettings getters, field for field in the order
// ExpectValues compares them.
struct Values {
    LONG recorder, player;
    bool mixer;
    LONG rate;
    bool ignore, trace;
    LONG noise;
};
// The values the getters report when no [RECO] section was read: recorder priority 2, player
// priority 0, rate 11025, noise jump 1500, every flag false. A failed Load must leave exactly
// these, and so must a Config.ini that has no [RECO] section.
const Values kUnread = {2, 0, false, 11025, false, false, 1500};

// Compares every getter in one place, so a row that reads one key wrongly also shows whether a
// neighbouring key was disturbed.
void ExpectValues(const Values& v)
{
    EXPECT_EQ(CRecoSettings::GetRecorderPriority(), v.recorder);
    EXPECT_EQ(CRecoSettings::GetPlayerPriority(), v.player);
    EXPECT_EQ(CRecoSettings::UseMixerDefault(), v.mixer);
    EXPECT_EQ(CRecoSettings::GetSampleRate(), v.rate);
    EXPECT_EQ(CRecoSettings::IgnoreTest(), v.ignore);
    EXPECT_EQ(CRecoSettings::TraceAll(), v.trace);
    EXPECT_EQ(CRecoSettings::GetNoiseToVoiceJump(), v.noise);
}

// Settings other than the unread ones, so that a failed Load shows it put them back.
const char kOtherValues[] = "[RECO]\nRecorderPriority=15\nPlayerPriority=-15\nUseMixerDefault=TRUE\n"
                            "SampleRate=44100\nIgnoreTest=TRUE\nTrace=TRUE\nNoiseToVoiceJump=10\n";

}  // namespace

// With the section, each key through the rule of its row; a key missing from
// it reads as 0 or false first.
TEST(CRecoSettings, SectionKeys)
{
    // The rows give each key's rule. RecorderPriority keeps -15, -2, -1, 1, 2 and 15, but 3 and -3
    // become 2 and text becomes 0. PlayerPriority 3 becomes 0. SampleRate 16000 falls back to
    // 11025, while "44100Hz" reads as 44100. NoiseToVoiceJump 5000 is capped at 4000 and -1
    // becomes 0. Flags are true only for "true" in any letter case, so "yes" and "1" read false.
    // The section name ignores case, CRLF lines work, and keys in other sections are ignored.
    const struct {
        const char* ini;
        Values expected;
    } cases[] = {
        {"[RECO]\n", {0, 0, false, 11025, false, false, 0}},
        {"[RECO]\nRecorderPriority=3\n", {2, 0, false, 11025, false, false, 0}},
        {"[RECO]\nRecorderPriority=-15\n", {-15, 0, false, 11025, false, false, 0}},
        {"[RECO]\nRecorderPriority=-2\n", {-2, 0, false, 11025, false, false, 0}},
        {"[RECO]\nRecorderPriority=-1\n", {-1, 0, false, 11025, false, false, 0}},
        {"[RECO]\nRecorderPriority=1\n", {1, 0, false, 11025, false, false, 0}},
        {"[RECO]\nRecorderPriority=2\n", {2, 0, false, 11025, false, false, 0}},
        {"[RECO]\nRecorderPriority=15\n", {15, 0, false, 11025, false, false, 0}},
        {"[RECO]\nRecorderPriority=-3\n", {2, 0, false, 11025, false, false, 0}},
        {"[RECO]\nRecorderPriority=high\n", {0, 0, false, 11025, false, false, 0}},
        {"[RECO]\nPlayerPriority=0\n", {0, 0, false, 11025, false, false, 0}},
        {"[RECO]\nPlayerPriority=2\n", {0, 2, false, 11025, false, false, 0}},
        {"[RECO]\nPlayerPriority=-15\n", {0, -15, false, 11025, false, false, 0}},
        {"[RECO]\nPlayerPriority=3\n", {0, 0, false, 11025, false, false, 0}},
        {"[RECO]\nSampleRate=16000\n", {0, 0, false, 11025, false, false, 0}},
        {"[RECO]\nSampleRate=22050\n", {0, 0, false, 22050, false, false, 0}},
        {"[RECO]\nSampleRate=44100Hz\n", {0, 0, false, 44100, false, false, 0}},
        {"[RECO]\nNoiseToVoiceJump=5000\n", {0, 0, false, 11025, false, false, 4000}},
        {"[RECO]\nNoiseToVoiceJump=-1\n", {0, 0, false, 11025, false, false, 0}},
        {"[RECO]\nNoiseToVoiceJump=2500\n", {0, 0, false, 11025, false, false, 2500}},
        {"[RECO]\nUseMixerDefault=true\nIgnoreTest=tRuE\nTrace=TRUE\n", {0, 0, true, 11025, true, true, 0}},
        {"[RECO]\nUseMixerDefault=yes\nIgnoreTest=1\nTrace=FALSE\n", {0, 0, false, 11025, false, false, 0}},
        {"[reco]\r\nRecorderPriority=1\r\nSampleRate=22050\r\n", {1, 0, false, 22050, false, false, 0}},
        {"[Other]\nSampleRate=22050\n[RECO]\nPlayerPriority=1\n[Next]\nSampleRate=44100\n",
         {0, 1, false, 11025, false, false, 0}},
        // No section: nothing read.
        {"[Other]\nSampleRate=22050\nTrace=TRUE\n", kUnread},
        {"", kUnread},
    };
    // The sandbox is built inside the loop, so each row starts from its own registry and folders.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        RecoSandbox sandbox;
        sandbox.InstallEngine(c.ini);
        // Load is true even in the two rows with no [RECO] section; only the values show that
        // nothing was read.
        EXPECT_TRUE(CRecoSettings::Load());
        ExpectValues(c.expected);
    }
}

// Without the key, the value or the microphone folder: false and the unread
// values, whatever an earlier load set.
TEST(CRecoSettings, WhereTheFileIsFound)
{
    // Each setup changes the registry or folders after a first, successful load and before the
    // second Load that the case checks.
    enum Setup { noKey, keyWithoutValue, noFolder, noFile, currentUser, upperCaseFolder, lowerCaseFolder };
    const struct {
        const char* name;
        Setup setup;
        bool loaded;
        Values expected;
    } cases[] = {
        {"no key", noKey, false, kUnread},
        {"key without EnginePath", keyWithoutValue, false, kUnread},
        {"no microphone folder", noFolder, false, kUnread},
        {"no Config.ini", noFile, true, kUnread},
        {"key under the user", currentUser, true, {15, -15, true, 44100, true, true, 10}},
        {"folder in upper case", upperCaseFolder, true, {15, -15, true, 44100, true, true, 10}},
        {"folder in lower case", lowerCaseFolder, true, {15, -15, true, 44100, true, true, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecoSandbox sandbox;
        // Other values first, from an engine of its own.
        sandbox.InstallEngine(kOtherValues, HKEY_CURRENT_USER, "first");
        // The first load must put kOtherValues in place. A later failed Load then can only match
        // kUnread by resetting every value.
        ASSERT_TRUE(CRecoSettings::Load());
        CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, "Software\\Velmora\\LH1602", KEY_ALL_ACCESS));
        // Removing the user's EnginePath means the second Load sees only the path the case
        // installs below, or none at all.
        ASSERT_TRUE(reg.DeleteValue("EnginePath"));
        switch (c.setup) {
        case noKey:
            // The whole user key is gone, so no path is found and Load is false.
            ASSERT_TRUE(reg.DeleteCurrentKey());
            break;
        case keyWithoutValue:
            // The machine key exists but holds no EnginePath value, which also fails.
            RecoSandbox::SetEnginePath(HKEY_LOCAL_MACHINE, nullptr);
            break;
        case noFolder:
            // The engine folder holds Asr1602 without its microphone folder, so Load is false even
            // though the path exists.
            sandbox.Folder().MakeFolder("bare/Asr1602");
            RecoSandbox::SetEnginePath(HKEY_LOCAL_MACHINE, sandbox.Folder().Win("bare").c_str());
            break;
        case noFile:
            // An engine with no Config.ini still counts as loaded, but the values fall back to
            // kUnread.
            sandbox.InstallEngine(nullptr);
            break;
        case currentUser:
            sandbox.InstallEngine(kOtherValues, HKEY_CURRENT_USER);
            break;
        case upperCaseFolder:
            // The upper-case and lower-case microphone folder rows both read kOtherValues, so the
            // folder is found whatever its letter case.
            sandbox.InstallEngine(kOtherValues, HKEY_LOCAL_MACHINE, "engine", "ASR1602/MIC1602");
            break;
        case lowerCaseFolder:
            sandbox.InstallEngine(kOtherValues, HKEY_LOCAL_MACHINE, "engine", "asr1602/mic1602");
            break;
        }
        EXPECT_EQ(CRecoSettings::Load(), c.loaded);
        ExpectValues(c.expected);
    }
}
