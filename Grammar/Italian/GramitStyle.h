// The style and punctuation rules of the rule passes: junctions of
// neighbouring words and the signs between them, "o meno" and lists, the
// word style rules with the sentence's measures, long sentences and
// repeated sentence openings. Each reports every match (GramitApplyRules)
// under its own group's switch.
#pragma once

#include "Types.h"

// Pass A: two prepositions, a noun and an article that disagree, a verb
// after an article, commas around "infatti", "di fatto", "in effetti",
// between two verbs and after an article, a capital after a colon.
void GramitRuleJunctions();
// Pass C: "o meno", "meno" for "tranne", a pronoun without its verb, two
// noun groups side by side.
void GramitRuleMenoAndLists();
// Pass C: surname before first name, -izzazione, de-...-izzare, an article
// before a first name, foreign words, repeated nouns, passives; then too
// many -mente adverbs and clauses too long between commas.
void GramitRuleWordStyle();
// Pass C: more words than the profile's limit P2.
void GramitRuleLongSentence();
// Pass C: the sentence's first word (into the openings ring) equal to that
// of two of the four sentences before.
void GramitRuleSentenceOpenings();

// An empty openings ring; the next sentence writes slot 0.
void GramitClearOpenings();
// The next sentence writes the next slot.
void GramitNextOpening();
