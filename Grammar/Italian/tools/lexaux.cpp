// lexaux LIBRARY: for each verb read from the standard input (UTF-8, one a
// line), the auxiliary that the Italian conjugator LIBRARY (VerbsItalian)
// chooses for it: "verb<TAB>e" for essere, "verb<TAB>a" for avere, "verb<TAB>-"
// when it cannot conjugate the verb. The test lexicon takes its auxiliaries
// from it. Exit 1 when the library cannot be loaded.
// lexaux --forms LIBRARY: each verb's simple forms instead, a line per
// person: "verb<TAB>mode<TAB>tense<TAB>person<TAB>form[|form...]" (persons
// from 0; none when the library cannot conjugate the verb).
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

// The simple tenses of verb, printed as the usage above says.
void PrintForms(CConjuBibliotheque& library, const std::string& line, const CString& verb)
{
    static const char* const kTenses[][2] = {
        {"Indicativo", "Presente"},  {"Indicativo", "Imperfetto"}, {"Indicativo", "Passato remoto"},
        {"Indicativo", "Futuro semplice"}, {"Congiuntivo", "Presente"}, {"Congiuntivo", "Imperfetto"},
        {"Condizionale", "Presente"}, {"Imperativo", "Presente"}, {"Participio", "Presente"},
        {"Participio", "Passato"},   {"Gerundio", "Presente"},
    };
    CStringArray modes;
    library.EnumereModes(&modes);
    for (const auto& t : kTenses) {
        const int mode = Position(modes, t[0]);
        if (mode < 0) continue;
        CStringArray tenses;
        library.EnumereTemps(mode, &tenses);
        const int tense = Position(tenses, t[1]);
        if (tense < 0 || !library.Conjugue(verb, 0, mode, tense, 2, 0, 8)) continue;
        for (int person = 0; person < library.NombrePersonnes(); ++person) {
            std::string all;
            for (int f = 0; f < library.NombreFormes(person); ++f) {
                std::string text;
                for (int e = 0; e < library.NombreElements(person, f); ++e) {
                    const int type = library.AccesElementType(person, f, e);
                    const std::string element = ConjuVersUtf8(library.AccesElementChaine(person, f, e));
                    if ((type != 0 && type != 2) || element.empty()) continue;
                    text += (text.empty() ? "" : " ") + element;
                }
                if (!text.empty() && text.find("...") == std::string::npos) all += (all.empty() ? "" : "|") + text;
            }
            if (!all.empty()) std::printf("%s\t%s\t%s\t%d\t%s\n", line.c_str(), t[0], t[1], person, all.c_str());
        }
    }
}

int main(int argc, char** argv)
{
    const bool forms = argc == 3 && std::string(argv[1]) == "--forms";
    if (argc != 2 && !forms) {
        std::fprintf(stderr, "usage: lexaux [--forms] VERBSITALIAN-LIBRARY < verbs\n");
        return 2;
    }
    CConjuBibliotheque library;
    CString error;
    if (!library.Charge(argv[forms ? 2 : 1], "ITA", &error)) {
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
        if (forms) {
            CString verb;
            if (ConjuDepuisUtf8(line.c_str(), &verb)) PrintForms(library, line, verb);
            continue;
        }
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
