/*
 * Maps each activity type to its course place, its display name and whether it tests the learner,
 * through one table indexed by the type, and maps a place back to its type. The three getters
 * return a fallback for any id past the table, such as NoType. FromLieu is a switch over the place
 * numbers of CDestination::LIEU.
 */
#include "CDiagActTypes.h"

namespace {

struct Row {
    CDestination::LIEU lieu;
    const char* name;
    bool tests;
};

// Rows are in ID order, so kTable[id] is the row of id. Exercise places are LIEU_EXERCISE_1 + n -
// 1, so place 2 is exercise 1.
const Row kTable[CDiagActTypes::kCount] = {
    {CDestination::LIEU(19), "Dialogue", true},
    {CDestination::LIEU(21), "Vid\xE9o", false},
    {CDestination::LIEU(22), "QCM vid\xE9o", true},
    {CDestination::LIEU(24), "Phon\xE9tique", true},
    {CDestination::LIEU(25), "Prononciation de mots", true},
    {CDestination::LIEU(26), "Prononciation de phrases", true},
    {CDestination::LIEU(28), "Glossaire", false},
    {CDestination::LIEU(29), "Grammaire", false},
    {CDestination::LIEU(30), "Conjugaison", false},
    {CDestination::LIEU(30), "Conjugaison du verbe", false},
    {CDestination::LIEU(2), "Association de mots", true},
    {CDestination::LIEU(3), "Remise dans l'ordre", true},
    {CDestination::LIEU(4), "Texte \xE0 trous", true},
    {CDestination::LIEU(5), "Pendu", true},
    {CDestination::LIEU(6), "Dict\xE9" "e", true},
    {CDestination::LIEU(8), "Mot juste", true},
    {CDestination::LIEU(10), "Association image/mot", true},
    {CDestination::LIEU(12), "Mots crois\xE9s", true},
    {CDestination::LIEU(13), "Exercice de grammaire", true},
    {CDestination::LIEU(14), "Bo\xEEte \xE0 mots", true},
    {CDestination::LIEU(15), "R\xE9" "daction", true},
    {CDestination::LIEU(16), "D'un texte \xE0 l'autre", true},
};

// ID has BYTE as its underlying type, so it cannot be negative and only the upper bound needs
// checking.
bool InTable(CDiagActTypes::ID id) { return id < CDiagActTypes::kCount; }

}  // namespace

CDestination::LIEU CDiagActTypes::GetLieu(ID id) { return InTable(id) ? kTable[id].lieu : CDestination::LIEU_NONE; }

const char* CDiagActTypes::GetName(ID id) { return InTable(id) ? kTable[id].name : ""; }

bool CDiagActTypes::IsTesting(ID id) { return InTable(id) && kTable[id].tests; }

CDiagActTypes::ID CDiagActTypes::FromLieu(CDestination::LIEU lieu)
{
    // Some types come from two places: places 11 and 24 both give Phonetics, and 9 and 22 both
    // give VideoQuestions. Place 30 gives Conjugation, so VerbConjugation, whose row shares that
    // place, is never returned here.
    switch (static_cast<int>(lieu)) {
    case 2: return WordAssociation;
    case 3: return WordOrder;
    case 4: return FillInText;
    case 5: return Hangman;
    case 6: return Dictation;
    case 8: return RightWord;
    case 9: return VideoQuestions;
    case 10: return PictureAndWord;
    case 11: return Phonetics;
    case 12: return CrossWords;
    case 13: return GrammarExercise;
    case 14: return WordBox;
    case 15: return Composition;
    case 16: return FromTextToText;
    case 19: return Dialogue;
    case 21: return Video;
    case 22: return VideoQuestions;
    case 24: return Phonetics;
    case 25: return WordPronunciation;
    case 26: return SentencePronunciation;
    case 28: return Glossary;
    case 29: return Grammar;
    case 30: return Conjugation;
    default: return NoType;
    }
}
