#include "GramitVerbCodes.h"

WORD g_nVerbFormCode;

void GramitSetVerbFormCode(const char* tag)
{
    static const struct {
        char mood, tense;
        BYTE bits;
    } kTags[] = {{'i', 'p', 0x80}, {'i', 'f', 0xE0}, {'i', 'i', 0xC0}, {'i', 'r', 0xA0}, {'c', 'r', 0xF0},
                 {'g', 'e', 0x40}, {'c', 'p', 0x60}, {'c', 'i', 0x50}, {'i', 'm', 0x70}};
    for (const auto& t : kTags)
        if (tag[2] == t.mood && tag[3] == t.tense) g_nVerbFormCode = t.bits;
    if (tag[4] >= '1' && tag[4] <= '7') g_nVerbFormCode |= static_cast<WORD>(2 * (8 - (tag[4] - '0')));
}

void GramitDecodeVerbFormCode(BYTE* code)
{
    static const struct {
        char mood;
        BYTE tense;
    } kNibbles[16] = {{0, 0},   {'F', 0}, {'P', 1}, {'P', 0}, {'G', 0}, {'C', 4}, {'C', 0}, {'M', 0},
                      {'I', 0}, {0, 0},   {'I', 2}, {0, 0},   {'I', 4}, {0, 0},   {'I', 6}, {'N', 0}};
    const BYTE value = code[0];
    code[1] = static_cast<BYTE>('8' - ((value & 0x0E) >> 1));
    const auto& n = kNibbles[value >> 4];
    if (!n.mood) return;
    code[0] = static_cast<BYTE>(n.mood);
    code[2] = n.tense;
}

unsigned GramitIsPlainLower(const char* text)
{
    for (const char* p = text; *p; ++p)
        if (static_cast<BYTE>(*p) < 97 || static_cast<BYTE>(*p) > 127) return 0;
    return 1;
}
