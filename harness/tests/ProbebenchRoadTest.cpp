#include <gtest/gtest.h>

#include "CDiagnosisParms.h"
#include "CListCtrl.h"
#include "CProbebenchInt.h"
#include "LearnerRoad.h"

namespace {

CWnd* TopWindow(UINT id)
{
    CWnd probe;
    if (!probe.CreateEx(0, nullptr, "probe", 0, RECT{0, 0, 0, 0}, nullptr, 0)) return nullptr;
    for (HWND h = GetWindow(probe.m_hWnd, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
        if (h != probe.m_hWnd && GetDlgCtrlID(h) == static_cast<int>(id)) return CWnd::FromHandle(h);
    return nullptr;
}

}  // namespace

// Bound at TraceLevel 2 with parameter 27 on, the sample learner's road
// writes its trace lines through Rerorovid's sink into Diag\Trace.dgn, the
// activity lines into ActTrace.dgn, and the profile's exposures as rows; the
// same road without a harness gives the same choices and no trace.
TEST(ProbebenchRoad, TracesTheSampleLearnersRoad)
{
    CProbebenchInt harness;
    CProbebenchInt::CreateWindows();
    TestFolder traced;
    const RoadResult withHarness = TakeLearnerRoad(
        traced, &harness,
        [&](CDiagnosisInt* engine, CLessonsData* lessons, const CString& learner) {
            // The learner's own parameters: read by Load.
            traced.Put("learner/Diag/Paramtrs.dgn", "[Keys]\r\nTraceLevel=2\r\nLastWorkListActive=1\r\n");
            // The engine at TraceLevel 2 before Load, as the harness's tester sets it.
            engine->GetDiagParameters()->SetVal(CDiagnosisParms::TraceLevel, 2, false);
            CProbebenchInt::SetLessonsData(lessons);
            CProbebenchInt::NewTestInstance(engine, learner);
        },
        [](CDiagnosisInt*) {},
        [](CDiagnosisInt* engine) {
            CProbebenchInt::DeleteTestInstance(engine);
            CProbebenchInt::SetLessonsData(nullptr);
        });
    EXPECT_TRUE(withHarness.loaded);
    EXPECT_TRUE(withHarness.analysed);
    EXPECT_FALSE(withHarness.first.empty());
    EXPECT_FALSE(withHarness.second.empty());
    const std::string trace = traced.Get("learner/Diag/Trace.dgn");
    const std::string act = traced.Get("learner/Diag/ActTrace.dgn");
    // "Loading user data." is traced under the engine's parameters before
    // Load resets them.
    EXPECT_EQ(trace.rfind("Loading user data.\r\nReady (Loading duration : ", 0), 0u) << trace.substr(0, 300);
    EXPECT_NE(act.find("Activity done:"), std::string::npos) << act;
    EXPECT_NE(trace.find(act.substr(0, act.find('\n') + 1)), std::string::npos);
    CWnd* view = TopWindow(800);
    ASSERT_NE(view, nullptr);
    CListCtrl* rows = dynamic_cast<CListCtrl*>(view->GetDlgItem(803));
    ASSERT_NE(rows, nullptr);
    EXPECT_GT(rows->GetItemCount(), 0);
    bool exposure = false;
    for (int i = 0; i < rows->GetItemCount(); ++i) exposure = exposure || rows->GetItemText(i, 4) == "Exposing";
    EXPECT_TRUE(exposure);
    CProbebenchInt::DestroyWindows();

    TestFolder bare;
    const RoadResult without = TakeLearnerRoad(
        bare, nullptr,
        [&](CDiagnosisInt*, CLessonsData*, const CString&) {
            bare.Put("learner/Diag/Paramtrs.dgn", "[Keys]\r\nTraceLevel=2\r\nLastWorkListActive=1\r\n");
        },
        [](CDiagnosisInt*) {}, [](CDiagnosisInt*) {});
    EXPECT_EQ(without.first, withHarness.first);
    EXPECT_EQ(without.second, withHarness.second);
    EXPECT_FALSE(bare.Has("learner/Diag/Trace.dgn"));
    EXPECT_FALSE(bare.Has("learner/Diag/ActTrace.dgn"));
}
