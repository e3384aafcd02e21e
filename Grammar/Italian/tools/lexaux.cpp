// lexaux LIBRARY: for each verb read from the standard input (UTF-8, one a
// line), the auxiliary that the Italian conjugator LIBRARY (VerbsItalian)
// chooses for it: "verb<TAB>e" for essere, "verb<TAB>a" for avere, "verb<TAB>-"
// when it cannot conjugate the verb. The test lexicon takes its auxiliaries
// from it. Exit 1 when the library cannot be loaded.
#include <cstdio>
#include <iostream>
#include <string>

#include "CConjuBibliotheque.h"
#include "CStringArray.h"

namespace {

int Position(const CStringArray& list, const char* name)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == name) return i;
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lexaux VERBSITALIAN-LIBRARY < verbs\n");
        return 2;
    }
    CConjuBibliotheque library;
    CString error;
    if (!library.Charge(argv[1], "ITA", &error)) {
        std::fprintf(stderr, "lexaux: %s\n", ConjuVersUtf8(error).c_str());
        return 1;
    }
    CStringArray modes, tenses;
    library.EnumereModes(&modes);
    const int mode = Position(modes, "Indicativo");
    if (mode >= 0) library.EnumereTemps(mode, &tenses);
    const int tense = Position(tenses, "Passato prossimo");
    if (mode < 0 || tense < 0) {
        std::fprintf(stderr, "lexaux: the library has no Indicativo passato prossimo\n");
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        CString verb;
        char aux = '-';
        // Choice 2: the conjugator's own choice of auxiliary; options 8: no
        // message box.
        if (ConjuDepuisUtf8(line.c_str(), &verb) && library.Conjugue(verb, 0, mode, tense, 2, 0, 8) &&
            library.NombrePersonnes() > 0) {
            for (int e = 0; e < library.NombreElements(0, 0); ++e) {
                if (library.AccesElementType(0, 0, e) != 2) continue;
                const CString text = library.AccesElementChaine(0, 0, e);
                aux = text == "sono" ? 'e' : text == "ho" ? 'a' : '-';
                break;
            }
        }
        std::printf("%s\t%c\n", line.c_str(), aux);
    }
    return 0;
}
