// The display texts: encoding, bounds, the texts of a file at its own rate,
// and the texts cached in the history entries.
#include <gtest/gtest.h>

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
