// The analysers of exercises 7, 9, 11 and 12, 13, 15 (activity types 15 to 19
// and 21).
#pragma once

#include "Export.h"

#include "CType1To5Analyze.h"

// Analyses exercise 7: the learner picks, among parts shown in the order _ordre gives, part 1 of
// the text.
class VELMORA_EXPORT CType7Analyze final : public CExerciseAnalyze {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;
    void SetActivityOptions(const CActItem* item, const CDoneActivity* last, const CLevelsToWork* levels,
                            CVelmoraParms* settings, int* relevant) override;
};

// Analyses exercise 9: the learner picks the word for a picture among the listed answers; answer
// index 0 is the right word.
class VELMORA_EXPORT CType9Analyze final : public CExerciseAnalyze {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;
    void SetActivityOptions(const CActItem* item, const CDoneActivity* last, const CLevelsToWork* levels,
                            CVelmoraParms* settings, int* relevant) override;
};

// Analyses exercise 11, cross words: one record per grid word, numbered by its FN, with
// AUDIO_SOLVED in its modes when solved in audio; SetActivityOptions turns audio off when fewer
// than three unsolved relevant words remain.
class VELMORA_EXPORT CType11Analyze final : public CExerciseAnalyze {
public:
    // The modes flag of a cross-word solved with audio.
    static constexpr BYTE AUDIO_SOLVED = 8;

    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;
    void SetActivityOptions(const CActItem* item, const CDoneActivity* last, const CLevelsToWork* levels,
                            CVelmoraParms* settings, int* relevant) override;
};

// Analyses exercises 12, 13 and 15, where the learner writes sentences; the record's state follows
// how many of them ended right or wrong.
class VELMORA_EXPORT CType1213Analyze final : public CExerciseAnalyze {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;
    // Tests the words of a written sentence: all found when it is right, else
    // those of the sentence.
    void TestPracticeSentence(const CActItem* item, DWORD code, bool right, const CString& sentence, CTime date);
};
