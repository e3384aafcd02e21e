// The display texts: encoding, bounds, the texts of a file at its own rate,
// and the texts cached in the history entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BstrText.h"
#include "CReco.h"
#include "CRecoDisplay.h"
#include "CWaveFile.h"
#include "RecoHistoryEntry.h"
#include "RecoTestSupport.h"

namespace {

// A vowel-like harmonic tone of seconds at rate inside silence.
std::string PutVowel(const RecoSandbox& sandbox, const std::string& name, int rate, double hz)
{
    std::vector<short> s(static_cast<size_t>(rate * 1.5), 0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (t < 0.3 || t > 1.2) continue;
        double v = 0;
        for (int h = 1; h <= 3; ++h) v += std::sin(2 * M_PI * hz * h * t) / h;
        s[i] = static_cast<short>(9000 * v);
    }
    const std::string path = sandbox.Folder().Win(name).str();
    EXPECT_TRUE(WriteWaveFile(path.c_str(), MonoPcm16(DWORD(rate)), s.data(), DWORD(s.size())));
    return path;
}

}  // namespace

TEST(RecoDisplay, EncodesPoints)
{
    struct Row {
        std::vector<BYTE> points;
        LONG height;
        const char* text;
    } rows[] = {
        {{0, 12, 45, 36, 21}, 50, "0012453621"},
        {{0, 12, 45, 53, 21}, 150, "000012045053021"},
        {{255}, 255, "255"},
        {{99, 7}, 99, "9907"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(std::string(EncodeDisplayText(r.points.data(), LONG(r.points.size()), r.height).c_str()), r.text);
    }
}

TEST(RecoDisplay, RefusesBadDimensionsAndMissingSamples)
{
    RecoSandbox sandbox;
    CReco reco;
    const std::string path = PutVowel(sandbox, "v.wav", 11025, 150);
    struct Row {
        LONG length, height;
        const char* error;
    } rows[] = {
        {0, 50, "Longueur en dehors des bornes ]0-1023]"},
        {1024, 50, "Longueur en dehors des bornes ]0-1023]"},
        {5, 0, "Hauteur en dehors des bornes ]0-255]"},
        {5, 256, "Hauteur en dehors des bornes ]0-255]"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.error + std::to_string(r.length) + "x" + std::to_string(r.height));
        std::u16string text;
        reco.m_Erreur = "";
        EXPECT_EQ(reco.GetWaveBufferFrom(ToBstr(path.c_str()), r.length, r.height, &text), S_FALSE);
        EXPECT_EQ(std::string(reco.m_Erreur.c_str()), r.error);
        reco.m_Erreur = "";
        reco.m_WavFileName = path.c_str();
        EXPECT_EQ(reco.GetF0Buffer(r.length, r.height, &text), S_FALSE);
        EXPECT_EQ(std::string(reco.m_Erreur.c_str()), r.error);
    }
    // No samples: the current file is missing; a missing file for the From forms leaves Erreur.
    const std::string missing = sandbox.Folder().Win("none.wav").str();
    reco.m_WavFileName = missing.c_str();
    std::u16string text;
    EXPECT_EQ(reco.GetWaveBuffer(5, 50, &text), S_FALSE);
    EXPECT_EQ(std::string(reco.m_Erreur.c_str()), "_BufferIn is NULL, " + missing + ", 0");
    reco.m_Erreur = "before";
    EXPECT_EQ(reco.GetWaveBufferFrom(ToBstr(missing.c_str()), 5, 50, &text), S_FALSE);
    EXPECT_EQ(reco.GetF0BufferFrom(ToBstr(missing.c_str()), 5, 50, &text), S_FALSE);
    EXPECT_EQ(std::string(reco.m_Erreur.c_str()), "before");
}

// A file is analysed at its own rate, whatever the recording format.
TEST(RecoDisplay, FromTextsUseTheFileRate)
{
    RecoSandbox sandbox;
    const std::string path = PutVowel(sandbox, "v22.wav", 22050, 180);
    std::u16string wave[2], f0[2];
    int index = 0;
    for (DWORD rate : {11025u, 22050u}) {
        CReco reco;
        reco.m_WaveFormatIn = MonoPcm16(rate);
        EXPECT_EQ(reco.GetWaveBufferFrom(ToBstr(path.c_str()), 60, 100, &wave[index]), S_OK);
        EXPECT_EQ(reco.GetF0BufferFrom(ToBstr(path.c_str()), 60, 100, &f0[index]), S_OK);
        EXPECT_EQ(wave[index].size(), 180u);
        ++index;
    }
    EXPECT_EQ(wave[0], wave[1]);
    EXPECT_EQ(f0[0], f0[1]);
}

// A cached text serves its own dimensions; an entry's curves come from its own file.
TEST(RecoDisplay, HistoryCaches)
{
    RecoSandbox sandbox;
    CReco reco;
    const std::string older = PutVowel(sandbox, "a.wav", 11025, 120);
    const std::string latest = PutVowel(sandbox, "b.wav", 11025, 240);
    reco.AddHistoryEntry(older.c_str());
    reco.AddHistoryEntry(latest.c_str());
    reco.m_WavFileName = latest.c_str();
    std::u16string first, again, other;
    ASSERT_EQ(reco.GetWaveBuffer(20, 50, &first), S_OK);
    EXPECT_EQ(first.size(), 40u);
    ASSERT_EQ(reco.GetWaveBuffer(20, 50, &again), S_OK);
    EXPECT_EQ(again, first);
    ASSERT_EQ(reco.GetWaveBuffer(30, 150, &other), S_OK);
    EXPECT_EQ(other.size(), 90u);
    // Out of bounds, also where length * 1000 would wrap onto the cached 30 x 150.
    std::u16string wrapped;
    EXPECT_EQ(reco.GetWaveBuffer(30 + 536870912, 150, &wrapped), S_FALSE);
    EXPECT_EQ(std::string(reco.m_Erreur.c_str()), "Longueur en dehors des bornes ]0-1023]");

    ASSERT_EQ(reco.HistoryGoTo(0), S_OK);
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "wave" : "f0");
        std::u16string fromEntry, fromFile;
        ASSERT_EQ(kind == 0 ? reco.GetWaveBuffer(40, 100, &fromEntry) : reco.GetF0Buffer(40, 100, &fromEntry), S_OK);
        ASSERT_EQ(kind == 0 ? reco.GetWaveBufferFrom(ToBstr(older.c_str()), 40, 100, &fromFile)
                            : reco.GetF0BufferFrom(ToBstr(older.c_str()), 40, 100, &fromFile),
                  S_OK);
        EXPECT_EQ(fromEntry, fromFile);
    }
}

