// The table of the activity analysers: CActivityAnalysis::CreateAnalyzer and
// the learning modes it gives the lesson data's builder (CTestableData).
#include "CActivityAnalysis.h"

#include <memory>

#include "CDialogueAnalyze.h"
#include "CGlossaryAnalyze.h"
#include "CGrammarAnalyze.h"
#include "CPhoneticAnalyze.h"
#include "CSentencePronAnalyze.h"
#include "CTestableData.h"
#include "CType1To5Analyze.h"
#include "CType7To15Analyze.h"
#include "CVideoAnalyze.h"
#include "CVideoQCMAnalyze.h"
#include "CWordPronAnalyze.h"

namespace {

// While non-null, CreateAnalyzer hands every type to this function instead of its switch;
// SetFactory changes it.
CActivityAnalysis::Factory g_Factory = nullptr;

// The learning modes of the type's analyser, made once for the type; it is
// not bound and is asked without settings, as for any learner.
CTestableData::LearningModes LearningModesOfType(CDiagActTypes::ID type)
{
    // The lambda below captures this shared_ptr by value, so the single analyser made here lives
    // as long as the returned callable.
    std::shared_ptr<CActivityAnalysis> analyser = CActivityAnalysis::CreateAnalyzer(type);
    // A type with no analyser gives an empty LearningModes value.
    if (!analyser) return {};
    return [analyser](const CActItem* item, const CActItem::CLexLink* lexLink, const CActItem::CGramLink* gramLink,
                      CCompetence::TYPE competence) {
        // Settings are passed as nullptr, so each analyser answers from its no-settings branch;
        // CDialogueAnalyze, for example, then uses its fixed per-competence table.
        return analyser->GetLearningMode(item, nullptr, lexLink, gramLink, competence);
    };
}

// The comma expression turns the registration call into a bool initialiser, so it runs during
// static initialisation of this translation unit.
[[maybe_unused]] const bool g_modesInstalled = (CTestableData::SetLearningModes(&LearningModesOfType), true);

}  // namespace

// Picks the analyser class for a type. Grammar and Conjugation share CGrammarAnalyze.
// GrammarExercise, WordBox and FromTextToText share CType1213Analyze. Any type not listed gets a
// null AnalyzerPtr, so callers must check the result, as LearningModesOfType does.
CActivityAnalysis::AnalyzerPtr CActivityAnalysis::CreateAnalyzer(CDiagActTypes::ID type)
{
    // An installed factory answers for every type, including a null result; the switch is not
    // consulted as a fallback.
    if (g_Factory) return g_Factory(type);
    switch (type) {
    case CDiagActTypes::Dialogue: return MakeAnalyzer<CDialogueAnalyze>();
    case CDiagActTypes::Video: return MakeAnalyzer<CVideoAnalyze>();
    case CDiagActTypes::VideoQuestions: return MakeAnalyzer<CVideoQCMAnalyze>();
    case CDiagActTypes::Phonetics: return MakeAnalyzer<CPhoneticAnalyze>();
    case CDiagActTypes::WordPronunciation: return MakeAnalyzer<CWordPronAnalyze>();
    case CDiagActTypes::SentencePronunciation: return MakeAnalyzer<CSentencePronAnalyze>();
    case CDiagActTypes::Glossary: return MakeAnalyzer<CGlossaryAnalyze>();
    case CDiagActTypes::Grammar:
    case CDiagActTypes::Conjugation: return MakeAnalyzer<CGrammarAnalyze>();
    case CDiagActTypes::WordAssociation: return MakeAnalyzer<CType1Analyze>();
    case CDiagActTypes::WordOrder: return MakeAnalyzer<CType2Analyze>();
    case CDiagActTypes::FillInText: return MakeAnalyzer<CType3Analyze>();
    case CDiagActTypes::Hangman: return MakeAnalyzer<CType4Analyze>();
    case CDiagActTypes::Dictation: return MakeAnalyzer<CType5Analyze>();
    case CDiagActTypes::RightWord: return MakeAnalyzer<CType7Analyze>();
    case CDiagActTypes::PictureAndWord: return MakeAnalyzer<CType9Analyze>();
    case CDiagActTypes::CrossWords: return MakeAnalyzer<CType11Analyze>();
    case CDiagActTypes::GrammarExercise:
    case CDiagActTypes::WordBox:
    case CDiagActTypes::FromTextToText: return MakeAnalyzer<CType1213Analyze>();
    default: return AnalyzerPtr(nullptr, nullptr);
    }
}

// Returns the previously installed factory so a caller can put it back; passing nullptr restores
// the built-in switch.
CActivityAnalysis::Factory CActivityAnalysis::SetFactory(Factory factory)
{
    Factory previous = g_Factory;
    g_Factory = factory;
    return previous;
}
