/*
 * Converts text between UTF-8 and code page 1252 by way of UTF-16, maps language codes to library
 * names, and loads a conjugator library whose thirteen exports become the class's function
 * pointers. Charge releases any library already held, loads by path, binds the exports in a fixed
 * order, and then checks the version and, when a code is given, the language. Every refusal goes
 * through one lambda that reports the reason and calls Libere, so a failed load leaves the object
 * as Libere leaves it. FormeEcrite calls the bound pointers, so it needs a successful Charge
 * first.
 */
#include "CConjuBibliotheque.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "CodePage.h"

namespace {

// One row of the code-to-library table: a three-letter language code and the library name returned
// for it.
struct Langue {
    const char* code;
    const char* bibliotheque;
};

// Searched in order with strcmp, so the match is exact and case-sensitive: "FRA" gives
// "VerbsFrench", while "fra" gives null.
constexpr Langue kLangues[] = {
    {"ALL", "VerbsGerman"}, {"ITA", "VerbsItalian"}, {"FRA", "VerbsFrench"},   {"DUT", "VerbsDutch"},
    {"ESP", "VerbsSpanish"}, {"ANG", "VerbsEnglish"}, {"AME", "VerbsAmerican"},
};

// The code page of the conjugators' text; both conversions pass through UTF-16 between it and
// UTF-8.
constexpr UINT kCodePage = 1252;

}  // namespace

bool ConjuDepuisUtf8(const char* utf8, CString* texte)
{
    // Emptied first, so every false return leaves *texte empty, and a null or empty input succeeds
    // with empty text.
    texte->Empty();
    if (!utf8 || !*utf8) return true;
    // A length of -1 makes the count include the terminating null; MB_ERR_INVALID_CHARS makes
    // invalid UTF-8 give a count of zero, and so a false return.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (n <= 0) return false;
    std::vector<WCHAR> wide(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide.data(), n);
    BOOL perdu = FALSE;
    // perdu is set when some character has no form in 1252 and the default character would stand
    // in for it; that case is refused rather than written with a substitute.
    const int m = WideCharToMultiByte(kCodePage, 0, wide.data(), -1, nullptr, 0, nullptr, &perdu);
    if (m <= 0 || perdu) return false;
    std::string octets(static_cast<size_t>(m), '\0');
    // The buffer holds m bytes including the null, and the assignment through c_str stops at that
    // null.
    WideCharToMultiByte(kCodePage, 0, wide.data(), -1, octets.data(), m, nullptr, &perdu);
    *texte = octets.c_str();
    return true;
}

std::string ConjuVersUtf8(const CString& texte)
{
    // Empty text, and any conversion that yields no length, both give an empty string; the caller
    // gets no separate error signal.
    if (texte.IsEmpty()) return std::string();
    const int n = MultiByteToWideChar(kCodePage, 0, texte, -1, nullptr, 0);
    if (n <= 0) return std::string();
    std::vector<WCHAR> wide(static_cast<size_t>(n));
    MultiByteToWideChar(kCodePage, 0, texte, -1, wide.data(), n);
    const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    if (m <= 0) return std::string();
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, out.data(), m, nullptr, nullptr);
    // m counts the null written because the input length was -1, so one byte is dropped: "été"
    // gives m = 6 and a 5-byte result.
    out.resize(static_cast<size_t>(m - 1));
    return out;
}

const char* ConjuNomBibliotheque(const char* code)
{
    if (!code) return nullptr;
    for (const Langue& langue : kLangues)
        if (!std::strcmp(langue.code, code)) return langue.bibliotheque;
    return nullptr;
}

bool CConjuBibliotheque::Charge(const char* path, const char* code, CString* erreur)
{
    // Releasing first means a second Charge frees the previous module, and the object is left
    // empty if any later step refuses.
    Libere();
    CString raison;
    // Sets the reason when erreur is given, unloads whatever was loaded or bound so far, and
    // returns false.
    auto refuse = [&](const CString& texte) {
        if (erreur) *erreur = texte;
        Libere();
        return false;
    };
    const CString nom = path ? path : "";
    m_module = LoadLibrary(nom);
    if (!m_module) {
        // Only GetLastError, read right after LoadLibrary, tells the reasons apart; any code other
        // than the two named ones is reported as an unloadable library.
        switch (GetLastError()) {
        case ERROR_INVALID_PARAMETER: return refuse("not a full path: " + nom);
        case ERROR_MOD_NOT_FOUND: return refuse("no library at " + nom);
        default: return refuse("not a loadable library: " + nom);
        }
    }
    // Binds one export by name into the member passed by reference, with the target type taken
    // from that member's declared pointer type; true when the symbol was found.
    auto lie = [this](const char* export_, auto& cible) {
        cible = GetProcAddressAs<std::remove_reference_t<decltype(cible)>>(m_module, export_);
        return cible != nullptr;
    };
    const char* manque = nullptr;
    // The chain stops at the first missing export, so the message names only that one; members
    // bound before it stay set until refuse calls Libere.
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
    // The version can be asked only after binding, because GetVersionNumber is itself one of the
    // exports.
    const int version = GetVersionNumber();
    if (version != kConjuVersion) {
        raison.Format("%s answers version %d, not %d", nom.c_str(), version, kConjuVersion);
        return refuse(raison);
    }
    // A null code skips the language check, so any library that answers the right version is
    // accepted.
    if (code) {
        const CString langue = GetLangue();
        if (langue != code) return refuse(nom + " conjugates " + langue + ", not " + code);
    }
    return true;
}

void CConjuBibliotheque::Libere()
{
    // After FreeLibrary every pointer is cleared, so no member keeps an address into the unloaded
    // module; a second call only clears them again.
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
    // The element count, texts and space flags all come from the bound exports, one call per
    // element for each of texte and flag.
    const int n = NombreElements(personne, forme);
    // An empty element adds no space, and none stands before a "!" (probiere!).
    for (int e = 0; e < n; ++e) {
        const CString element = AccesElementChaine(personne, forme, e);
        // TrimRight strips every trailing blank, so the space appended after the previous element
        // is undone before the "!" is added.
        if (element == "!") texte.TrimRight(' ');
        texte += element;
        if (AccesElementEspaceApres(personne, forme, e) && !element.IsEmpty()) texte += ' ';
    }
    // Drops the space left after the last element, so a form never ends in a blank.
    texte.TrimRight(' ');
    return texte;
}