// One analysis of BufferIn serves both curves, in any order and at any
// dimensions, and is made again when BufferIn changes (another entry, a
// trimmed recording): every text equals the From form's, which analyses the
// file afresh.
TEST(RecoDisplay, SharedAnalysisGivesTheFreshTexts)
{
    RecoSandbox sandbox;
    const struct {
        const char* name;
        std::vector<int> kinds;  // 0 wave, 1 pitch; each with its own dimensions
    } orders[] = {{"wave first", {0, 1, 1, 0}}, {"pitch first", {1, 0, 0, 1}}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        // The history's files go with the object: made afresh for each.
        const std::string first = PutVowel(sandbox, "a.wav", 11025, 130);
        const std::string second = PutVowel(sandbox, "b.wav", 22050, 210);
        CReco reco;
        reco.AddHistoryEntry(first.c_str());
        reco.AddHistoryEntry(second.c_str());
        for (const LONG entry : {1, 0, 1}) {
            SCOPED_TRACE(entry);
            ASSERT_EQ(reco.HistoryGoTo(entry), S_OK);
            const std::string& file = entry == 0 ? first : second;
            LONG length = 37;
            for (const int kind : order.kinds) {
                length += 11;
                const LONG height = length % 2 ? 150 : 60;
                std::u16string shared, fresh;
                ASSERT_EQ(kind == 0 ? reco.GetWaveBuffer(length, height, &shared) : reco.GetF0Buffer(length, height, &shared),
                          S_OK)
                    << reco.m_Erreur.str();
                ASSERT_EQ(kind == 0 ? reco.GetWaveBufferFrom(ToBstr(file.c_str()), length, height, &fresh)
                                    : reco.GetF0BufferFrom(ToBstr(file.c_str()), length, height, &fresh),
                          S_OK);
                EXPECT_EQ(shared, fresh) << "kind " << kind << ", length " << length;
            }
        }
        // A trimmed recording becomes BufferIn: its curves are its own.
        reco.RemovePrePostVoice(second.c_str());
        std::u16string shared, fresh;
        ASSERT_EQ(reco.GetF0BufferFrom(ToBstr(second.c_str()), 99, 200, &fresh), S_OK);
        reco.m_History[1]->_F0Buffer = "";
        ASSERT_EQ(reco.GetF0Buffer(99, 200, &shared), S_OK);
        EXPECT_EQ(shared, fresh);
    }
}

