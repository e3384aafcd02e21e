#include "CConjuBibliotheque.h"

#include <cstring>
#include <type_traits>

namespace {

struct Langue {
    const char* code;
    const char* bibliotheque;
};

constexpr Langue kLangues[] = {
    {"ALL", "VerbsGerman"}, {"ITA", "VerbsItalian"}, {"FRA", "VerbsFrench"},   {"DUT", "VerbsDutch"},
    {"ESP", "VerbsSpanish"}, {"ANG", "VerbsEnglish"}, {"AME", "VerbsAmerican"},
};

}  // namespace

const char* ConjuNomBibliotheque(const char* code)
{
    if (!code) return nullptr;
    for (const Langue& langue : kLangues)
        if (!std::strcmp(langue.code, code)) return langue.bibliotheque;
    return nullptr;
}

bool CConjuBibliotheque::Charge(const char* path, const char* code, CString* erreur)
{
    Libere();
    CString raison;
    auto refuse = [&](const CString& texte) {
        if (erreur) *erreur = texte;
        Libere();
        return false;
    };
    const CString nom = path ? path : "";
    m_module = LoadLibrary(nom);
    if (!m_module) {
        switch (GetLastError()) {
        case ERROR_INVALID_PARAMETER: return refuse("not a full path: " + nom);
        case ERROR_MOD_NOT_FOUND: return refuse("no library at " + nom);
        default: return refuse("not a loadable library: " + nom);
        }
    }
    auto lie = [this](const char* export_, auto& cible) {
        cible = GetProcAddressAs<std::remove_reference_t<decltype(cible)>>(m_module, export_);
        return cible != nullptr;
    };
    const char* manque = nullptr;
    if (!lie("ConjuGetVersionNumber", GetVersionNumber)) manque = "ConjuGetVersionNumber";
    else if (!lie("ConjuGetLangue", GetLangue)) manque = "ConjuGetLangue";
    else if (!lie("ConjuConjugable", Conjugable)) manque = "ConjuConjugable";
    else if (!lie("ConjuEnumereModes", EnumereModes)) manque = "ConjuEnumereModes";
    else if (!lie("ConjuEnumereTemps", EnumereTemps)) manque = "ConjuEnumereTemps";
    else if (!lie("ConjuConjugue", Conjugue)) manque = "ConjuConjugue";
    else if (!lie("ConjuNombrePersonnes", NombrePersonnes)) manque = "ConjuNombrePersonnes";
    else if (!lie("ConjuNombreFormes", NombreFormes)) manque = "ConjuNombreFormes";
    else if (!lie("ConjuNombreElements", NombreElements)) manque = "ConjuNombreElements";
    else if (!lie("ConjuAccesElementChaine", AccesElementChaine)) manque = "ConjuAccesElementChaine";
    else if (!lie("ConjuAccesElementType", AccesElementType)) manque = "ConjuAccesElementType";
    else if (!lie("ConjuAccesElementEspaceApres", AccesElementEspaceApres)) manque = "ConjuAccesElementEspaceApres";
    else if (!lie("ConjuSpecialInformation", SpecialInformation)) manque = "ConjuSpecialInformation";
    if (manque) return refuse(nom + " lacks the export " + manque);
    const int version = GetVersionNumber();
    if (version != kConjuVersion) {
        raison.Format("%s answers version %d, not %d", nom.c_str(), version, kConjuVersion);
        return refuse(raison);
    }
    if (code) {
        const CString langue = GetLangue();
        if (langue != code) return refuse(nom + " conjugates " + langue + ", not " + code);
    }
    return true;
}

void CConjuBibliotheque::Libere()
{
    if (m_module) FreeLibrary(m_module);
    m_module = nullptr;
    GetVersionNumber = nullptr;
    GetLangue = nullptr;
    Conjugable = nullptr;
    EnumereModes = nullptr;
    EnumereTemps = nullptr;
    Conjugue = nullptr;
    NombrePersonnes = nullptr;
    NombreFormes = nullptr;
    NombreElements = nullptr;
    AccesElementChaine = nullptr;
    AccesElementType = nullptr;
    AccesElementEspaceApres = nullptr;
    SpecialInformation = nullptr;
}

CString CConjuBibliotheque::FormeEcrite(int personne, int forme) const
{
    CString texte;
    const int n = NombreElements(personne, forme);
    for (int e = 0; e < n; ++e) {
        texte += AccesElementChaine(personne, forme, e);
        if (AccesElementEspaceApres(personne, forme, e)) texte += ' ';
    }
    texte.TrimRight(' ');
    return texte;
}
