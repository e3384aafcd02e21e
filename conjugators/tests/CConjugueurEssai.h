// The test conjugator: a small language of verbs in -er over the framework,
// built as a library under two language codes. Modes and tenses are listed
// in an external order that differs from the internal one; "neiger" is
// impersonal, verbs in -ayer have two present forms, "passer" and "monter"
// two auxiliaries, and "j'" elides before a vowel.
#pragma once

#include "CConjugueurTables.h"

class CConjugueurEssai : public CConjugueurTables {
public:
    CConjugueurEssai();

    void EnumereFormesFlechies(CString verbe, CStringArray* formes) override;
    bool Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire, int choixVariantes,
                  int options) override;
    bool Conjugable(CString verbe) override;

    static const ConjuTables kTables;

private:
    // Adds form forme of person personne, its variant-th alternative ("..."
    // when it has none); etre: with the auxiliary "être".
    void AjouteForme(int personne, int forme, int variante, bool etre);

    int m_nIndexTemps = 0;
    CString m_strRadical;
};