// GetF0Buffer traces its steps as messages; GetWaveBuffer does not.
TEST(RecoDisplay, F0BufferTracesItsSteps)
{
    RecoSandbox sandbox;
    RecordingSink sink;
    CReco reco;
    DWORD cookie = 0;
    ASSERT_EQ(reco.Advise(&sink, &cookie), S_OK);
    reco.m_bTrace = true;
    const std::string path = PutVowel(sandbox, "s.wav", 11025, 150);
    reco.AddHistoryEntry(path.c_str());
    reco.m_WavFileName = path.c_str();
    const std::vector<std::string> steps = {"Test Recorder", "Test Longueur", "Test Hauteur", "Test BufferIn",
                                            "Compute BufferIn", "GetBuffer", "GetBuffer to histo",
                                            "Test CurHistoryPos", "Affect rh", "Affect rh->_F0Buffer"};
    const auto traced = [&] {
        std::vector<std::string> got;
        for (const std::string& a : sink.Attentions()) {
            const TraceRecord r = ParseRecord(a);
            if (r.kind == "M" && std::find(steps.begin(), steps.end(), r.text) != steps.end()) got.push_back(r.text);
        }
        sink.Clear();
        return got;
    };
    std::u16string text;
    ASSERT_EQ(reco.GetWaveBuffer(20, 50, &text), S_OK);
    EXPECT_EQ(traced(), std::vector<std::string>{});
    ASSERT_EQ(reco.GetF0Buffer(20, 50, &text), S_OK);
    // The samples are kept from the waveform: no "Compute BufferIn".
    std::vector<std::string> expected = steps;
    expected.erase(expected.begin() + 4);
    EXPECT_EQ(traced(), expected);
    // Cached: the text as it stands, no step.
    ASSERT_EQ(reco.GetF0Buffer(20, 50, &text), S_OK);
    EXPECT_EQ(traced(), std::vector<std::string>{});
    // The cached cases' own messages: the waveform's with its arrow, the pitch curve's without.
    const auto messages = [&] {
        std::vector<std::string> got;
        for (const std::string& a : sink.Attentions())
            if (ParseRecord(a).kind == "M") got.push_back(ParseRecord(a).text);
        sink.Clear();
        return got;
    };
    ASSERT_EQ(reco.GetF0Buffer(20, 50, &text), S_OK);
    EXPECT_EQ(messages(), std::vector<std::string>{"GetF0Buffer OK"});
    ASSERT_EQ(reco.GetWaveBuffer(20, 50, &text), S_OK);
    EXPECT_EQ(messages(), std::vector<std::string>{"<--- GetWaveBuffer OK"});
    (void)reco.Unadvise(cookie);
}

// A ten-minute recording and one whose data chunk claims more than the file
// holds give a text or a clean refusal (sanitizers clean). Ten minutes at
// 11025 Hz: 6.6 million samples, analysed once (the pitch curve, which runs
// the whole analysis; ~8 s under the sanitizers).
TEST(RecoDisplay, LongAndCutRecordings)
{
    RecoSandbox sandbox;
    CReco reco;
    const int rate = 11025;
    std::vector<short> s(static_cast<size_t>(rate) * 600);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        s[i] = std::fmod(t, 2.0) < 1.2 ? static_cast<short>(9000 * std::sin(2 * M_PI * 140 * t)) : 0;
    }
    const std::string longPath = sandbox.Folder().Win("long.wav").str();
    ASSERT_TRUE(WriteWaveFile(longPath.c_str(), MonoPcm16(rate), s.data(), DWORD(s.size())));
    // The same voice, 2 s, its data size raised past the end of the file.
    const std::string cutPath = sandbox.Folder().Win("cut.wav").str();
    ASSERT_TRUE(WriteWaveFile(cutPath.c_str(), MonoPcm16(rate), s.data(), DWORD(rate * 2)));
    std::string bytes = sandbox.Folder().Get("cut.wav");
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    const unsigned claimed = 100u << 20;
    for (int i = 0; i < 4; ++i) bytes[data + 4 + i] = static_cast<char>(claimed >> (8 * i));
    sandbox.Folder().Put("cut.wav", bytes);
    for (const std::string& path : {longPath, cutPath}) {
        SCOPED_TRACE(path);
        for (int kind = path == longPath ? 1 : 0; kind < 2; ++kind) {
            std::u16string text;
            const HRESULT r = kind == 0 ? reco.GetWaveBufferFrom(ToBstr(path.c_str()), 1000, 255, &text)
                                        : reco.GetF0BufferFrom(ToBstr(path.c_str()), 1000, 255, &text);
            if (path == longPath) {
                EXPECT_EQ(r, S_OK);
            }
            EXPECT_EQ(text.size(), r == S_OK ? 3000u : 0u);
        }
    }
}
