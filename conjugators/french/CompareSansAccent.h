// The accent-blind comparison of the French and Spanish conjugators: two
// texts of code page 1252 compare equal when they differ only by case and
// by the accents of their vowels, c and n ("être" equals "ETRE", "aï"
// equals "AI").
#pragma once

// c (taken as a signed char) folded to its capital without accent: à to å
// and À to Å give 'A', ç Ç 'C', è to ë and È to Ë 'E', ì to ï and Ì to Ï
// 'I', ñ Ñ 'N', ò to ö, ø, Ò to Ö and Ø 'O', ù to ü and Ù to Ü 'U', ý ÿ Ý
// Ÿ 'Y'; œ gives Œ, æ Æ, ð Ð and þ Þ; a to z give A to Z; every other byte
// stays. The value is that of a signed char.
int MajusculeSansAccent(char c);

// Compares a and b byte by byte after MajusculeSansAccent: 0 when they end
// together, 1 when a is greater or b ends first, -1 when a is smaller or
// ends first. A null text is empty.
int CompareSansAccent(const char* a, const char* b);

inline bool EgalSansAccent(const char* a, const char* b)
{
    return CompareSansAccent(a, b) == 0;
}
