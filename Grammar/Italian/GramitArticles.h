// The article that fits a word, and a preposition merged with an article
// (di + il = del), from the built-in word lists 430 to 440.
#pragma once

#include "Types.h"

// 1 for the letters a-z, A-Z, the apostrophe, è é à ò ù ì and the blank.
short GramitIsArticleChar(BYTE c);
// The definite or indefinite (plural: partitive) article for a word of the
// gender and number code (bits 0xCC; a code of no group is masculine
// singular) that next begins; 1.
short GramitDefiniteArticle(BYTE code, const char* next, char* out);
short GramitIndefiniteArticle(BYTE code, const char* next, char* out);
// The merged form; a preposition not listed counts as "di", an article not
// listed is dropped; 1.
short GramitArticulatedPreposition(const char* preposition, const char* article, char* out);
