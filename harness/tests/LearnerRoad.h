// The sample learner's road on a scratch copy of the sample course, as the
// course host takes it: load, first choice, the recorded activity, second
// choice. The harness pointer goes to the engine (null: no tracing).
#pragma once

#include <string>

#include "CArray.h"
#include "CDestination.h"
#include "CDiagnosisInt.h"
#include "CDiagnosisParms.h"
#include "CFile.h"
#include "CGoal.h"
#include "CVelmoraParms.h"
#include "Coursebase.h"
#include "Evt.h"
#include "FolderTree.h"
#include "TestFolder.h"
#include "VelmoraKeys.h"

// An early return leaves these at their defaults: false, false and empty strings.
struct RoadResult {
    bool loaded = false;
    bool analysed = false;
    // Stays empty when no next activity was found.
    std::string first;   // the choices, Format and place
    std::string second;
};

// beforeLoad(engine, lessons, learner folder), afterLoad(engine) and
// beforeDelete(engine) let the caller bind the engine and set its parameters.
template <class BeforeLoad, class AfterLoad, class BeforeDelete>
RoadResult TakeLearnerRoad(const TestFolder& scratch, CProbebenchInt* harness, BeforeLoad beforeLoad,
                           AfterLoad afterLoad, BeforeDelete beforeDelete)
{
    RoadResult result;
    // A failed copy returns before the database opens, so cgClose is not called.
    if (!CopyFolderTree(VELMORA_EXAMPLES, scratch.Linux().c_str())) return result;
    const CString course = scratch.Win("course") + "\\";
    const CString learner = scratch.Win("learner") + "\\";
    // From here cgClose runs on every return, including when opening fails.
    struct Close {
        ~Close() { cgClose(); }
    } close;
    if (!cgOpen_Database(course.c_str(), 0) || !cgOpenDiagData(1, 0, 0)) return result;
    CDisciplineKey key;
    key.m_dwDisciplineId = 1;
    CLessonsData* lessons = cgGetDiagLessonsData(&key);
    CTestableData* testable = cgGetDiagTestableData(&key);
    CKeyedObArray<DWORD, CDisciplineInfo> disciplines;
    if (!lessons || !testable || !cgGetDisciplines(course.c_str(), &disciplines) || !disciplines.Find(1))
        return result;
    // The discipline's m_dwParam, cut to a byte, is passed as both language arguments of Load.
    const BYTE language = static_cast<BYTE>(disciplines.Find(1)->m_dwParam);
    CDiagnosisInt* engine = CDiagnosisInt::NewDiagnosis();
    beforeLoad(engine, lessons, learner);
    result.loaded = engine->Load(learner, language, language, 2, testable, lessons, harness);
    // afterLoad runs even when Load failed; the road goes on only when it succeeded.
    afterLoad(engine);
    if (result.loaded) {
        engine->GetGoal()->SetSubCptcSetLevelGroups(CCompetence::ALL, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_1);
        engine->GetGoal()->AddSemFam(10000);
        (void)engine->UpdateGoal();
        // out is left as it is when GetNextActivity returns false; otherwise it is Format, a space
        // and the place number.
        const auto choose = [&](std::string& out) {
            CVelmoraParms settings;
            settings.Init(VelmoraKeys, false, "");
            CDestination destination;
            bool reached = false;
            if (engine->GetNextActivity(CDiagnosisInt::NEXT_ACTIVITY, CDestination::LIEU_NONE, &destination,
                                        &settings, &reached))
                out = std::string(destination.Format().c_str()) + " " + std::to_string(destination.m_Lieu);
        };
        choose(result.first);
        std::string text;
        CFile file;
        // A missing Activity.evt leaves text empty, so no events are read.
        if (file.Open((learner + "Activity.evt").c_str(), CFile::modeRead)) {
            text.resize(static_cast<size_t>(file.GetLength()));
            // The string is shrunk to the bytes actually read.
            text.resize(file.Read(text.data(), static_cast<UINT>(text.size())));
            file.Close();
        }
        CArray<Evt::Base*, Evt::Base*> events;
        const char* cursor = text.c_str();
        // Parsing stops at the end of the text or at the first event ReadFromText cannot read.
        while (*cursor) {
            Evt::Base* event = Evt::Base::ReadFromText(&cursor);
            if (!event) break;
            events.Add(event);
        }
        result.analysed = engine->AnalyzeActivityEvents(events);
        // The events are owned here and freed once analysed.
        for (INT_PTR i = 0; i < events.GetSize(); ++i) delete events[i];
        choose(result.second);
    }
    // beforeDelete runs once the engine exists, whether or not Load succeeded.
    beforeDelete(engine);
    CDiagnosisInt::DeleteDiagnosis(engine);
    return result;
}
