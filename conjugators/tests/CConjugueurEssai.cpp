/*
 * A small conjugator for verbs in -er, run on the CConjugueurTables base, which reads mode, tense,
 * voice and auxiliary names and the external ordering from kTables. Conjugue lets
 * CommenceConjugaison check and store the request and rejects verbs that do not end in "er". It
 * then derives the flat tense index and radical and fills each person one form at a time through
 * AjouteForme, stopping when VerifiePersonne returns true. Last it records information lines and
 * calls NettoieResultat with the caller's options. AjouteForme builds one variant as pronoun,
 * optional auxiliary and inflected form, or as a lone "..." when that variant does not exist.
 */
#include "CConjugueurEssai.h"

#include "ConjuFormesFlechies.h"
#include "ConjuTexte.h"

namespace {

const char* const kModes[] = {"Indicatif", "Infinitif", "Participe"};
// This is the first flat tense index of each internal mode: Indicatif owns 0 to 2, Infinitif 3 and
// Participe 4, matching kTemps.
const int kDebutsModes[] = {0, 3, 4};
const char* const kTemps[] = {"Présent", "Imparfait", "Passé composé", "Présent", "Passé"};
// The entry at an external mode is its internal mode, so external mode 1 is internal 2, Participe.
const int kModesInternes[] = {0, 2, 1};
// Rows are listed in external order and read as flat index, internal mode, external mode, as the
// Verifie cases bear out. Indicatif's external tenses are therefore flat 0, 2, 1, making Passé
// composé external tense 1.
const ConjuLigneExterne kOrdreExterne[] = {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {4, 2, 1}, {3, 1, 2}};
const char* const kVoix[] = {"Actif", "Passif"};
const char* const kAuxiliaires[] = {"avoir", "être"};

const char* const kPronoms[] = {"je", "tu", "il", "nous", "vous", "ils"};
// Endings and auxiliary forms are indexed by person 0 to 5, the same index as kPronoms.
const char* const kPresent[] = {"e", "es", "e", "ons", "ez", "ent"};
const char* const kImparfait[] = {"ais", "ais", "ait", "ions", "iez", "aient"};
const char* const kAvoir[] = {"ai", "as", "a", "avons", "avez", "ont"};
const char* const kEtre[] = {"suis", "es", "est", "sommes", "êtes", "sont"};

// Verbs in kImpersonnels get "..." for every person except the third. Verbs in kDeuxAuxiliaires
// get a passé composé with each auxiliary when choixAuxiliaire is 2.
const char* const kImpersonnels[] = {"neiger", "venter"};
const char* const kDeuxAuxiliaires[] = {"passer", "monter"};

bool CommenceParVoyelle(const CString& mot)
{
    // The first letter, lowercased by ConjuMinuscule, is looked up in a vowel set that also holds
    // h and accented e; an empty word gives false.
    return !mot.IsEmpty() && CString("aeiouyhéèê").Find(ConjuMinuscule(mot[0])) >= 0;
}

}  // namespace

const ConjuTables CConjugueurEssai::kTables = {
    .langue = CONJU_CODE,
    .modes = kModes,
    .debutsModes = kDebutsModes,
    .temps = kTemps,
    .modesInternes = kModesInternes,
    .ordreExterne = kOrdreExterne,
    .voix = kVoix,
    .auxiliaires = kAuxiliaires,
};

CConjugueurEssai::CConjugueurEssai() : CConjugueurTables(kTables)
{
    // External numbering is on from the start, so mode and tense arguments follow kOrdreExterne
    // unless a caller clears the flag.
    m_bNumerotationExterne = 1;
}

void CConjugueurEssai::EnumereFormesFlechies(CString verbe, CStringArray* formes)
{
    ConjuEnumereFormesFlechies<CConjugueurEssai>(verbe, formes);
}

bool CConjugueurEssai::Conjugable(CString verbe)
{
    // The ending is compared without case, so "PARLER" passes, and a word shorter than 2 fails
    // before Right is taken.
    return verbe.GetLength() >= 2 && ConjuEgalSansCasse(verbe.Right(2), "er");
}

