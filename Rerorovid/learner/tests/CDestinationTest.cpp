// The destination record's text form, both ways.
#include <gtest/gtest.h>

#include <string>

#include "CDestination.h"

namespace {

// The place is cast from a plain int, so values outside LIEU, such as -1 and 1000, also reach
// Format.
CDestination At(int place, LONG number)
{
    CDestination d;
    d.m_Lieu = static_cast<CDestination::LIEU>(place);
    d.m_Number = number;
    return d;
}

}  // namespace

// Every place from 0 to 42, without a number and with 12.
TEST(CDestination, Format)
{
    struct Case {
        int place;
        const char* text;         // m_Number -1
        const char* withNumber;   // m_Number 12
    };
    // Places 0, 7, 17, 18 and 42 give no text. Number 12 is appended for the exercise, dialogue,
    // video and specific pronunciation and library places. Places 1, 20, 23, 27 and 32 onward
    // leave it out.
    const Case cases[] = {
        {0, "", ""},
        {1, "guided_tour", "guided_tour"},
        {2, "exercise 1", "exercise 1 12"},
        {3, "exercise 2", "exercise 2 12"},
        {4, "exercise 3", "exercise 3 12"},
        {5, "exercise 4", "exercise 4 12"},
        {6, "exercise 5", "exercise 5 12"},
        {7, "", ""},
        {8, "exercise 7", "exercise 7 12"},
        {9, "exercise 8", "exercise 8 12"},
        {10, "exercise 9", "exercise 9 12"},
        {11, "exercise 10", "exercise 10 12"},
        {12, "exercise 11", "exercise 11 12"},
        {13, "exercise 12", "exercise 12 12"},
        {14, "exercise 13", "exercise 13 12"},
        {15, "exercise 14", "exercise 14 12"},
        {16, "exercise 15", "exercise 15 12"},
        {17, "", ""},
        {18, "", ""},
        {19, "dialogue", "dialogue 12"},
        {20, "dialogue auto", "dialogue auto"},
        {21, "video", "video 12"},
        {22, "video questions", "video questions 12"},
        {23, "pronunciation", "pronunciation"},
        {24, "pronunciation phoneme", "pronunciation phoneme 12"},
        {25, "pronunciation word", "pronunciation word 12"},
        {26, "pronunciation sentence", "pronunciation sentence 12"},
        {27, "library", "library"},
        {28, "library glossary", "library glossary 12"},
        {29, "library grammar", "library grammar 12"},
        {30, "library conjugation", "library conjugation 12"},
        {31, "library dictionary", "library dictionary 12"},
        {32, "options exercises", "options exercises"},
        {33, "options pronunciation", "options pronunciation"},
        {34, "options internet", "options internet"},
        {35, "guided_mode", "guided_mode"},
        {36, "free_mode", "free_mode"},
        {37, "synthesis", "synthesis"},
        {38, "lesson_choice", "lesson_choice"},
        {39, "scheduler", "scheduler"},
        {40, "internet_services", "internet_services"},
        {41, "help", "help"},
        {42, "", ""},
    };
    for (const Case& c : cases) {
        // A number of -1 means none, so Format appends nothing.
        EXPECT_STREQ(At(c.place, -1).Format(), c.text) << c.place;
        EXPECT_STREQ(At(c.place, 12).Format(), c.withNumber) << c.place;
    }
    // The kinds of places 23 and 27 by their number, and other numbers.
    struct Kind {
        int place;
        LONG number;
        const char* text;
    };
    // At places 23 and 27 the number picks a kind. Place 23 maps 0, 1 and 2 to phoneme, word and
    // sentence, and any other number to a bare "pronunciation". Place 27 maps 3 to 6 to glossary,
    // grammar, conjugation and dictionary, and 7 to a bare "library". Other places print any
    // number, including 0 and negatives, and places out of range give empty text.
    const Kind kinds[] = {
        {24, 7, "pronunciation phoneme 7"}, {23, 0, "pronunciation phoneme"}, {23, 1, "pronunciation word"},
        {23, 2, "pronunciation sentence"},  {23, 5, "pronunciation"},         {27, 3, "library glossary"},
        {27, 4, "library grammar"},         {27, 5, "library conjugation"},   {27, 6, "library dictionary"},
        {27, 7, "library"},                 {19, 0, "dialogue 0"},            {21, -5, "video -5"},
        {-1, 3, ""},                        {1000, 3, ""},
    };
    for (const Kind& k : kinds) EXPECT_STREQ(At(k.place, k.number).Format(), k.text) << k.place << " " << k.number;
}

