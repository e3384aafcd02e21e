/*
 * Implements the text form of a course place in both directions. Parse clears the record, splits
 * the text into blank-separated words with Words, takes the place from the first word and reads
 * the second and third words as numbers with ToNumber, which reads them like atoi. Format builds
 * the words back from m_Lieu and m_Number. Only m_Lieu and m_Number are ever set from text; the
 * other fields keep the values Clear gives them.
 */
#include "CDestination.h"

#include <cstdint>
#include <vector>

namespace {

// The decimal number at the start of a word, as atoi reads it, held within
// the 32-bit bounds; 0 when it is not a number.
LONG ToNumber(const CString& word)
{
    // Leading blanks and the control characters tab to carriage return are skipped, as isspace
    // does in the C locale.
    const char* p = word.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // The bound is 2147483648 for a negative number so that its negation still fits a LONG. Each
    // digit is added to v and v is then clamped, so v never exceeds the bound and the 64-bit
    // product cannot overflow: "-99999999999" gives -2147483648 and "12ab" gives 12.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > limit) v = limit;
    }
    return static_cast<LONG>(negative ? -v : v);
}

// The words of a text: the rest trimmed of blanks, cut at its first blank.
std::vector<CString> Words(const char* text)
{
    std::vector<CString> words;
    // A null text reads as empty.
    CString rest = text ? text : "";
    // The loop runs at least once, so an empty or all-blank text still gives one word, the empty
    // one; Parse relies on this when it reads words[0] without checking the count.
    do {
        // Trimming each round makes a run of blanks count as one: "  a   b " gives "a" and then
        // "b".
        rest.Trim();
        const int blank = rest.Find(' ');
        if (blank < 0) {
            words.push_back(rest);
            rest.Empty();
        } else {
            words.push_back(rest.Left(blank));
            rest = rest.Mid(blank + 1);
        }
    } while (!rest.IsEmpty());
    return words;
}

}  // namespace

void CDestination::Clear()
{
    m_Lieu = LIEU_NONE;
    m_Number = -1;
    m_Number2 = -1;
    m_Number3 = -1;
    m_Text.Empty();
}

CString CDestination::Format() const
{
    CString number;
    // The number is appended only by the cases that add it, and only when it is set: LIEU_VIDEO
    // with 4 gives "video 4", and with -1 just "video".
    if (m_Number != -1) number.Format(" %d", m_Number);
    switch (m_Lieu) {
    case LIEU_GUIDED_TOUR: return "guided_tour";
    case LIEU_DIALOGUE: return "dialogue" + number;
    case LIEU_DIALOGUE_AUTO: return "dialogue auto";
    case LIEU_VIDEO: return "video" + number;
    case LIEU_VIDEO_QUESTIONS: return "video questions" + number;
    case LIEU_PRONUNCIATION:
        // For LIEU_PRONUNCIATION the number chooses the kind word and is not written itself: 1
        // gives "pronunciation word", which Parse reads back as LIEU_PRONUNCIATION with 1.
        switch (m_Number) {
        case 0: return "pronunciation phoneme";
        case 1: return "pronunciation word";
        case 2: return "pronunciation sentence";
        default: return "pronunciation";
        }
    case LIEU_PRONUNCIATION_PHONEME: return "pronunciation phoneme" + number;
    case LIEU_PRONUNCIATION_WORD: return "pronunciation word" + number;
    case LIEU_PRONUNCIATION_SENTENCE: return "pronunciation sentence" + number;
    case LIEU_LIBRARY:
        // The library section works the same way: 4 gives "library grammar", which Parse reads
        // back as LIEU_LIBRARY with 4; any other number gives plain "library".
        switch (m_Number) {
        case 3: return "library glossary";
        case 4: return "library grammar";
        case 5: return "library conjugation";
        case 6: return "library dictionary";
        default: return "library";
        }
    case LIEU_LIBRARY_GLOSSARY: return "library glossary" + number;
    case LIEU_LIBRARY_GRAMMAR: return "library grammar" + number;
    case LIEU_LIBRARY_CONJUGATION: return "library conjugation" + number;
    case LIEU_LIBRARY_DICTIONARY: return "library dictionary" + number;
    case LIEU_OPTIONS_EXERCISES: return "options exercises";
    case LIEU_OPTIONS_PRONUNCIATION: return "options pronunciation";
    case LIEU_OPTIONS_INTERNET: return "options internet";
    case LIEU_GUIDED_MODE: return "guided_mode";
    case LIEU_FREE_MODE: return "free_mode";
    case LIEU_SYNTHESIS: return "synthesis";
    case LIEU_LESSON_CHOICE: return "lesson_choice";
    case LIEU_SCHEDULER: return "scheduler";
    case LIEU_INTERNET_SERVICES: return "internet_services";
    case LIEU_HELP: return "help";
    default: break;
    }
    // Exercise 6 (place 7) has no text form.
    if (m_Lieu >= LIEU_EXERCISE_1 && m_Lieu <= LIEU_EXERCISE_15 && m_Lieu != LIEU_EXERCISE_1 + 5) {
        CString text;
        // Place 4 is exercise 4 - 2 + 1 = 3, so with m_Number 7 the text is "exercise 3 7".
        text.Format("exercise %d", static_cast<int>(m_Lieu - LIEU_EXERCISE_1 + 1));
        return text + number;
    }
    // LIEU_NONE, exercise 6, places 17 and 18, and any value outside the enum all end here with
    // the empty text.
    return CString();
}

