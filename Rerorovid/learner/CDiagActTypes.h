// The activity types of the course, stored in one byte, and their table:
// the place of each type, its name and whether it tests the learner.
#pragma once

#include "Export.h"

#include "CDestination.h"
#include "Types.h"

struct VELMORA_EXPORT CDiagActTypes {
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
    static constexpr int kCount = 22;

    // The row's place; LIEU_NONE outside 0 to 21.
    static CDestination::LIEU GetLieu(ID id);
    // The row's name in the ANSI code page; "" outside 0 to 21.
    static const char* GetName(ID id);
    // True when the activity tests the learner; false outside 0 to 21.
    static bool IsTesting(ID id);
    // The activity type of a place; NoType for a place without one.
    static ID FromLieu(CDestination::LIEU lieu);
};