// The place and number read from a text; the other members stay cleared.
TEST(CDestination, Parse)
{
    struct Case {
        const char* text;
        int place;
        LONG number;
    };
    // For "exercise N" with N from 1 to 15 the place is N+1, so "exercise 3" gives 4. N of 0 or 99
    // falls back to place 2, and a second number replaces the first. Numbers are clamped to the
    // LONG range, a word gives 0, and letters after the digits are dropped. Keywords are
    // case-sensitive, but an unknown first word still has its number read, as in "nowhere 5".
    const Case cases[] = {
        {"exercise 15", 16, 15},
        {"exercise 0", 2, 0},
        {"exercise 99", 2, 99},
        {"exercise", 2, -1},
        {"exercise 3", 4, 3},
        {"exercise 3 12", 4, 12},
        {"exercise 3 99999999999", 4, 2147483647},
        {"exercise 3 -99999999999", 4, -2147483647 - 1},
        {"exercise x", 2, 0},
        {"exercise 3 x", 4, 0},
        {"exercise 3abc", 4, 3},
        {"library grammar 12", 29, 12},
        {"library grammar", 27, 4},
        {"library glossary", 27, 3},
        {"library conjugation", 27, 5},
        {"library dictionary", 27, 6},
        {"library other", 27, 0},
        {"library 9", 27, 9},
        {"library", 27, -1},
        {"library other 12", 27, -1},
        {"library glossary 1", 28, 1},
        {"library conjugation 2", 30, 2},
        {"library dictionary 3", 31, 3},
        {"pronunciation", 23, 2},
        {"pronunciation word", 23, 1},
        {"pronunciation phoneme", 23, 0},
        {"pronunciation sentence", 23, 2},
        {"pronunciation other", 23, 2},
        {"pronunciation phoneme 7", 24, 7},
        {"pronunciation word 8", 25, 8},
        {"pronunciation sentence 9", 26, 9},
        {"pronunciation other 9", 23, 2},
        {"dialogue", 19, -1},
        {"dialogue 4", 19, 4},
        {"dialogue auto", 20, 0},
        {"video", 21, -1},
        {"video 3", 21, 3},
        {"video questions", 22, 0},
        {"video questions 5", 22, 5},
        {"  video   questions  5 ", 22, 5},
        {"options", 32, -1},
        {"options exercises", 32, 0},
        {"options dialogue", 33, 0},
        {"options pronunciation", 33, 0},
        {"options internet", 34, 0},
        {"options learning_path", 34, 0},
        {"options other", 0, 0},
        {"synthesis", 37, -1},
        {"internet_services", 40, -1},
        {"lesson_choice", 38, -1},
        {"help", 41, -1},
        {"Help", 0, -1},
        {"scheduler", 39, -1},
        {"guided_mode", 35, -1},
        {"free_mode", 36, -1},
        {"guided_tour", 1, -1},
        {"", 0, -1},
        {"   ", 0, -1},
        {"nowhere 5", 0, 5},
        {"EXERCISE 3", 0, 3},
    };
    for (const Case& c : cases) {
        CDestination d;
        // Every member starts non-default, so the checks show that Parse clears number2, number3
        // and the text and overwrites place and number even for empty input.
        d.m_Lieu = CDestination::LIEU_HELP;
        d.m_Number = 77;
        d.m_Number2 = 5;
        d.m_Number3 = 6;
        d.m_Text = "old";
        d.Parse(c.text);
        EXPECT_EQ(d.m_Lieu, c.place) << '"' << c.text << '"';
        EXPECT_EQ(d.m_Number, c.number) << '"' << c.text << '"';
        EXPECT_EQ(d.m_Number2, -1) << '"' << c.text << '"';
        EXPECT_EQ(d.m_Number3, -1) << '"' << c.text << '"';
        EXPECT_TRUE(d.m_Text.IsEmpty()) << '"' << c.text << '"';
    }
    CDestination none;
    // A null text gives place none rather than being read.
    none.Parse(nullptr);
    EXPECT_EQ(none.m_Lieu, CDestination::LIEU_NONE);
}

// Every place that has a text reads back to itself. Places 24 to 31 without a
// number write the same words as the kinds of places 23 and 27, and read back
// as those, which write the same text again.
TEST(CDestination, TextReadsBack)
{
    for (int place = 0; place <= 42; ++place) {
        for (LONG number : {-1, 0, 1, 2, 3, 12}) {
            const CDestination d = At(place, number);
            const CString text = d.Format();
            if (text.IsEmpty()) continue;
            CDestination back;
            back.Parse(text);
            // Places 24 to 31 without a number write the same words as 23 or 27 with a kind. Place
            // 28 writes "library glossary", which parses as 27 with number 3, and that formats to
            // the same text.
            const bool kindWords = number == -1 && place >= 24 && place <= 31;
            if (kindWords) {
                EXPECT_EQ(back.m_Lieu, place <= 26 ? 23 : 27) << text.c_str();
                EXPECT_STREQ(back.Format(), text) << text.c_str();
                continue;
            }
            EXPECT_EQ(back.m_Lieu, place) << text.c_str();
            // The number is compared only where Format wrote it as a plain number. Places 1 and
            // 20, and 32 onward, leave it out, and places 23 and 27 turn it into a kind word.
            const bool numbered = number != -1 && place != 23 && place != 27 && place != 20 && place != 1 &&
                                  place < 32;
            if (numbered) {
                EXPECT_EQ(back.m_Number, number) << text.c_str();
            }
        }
    }
}
