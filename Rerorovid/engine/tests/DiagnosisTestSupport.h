// What the engine's tests share: a small course of lessons with their item
// files and testable data, a recording trace sink, events of an activity.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CDiagnosis.h"
#include "CDiagnosisInt.h"
#include "CGloV6Impl.h"
#include "CGramV6Impl.h"
#include "CLessonsData.h"
#include "CTestableData.h"
#include "CTraceSink.h"
#include "Clock.h"
#include "Evt.h"
#include "TestFolder.h"

namespace diagtest {

constexpr BYTE kLang = 5;
// Level 2: two lessons; level 3: one lesson; level 4: none.
constexpr DWORD kL2a = 210001000, kL2b = 210002000, kL3 = 310001000;

struct RecordingSink : CTraceSink {
    std::vector<std::string> lines;
    void Trace(const char* text) override { lines.push_back(std::string("T:") + text); }
    void TraceFormat(const char* text) override { lines.push_back(std::string("F:") + text); }
    // The profile updates: "E<type> fn/form/form" for an exposure, "T<type>
    // fn/form/form +" (or -) for a test; their dates in dates.
    std::vector<std::string> work;
    std::vector<CTime> dates;
    std::vector<std::string> expected;  // the expected-work rows
    void TraceWork(DWORD item, DWORD form1, DWORD form2, CCompetence::TYPE type, CTime exposure, CTime test,
                   CCompetence::TST_RESULT result) override
    {
        const bool isTest = test.GetTime() != 0;
        std::string row = (isTest ? "T" : "E") + std::to_string(int(type)) + " " + std::to_string(item) + "/" +
                          std::to_string(form1) + "/" + std::to_string(form2);
        if (isTest) row += result == CCompetence::GOOD ? " +" : " -";
        work.push_back(row);
        dates.push_back(isTest ? test : exposure);
    }
    void TraceExpectedWork(DWORD a, DWORD b, DWORD c, CActCompetences::LEARNING_MODE mode, WORD level, DWORD code,
                           CCompetence::TYPE type) override
    {
        expected.push_back(std::to_string(a) + "/" + std::to_string(b) + "/" + std::to_string(c) + " m" +
                           std::to_string(int(mode)) + " l" + std::to_string(level) + " c" + std::to_string(code) +
                           " t" + std::to_string(int(type)));
    }
    void ResetWorkTraces() override { lines.push_back("R:work"); }
};

// Any non-null pointer says that tracing is wanted; the harness is never dereferenced.
inline CProbebenchInt* Harness()
{
    static int tag;
    return reinterpret_cast<CProbebenchInt*>(&tag);
}

struct SinkScope {
    explicit SinkScope(CTraceSink* sink) : m_Previous(SetTraceSink(sink)) {}
    ~SinkScope() { SetTraceSink(m_Previous); }
    CTraceSink* m_Previous;
};

// Load durations of 0 ms.
struct ClockScope {
    ClockScope() { SetTestClock(1000); }
    ~ClockScope() { ClearTestClock(); }
};

// Every file under rel with its bytes, and every folder (its name ending
// with a slash, no bytes).
inline std::map<std::string, std::string> Snapshot(const TestFolder& folder, const std::string& rel)
{
    return folder.Snapshot(rel);
}

// A course folder whose "Diag\" holds the item files of the lessons above
// (written and read back by the lesson data store), and its testable data.
class Course {
public:
    using Fill = std::function<void(CLessonsData::LessonMap&)>;
    // before runs on the course folder before the lesson and testable data are read.
    explicit Course(const std::function<void(TestFolder&)>& before = {}) : Course(Fill(), before) {}
    // fill adds items to those of the lessons above.
    explicit Course(const Fill& fill, const std::function<void(TestFolder&)>& before = {})
    {
        folder.MakeFolder("course/Diag");
        CLessonsData scratch;
        auto& map = const_cast<CLessonsData::LessonMap&>(scratch.GetLessons());
        const struct {
            DWORD lesson;
            CDiagActTypes::ID type;
            WORD item;
        } items[] = {
            {kL2a, CDiagActTypes::Dialogue, 1},  {kL2a, CDiagActTypes::Dialogue, 2},
            {kL2a, CDiagActTypes::Dictation, 1}, {kL2b, CDiagActTypes::Dialogue, 1},
            {kL3, CDiagActTypes::Dialogue, 1},
        };
        for (const auto& i : items) map[i.lesson][i.type][i.item].Init(i.lesson, i.type, i.item);
        if (fill) fill(map);
        for (DWORD lesson : {kL2a, kL2b, kL3}) scratch.SaveLessonData(lesson, Win());
        if (before) before(folder);
        lessons.Load(kLang, Win(), 0, &glossary, &grammar);
        testable.Load(Win(), &glossary, &grammar);
    }
    CString Win() const { return folder.Win("course"); }
    CString User(const std::string& name) const { return folder.Win(name); }

    TestFolder folder;
    CGloV6Impl glossary;
    CGramV6Impl grammar;
    CLessonsData lessons;
    CTestableData testable;
};

// The events of one activity: its start at t, its end `seconds` later.
struct Activity {
    Activity(Evt::Base* start, time_t t, int seconds) : m_Start(start)
    {
        m_Start->_timestamp = CTime(t);
        m_End._timestamp = CTime(t + seconds);
        events.Add(m_Start);
        events.Add(&m_End);
    }
    ~Activity() { delete m_Start; }
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

    Evt::Base* m_Start;
    Evt::FinItem m_End;
    CArray<Evt::Base*, Evt::Base*> events;
};

// The value of a key in the learner's Paramtrs.dgn, "" when missing.
inline std::string Key(const TestFolder& folder, const std::string& user, const std::string& key)
{
    const std::string text = folder.Get(user + "/Diag/Paramtrs.dgn");
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 2;
    return text.substr(from, text.find('\r', from) - from);
}

struct HandleScope {
    HandleScope() : h(CDiagnosisInt::NewDiagnosis()) {}
    ~HandleScope() { CDiagnosisInt::DeleteDiagnosis(h); }
    CDiagnosis* engine() const { return h->GetEngine(); }
    CDiagnosisInt* h;
};

}  // namespace diagtest
