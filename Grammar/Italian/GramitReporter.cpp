/*
 * Turns the rule globals set by the rules into a stored error report. GramitApplyRules gathers the
 * text in error, taken from the work buffer in phase 0 and from the word entries otherwise. It
 * drops the report when GramitIsException matches or the error table is full. It then takes the
 * alternatives from g_szCorrection, builds the correction with GramitExpandTemplates and the rule
 * message with its placeholders filled, and writes both into the error block. Work appenders cap
 * each text and flag overflow, and any overflow leaves no report.
 */
#include "GramitReporter.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "GramitDriver.h"
#include "GramitMessages.h"
#include "GramitRules.h"
#include "GramitState.h"
#include "GramitTemplates.h"
#include "GramitWordChecks.h"

namespace {

constexpr size_t kRoom = kGramitPhraseBufferSize;
constexpr DWORD kTextRoom = kGramitErrorSpanArea - kGramitErrorTextArea;
constexpr DWORD kSpanRoom = kGramitErrorBlockSize - kGramitErrorSpanArea;

// Appends to one of the 1000-byte work texts; what passes it sets overflow.
struct Work {
    char* p;
    size_t len = 0;
    bool overflow = false;

    explicit Work(char* buffer) : p(buffer) { p[0] = 0; }
    // len is kept below kRoom so that the text stays terminated. For example, with len 995 and
    // kRoom 1000, adding 10 bytes copies 4 and sets overflow.
    void Add(const char* s, size_t n)
    {
        if (len + n >= kRoom) {
            overflow = true;
            n = kRoom - 1 - len;
        }
        std::memcpy(p + len, s, n);
        len += n;
        p[len] = 0;
    }
    void Add(const char* s) { Add(s, std::strlen(s)); }
    void Put(char c) { Add(&c, 1); }
};

char Lower(BYTE c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// Stores the low 16 bits, low byte first.
void PutU16(BYTE* at, DWORD v)
{
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
}

bool IsBlankItem(int n) { return GramitItemExists(n) && GramitItemText(n)[0] == ' '; }

std::string LowerItem(int n) { return GramitItemExists(n) ? GramitWordText(static_cast<short>(n)) : ""; }

// The lower-case text of token t's entry.
std::string TokenText(int t)
{
    if (t < 0 || t > g_nLastToken || t >= kGramitSentenceWords) return "";
    return LowerItem(g_aTokenRecord[t]);
}

// A message's item number: 0xA3, or '-' and digits; k as an offset.
int MessageItem(const char* m, size_t& i)
{
    if (static_cast<BYTE>(m[i]) == 0xA3) {
        ++i;
        return 0;
    }
    // Positive numbers count from 1 and come back as an offset from 0, while negative ones are
    // kept as they are. So "~3" names first + 2 and "~-1" names first - 1. Once the value reaches
    // 10000, further digits are read but ignored. No digits, or 0, give 0.
    const bool negative = m[i] == '-';
    if (negative) ++i;
    int d = 0;
    bool digits = false;
    while (m[i] >= '0' && m[i] <= '9') {
        if (d < 10000) d = 10 * d + (m[i] - '0');
        digits = true;
        ++i;
    }
    if (!digits || d == 0) return 0;
    return negative ? -d : d - 1;
}

// The lemma of an entry: a verb's infinitive, else its text.
const char* LemmaOf(int n)
{
    if (!GramitItemExists(n)) return "";
    const BYTE* a = GramitWordAttr(static_cast<short>(n));
    return a[0] == 5 ? reinterpret_cast<const char*>(a + 10) : GramitWordText(static_cast<short>(n));
}

// Each placeholder byte is replaced by an entry's text: & the first match, ^ the focus word, |
// g_nItemRefC and 0xA3 the report cursor. ~, 0xC6 and 0xBB take a number after them, counted from
// first, the report cursor or last respectively, and 0xBB gives a lemma.
void ExpandMessage(const char* m, short first, short last, Work& out)
{
    for (size_t i = 0; m[i];) {
        const BYTE c = static_cast<BYTE>(m[i++]);
        switch (c) {
        case '&': out.Add(GramitItemText(g_nFirstMatch)); break;
        case '^': out.Add(GramitItemText(g_nFocusWord)); break;
        case '|': out.Add(GramitItemText(g_nItemRefC)); break;
        case 0xA3: out.Add(GramitItemText(g_nReportCursor)); break;
        case '~': out.Add(GramitItemText(first + MessageItem(m, i))); break;
        case 0xC6: out.Add(GramitItemText(g_nReportCursor + MessageItem(m, i))); break;
        case 0xBB: out.Add(LemmaOf(last + MessageItem(m, i))); break;
        default: out.Put(static_cast<char>(c)); break;
        }
    }
}

// Reads the phase-1 rule reference at g_nRuleOffset: the message code and
// the templates (into g_szCorrection); "[]" when there is none.
void ReadRuleReference()
{
    std::strcpy(g_szCorrection, "[]");
    const BYTE* code = g_pRuleCode;
    const DWORD n = g_nRuleCodeLength;
    if (!code) return;
    DWORD i = g_nRuleOffset;
    while (i < n && code[i] != '[') ++i;
    if (i + 2 < n && code[i + 2] == '[') i += 2;
    // The two bytes before the bracket hold the message index, and the two after it hold the
    // templates' message number, both low byte first. With too few bytes on either side, nothing
    // is read.
    if (i < 2 || i + 2 >= n) return;
    g_nMessageIndex = static_cast<WORD>(code[i - 2] | code[i - 1] << 8);
    char templates[kGramitMessageSize + 1];
    (void)GramitReadRuleMessage(static_cast<DWORD>(code[i + 1] | code[i + 2] << 8), templates);
    std::memcpy(g_szCorrection, templates, sizeof templates);
}

}  // namespace

// Returns 1 when the report is to be dropped. Rule 4 and message 98 have their own tests, and
// every rule other than 27 and 33 returns 0 after them.
short GramitIsException(BYTE rule, WORD message, const char* errorText)
{
    const int first = g_nSpanFirst < 0 ? 0 : g_nSpanFirst;
    const int last = g_nSpanLast < first ? first : g_nSpanLast;
    if (rule == 4 && LowerItem(first + 2) == "hoc") return 1;
    if (message == 98) {
        const std::string w = LowerItem(first + 2);
        if ((w == "meno" || w == "pi\xF9") && first >= 2 && LowerItem(first - 2) == "per") return 1;
    }
    if (rule != 27 && rule != 33) return 0;

    int t = g_nLastToken + 1;
    for (int k = 0; k <= g_nLastToken && k < kGramitSentenceWords; ++k)
        if (g_aTokenRecord[k] == first + 2) {
            t = k;
            break;
        }
    const int nextItem = IsBlankItem(last + 1) ? last + 2 : last + 1;
    const char* next = GramitItemText(nextItem);
    if (*next && GramitIsRomanNumeral(next)) return 1;
    const std::string before = TokenText(t - 1);
    if ((before == "lo" || before == "gli") && Lower(static_cast<BYTE>(next[0])) == 'p' &&
        Lower(static_cast<BYTE>(next[1])) == 'n')
        return 1;
    const std::string word = TokenText(t);
    // A meno or più word decides the result on its own: 1 exactly when per stands two tokens
    // before it.
    if ((word == "meno" && first > 1) || (word == "pi\xF9" && first >= 2)) return TokenText(t - 2) == "per" ? 1 : 0;

    const size_t n = std::strlen(errorText);
    if (n == 1 && Lower(static_cast<BYTE>(errorText[0])) == 'l') return 0;
    if (n == 0) return 0;
    const char lastLetter = Lower(static_cast<BYTE>(errorText[n - 1]));
    const char previous = n >= 2 ? Lower(static_cast<BYTE>(errorText[n - 2])) : 0;
    const bool thirdLastL = n >= 3 && Lower(static_cast<BYTE>(errorText[n - 3])) == 'l';
    // Example: "gli" ends in l then i with no l before them, so endsLiOrO holds. "quelli" has an l
    // third from the end, so it does not.
    const bool endsLiOrO = lastLetter == 'o' || (lastLetter == 'i' && previous == 'l' && !thirdLastL);
    // The result then depends on the entry two past the span, when its attribute byte 0 is 3 and
    // bit 0x04 of byte 1 is set. Without bit 0x40 of byte 3, the -o and -li endings are
    // exceptions. With that bit, only the other endings are exceptions, and only when they lack an
    // l third from the end.
    if (GramitItemExists(last + 2)) {
        const BYTE* a = GramitWordAttr(static_cast<short>(last + 2));
        if (a[0] == 3 && (a[1] & 0x04)) {
            if (!(a[3] & 0x40)) return endsLiOrO ? 1 : 0;
            return !thirdLastL && !endsLiOrO ? 1 : 0;
        }
    }
    return 0;
}

void GramitApplyRules()
{
    BYTE* block = g_pErrorBlock;
    GramitSentence* sentence = GramitCurrentSentence();
    if (!block || !sentence || !g_pWorkBuffer || !g_szErrorText || !g_szErrorCopy || !g_szTemplates ||
        !g_szCorrectionText)
        return;
    Work correction(g_szCorrectionText);
    Work error(g_szErrorText);
    Work templates(g_szTemplates);

    // The text in error, its start and the span's length.
    WORD start = 0;
    DWORD spanLength = 0;
    short first = 0, last = 0;
    // Phase 0 copies the raw work-buffer bytes, with the end clamped to kGramitMaxText + 2. A
    // start past kGramitMaxText + 1 gives no report.
    if (g_nPhase == 0) {
        const DWORD from = g_nErrTextStart;
        DWORD to = g_nErrTextEnd;
        if (from > kGramitMaxText + 1) return;
        if (to > kGramitMaxText + 2) to = kGramitMaxText + 2;
        if (to > from) error.Add(reinterpret_cast<const char*>(g_pWorkBuffer + from), to - from);
        start = static_cast<WORD>(from);
        spanLength = to > from ? to - from : 0;
    } else {
        // This is recorded before any check below, so a group-7 span is listed even when no report
        // follows.
        if (g_nPhase == 1 && g_nRuleGroup == 7 && g_nRule7Count < kGramitRule7Items)
            g_aRule7Items[g_nRule7Count++] = g_nSpanFirst;
        first = g_nSpanFirst < 0 ? 0 : g_nSpanFirst;
        last = g_nSpanLast < first ? first : g_nSpanLast;
        if (!GramitItemExists(first)) return;
        if (!GramitItemExists(last)) last = static_cast<short>(g_nWordTableCount - 1);
        start = GramitWordPosition(first);
        DWORD running = 0;
        for (int n = first; n <= last; ++n) {
            const char* text = GramitItemText(n);
            // A blank entry of length n adds n - 1 spaces before its own text.
            const DWORD blanks = text[0] == ' ' ? GramitWordLength(static_cast<short>(n)) : 0;
            const DWORD textLength = static_cast<DWORD>(std::strlen(text));
            if (g_nPhase == 1 || n == first) {
                for (DWORD b = 1; b < blanks; ++b) error.Put(' ');
                error.Add(text);
                running += (blanks > 1 ? blanks - 1 : 0) + textLength;
                continue;
            }
            for (DWORD b = 1; b < blanks; ++b) error.Put(' ');
            running += (blanks > 1 ? blanks - 1 : 0) + textLength;
            // Outside phase 1, entries after the first stop being copied once the running length
            // reaches 100, but spanLength still counts the whole span.
            if (running < 100) error.Add(text);
        }
        spanLength = g_nPhase == 1 ? error.len : running;
        if (g_nPhase == 1) ReadRuleReference();
    }
    if (error.overflow) return;
    std::strcpy(g_szErrorCopy, g_szErrorText);

    if (GramitIsException(g_nRuleGroup, g_nRuleNumber, g_szErrorCopy)) return;
    const WORD i = g_nErrorCount;
    if (i >= GRAMIT_MAX_ERRORS) {
        // No room: counted, so that the sentence reports more than 100.
        if (g_nErrorCount < 0xFFFF) ++g_nErrorCount;
        return;
    }

    GramitReport report{};
    report.capitalClass = GramitTextCapitalClass(g_szErrorCopy);
    // g_bKeepCase is one-shot: it is cleared by every call that gets this far.
    if (g_bKeepCase) report.capitalClass = 0;
    g_bKeepCase = 0;

    // The alternatives: between '[' and the first ']', a trailing '|' dropped.
    const char* open = std::strchr(g_szCorrection, '[');
    if (open) {
        const char* close = std::strchr(open + 1, ']');
        size_t n = close ? static_cast<size_t>(close - open - 1) : std::strlen(open + 1);
        // open[n] is the last character inside the brackets, so "[io|mi|]" gives "io|mi". With no
        // ']', the rest of the text is taken.
        if (n && open[n] == '|') --n;
        templates.Add(open + 1, n);
    }
    const bool emptyList = templates.len == 0;
    templates.Put(']');

    report.first = first;
    report.last = last;
    report.start = start;
    report.texts = block + kGramitErrorTextArea + g_nTextWrite;
    report.textBase = g_nTextWrite;
    report.textRoom = kTextRoom > g_nTextWrite ? kTextRoom - g_nTextWrite : 0;
    report.spans = block + kGramitErrorSpanArea + g_nSpanWrite;
    report.spanRoom = kSpanRoom > g_nSpanWrite ? kSpanRoom - g_nSpanWrite : 0;
    report.correction = g_szCorrectionText;
    BYTE kind = 0;
    bool spans = true;
    if (emptyList) {
        const WORD code = g_nMessageIndex;
        // These four message codes give a report with no span and an empty correction text.
        if (code == 150 || code == 151 || code == 152 || code == 172) {
            spans = false;
        } else {
            correction.Add("  Controllare {");
            correction.Add(g_szErrorCopy);
            correction.Add("}.");
            if (report.spanRoom < kGramitSpanSize) report.overflow = true;
            else {
                PutU16(report.spans, start);
                PutU16(report.spans + 2, spanLength);
                report.spanCount = 1;
            }
        }
    } else {
        const bool insert = error.len == 0;
        kind = insert ? 6 : 2;
        report.length = insert ? 0 : static_cast<WORD>(spanLength);
        if (insert) {
            correction.Add(" {} Inserire");
        } else {
            correction.Add("  Sostituire {");
            correction.Add(g_szErrorCopy);
            correction.Add("} con");
        }
        GramitExpandTemplates(report);
        // report.correction points at g_szCorrectionText, so the length is taken again after the
        // expansion and before a trailing comma becomes a full stop.
        correction.len = std::strlen(g_szCorrectionText);
        if (correction.len && g_szCorrectionText[correction.len - 1] == ',')
            g_szCorrectionText[correction.len - 1] = '.';
    }

    // The rule message, its placeholders replaced.
    Work message(g_szTemplates);
    char text[kGramitMessageSize + 1] = {};
    if (g_nRuleMessagesOffset <= 2000000) (void)GramitReadRuleMessage(g_nMessageIndex, text);
    if (!text[0]) {
        char fallback[32];
        std::snprintf(fallback, sizeof fallback, "Violata regola %u", unsigned{g_nRuleNumber});
        message.Add(fallback);
    } else {
        ExpandMessage(text, first, last, message);
    }
    // A parenthesis followed by "[?" before any full stop is cut off together with what follows
    // it. So "Forma errata (vedi [?])" becomes "Forma errata.".
    if (char* paren = std::strchr(message.p, '(')) {
        const char* question = std::strstr(paren, "[?");
        const char* stop = std::strchr(paren, '.');
        if (question && (!stop || question < stop)) {
            if (paren > message.p) {
                paren[-1] = '.';
                *paren = 0;
            } else {
                *paren = 0;
            }
            message.len = std::strlen(message.p);
        }
    }

    // Stored whole or not at all.
    const size_t correctionLength = std::strlen(g_szCorrectionText);
    const DWORD need = static_cast<DWORD>(message.len + correctionLength + 1);
    if (report.overflow || message.overflow || correction.overflow || report.spanCount > 255 ||
        report.textUsed + need > report.textRoom) {
        // A report that does not fit leaves nothing behind. The bytes the template expansion
        // already wrote into the text and span areas are zeroed, and no write position or count
        // moves.
        std::memset(report.texts, 0, report.textUsed);
        std::memset(report.spans, 0, report.spanCount * kGramitSpanSize);
        return;
    }
    BYTE* place = report.texts + report.textUsed;
    std::memcpy(place, message.p, message.len);
    std::memcpy(place + message.len, g_szCorrectionText, correctionLength + 1);
    block[i] = g_nRuleGroup;
    block[kGramitErrorKinds + i] = kind;
    block[kGramitErrorSpanCounts + i] = static_cast<BYTE>(report.spanCount);
    if (spans) PutU16(block + kGramitErrorSpans + 2 * i, g_nSpanWrite);
    // The message offset skips the report's own texts written by the expansion. The message and
    // the correction then follow, with one terminator.
    PutU16(block + kGramitErrorMessages + 2 * i, g_nTextWrite + report.textUsed);
    g_nTextWrite = static_cast<WORD>(g_nTextWrite + report.textUsed + need);
    g_nSpanWrite = static_cast<WORD>(g_nSpanWrite + report.spanCount * kGramitSpanSize);
    ++g_nErrorCount;
    if (g_nRuleGroup == 52) ++sentence->spellingCount;
    else if (g_nRuleGroup >= 53 && g_nRuleGroup <= 77) ++sentence->typographyCount;
    else ++sentence->otherCount;
}

// Stores the report and returns 0 whatever happened.
int GramitReportAndContinue()
{
    GramitApplyRules();
    return 0;
}

