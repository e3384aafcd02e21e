// Every verb of the nl_NL dictionary (the words carrying its flag Vi, the
// present participle's), the tenses the dictionary holds for it: hunspell
// accepts each form, or it stands in VocabulaireExceptions.txt with a fact
// about the word; the rejected (verb, form) pairs stay at most 1% of all.
//
// The dictionary builds a verb's present and simple past from an entry of
// its stem (zeem/V3Vp: zeemt, zeemde, zeemden) and holds its participles as
// entries of their own (gezeemd/Ve); the present participle (zemend) is
// the flag Vi itself. Many rare verbs have no stem entry: their present,
// imperative, past and present participle are judged when the dictionary
// lists their stem, found spelling-blind (one letter for a doubled one, f
// for v, s for z, e for ë) as the infinitive without its ending, or as its
// end after a first part that is a word of the dictionary (heetlopen: heet,
// loop) and no prefix (verknutselen needs verknutsel).
#include <gtest/gtest.h>

#include <cstring>

#include "CConjugueurNeerlandais.h"
#include "ConjuTexte.h"
#include "ConjuIdentite.h"
#include "ConjuVocabulaire.h"
#include "NeerlandaisTables.h"

namespace {

// The flags of a .dic entry, two letters each.
bool PorteDrapeau(const std::string& drapeaux, const char* drapeau)
{
    for (size_t i = 0; i + 1 < drapeaux.size(); i += 2)
        if (drapeaux.compare(i, 2, drapeau) == 0) return true;
    return false;
}

bool PorteDrapeauVi(const std::string& mot, const std::string& drapeaux)
{
    if (mot.size() < 3 || mot.back() != 'n') return false;
    const unsigned char premier = static_cast<unsigned char>(mot[0]);
    return ((premier >= 'a' && premier <= 'z') || premier == 0xC3) && PorteDrapeau(drapeaux, "Vi");
}

// The spelling-blind key of a UTF-8 word.
std::string CleOrthographe(const std::string& mot)
{
    std::string s;
    for (size_t i = 0; i < mot.size(); ++i) {
        char c = mot[i];
        if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < mot.size() &&
            static_cast<unsigned char>(mot[i + 1]) == 0xAB) {  // ë
            c = 'e';
            ++i;
        } else if (c == 'v') {
            c = 'f';
        } else if (c == 'z') {
            c = 's';
        }
        if (s.empty() || s.back() != c) s += c;
    }
    return s;
}

// The skeleton of a UTF-8 word that a verb's stem shares with its
// participles, strong or weak: spelling-blind (one letter for a doubled
// one, f for v, s for z, e for ë) and with its last vowel group, which a
// strong verb changes, as "*" (vechten, gevochten: f*cht; lopen, gelopen: l*p).
std::string Squelette(const std::string& mot)
{
    std::string s = CleOrthographe(mot);
    auto voyelle = [&](size_t k) {
        return std::strchr("aeiouy", s[k]) != nullptr || static_cast<unsigned char>(s[k]) >= 0x80 ||
               (s[k] == 'j' && k > 0 && s[k - 1] == 'i');
    };
    size_t fin = s.size();
    while (fin > 0 && !voyelle(fin - 1)) --fin;
    if (fin == 0) return s;
    size_t debut = fin;
    while (debut > 0 && voyelle(debut - 1)) --debut;
    return s.substr(0, debut) + "*" + s.substr(fin);
}

struct DictionnaireNl {
    std::set<std::string> radicaux;  // keys of the words flagged V3
    std::set<std::string> mots;      // every word
    std::set<std::string> participes;  // skeletons of the words that could be a participle
};

// The skeletons a word gives as a participle: without one ge (gelopen,
// opgebeld) or none (verbodemd), and without its ending d, t or en.
void AjouteParticipePossible(const std::string& mot, std::set<std::string>* squelettes)
{
    if (mot.size() < 4) return;
    std::vector<std::string> sansGe = {mot};
    for (size_t i = 0; i + 3 < mot.size(); ++i)
        if (mot.compare(i, 2, "ge") == 0) sansGe.push_back(mot.substr(0, i) + mot.substr(i + 2));
    for (const std::string& m : sansGe) {
        if (m.back() == 'd' || m.back() == 't') squelettes->insert(Squelette(m.substr(0, m.size() - 1)));
        if (m.size() > 2 && m.compare(m.size() - 2, 2, "en") == 0 && m != mot)
            squelettes->insert(Squelette(m.substr(0, m.size() - 2)));
        if (m != mot) squelettes->insert(Squelette(m));
    }
}

