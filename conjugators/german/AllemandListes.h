// The German conjugator's word lists: each entry as the conjugator has always
// held it (misspelt entries included, each with the spelling meant beside
// it), compared through the conjugators' case fold.
#pragma once

#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "CString.h"

// A fixed word list and its look-up under the case fold (ConjuTexte.h).
class ListeMots {
public:
    explicit ListeMots(std::span<const char* const> mots);
    // The entry equal to mot under the fold exists.
    bool Contient(const CString& mot) const;
    // The entry whose folded text is cle (Cle) exists.
    bool ContientCle(std::string_view cle) const;
    // mot under the fold, for ContientCle.
    static void Cle(const CString& mot, std::string* cle);
    int Taille() const { return static_cast<int>(m_mots.size()); }
    const char* operator[](int i) const { return m_mots[static_cast<size_t>(i)]; }
    std::span<const char* const> Mots() const { return m_mots; }

private:
    std::span<const char* const> m_mots;
    // Built on the first look-up: the case fold is itself set up while the
    // library loads, in an order among sources that nothing fixes.
    mutable std::once_flag m_construit;
    struct Hachage {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    mutable std::unordered_set<std::string, Hachage, std::equal_to<>> m_cles;
};

// A verb and the text that goes with it (second past participles).
struct PaireVerbe {
    const char* verbe;
    const char* texte;
};

// Separable particles, tried in this order (268)
extern const ListeMots kParticulesSeparables;
// Verbs that keep their particle-like beginning (339)
extern const ListeMots kVerbesNonSepares;
// Verbs with a separable and an inseparable reading (80)
extern const ListeMots kVerbesDeuxLectures;
// Inseparable prefixes, tried in this order (16)
extern const ListeMots kPrefixesInseparables;
// Verbs that only look prefixed (25)
extern const ListeMots kVerbesFauxPrefixes;
// Verbs with a two-way prefix (über, unter, um, durch, hinter) that is
// inseparable in them: added beside kVerbesNonSepares.
extern const ListeMots kVerbesNonSeparesAjoutes;
// Separable first parts beyond kParticulesSeparables, looked for before it.
extern const ListeMots kParticulesAjoutees;
// Adjectives that stand as separable particles (feinschleifen, querlegen),
// looked for after kParticulesAjoutees and before kParticulesSeparables.
extern const ListeMots kParticulesAdjectifs;
// -ieren verbs that stand alone: the remainder of a split -ieren verb.
extern const ListeMots kVerbesIeren;
// The consonant groups a German word begins with (the remainder of a split
// verb begins with one of them, or with a vowel).
extern const ListeMots kAttaques;
// Verbs beginning with a vowel that stand after a particle (anordnen,
// aufessen, nachahmen): after a rare particle (mal, da), a remainder
// beginning with a vowel is a verb only on this list or after an
// inseparable prefix or a particle; after a common one, any of a verb's shape.
extern const ListeMots kVerbesVoyelle;
// Whole weak verbs that a strong class's ending would take (rechen, hinken).
extern const ListeMots kVerbesFaiblesAjoutes;
// Verbs whose participle takes no ge, their first syllable unstressed.
extern const ListeMots kVerbesSansGe;
// Nouns and adjectives fused in front of a verb in every form, the verb's
// participle behind them; '+' before one that fuses only before a verb
// with its own prefix or particle.
extern const ListeMots kFrontsSoudes;
// Particles of direction or of the means of a motion: before a verb that
// takes sein for a motion, the compound takes sein (emporwachsen, skifahren).
extern const ListeMots kParticulesDirection;
// The particles that an adjective or adverb particle takes along.
extern const ListeMots kParticulesImbriquees;
// Separable compounds of a sein verb that take haben.
extern const ListeMots kSeparesAvoir;
// Verbs with "sein", no particle split (first list) (231)
extern const ListeMots kVerbesEtre1;
// Verbs with "sein", no particle split (second list) (85)
extern const ListeMots kVerbesEtre2;
// Whole verbs with "sein" when a particle was split (first list) (694)
extern const ListeMots kVerbesEtreSepares1;
// Whole verbs with "sein" when a particle was split (second list) (205)
extern const ListeMots kVerbesEtreSepares2;
// Verbs with either auxiliary (2)
extern const ListeMots kVerbesDeuxAuxiliaires;
// Impersonal verbs (information string only) (3)
extern const ListeMots kVerbesImpersonnels;
// Verbs conjugated with "es" only (9)
extern const ListeMots kVerbesEs;
// Whole verbs conjugated with "es" only (2)
extern const ListeMots kVerbesEsEntiers;
// Verbs with the subjects "es" and "sie" (1)
extern const ListeMots kVerbesEsSie;
// Verbs with missing forms (4)
extern const ListeMots kVerbesDefectifs;
// Reflexive verbs with a dative pronoun (19)
extern const ListeMots kVerbesReflechisDatif;
// Reciprocal verbs: plural persons only (9)
extern const ListeMots kVerbesReciproques;
// Third persons only (the verb), except "einfrieren" (12)
extern const ListeMots kTroisiemesPersonnesA;
// Third persons only when reflexive (the whole verb) (7)
extern const ListeMots kTroisiemesPersonnesB;
// Third persons only (the whole verb), except reflexive "verlaufen" (17)
extern const ListeMots kTroisiemesPersonnesC;
// Third persons only (the whole verb) (28)
extern const ListeMots kTroisiemesPersonnesD;
// Weak verbs whose endings take an inserted "e" (class 7) (399)
extern const ListeMots kVerbesClasse7;
// Strong verbs of class 19 (52)
extern const ListeMots kVerbesClasse19;
// Strong verbs of class 22 (38)
extern const ListeMots kVerbesClasse22;
// Strong verbs of class 33 (31)
extern const ListeMots kVerbesClasse33;

// Second past participles: by verb (24), pairs of verb and particle that
// have none (7), by whole verb (5).
extern const std::span<const PaireVerbe> kParticipes2Verbe;
extern const std::span<const PaireVerbe> kParticipes2Exclus;
extern const std::span<const PaireVerbe> kParticipes2Entier;
// The particle pairs: a separated particle written as two words in the simple tenses.
extern const std::span<const PaireVerbe> kPairesParticules;