bool CConjugueurEssai::Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire,
                                int choixVariantes, int options)
{
    // The code below reads the verb and choices from the members this call leaves (m_strVerbe,
    // m_nMode, m_nTemps, m_nChoixAuxiliaire), so it must run first; if it fails, so does Conjugue.
    if (!CommenceConjugaison(verbe, voix, mode, temps, choixAuxiliaire, choixVariantes)) return false;
    if (!Conjugable(m_strVerbe)) {
        SignaleGroupeNonDefini(m_strVerbe, options);
        return false;
    }
    // Internal mode 0 with tense 2 gives flat index 2; mode 2 with tense 0 gives 4.
    m_nIndexTemps = IndexTemps(m_nMode, m_nTemps);
    m_strRadical = SansFin(m_strVerbe, 2);
    const bool impersonnel = EstDansListe(kImpersonnels);
    const bool deuxAuxiliaires = m_nIndexTemps == 2 && m_nChoixAuxiliaire == 2 && EstDansListe(kDeuxAuxiliaires);
    // Flat indices 0 to 2 are finite tenses with six persons; the infinitive and participle have
    // one.
    const int personnes = m_nIndexTemps < 3 ? 6 : 1;
    for (int p = 0; p < personnes; ++p) {
        for (int tour = 0; tour < (deuxAuxiliaires ? 2 : 1); ++tour) {
            // Round 0 uses être when choixAuxiliaire is 0 and avoir otherwise. Round 1 runs only
            // with two auxiliaries under choice 2 and flips to être.
            const bool etre = (tour == 1) != (m_nChoixAuxiliaire == 0);
            if (impersonnel && p != 2 && personnes == 6) {
                AjouteElementFin("...", teNonConjugable, p, NombreFormes(p), 1);
                VerifiePersonne(p);
                continue;
            }
            // Forms of a second round go after the first round's, with the variant counting from 0
            // again. Variants are added until VerifiePersonne returns true, which its tests show
            // happens when it drops a repeat or a "..." form. For "parler" in the present, variant
            // 1 is "..." and ends person 0 after "je parle".
            const int premiere = NombreFormes(p);
            for (int q = premiere;; ++q) {
                AjouteForme(p, q, q - premiere, etre);
                if (VerifiePersonne(p)) break;
            }
        }
    }
    // The list is cleared first so that lines from an earlier call do not pile up.
    m_astrInformations.RemoveAll();
    m_astrInformations.Add("Groupe 1");
    if (impersonnel) m_astrInformations.Add("Impersonnel");
    m_nInformationSpeciale = 7;
    // The options go on unchanged, so 0 leaves the built result as it is.
    NettoieResultat(options);
    return true;
}

void CConjugueurEssai::AjouteForme(int personne, int forme, int variante, bool etre)
{
    const int nombre = NombreFormes(personne);
    const int ici = forme < nombre ? forme : nombre;  // AjouteElement appends past the end
    // For verbs in -ayer, variant 0 of the present turns the radical's last letter into i except
    // for nous and vous, so "payer" gives "paie". Variant 1 gives "paye" only when
    // m_nChoixVariantes is not 0.
    const bool ayer = m_strVerbe.GetLength() >= 4 && ConjuEgalSansCasse(m_strVerbe.Right(4), "ayer");
    CString forme0;
    switch (m_nIndexTemps) {
    case 0:
        if (variante == 0) forme0 = (ayer && personne != 3 && personne != 4 ? m_strRadical.Left(m_strRadical.GetLength() - 1) + "i" : m_strRadical) + kPresent[personne];
        else if (variante == 1 && ayer && m_nChoixVariantes != 0 && personne != 3 && personne != 4) forme0 = m_strRadical + kPresent[personne];
        else forme0 = "...";
        break;
    // Flat 1 is the imparfait, flat 2 the participle after its auxiliary, flat 3 the whole
    // infinitive and flat 4 the participle. Any variant past 0 of these is "...".
    case 1: forme0 = variante == 0 ? m_strRadical + kImparfait[personne] : CString("..."); break;
    case 2: forme0 = variante == 0 ? m_strRadical + "é" : CString("..."); break;
    case 3: forme0 = variante == 0 ? m_strVerbe : CString("..."); break;
    default: forme0 = variante == 0 ? m_strRadical + "é" : CString("..."); break;
    }
    // A missing variant is a single "..." element with space flag 1, and VerifiePersonne ends the
    // person on it.
    if (forme0 == "...") {
        AjouteElementFin(forme0, teNonConjugable, personne, ici, 1);
        return;
    }
    // The infinitive and participle take no pronoun: one inflected element with space flag 0.
    if (m_nIndexTemps >= 3) {
        AjouteElementFin(forme0, teFormeFlechie, personne, ici, 0);
        return;
    }
    const CString auxiliaire = m_nIndexTemps == 2 ? CString(etre ? kEtre[personne] : kAvoir[personne]) : CString();
    const CString suivant = auxiliaire.IsEmpty() ? forme0 : auxiliaire;
    // Elision looks at the word right after the pronoun, which is the auxiliary when there is one:
    // "j' ai parlé" but "je parle". "j'" then gets space flag 0.
    const bool elision = personne == 0 && CommenceParVoyelle(suivant);
    AjouteElementFin(elision ? "j'" : kPronoms[personne], tePronomPersonnel, personne, ici, elision ? 0 : 1);
    if (!auxiliaire.IsEmpty()) AjouteElementFin(auxiliaire, teAuxiliaire, personne, ici, 1);
    AjouteElementFin(forme0, teFormeFlechie, personne, ici, 0);
}
