// The tokenizer's records of one sentence: the word buffer (g_pWords) of
// word, sign and blank records in text order, and the analysis buffer
// (g_pAnalyses) with one entry per word; the per-word lexicon references;
// the sentence-end, heading and capital tests and the character predicates
// the tokenizer and the rule passes share.
#pragma once

#include "Types.h"

// --- Word buffer --------------------------------------------------------------
// A record: u8 length (0 ends the buffer), u16 analysis (the entry's offset
// in g_pAnalyses, 0xFFFF for signs and blanks), u16 tokenRecord (the token's
// record offset), u16 start (text position of the first character), then
// length bytes of text, not NUL-ended. Little-endian.
inline constexpr DWORD kGramitWordBufferSize = 10000;
inline constexpr DWORD kGramitWordHeader = 7;
inline constexpr WORD kGramitNoAnalysis = 0xFFFF;

// A view of the record at p (p[0] is its length).
struct GramitWordRecord {
    BYTE* p = nullptr;

    explicit operator bool() const { return p && p[0] != 0; }
    BYTE Length() const { return p[0]; }
    WORD Analysis() const { return static_cast<WORD>(p[1] | p[2] << 8); }
    WORD TokenRecord() const { return static_cast<WORD>(p[3] | p[4] << 8); }
    WORD Start() const { return static_cast<WORD>(p[5] | p[6] << 8); }
    const char* Text() const { return reinterpret_cast<const char*>(p + kGramitWordHeader); }
    void SetAnalysis(WORD v) const
    {
        p[1] = static_cast<BYTE>(v);
        p[2] = static_cast<BYTE>(v >> 8);
    }
    void SetTokenRecord(WORD v) const
    {
        p[3] = static_cast<BYTE>(v);
        p[4] = static_cast<BYTE>(v >> 8);
    }
    // The record after this one (the end record when this is the last).
    GramitWordRecord Next() const { return {p + kGramitWordHeader + p[0]}; }
};

// The record at offset of g_pWords; empty (false) past the buffer's end or
// at the end record.
GramitWordRecord GramitWordRecordAt(DWORD offset);
// The first record of the sentence's word buffer.
inline GramitWordRecord GramitFirstWordRecord() { return GramitWordRecordAt(0); }

// --- Analysis buffer ------------------------------------------------------------
// An entry: 'F' (found, a number or a roman numeral) and 'E' (as 'F', its
// token readings all from the first reading): 'F', n, form kind, n analysis
// bytes; 'M' (MINI.DIC): 'M', n, one unused byte, n analysis bytes; 'T'
// (unknown, with the morphology's guess): 'T', derivation flags, ending
// code (their low bytes); 'V' (unknown): 'V'.
inline constexpr DWORD kGramitAnalysisBufferSize = 10000;

struct GramitAnalysisEntry {
    const BYTE* p = nullptr;

    explicit operator bool() const { return p != nullptr; }
    BYTE Kind() const { return p[0]; }
    bool HasReadings() const { return p[0] == 'F' || p[0] == 'M' || p[0] == 'E'; }
    // The analysis bytes ('F', 'M', 'E'); 0 for the other kinds.
    BYTE ReadingLength() const { return HasReadings() ? p[1] : 0; }
    BYTE FormKind() const { return HasReadings() ? p[2] : 0; }
    const BYTE* Readings() const { return p + 3; }
    // 'T': the low bytes of the derivation flags and of the ending code.
    BYTE DerivationFlags() const { return p[0] == 'T' ? p[1] : 0; }
    BYTE EndingCode() const { return p[0] == 'T' ? p[2] : 0; }
    // Bytes the entry takes in the buffer.
    DWORD Size() const { return HasReadings() ? 3u + p[1] : p[0] == 'T' ? 3u : 1u; }
};

// The entry at offset of g_pAnalyses; empty (false) for 0xFFFF or an offset
// past the buffer.
GramitAnalysisEntry GramitAnalysisAt(WORD offset);

// --- Per-word values --------------------------------------------------------------
inline constexpr LONG kGramitNoLexRef = 10000000;
// The lexicon reference of each word (GramitState.h's g_aWordLexRef): here
// 10000000 none, a GramitAnalyseWord result, a MINI.DIC record number +
// 64000, or for 'T' entries the last look-up when it lies in
// 0x40000..0x50000. Indexed by the word number.
// The number of the last word analysed; -1 before the first.
extern short g_nWordIndex;

// --- Sentence state -----------------------------------------------------------------
// 0 while the sentence in hand is the text's first.
extern BYTE g_bTextStarted;
// The sentence ended at a line feed or the end-of-text mark 26.
extern BYTE g_bEndedAtLineEnd;
// Set when the tokenizer returns after a sentence that ended at a line end.
extern BYTE g_bParagraphEnd;
// The sentence is a candidate for the missing-final-stop check (kept from
// one sentence to the next; the heading weight reads the previous one's).
extern BYTE g_bCheckComplete;
// Set by the dotted-word finding; the driver clears it per sentence.
extern BYTE g_bSpellingFinding;
// The session's state of the tokenizer put back: at opening and closing.
void GramitResetTokenizerState();

// --- Character predicates ---------------------------------------------------------
// 1 for '.', '?', '!'.
short GramitIsFinalSign(BYTE ch);
// 1 for ; , : ? ! ( ) [ ] { } line feed « » / " . 147 148 and the session's
// blank characters (when set).
short GramitIsPunctuation(BYTE ch);
// 1 when the word is empty or only full stops and digits.
short GramitIsDotsAndDigits(const char* word);

// --- Sentence-end and heading tests ---------------------------------------------
// Asked at each full stop of the scan (pos after the run of stops, multiDot
// 1 for a run of 2 to 6, *scanPos the stop or the run's last stop, word the
// run of characters before it, room for 128 bytes): 1 when the sentence
// ends (g_nSentenceEnd set); 0 to go on, *scanPos possibly moved.
WORD GramitIsSentenceEnd(short pos, BYTE multiDot, WORD* scanPos, BYTE* textEnded, char* word);
// 1 when the full stop at pos joins the word being split.
DWORD GramitDotJoinsWord(short pos, char* word);
// 1 when the sentence ending at end is a candidate for the missing-final-
// stop check; *weight its heading weight.
DWORD GramitIsCompleteCandidate(DWORD end, WORD* weight);
WORD GramitHeadingWeight(short limit);
// 1 when the sentence ends at a line feed at 34 or later without a final sign.
short GramitEndsAtBareLineFeed();
// 0 accepts a word the spelling list knows in another capitalisation, 1
// keeps the finding; notFirst once an ordinary word was read.
short GramitAcceptCapitalised(BYTE notFirst, const char* word);