DictionnaireNl LitDictionnaire(const std::string& dic)
{
    DictionnaireNl d;
    std::ifstream in(dic);
    std::string ligne;
    std::getline(in, ligne);
    while (std::getline(in, ligne)) {
        const size_t fin = ligne.find_first_of(" \t");
        if (fin != std::string::npos) ligne.resize(fin);
        const size_t barre = ligne.find('/');
        const std::string mot = ligne.substr(0, barre);
        d.mots.insert(mot);
        AjouteParticipePossible(mot, &d.participes);
        if (barre != std::string::npos && PorteDrapeau(ligne.substr(barre + 1), "V3"))
            d.radicaux.insert(CleOrthographe(mot));
    }
    return d;
}

// Whether the dictionary lists the stem of the verb (UTF-8, ending in -en or
// -aan); *premier gets the first part of a compound whose whole stem it
// lacks but whose last part's stem it lists (arm of armworstelen).
bool RadicalConnu(const DictionnaireNl& d, const std::string& verbe, std::string* premier)
{
    premier->clear();
    const size_t fin = verbe.size() >= 3 && verbe.compare(verbe.size() - 3, 3, "aan") == 0 ? 1 : 2;
    const std::string radical = verbe.substr(0, verbe.size() - fin);
    if (d.radicaux.count(CleOrthographe(radical))) return true;
    // A compound's first part, but for the prefixes of one-word verbs, whose
    // stems the dictionary lists whole (verknutsel).
    for (size_t i = 2; i + 2 < radical.size(); ++i) {
        const std::string debut = radical.substr(0, i);
        if (debut == "be" || debut == "ge" || debut == "er" || debut == "her" || debut == "ont" ||
            debut == "ver" || debut == "mis")
            continue;
        if (d.mots.count(debut) && d.radicaux.count(CleOrthographe(radical.substr(i)))) {
            *premier = debut;
            return true;
        }
    }
    return false;
}

// A form of a compound whose whole stem the dictionary lacks, with the form
// of its last part that vouches for it (armworstelde|worstelde): hunspell
// builds no compound verb (its compound rules are the numerals'), so it
// judges the inflection of the last part. The participle is not vouched so:
// whether the first part splits off (heetgelopen, not geheetlopen) is
// judged there.
std::string FormeEtSonDernierMembre(const std::string& forme, const std::string& premier)
{
    if (premier.empty() || forme.size() <= premier.size() + 1 || forme.compare(0, premier.size(), premier) != 0)
        return forme;
    return forme + "|" + forme.substr(premier.size());
}

// The participle (UTF-8) with the forms that vouch for it, "a|b|c", as the
// German test does: the simple verb's participle inside a separable
// particle's (opgebeld: gebeld), and for a weak participle in ge-, the simple
// past it is made from (gezeemd: zeemde), which the dictionary holds where it
// lacks the participle. A verb beginning like an inseparable prefix is judged
// on its participle alone: whether it takes ge is what is tested there.
std::string ParticipeEtSesAppuisNl(const std::string& verbe, const std::string& participe,
                                   const std::set<std::string>& passes)
{
    std::string formes = participe;
    std::string base = participe;
    std::string meilleure;
    for (const char* p : neerlandais::kParticules) {
        const std::string particule(p);
        if (particule.size() > meilleure.size() && verbe.compare(0, particule.size(), particule) == 0 &&
            participe.compare(0, particule.size() + 2, particule + "ge") == 0)
            meilleure = particule;
    }
    if (!meilleure.empty()) {
        base = participe.substr(meilleure.size());
        formes += "|" + base;
    } else {
        for (const char* prefixe : neerlandais::kPrefixesInseparables)
            if (verbe.compare(0, std::strlen(prefixe), prefixe) == 0) return formes;
        if (verbe.compare(0, 3, "mis") == 0) return formes;
    }
    if (base.size() > 3 && base.compare(0, 2, "ge") == 0 && (base.back() == 'd' || base.back() == 't')) {
        const std::string radical = base.substr(2, base.size() - 3);
        for (const char* fin : {"de", "te"})
            if (passes.count(radical + fin)) formes += "|" + radical + fin;
    }
    return formes;
}

// The weak participle of such a compound (gebloemschikt) with the last
// part's participle (geschikt), where the dictionary lists it neither so
// nor split (bloemgeschikt): the inflection is all it can judge. A strong
// participle (a compound of a strong verb may be weak: glimlachen) and one
// whose split form the dictionary lists are judged as they stand.
std::string ParticipeDuComposeNl(const DictionnaireNl& d, const std::string& premier, const std::string& formes)
{
    const std::string participe = formes.substr(0, formes.find('|'));
    if (premier.empty() || participe.size() <= premier.size() + 3 || participe.compare(0, 2, "ge") != 0 ||
        participe.compare(2, premier.size(), premier) != 0 || (participe.back() != 'd' && participe.back() != 't'))
        return formes;
    const std::string reste = participe.substr(2 + premier.size());
    if (d.mots.count(participe) || d.mots.count(premier + "ge" + reste)) return formes;
    return formes + "|ge" + reste;
}

}  // namespace