void CDestination::Parse(const char* text)
{
    // Clearing first leaves LIEU_NONE and -1 for everything the words do not set, including
    // m_Number2, m_Number3 and m_Text, which Parse never fills.
    Clear();
    const std::vector<CString> words = Words(text);
    const size_t count = words.size();
    const CString none;
    const CString& first = words[0];
    const CString& second = count >= 2 ? words[1] : none;
    // The second word is read as a number for every place, and the branches below may overwrite
    // it: "dialogue 3" keeps 3, while "library" alone keeps the -1 from Clear.
    if (count >= 2) m_Number = ToNumber(second);
    auto third = [&] { return ToNumber(words[2]); };

    if (first == "exercise") {
        // A missing or out-of-range exercise number becomes 1, so "exercise 20" is place 2.
        LONG n = count >= 2 ? ToNumber(second) : 1;
        if (n < 1 || n > 15) n = 1;
        m_Lieu = static_cast<LIEU>(LIEU_EXERCISE_1 + n - 1);
        if (count >= 3) m_Number = third();
    } else if (first == "dialogue") {
        m_Lieu = second == "auto" ? LIEU_DIALOGUE_AUTO : LIEU_DIALOGUE;
    } else if (first == "video") {
        if (second == "questions") {
            m_Lieu = LIEU_VIDEO_QUESTIONS;
            if (count >= 3) m_Number = third();
        } else {
            m_Lieu = LIEU_VIDEO;
        }
    } else if (first == "pronunciation") {
        // With two or fewer words the kind goes into m_Number, and it is sentence (2) when the
        // second word is absent or names no kind. With three words the third word is the number
        // and the second word chooses the place.
        if (count < 3) {
            m_Lieu = LIEU_PRONUNCIATION;
            m_Number = second == "word" ? 1 : second == "phoneme" ? 0 : 2;
        } else {
            m_Number = third();
            if (second == "sentence") m_Lieu = LIEU_PRONUNCIATION_SENTENCE;
            else if (second == "word") m_Lieu = LIEU_PRONUNCIATION_WORD;
            else if (second == "phoneme") m_Lieu = LIEU_PRONUNCIATION_PHONEME;
            else {
                m_Lieu = LIEU_PRONUNCIATION;
                m_Number = 2;
            }
        }
    } else if (first == "library") {
        // Section words map to 3 to 6, as in Format. A second word that names no section keeps the
        // number read from it, so "library 5" gives LIEU_LIBRARY with 5.
        if (count < 3) {
            m_Lieu = LIEU_LIBRARY;
            if (count == 2) {
                if (second == "grammar") m_Number = 4;
                else if (second == "conjugation") m_Number = 5;
                else if (second == "dictionary") m_Number = 6;
                else if (second == "glossary") m_Number = 3;
            }
        } else {
            m_Number = third();
            if (second == "grammar") m_Lieu = LIEU_LIBRARY_GRAMMAR;
            else if (second == "conjugation") m_Lieu = LIEU_LIBRARY_CONJUGATION;
            else if (second == "dictionary") m_Lieu = LIEU_LIBRARY_DICTIONARY;
            else if (second == "glossary") m_Lieu = LIEU_LIBRARY_GLOSSARY;
            else {
                // Three words with an unknown section give plain library with number -1.
                m_Lieu = LIEU_LIBRARY;
                m_Number = -1;
            }
        }
    } else if (first == "options") {
        // "options" alone gives the exercises options; an unknown second word leaves the place
        // none.
        if (count < 2 || second == "exercises") m_Lieu = LIEU_OPTIONS_EXERCISES;
        else if (second == "dialogue" || second == "pronunciation") m_Lieu = LIEU_OPTIONS_PRONUNCIATION;
        else if (second == "internet" || second == "learning_path") m_Lieu = LIEU_OPTIONS_INTERNET;
    } else if (first == "synthesis") {
        m_Lieu = LIEU_SYNTHESIS;
    } else if (first == "internet_services") {
        m_Lieu = LIEU_INTERNET_SERVICES;
    } else if (first == "lesson_choice") {
        m_Lieu = LIEU_LESSON_CHOICE;
    } else if (first == "help") {
        m_Lieu = LIEU_HELP;
    } else if (first == "scheduler") {
        m_Lieu = LIEU_SCHEDULER;
    } else if (first == "guided_mode") {
        m_Lieu = LIEU_GUIDED_MODE;
    } else if (first == "free_mode") {
        m_Lieu = LIEU_FREE_MODE;
    } else if (first == "guided_tour") {
        m_Lieu = LIEU_GUIDED_TOUR;
    }
}
