// The analysers of exercises 1 to 5 (activity types 10 to 14): the learner's
// answers become tests, the items shown exposures, and each exercise appends
// one done record.
#pragma once

#include "Export.h"

#include <set>
#include <string>

#include "CActivityAnalysis.h"
#include "CString.h"

class CDoneActivity;

// What the exercise analysers share.
class VELMORA_EXPORT CExerciseAnalyze : public CActivityAnalysis {
public:
    // The words of a typed text, cut as the course language cuts them (exact,
    // case-sensitive strings).
    std::set<std::string> SplitWords(const CString& text) const;
    // The glossary writing of a link in the code page of the course language;
    // empty when the glossary does not know it.
    std::string LinkWriting(const CActItem::CLexLink& link) const;
    // The course language: the engine's, else the lesson data's.
    BYTE CourseLanguage() const;
    // The engine's translation-available flag; false without an engine.
    bool TranslationAvailable() const;

protected:
    // The last event of class E in the array; null when none.
    template <class E>
    static const E* Last(const Events& events)
    {
        for (INT_PTR i = events.GetUpperBound(); i >= 0; --i)
            if (const auto* e = dynamic_cast<const E*>(events[i])) return e;
        return nullptr;
    }
    // The code of the lexical link, else of the grammar link; 0 without either.
    static DWORD LinkCode(const CActItem::CLexLink* lexLink, const CActItem::CGramLink* gramLink);
    // FN, writing and sound all valid (neither 0 nor 0xFFFF).
    static bool IsValidLink(const CActItem::CLexLink& link);
    // 3 when the solution was shown, else 2.
    static int BySolution(bool solution);
    // The item of a start event's item id; null when missing.
    const CActItem* StartItem(DWORD lesson, CDiagActTypes::ID type, DWORD itemId) const;
    // The test of one lexical link with its forms; nothing unless all three are valid.
    void TestLink(const CActItem::CLexLink& link, CCompetence::TYPE type, CTime date, bool good);
    // The recognition flag of an item of type 11, 15 or 16; false otherwise.
    static bool ItemReco(const CActItem* item);
};

class VELMORA_EXPORT CType1Analyze final : public CExerciseAnalyze {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;
    // The bad type-2 tests of a wrong pair (from 1), by what the profile knows of its two words.
    void TestWrongPair(const CActItem* item, BYTE itemNumber, BYTE pair, CTime date);
};

class VELMORA_EXPORT CType2Analyze final : public CExerciseAnalyze {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;
    void SetActivityOptions(const CActItem* item, const CDoneActivity* last, const CLevelsToWork* levels,
                            CVelmoraParms* settings, int* relevant) override;
    // The choice between written and spoken answers of exercises 2, 7 and 9.
    static void SetRecoOptions(CActivityAnalysis& analyser, CDiagnosis* engine, const CActItem* item,
                               const CDoneActivity* last, CVelmoraParms* settings, int* relevant);
};

class VELMORA_EXPORT CType3Analyze final : public CExerciseAnalyze {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;
    // The sentence (from 1) of hole index j (from 0): the first whose cumulative
    // hole count exceeds j, 0 when none does.
    static BYTE SentenceOfHole(const CActItem* item, size_t j);
};

class VELMORA_EXPORT CType4Analyze final : public CExerciseAnalyze {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;
};

class VELMORA_EXPORT CType5Analyze final : public CExerciseAnalyze {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;
    // Tests the words of a dictated sentence: all found when it is right, else
    // those of the typed text.
    void TestDictationSentence(const CActItem* item, DWORD code, bool right, const CString& typed, CTime date);
};
