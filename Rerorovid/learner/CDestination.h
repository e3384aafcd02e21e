// The place of the course that the learner is sent to: a place number with up
// to three numbers and a text, and its text form both ways. The course host
// builds its own copy of this record, so the member layout and the place
// numbers are shared with it.
#pragma once

#include "Export.h"

#include <cstdint>

#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CDestination {
public:
    enum LIEU : std::int32_t {
        LIEU_NONE = 0,
        LIEU_GUIDED_TOUR = 1,
        LIEU_EXERCISE_1 = 2,  // exercise n is LIEU_EXERCISE_1 + n - 1, up to 15
        LIEU_EXERCISE_15 = 16,
        LIEU_DIALOGUE = 19,
        LIEU_DIALOGUE_AUTO = 20,
        LIEU_VIDEO = 21,
        LIEU_VIDEO_QUESTIONS = 22,
        LIEU_PRONUNCIATION = 23,  // kind in m_Number: 0 phoneme, 1 word, 2 sentence
        LIEU_PRONUNCIATION_PHONEME = 24,
        LIEU_PRONUNCIATION_WORD = 25,
        LIEU_PRONUNCIATION_SENTENCE = 26,
        LIEU_LIBRARY = 27,  // section in m_Number: 3 glossary, 4 grammar, 5 conjugation, 6 dictionary
        LIEU_LIBRARY_GLOSSARY = 28,
        LIEU_LIBRARY_GRAMMAR = 29,
        LIEU_LIBRARY_CONJUGATION = 30,
        LIEU_LIBRARY_DICTIONARY = 31,
        LIEU_OPTIONS_EXERCISES = 32,
        LIEU_OPTIONS_PRONUNCIATION = 33,
        LIEU_OPTIONS_INTERNET = 34,
        LIEU_GUIDED_MODE = 35,
        LIEU_FREE_MODE = 36,
        LIEU_SYNTHESIS = 37,
        LIEU_LESSON_CHOICE = 38,
        LIEU_SCHEDULER = 39,
        LIEU_INTERNET_SERVICES = 40,
        LIEU_HELP = 41,
    };

    // A cleared record.
    CDestination() = default;

    // m_Lieu none, the three numbers -1, m_Text empty.
    void Clear();
    // The text form: the place's words, then a blank and m_Number for the
    // places that carry it (when it is not -1). Places 0, 7, 17, 18 and those
    // outside 0 to 41 give the empty text.
    CString Format() const;
    // Clears the record, then sets m_Lieu and m_Number from the text's words.
    // A text that names no place leaves the place none; numbers read like
    // atoi, held within the 32-bit bounds.
    void Parse(const char* text);

    DWORD m_HostData = 0;  // the host's; this library neither reads nor writes it
    LIEU m_Lieu = LIEU_NONE;
    LONG m_Number = -1;
    LONG m_Number2 = -1;
    LONG m_Number3 = -1;
    CString m_Text;
};