TEST(NeerlandaisVocabulaire, WholeDictionaryVocabulary)
{
    const std::string dic = "/usr/share/hunspell/nl_NL.dic";
    ASSERT_TRUE(std::ifstream(dic).good()) << "the nl_NL dictionary (hunspell-nl) is not installed";
    const std::vector<std::string> verbes = VerbesDuDictionnaire(dic, PorteDrapeauVi);
    ASSERT_GE(verbes.size(), 8000u);
    const DictionnaireNl dictionnaire = LitDictionnaire(dic);
    // The inflected word of each person: a particle the present, past and
    // imperative separate stays out of it ("ik loop op": loop), the
    // participle is one word with it (opgelopen); "hebt/heeft" is two words.
    std::map<std::string, std::set<std::string>> formes;
    size_t sansRadical = 0;
    CConjugueurNeerlandais langue;
    for (const std::string& v : verbes) {
        CString verbe;
        if (!ConjuDepuisUtf8(v.c_str(), &verbe)) continue;
        auto& fs = formes[v];
        std::string premier;
        const bool radical = RadicalConnu(dictionnaire, v, &premier);
        sansRadical += radical ? 0 : 1;
        std::set<std::string> passes;  // the simple past of person 0, which vouches for a weak participle
        for (const int t : {1, 0, 8, 10, 11}) {
            if (!langue.ConjugueIndex(verbe, t, 2, 2, CONJU_SANS_MESSAGE)) continue;
            for (int p = 0; p < langue.NombrePersonnes(); ++p)
                for (int f = 0; f < langue.NombreFormes(p); ++f)
                    for (int e = 0; e < langue.NombreElements(p, f); ++e) {
                        if (langue.AccesElementType(p, f, e) != teFormeFlechie) continue;
                        const std::string mot = ConjuVersUtf8(langue.AccesElementChaine(p, f, e));
                        if (mot.empty() || mot == "...") continue;
                        if (t == 1 && p == 0) passes.insert(mot);
                        // Without a stem entry the present participle, made by
                        // the infinitive's own flag, counts as the infinitive does.
                        if (!radical && t != 11) continue;
                        if (t == 11) {
                            fs.insert(ParticipeDuComposeNl(dictionnaire, premier,
                                                           ParticipeEtSesAppuisNl(v, mot, passes)));
                            continue;
                        }
                        std::istringstream mots(mot);
                        for (std::string m; std::getline(mots, m, '/');) fs.insert(FormeEtSonDernierMembre(m, premier));
                    }
        }
    }
    // A verb whose stem the dictionary lacks, and that it holds no word
    // for that could be its participle, whatever its spelling, is a verb
    // whose inflection it lacks: the dictionary alone says so, and the verb
    // is not judged when it rejects its participle too.
    std::set<std::string> sansFlexion;
    for (const std::string& v : verbes) {
        std::string premier;
        if (RadicalConnu(dictionnaire, v, &premier)) continue;
        const size_t fin = v.size() >= 3 && v.compare(v.size() - 3, 3, "aan") == 0 ? 1 : 2;
        if (!dictionnaire.participes.count(Squelette(v.substr(0, v.size() - fin)))) sansFlexion.insert(v);
    }
    std::printf("%zu verbs whose stem the dictionary lacks: participle only; it holds no participle of %zu of them "
                "in any spelling\n",
                sansRadical, sansFlexion.size());
    // About 0.93% are rejected, most of them forms of compound or borrowed
    // verbs that the dictionary lists without these forms (see the exceptions).
    ExpectVocabulaire("nl_NL", formes, DUTCH_VOCABULARY_EXCEPTIONS, "NEERLANDAIS_VOCABULAIRE_DUMP", 1, sansFlexion);
}

// Every verb of the nl_NL dictionary, every word of every tense, a separated
// particle joined back: built on the verb asked (ConjuIdentite.h), or the
// verb stands in IdentiteExceptions.txt with the reason.
TEST(NeerlandaisIdentite, WholeDictionary)
{
    const std::string dic = "/usr/share/hunspell/nl_NL.dic";
    ASSERT_TRUE(std::ifstream(dic).good()) << "the nl_NL dictionary (hunspell-nl) is not installed";
    const std::vector<std::string> verbes = VerbesDuDictionnaire(dic, PorteDrapeauVi);
    ASSERT_GE(verbes.size(), 8000u);
    CConjugueurNeerlandais langue;
    const ReglesIdentite regles{{"en", "n"}, {"ge-", "ge"}, {{"zijn", {"ben", "bent", "is", "was", "war", "wees"}}}};
    ExpectIdentite("Dutch", FormesJointes(langue, verbes, {}), regles, DUTCH_IDENTITY_EXCEPTIONS);
}
