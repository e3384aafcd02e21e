// The tables of one English conjugator (British or American): the mode and
// tense tables, the verb lists, the principal-form tables and the rules that
// differ between the two. One engine (CConjugueurAnglais) reads them.
#pragma once

#include <cstdint>
#include <span>

#include "CConjugueurTables.h"

struct AnglaisIrregulier {
    const char* infinitif;
    const char* preterit;
    const char* participe;
};

// An infinitive and one alternative form.
struct AnglaisVariante {
    const char* infinitif;
    const char* forme;
};

// A stative verb and the flat tenses in which it has no form (bit i: flat i).
struct AnglaisRegleEtat {
    const char* verbe;
    uint32_t tempsSansForme;
};

constexpr uint32_t AnglaisTemps(std::initializer_list<int> temps)
{
    uint32_t masque = 0;
    for (int t : temps) masque |= 1u << t;
    return masque;
}

struct AnglaisIndex;

struct AnglaisLangue {
    const ConjuTables& tables;
    // The sorted look-ups of these tables, built once (AnglaisIndex.h).
    const AnglaisIndex& (*index)();
    std::span<const char* const> impersonnels;
    std::span<const char* const> meteo;
    std::span<const char* const> troisiemesPersonnes;
    std::span<const char* const> etat;
    std::span<const char* const> sansProgressif;
    std::span<const char* const> sansFutur;
    std::span<const AnglaisRegleEtat> reglesEtat;
    std::span<const AnglaisIrregulier> irreguliers;
    std::span<const AnglaisVariante> modaux;   // modal and its preterite
    std::span<const char* const> redoublements;
    std::span<const AnglaisVariante> preteritsBis;
    std::span<const AnglaisVariante> participesPassesBis;
    std::span<const AnglaisVariante> participesPresentsBis;
    // Verbs whose -ing form doubles the last letter though they are not in
    // the doubling list (American wed, wet).
    std::span<const char* const> gerondifsRedoubles;
    // Verbs whose alternative -ing form doubles the last letter, whatever
    // the choice of variants (American cancel, travel, benefit).
    std::span<const char* const> gerondifsBisRedoubles;
    // A verb without continuous tenses has no present participle either.
    bool sansProgressifSansParticipePresent;
    // Added beside the lists: a final l after one vowel doubles whatever the
    // stress (British travelled, jewelled); American doubles only the
    // verbs of its list and the doubling rule.
    bool redoublementL = false;
    // Verbs of the doubling table that this variant does not double.
    std::span<const char* const> sansRedoublement = {};
    // Verbs that this variant alone doubles beside the table (British
    // caravanned).
    std::span<const char* const> redoublementsPropres = {};
};

// What both libraries share: modes, tenses (flat index = base of the
// internal mode + tense), the external order, voices, auxiliaries, the
// impersonal list and the modal table.
inline constexpr const char* kAnglaisModes[] = {"Indicative", "Conditional", "Imperative", "Infinitive",
                                                "Participle"};
inline constexpr int kAnglaisDebutsModes[] = {0, 12, 16, 17, 19};
inline constexpr const char* kAnglaisTemps[] = {
    "Simple present", "Present continuous", "Simple preterite", "Preterite continuous",
    "Simple present perfect", "Present perfect continuous", "Simple past perfect", "Past perfect continuous",
    "Simple future", "Future continuous", "Simple future perfect", "Future perfect continuous",
    "Simple present", "Present continuous", "Simple perfect", "Perfect continuous",
    "-", "Present", "Past", "Present", "Past"};
inline constexpr int kAnglaisModesInternes[] = {0, 1, 3, 4, 2};
inline constexpr ConjuLigneExterne kAnglaisOrdreExterne[] = {
    {0, 0, 0},  {1, 0, 0},  {2, 0, 0},  {3, 0, 0},  {4, 0, 0},  {5, 0, 0},  {6, 0, 0},
    {7, 0, 0},  {8, 0, 0},  {9, 0, 0},  {10, 0, 0}, {11, 0, 0}, {12, 1, 1}, {13, 1, 1},
    {14, 1, 1}, {15, 1, 1}, {17, 3, 2}, {18, 3, 2}, {19, 4, 3}, {20, 4, 3}, {16, 2, 4}};
inline constexpr const char* kAnglaisVoix[] = {"Active", "Passive"};
inline constexpr const char* kAnglaisAuxiliaires[] = {"to have", "to be"};
// Only the empty verb is impersonal.
inline constexpr const char* kAnglaisImpersonnels[] = {""};
// "..." marks a modal without a preterite.
inline constexpr AnglaisVariante kAnglaisModaux[] = {
    {"shall", "should"}, {"will", "would"}, {"may", "might"}, {"ought to", "..."}, {"must", "..."},
    {"should", "..."},   {"could", "..."},  {"would", "..."}, {"might", "..."}};

constexpr ConjuTables AnglaisTablesConju(const char* langue)
{
    return ConjuTables{.langue = langue,
                       .modes = kAnglaisModes,
                       .debutsModes = kAnglaisDebutsModes,
                       .temps = kAnglaisTemps,
                       .modesInternes = kAnglaisModesInternes,
                       .ordreExterne = kAnglaisOrdreExterne,
                       .voix = kAnglaisVoix,
                       .auxiliaires = kAnglaisAuxiliaires};
}

// The British tables.
extern const AnglaisLangue kLangueAnglaise;
