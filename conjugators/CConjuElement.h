// One word or sign of a conjugated form, with its grammatical role.
#pragma once

#include "CObject.h"
#include "CString.h"
#include "Types.h"

// The role of an element in a form.
enum TypeElement : int {
    teFormeFlechie = 0,           // "Forme flechie": the inflected verb form
    tePronomPersonnel = 1,        // "Pronom personnel"
    teAuxiliaire = 2,             // "Auxiliaire"
    tePonctuation = 3,            // "Ponctuation"
    teParticuleSeparee = 4,       // "Particule separable et separee"
    tePronomReflechi = 5,         // "Pronom reflechi"
    tePronomRelatif = 6,          // "Pronom relatif"
    tePronomImperatif = 7,        // "Pronom imperatif"
    teAutre = 8,                  // "Autre"
    teNonConjugable = 9,          // "Non conjugable": a form that does not exist ("...")
    teParticuleDesunifiable = 10, // "Particule desunifiable"
};

class CConjuElement : public CObject {
    DECLARE_DYNAMIC(CConjuElement)
public:
    CConjuElement() = default;
    // The element writes and reads nothing.
    void Serialize(CArchive& ar) override;

    int type = teFormeFlechie;
    CString texte;
    BYTE espaceApres = 0;  // 1 when a space follows the text
};
