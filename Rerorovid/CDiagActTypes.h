// The activity types of the course, stored in one byte.
#pragma once

#include "Types.h"

// Values 0 to 21 index the rows of the default learning-mode table in CActivityAnalysis. Value 22
// is unused, and NoType (23) marks events that are not analysed.
struct CDiagActTypes {
    enum ID : BYTE {
        Dialogue = 0,
        Video = 1,
        VideoQuestions = 2,
        Phonetics = 3,
        WordPronunciation = 4,
        SentencePronunciation = 5,
        Glossary = 6,
        Grammar = 7,
        Conjugation = 8,
        VerbConjugation = 9,
        WordAssociation = 10,
        WordOrder = 11,
        FillInText = 12,
        Hangman = 13,
        Dictation = 14,
        RightWord = 15,
        PictureAndWord = 16,
        CrossWords = 17,
        GrammarExercise = 18,
        WordBox = 19,
        Composition = 20,
        FromTextToText = 21,
        NoType = 23,
    };
};
