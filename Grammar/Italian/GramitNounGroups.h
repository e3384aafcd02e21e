// The agreement rule of the noun groups (pass B, stage 0): the sentence's
// words are cut into groups of article, prepositions, adjectives, noun and
// pronoun, each with an agreement voted by its words; disagreeing groups
// are reported (rules 2501-2504, group 29) with the group rewritten for
// each agreement found, and every group's words take the gender and number
// they lack from its agreement.
#pragma once

// Works in the blocks made when the lexicon opened; nothing without them.
void GramitRuleNounGroupAgreement();
