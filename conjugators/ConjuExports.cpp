// The exports of a conjugator library: built into each language library
// (velmora_conjugator), whose version script exports these thirteen names
// only.
#include "ConjuExports.h"

#include "CConjugueur.h"

// The version script names these; they must be visible to it.
#pragma GCC visibility push(default)
extern "C" {

int ConjuGetVersionNumber()
{
    return kConjuVersion;
}

CString ConjuGetLangue()
{
    return ConjuObjetDeLaBibliotheque().GetLangue();
}

bool ConjuConjugable(CString verbe)
{
    return ConjuObjetDeLaBibliotheque().Conjugable(std::move(verbe));
}

void ConjuEnumereModes(CStringArray* modes)
{
    if (modes) ConjuObjetDeLaBibliotheque().EnumereModes(modes);
}

void ConjuEnumereTemps(int mode, CStringArray* temps)
{
    if (temps) ConjuObjetDeLaBibliotheque().EnumereTemps(mode, temps);
}

bool ConjuConjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire, int choixVariantes,
                   int options)
{
    CConjugueur& conjugueur = ConjuObjetDeLaBibliotheque();
    // Positions in the lists of ConjuEnumereModes and ConjuEnumereTemps only.
    if (mode < 0 || mode >= conjugueur.NombreModes() || temps < 0 || temps >= conjugueur.NombreTempsMode(mode)) {
        conjugueur.VideResultat();
        return false;
    }
    return conjugueur.Conjugue(std::move(verbe), voix, mode, temps, choixAuxiliaire, choixVariantes, options);
}

int ConjuNombrePersonnes()
{
    return ConjuObjetDeLaBibliotheque().NombrePersonnes();
}

int ConjuNombreFormes(int personne)
{
    return ConjuObjetDeLaBibliotheque().NombreFormes(personne);
}

int ConjuNombreElements(int personne, int forme)
{
    return ConjuObjetDeLaBibliotheque().NombreElements(personne, forme);
}

CString ConjuAccesElementChaine(int personne, int forme, int element)
{
    return ConjuObjetDeLaBibliotheque().AccesElementChaine(personne, forme, element);
}

int ConjuAccesElementType(int personne, int forme, int element)
{
    return ConjuObjetDeLaBibliotheque().AccesElementType(personne, forme, element);
}

bool ConjuAccesElementEspaceApres(int personne, int forme, int element)
{
    return ConjuObjetDeLaBibliotheque().AccesElementEspaceApres(personne, forme, element);
}

int ConjuSpecialInformation()
{
    return ConjuObjetDeLaBibliotheque().SpecialInformation();
}

}  // extern "C"
#pragma GCC visibility pop
