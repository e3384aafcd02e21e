/*
 * Checks CCompetence from the outside: its ten-byte archive form in both directions, how tests and
 * exposures move its state and the needs it reports, its text in local time, and the static tables
 * that map a competence type to a kind, medium, domain, names and type sets. Records in states the
 * setters do not produce are built by reading hand-made bytes through Read. The local-time test
 * swaps TZ only for the length of its body, through InZone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "CCompetence.h"
#include "CMemFile.h"

namespace {

// Loads one record through a load-mode archive over an in-memory file, the same path a file read
// takes. Exceptions from the archive, such as the one for too few bytes, pass through to the
// caller.
CCompetence Read(const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CCompetence c;
    c.Serialize(ar);
    return c;
}

// Runs body with TZ set to zone, then restores the zone.
template <typename F>
void InZone(const char* zone, F body)
{
    // setenv may invalidate the pointer getenv returns, so the old zone is copied into keep first.
    // old is still read afterwards, but only as the flag that TZ was set at all.
    const char* old = std::getenv("TZ");
    const std::string keep = old ? old : "";
    setenv("TZ", zone, 1);
    // tzset makes the C library read TZ again, so local-time conversions inside body use the new
    // zone.
    tzset();
    body();
    // A TZ that was unset before is unset again, not set to an empty value, so the process gets
    // back its default zone.
    if (old) setenv("TZ", keep.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

}  // namespace

TEST(CCompetence, ArchiveForm)
{
    CCompetence c;
    c.SetTest(CTime(1000), CCompetence::GOOD);
    c.SetExposure(CTime(2000));
    // The expected form, as the cases below confirm: the test date in four bytes, low byte first,
    // then the exposure date in four bytes, then a state byte (GOOD gives 4) and an exposed byte
    // (1 after SetExposure).
    const Bytes bytes{0xE8, 0x03, 0, 0, 0xD0, 0x07, 0, 0, 0x04, 0x01};
    EXPECT_EQ(Store(c), bytes);
    // Reading the stored bytes back gives an equal record, so no field is lost on the round trip.
    EXPECT_EQ(Read(bytes), c);

    struct Case {
        const char* name;
        Bytes bytes;
        std::int64_t test, exposure;
        int state;
        bool exposed;
    };
    // Edge bytes: in the exposed byte only 1 reads as true and 2 reads as false. The state byte is
    // unsigned, so 0xFF gives 255. Dates are unsigned 32-bit, so a set top bit gives a large
    // positive value, not a negative one.
    const Case cases[] = {
        {"exposed byte 2 reads false", {0, 0, 0, 0, 0, 0, 0, 0, 1, 2}, 0, 0, 1, false},
        {"exposed byte 1 reads true", {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, 0, 0, 1, true},
        {"state byte zero-extended", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0}, 0, 0, 255, false},
        {"date 0x80000000 is 2038", {0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, 0x80000000LL, 0xFFFFFFFFLL, 0, false},
    };
    for (const Case& k : cases) {
        const CCompetence r = Read(k.bytes);
        EXPECT_EQ(r.GetTestDate().GetTime(), k.test) << k.name;
        EXPECT_EQ(r.GetExposureDate().GetTime(), k.exposure) << k.name;
        EXPECT_EQ(r.GetState(), k.state) << k.name;
        EXPECT_EQ(r.IsExposed(), k.exposed) << k.name;
    }
    // 0x80000000 seconds is one past the largest signed 32-bit time. It still formats as a date in
    // 2038, not one before 1970.
    const CCompetence y2038 = Read({0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(y2038.GetTestDate().FormatGmt("%Y-%m-%d"), CString("2038-01-19"));

    // Nine bytes is one short of a record, so the read must throw rather than return a partly
    // filled record.
    EXPECT_THROW(Read({1, 2, 3, 4, 5, 6, 7, 8, 9}), CArchiveException) << "9 bytes";
}

TEST(CCompetence, TestsExposuresAndNeeds)
{
    const CCompetence fresh;
    EXPECT_EQ(fresh.GetResultText(false), CString("Unknown"));
    EXPECT_EQ(fresh.GetResult(CTime(5)), 0);
    EXPECT_EQ(fresh.GetTestNeed(CTime(5)), 2);
    EXPECT_EQ(fresh.GetExpoNeed(), 2);

    // A record with a state only files hold.
    CCompetence seven = Read({0, 0, 0, 0, 0, 0, 0, 0, 7, 0});
    // SetTest changes the date but keeps the unknown state 7. So GOOD does not move every state to
    // 4.
    seven.SetTest(CTime(500), CCompetence::GOOD);
    EXPECT_EQ(seven.GetState(), 7);
    EXPECT_EQ(seven.GetTestDate().GetTime(), 500);
    // State 7 has no text. The flag true only appends a newline, the same newline ToString(true)
    // adds.
    EXPECT_EQ(seven.GetResultText(false), CString(""));
    EXPECT_EQ(seven.GetResultText(true), CString("\n"));
    EXPECT_EQ(seven.GetResult(CTime(0)), 0);
    // Expo need is 1 here but 2 for a fresh record, so state 7 is not treated as new.
    EXPECT_EQ(seven.GetExpoNeed(), 1);

    struct Case {
        const char* name;
        int stateBefore;  // 0 new, 1 after a bad test at 100, 4 after a good one at 100
        int result;       // test at 200 with this outcome, -1 none
        std::int64_t exposure;  // exposure date, 0 none
        int state, testNeed, expoNeed;
        const char* text;
    };
    // The exposure date against the bad test at 100 decides expoNeed. Exposure at 100 or 101 gives
    // 1, and at 99 gives 2, so an exposure counts only from the test's own second onward. Outcome
    // 5 is outside the enum and leaves state 4 and the text Good.
    const Case cases[] = {
        {"new, exposed", 0, -1, 50, 0, 2, 1, "Unknown"},
        {"bad, not exposed", 1, -1, 0, 1, 2, 2, "Bad"},
        {"bad, exposed at the test's second", 1, -1, 100, 1, 2, 1, "Bad"},
        {"bad, exposed one second earlier", 1, -1, 99, 1, 2, 2, "Bad"},
        {"bad, exposed later", 1, -1, 101, 1, 2, 1, "Bad"},
        {"good after bad", 1, CCompetence::GOOD, 0, 4, 1, 1, "Good"},
        {"bad after good", 4, CCompetence::BAD, 300, 1, 2, 1, "Bad"},
        {"unknown outcome leaves the state", 4, 5, 0, 4, 1, 1, "Good"},
    };
    for (const Case& k : cases) {
        CCompetence c;
        if (k.stateBefore == 1) c.SetTest(CTime(100), CCompetence::BAD);
        if (k.stateBefore == 4) c.SetTest(CTime(100), CCompetence::GOOD);
        if (k.exposure) c.SetExposure(CTime(k.exposure));
        // In the "bad after good" case the exposure at 300 is set before this test at 200. Its
        // expoNeed of 1 shows that a new test does not clear an exposure dated after it.
        if (k.result >= 0) c.SetTest(CTime(200), static_cast<CCompetence::TST_RESULT>(k.result));
        EXPECT_EQ(c.GetState(), k.state) << k.name;
        // Time 0 lies before every test date here, so only the state decides the test need: 2 for
        // new or bad, 1 for good.
        EXPECT_EQ(c.GetTestNeed(CTime(0)), k.testNeed) << k.name;
        EXPECT_EQ(c.GetExpoNeed(), k.expoNeed) << k.name;
        EXPECT_EQ(c.GetResultText(false), CString(k.text)) << k.name;
        if (k.result >= 0) {
            EXPECT_EQ(c.GetTestDate().GetTime(), 200) << k.name;
        }
        if (k.exposure) {
            EXPECT_EQ(c.GetExposureDate().GetTime(), k.exposure) << k.name;
        }
    }

    // Exposure alone changes neither state nor test date.
    CCompetence bad;
    bad.SetTest(CTime(100), CCompetence::BAD);
    bad.SetExposure(CTime(300));
    EXPECT_EQ(bad.GetState(), 1);
    EXPECT_EQ(bad.GetTestDate().GetTime(), 100);
    EXPECT_TRUE(bad.IsExposed());
}

TEST(CCompetence, ToStringInLocalTime)
{
    InZone("Europe/Paris", [] {
        CCompetence c;
        // CTime reads these fields as local time, and ToString converts back with the same zone.
        // So the text shows 14:05:33 even though the stored seconds are two hours earlier.
        c.SetTest(CTime(2002, 5, 5, 14, 5, 33), CCompetence::GOOD);
        EXPECT_EQ(c.ToString(true), CString("Comptc Good 05/05/02 14:05:33\n"));
        EXPECT_EQ(c.ToString(false), CString("Comptc Good 05/05/02 14:05:33"));
        EXPECT_EQ(c.GetTestDate().GetTime(), 1020600333);  // 12:05:33 UTC, summer time
    });
}

TEST(CCompetence, TypeTable)
{
    struct Row {
        int type, kind, medium, domain;
        bool listed;
        const char* longName;
        const char* shortName;
    };
    // Types 17 and -1 lie outside the table and give kind 0, medium 2, domain 2, not listed and
    // empty names. The listed types 0, 1, 2, 3, 5, 6, 7 and 9 are exactly set 0 below.
    const Row rows[] = {
        {0, 0, 0, 0, true, "Expression \xE9" "crite lexicale orthographe", "EE lex. ortho."},
        {1, 0, 0, 0, true, "Expression \xE9" "crite lexicale s\xE9mantique", "EE lex. s\xE9man."},
        {2, 1, 0, 0, true, "Compr\xE9hension \xE9" "crite lexicale", "CE lex."},
        {3, 0, 1, 0, true, "Expression orale lexicale prononciation", "EO lex. pron."},
        {4, 0, 1, 0, false, "Expression orale lexicale s\xE9mantique", "EO lex. s\xE9man."},
        {5, 1, 1, 0, true, "Compr\xE9hension orale lexicale", "CO lex."},
        {6, 0, 0, 1, true, "Expression \xE9" "crite grammaticale", "EE gram."},
        {7, 1, 0, 1, true, "Compr\xE9hension \xE9" "crite grammaticale", "CE gram."},
        {8, 0, 1, 1, false, "Expression orale grammaticale", "EO gram."},
        {9, 1, 1, 1, true, "Compr\xE9hension orale grammaticale", "CO gram."},
        {10, 0, 0, 2, false, "Expression \xE9" "crite construction de phrase", "EE constr. phrase"},
        {11, 1, 0, 2, false, "Compr\xE9hension \xE9" "crite d\xE9" "construction reconstruction", "CE d\xE9" "cons. recons."},
        {12, 1, 0, 2, false, "Compr\xE9hension \xE9" "crite synth\xE9tique", "CE synth."},
        {13, 0, 1, 2, false, "Expression orale prononciation de phrase", "EO pron. phrase"},
        {14, 1, 1, 2, false, "Compr\xE9hension orale d\xE9" "construction reconstruction", "CO d\xE9" "cons. recons."},
        {15, 1, 1, 2, false, "Compr\xE9hension orale synth\xE9tique", "CO synth."},
        {16, 2, 2, 2, false, "Comp\xE9tence culturelle", "Culture"},
        {17, 0, 2, 2, false, "", ""},
        {-1, 0, 2, 2, false, "", ""},
    };
    for (const Row& r : rows) {
        const std::string name = "type " + std::to_string(r.type);
        EXPECT_EQ(CCompetence::GetKind(r.type), r.kind) << name;
        EXPECT_EQ(CCompetence::GetMedium(r.type), r.medium) << name;
        EXPECT_EQ(CCompetence::GetDomain(r.type), r.domain) << name;
        EXPECT_EQ(CCompetence::IsListedType(r.type), r.listed) << name;
        EXPECT_EQ(CCompetence::GetLongName(r.type), CString(r.longName)) << name;
        EXPECT_EQ(CCompetence::GetShortName(r.type), CString(r.shortName)) << name;
    }
    // One name byte for byte: 0xE9 is e acute in Windows-1252.
    const CString name = CCompetence::GetShortName(1);
    // A length of 14 shows that the accented letter takes one byte, not a multibyte sequence.
    ASSERT_EQ(name.GetLength(), 14);
    EXPECT_EQ(static_cast<BYTE>(name.c_str()[9]), 0xE9);
}

TEST(CCompetence, TypesOfSets)
{
    using T = std::vector<CCompetence::TYPE>;
    struct Case { int set; T types; };
    const Case cases[] = {
        {0, {CCompetence::TYPE(0), CCompetence::TYPE(1), CCompetence::TYPE(2), CCompetence::TYPE(3), CCompetence::TYPE(5),
             CCompetence::TYPE(6), CCompetence::TYPE(7), CCompetence::TYPE(9)}},
        {1, {CCompetence::TYPE(2), CCompetence::TYPE(5), CCompetence::TYPE(7), CCompetence::TYPE(9)}},
        {2, {CCompetence::TYPE(0), CCompetence::TYPE(1), CCompetence::TYPE(3), CCompetence::TYPE(6)}},
        {3, {CCompetence::TYPE(0), CCompetence::TYPE(1), CCompetence::TYPE(2), CCompetence::TYPE(3), CCompetence::TYPE(5)}},
        {4, {CCompetence::TYPE(6), CCompetence::TYPE(7), CCompetence::TYPE(9)}},
        {5, {CCompetence::TYPE(5), CCompetence::TYPE(9)}},
        {6, {CCompetence::TYPE(2), CCompetence::TYPE(7)}},
        {7, {CCompetence::TYPE(3)}},
        {8, {CCompetence::TYPE(0), CCompetence::TYPE(1), CCompetence::TYPE(6)}},
        {9, {}},
        {-1, {}},
    };
    for (const Case& k : cases) {
        // got starts out holding CULTURE, so each case also checks that GetTypesOfSet empties the
        // vector before filling it. Sets 9 and -1 must leave it empty.
        T got{CCompetence::CULTURE};  // emptied first
        CCompetence::GetTypesOfSet(static_cast<CCompetence::SUB_CPTC_SET>(k.set), &got);
        EXPECT_EQ(got, k.types) << "set " << k.set;
    }
}
