// The agreement pass's helpers for a verb's subject: the person of a noun
// phrase, whether a noun can be a verb's subject, and complement
// prepositions. Words are tokens 0..g_nLastToken (GramitRulePasses.h).
#pragma once

#include "Types.h"

// The word classes the agreement pass reads (GramitRuleClass).
inline constexpr BYTE kGramitArticle = 1;
inline constexpr BYTE kGramitPreposition = 2;
inline constexpr BYTE kGramitNoun = 3;
inline constexpr BYTE kGramitAdjective = 4;
inline constexpr BYTE kGramitVerb = 5;
inline constexpr BYTE kGramitConjunction = 6;
inline constexpr BYTE kGramitAdverb = 7;
inline constexpr BYTE kGramitPronoun = 8;

// The person of the noun phrase ending at w: '3' singular, '6' plural, a
// pronoun's own person digit; 0 when its number is not determined.
char GramitPhrasePerson(int w);
// 1 when noun k can be the subject of verb v; 0 when an enclitic "l..."
// of v (or of the infinitive v governs) makes it the object.
int GramitCanBeSubject(int k, int v);
// 0 when w is a preposition that introduces a complement (an elided joined
// one, dell' read as an adjective, too), 1 otherwise.
int GramitIsNotPreposition(int w);
