// The analysers' test bench: a lesson store filled in code, a profile whose
// updates a recording sink lists, and the engine's base analysis object bound
// to them; and the events of one activity.
#pragma once

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CActReport.h"
#include "CActivityAnalysis.h"
#include "CContexte.h"
#include "CDiagnosisParms.h"
#include "CDoneActivity.h"
#include "CGloV6Impl.h"
#include "CGramV6Impl.h"
#include "CLessonsData.h"
#include "CProfile.h"
#include "CSyntheticProfile.h"
#include "CTTBDetailedData.h"
#include "CVelmoraParms.h"
#include "DiagnosisTestSupport.h"
#include "Evt.h"
#include "VelmoraKeys.h"

namespace analysistest {

using diagtest::Harness;
using diagtest::RecordingSink;
using diagtest::SinkScope;

constexpr DWORD kLesson = 210001000;

// The events of one activity, owned.
struct EventList {
    EventList() = default;
    EventList(EventList&& other) : owned(std::move(other.owned))
    {
        for (const auto& e : owned) list.Add(e.get());
    }
    template <class E>
    E& Add(time_t t)
    {
        auto e = std::make_unique<E>();
        e->_timestamp = CTime(t);
        E& ref = *e;
        list.Add(e.get());
        owned.push_back(std::move(e));
        return ref;
    }
    std::vector<std::unique_ptr<Evt::Base>> owned;
    CArray<Evt::Base*, Evt::Base*> list;
};

template <class E, class T>
void Fill(EvtVarVecteur<E>& field, const std::vector<T>& values)
{
    for (T v : values) {
        E e;
        e.Set(v);
        field.Add(e);
    }
}

// A lexical link whose forms follow from its FN: writing fn + 1000, sound fn + 2000.
inline CActItem::CLexLink Link(DWORD code, WORD fn)
{
    return CActItem::CLexLink{code, fn, WORD(fn + 1000), WORD(fn + 2000)};
}

// A row of the sink's work list for such a link: kind 'E' or 'T', result '+' or '-' for a test.
inline std::string Row(char kind, int type, int fn, char result = 0)
{
    std::string row = std::string(1, kind) + std::to_string(type) + " " + std::to_string(fn) + "/" +
                      std::to_string(fn + 1000) + "/" + std::to_string(fn + 2000);
    if (result) row += std::string(" ") + result;
    return row;
}

inline int Count(const std::vector<std::string>& rows, const std::string& row)
{
    return static_cast<int>(std::count(rows.begin(), rows.end(), row));
}

// The tests of a work list, in order.
inline std::vector<std::string> Tests(const std::vector<std::string>& rows)
{
    std::vector<std::string> tests;
    for (const std::string& r : rows)
        if (r[0] == 'T') tests.push_back(r);
    return tests;
}

struct Bench {
    Bench() : scope(&sink)
    {
        lessons.Load(5, CString(), 0, &glossary, &grammar);
        profile.Init(&parms, &detailed, &synthetic);
        profile.SetProbebenchInt(Harness());
        base.Init(&parms, &report, &profile, &lessons, nullptr);
        settings.Init(VelmoraKeys, true, "");
    }
    CActItem& Add(DWORD lesson, CDiagActTypes::ID type, WORD number)
    {
        auto& map = const_cast<CLessonsData::LessonMap&>(lessons.GetLessons());
        CActItem& item = map[lesson][type][number];
        item.Init(lesson, type, number);
        return item;
    }
    bool Analyze(const EventList& events)
    {
        done.clear();
        sink.work.clear();
        sink.dates.clear();
        return base.AnalyzeEvents(kLesson, events.list, done);
    }

    RecordingSink sink;
    SinkScope scope;
    CGloV6Impl glossary;
    CGramV6Impl grammar;
    CLessonsData lessons;
    CDiagnosisParms parms;
    CActReport report;
    CTTBDetailedData detailed;
    CSyntheticProfile synthetic;
    CProfile profile;
    CActivityAnalysis base;
    CVelmoraParms settings;
    std::vector<CDoneActivity> done;
};

}  // namespace analysistest
