#include <gtest/gtest.h>

#include "LearnerRoad.h"

// Without Probebench in the process, an engine given a harness pointer takes
// the same road and traces nothing: no sink is installed.
TEST(RoadWithoutProbebench, SameRoadNoTrace)
{
    // Any non-null pointer asks for tracing; nothing is behind it.
    int token = 0;
    CProbebenchInt* const harness = reinterpret_cast<CProbebenchInt*>(&token);
    const auto trace = [](CDiagnosisInt* engine) {
        engine->GetDiagParameters()->SetVal(CDiagnosisParms::TraceLevel, 2, false);
        engine->GetDiagParameters()->SetVal(CDiagnosisParms::LastWorkListActive, 1, false);
    };
    TestFolder asked, bare;
    const RoadResult withPointer = TakeLearnerRoad(
        asked, harness, [&](CDiagnosisInt* engine, CLessonsData*, const CString&) { trace(engine); }, trace,
        [](CDiagnosisInt*) {});
    const RoadResult without = TakeLearnerRoad(
        bare, nullptr, [&](CDiagnosisInt* engine, CLessonsData*, const CString&) { trace(engine); }, trace,
        [](CDiagnosisInt*) {});
    EXPECT_TRUE(withPointer.loaded && withPointer.analysed);
    EXPECT_FALSE(withPointer.first.empty());
    EXPECT_EQ(withPointer.first, without.first);
    EXPECT_EQ(withPointer.second, without.second);
    EXPECT_FALSE(asked.Has("learner/Diag/Trace.dgn"));
    EXPECT_FALSE(asked.Has("learner/Diag/ActTrace.dgn"));
}
