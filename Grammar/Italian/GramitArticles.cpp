/*
 * Chooses articles and merged prepositions from built-in word lists. ListItem splits a loaded list
 * into runs of article characters and returns one by index, and ListPosition finds a word's index
 * in a list. GroupOf reduces a gender and number code to four groups. The article functions pick a
 * list item from the group and from the first one or two lowercased letters of the following word.
 * A merged form is item a of list 432 + p, so each merged list must keep the article list's order.
 */
#include "GramitArticles.h"

#include <cstring>

#include "GramitServices.h"

namespace {

constexpr DWORD kPrepositions = 430;
constexpr DWORD kArticles = 431;
constexpr DWORD kFirstMerged = 432;

// Item n of a built-in list (runs of article characters); empty when the
// list is shorter.
void ListItem(DWORD id, int n, char* out)
{
    char text[256];
    out[0] = 0;
    if (!GramitLoadString(nullptr, id, text)) return;
    int item = 0;
    for (const char* p = text; *p;) {
        while (*p && !GramitIsArticleChar(static_cast<BYTE>(*p))) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && GramitIsArticleChar(static_cast<BYTE>(*p))) ++p;
        if (item++ == n) {
            std::memcpy(out, start, static_cast<size_t>(p - start));
            out[p - start] = 0;
            return;
        }
    }
}

// The position of word among the items of a list, or -1.
int ListPosition(DWORD id, const char* word)
{
    char item[256];
    for (int n = 0;; ++n) {
        ListItem(id, n, item);
        if (!item[0]) return -1;
        if (std::strcmp(item, word) == 0) return n;
    }
}

// The c test matters because strchr finds the terminator for 0, so a missing letter would
// otherwise count as a vowel.
bool IsVowel(char c) { return c && std::strchr("aeiou", c); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// z, x, y, h; ps and pn (lo pneumatico); s before a consonant.
bool IsSpecialStart(char f, char g)
{
    return (f && std::strchr("zxyh", f)) || (f == 'p' && (g == 's' || g == 'n')) || (f == 's' && !IsVowel(g));
}

enum class Group { MasculinePlural, MasculineSingular, FeminineSingular, FemininePlural };

Group GroupOf(BYTE code)
{
    // Only bits 0xCC decide: 0x45 masks to 0x44, feminine plural, while 0x8C matches no case and
    // falls to masculine singular.
    switch (code & 0xCC) {
    case 0x04:
    case 0x84: return Group::MasculinePlural;
    case 0x40:
    case 0x48: return Group::FeminineSingular;
    case 0x44: return Group::FemininePlural;
    default: return Group::MasculineSingular;
    }
}

}  // namespace

short GramitIsArticleChar(BYTE c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 1;
    return c && std::strchr("' \xE8\xE9\xE0\xF2\xF9\xEC", static_cast<char>(c)) ? 1 : 0;
}

short GramitDefiniteArticle(BYTE code, const char* next, char* out)
{
    // g is read only when f is nonzero, so an empty next is never read past its terminator.
    const char f = Lower(next[0]), g = f ? Lower(next[1]) : 0;
    int item = 0;
    switch (GroupOf(code)) {
    case Group::MasculinePlural: item = IsSpecialStart(f, g) || IsVowel(f) ? 4 : 3; break;
    case Group::MasculineSingular:
        if (f && std::strchr("aeou", f)) item = 6;
        else if (f == 'i') item = g == 'o' || g == 'u' ? 1 : 6;
        else item = IsSpecialStart(f, g) ? 1 : 0;
        break;
    case Group::FeminineSingular: item = IsVowel(f) ? 6 : 2; break;
    case Group::FemininePlural: item = 5; break;
    }
    ListItem(kArticles, item, out);
    return 1;
}

short GramitIndefiniteArticle(BYTE code, const char* next, char* out)
{
    const char f = Lower(next[0]), g = f ? Lower(next[1]) : 0;
    switch (GroupOf(code)) {
    case Group::MasculinePlural: std::strcpy(out, IsSpecialStart(f, g) || IsVowel(f) ? "degli" : "dei"); break;
    case Group::MasculineSingular: {
        bool uno = IsSpecialStart(f, g) || (f == 'i' && IsVowel(g));
        if (f && std::strchr("aeou", f)) uno = false;
        ListItem(kArticles, uno ? 8 : 7, out);
        break;
    }
    case Group::FeminineSingular: ListItem(kArticles, IsVowel(f) ? 10 : 9, out); break;
    case Group::FemininePlural: std::strcpy(out, "delle"); break;
    }
    return 1;
}

short GramitArticulatedPreposition(const char* preposition, const char* article, char* out)
{
    int p = ListPosition(kPrepositions, preposition);
    // Example: with the preposition at position 2 and the article at position 5, out is item 5 of
    // list 434; an article not found yields item p of the preposition list.
    if (p < 0) p = 0;
    const int a = ListPosition(kArticles, article);
    if (a >= 0) ListItem(kFirstMerged + static_cast<DWORD>(p), a, out);
    else ListItem(kPrepositions, p, out);
    return 1;
}
