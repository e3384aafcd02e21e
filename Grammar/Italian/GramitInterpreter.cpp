/*
 * Interprets a byte-coded rule file over the current sentence's word table, and checks such a file
 * before it is used. GramitRunRuleFile walks the rules in order; each rule is a length byte, a
 * group byte and elements, and each rule whose group is switched on goes to a RuleRun. A RuleRun
 * reads elements with m_rp and moves a word cursor. The first element that matches finds its word
 * by searching forward and records a restart point; the elements after it are anchored to the
 * words that follow. When an element fails, the search resumes one word past the restart point. A
 * report element publishes spans and numbers through globals and calls GramitApplyRules, and jump
 * elements redirect the walk through the file. GramitCheckRuleFile applies the same layout rules
 * without running anything.
 */
#include "GramitInterpreter.h"

#include <cstring>

#include "GramitElementTests.h"
#include "GramitReporter.h"
#include "GramitRules.h"
#include "GramitState.h"
#include "GramitSteps.h"

namespace {

constexpr BYTE kQuote = 0x22;
constexpr BYTE kEndMark = 0xFF;
constexpr BYTE kJump = 0xB1;
constexpr BYTE kSubstring = 0xA3;
// Room for a substring key: its length is a single byte, so at most 255 bytes plus the terminator.
constexpr DWORD kTextRoom = 256;

// Little-endian 16-bit read, used for jump targets and ordinals; bytes 0x34 0x12 give 0x1234.
WORD U16(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }

// As an element, each of these bytes matches a word whose first character is that byte.
bool IsPunctuation(BYTE b)
{
    return b == ' ' || b == '!' || b == kQuote || b == '(' || b == ')' || b == ',' || b == '.' || b == ':' ||
           b == ';' || b == '?' || b == '|';
}
bool IsDigit(BYTE b) { return b >= '0' && b <= '9'; }

// Cursors can drop below 0 after '<' and pass the end after a search, so word reads check the
// index first.
bool Exists(int n) { return n >= 0 && n < g_nWordTableCount; }
BYTE FirstChar(int n) { return static_cast<BYTE>(GramitWordText(static_cast<short>(n))[0]); }

// How an element ends: done (a pending jump is forgotten), gone on without
// a test, failed, the rule restarted, failed, reported for the last time,
// or abandoned for the pending jump.
enum class Result { Done, Go, Fail, Restarted, RuleFail, NextRule, Abandon };
// How a whole rule ends for the file walk: failed (a pending jump is taken, else the next rule
// runs), reported (the next rule runs), or a second jump met while one is pending (the walk goes
// to the pending target).
enum class Outcome { Failed, Next, Abandon };

// One rule's execution state. m_bound limits reads to the rule, or to the whole file once a jump
// is taken. m_anchored stays false until the first match, so the element that makes that match
// searches, and later elements test the words after the cursor. m_fileSteps is shared with the
// file walk, so a single step budget covers every rule.
class RuleRun {
public:
    RuleRun(const BYTE* code, DWORD length, DWORD start, WORD ordinal, DWORD& fileSteps)
        : m_code(code), m_length(length), m_start(start), m_ordinal(ordinal), m_fileSteps(fileSteps)
    {
        // The rule is its length byte, its group byte and code[start] more bytes; start 0 with
        // code[0] 10 bounds the rule at 12, and its elements begin at 2.
        const DWORD next = start + code[start] + 2u;
        m_bound = next < length ? next : length;
        m_rp = start + 2;
    }

    Outcome Run();
    WORD Ordinal() const { return m_ordinal; }
    bool JumpPending() const { return m_jumpPending; }
    WORD JumpTarget() const { return m_jumpTarget; }
    WORD JumpOrdinal() const { return m_jumpOrdinal; }

private:
    Result Punctuation(BYTE c, DWORD element);
    Result Pattern(DWORD element, bool prefix);
    Result Extended(DWORD element);
    Result Percent(DWORD element);
    Result Substring(DWORD element);
    Result Alternatives(DWORD element, DWORD alternative, bool category);
    Result Category(DWORD element);
    Result Report();
    Result Jump();
    Result Failed();
    bool Restart();
    void SearchSuccess(short word, DWORD element, DWORD alternative);
    bool TryWords(short& found);
    void Digits(DWORD& n);

    const BYTE* m_code;
    DWORD m_length;
    DWORD m_start;
    DWORD m_bound;
    DWORD m_rp;
    WORD m_ordinal;
    DWORD& m_fileSteps;
    DWORD m_steps = 0;
    short m_cursor = 0;
    bool m_anchored = false;
    // Set by '@-'. While it is set, a failing element first tries a restart and otherwise is
    // passed over, clearing the flag. Punctuation, '%' and report elements do the same without
    // being tested.
    bool m_skip = false;
    bool m_negate = false;
    // Where the first searching match happened: the word, the element's offset and, for a group,
    // the offset just after the matched alternative. It is set once per search and cleared when a
    // restart takes it.
    struct {
        bool valid = false;
        short word = 0;
        DWORD element = 0;
        DWORD alternative = 0;
    } m_restart;
    // The alternative a restarted group goes on from (0: none).
    DWORD m_reenter = 0;
    // The cursor on entering the group or category that last matched; a restarted group tries its
    // next alternative from here.
    short m_groupCursor = 0;
    // A 0xB1 element's target and ordinal. They are kept until some element ends in Done, and a
    // failure in the meantime takes the jump.
    bool m_jumpPending = false;
    WORD m_jumpTarget = 0;
    WORD m_jumpOrdinal = 0;
};

Outcome RuleRun::Run()
{
    for (;;) {
        // Both counters rise on every element. The file counter is shared across rules, so rules
        // that loop through jumps and restarts still stop.
        if (++m_steps > kGramitRuleStepLimit || ++m_fileSteps > kGramitFileStepLimit) {
            m_jumpPending = false;
            return Outcome::Failed;
        }
        g_nCursor = m_cursor;
        // Once the cursor is past the last word, the rule can only go on from a restart point.
        if (m_cursor >= g_nWordTableCount) {
            if (Restart()) continue;
            return Outcome::Failed;
        }
        // Reaching the end of the rule without a report counts as a failure.
        if (m_rp >= m_bound) return Outcome::Failed;
        const DWORD element = m_rp;
        g_nRulePos = static_cast<WORD>(element);
        const BYTE b = m_code[m_rp++];
        Result r;
        if (IsPunctuation(b)) r = Punctuation(b, element);
        else switch (b) {
            case '*': r = Pattern(element, false); break;
            case '-': r = Pattern(element, true); break;
            case '@': r = Extended(element); break;
            case '\\': r = Report(); break;
            case '_':
                g_nSpanFirst = g_nSpanLast = m_cursor;
                r = Result::Done;
                break;
            case '{':
                g_nSpanFirst = static_cast<short>(m_cursor + 1);
                r = Result::Done;
                break;
            case '}':
                g_nSpanLast = m_cursor;
                r = Result::Done;
                break;
            case kJump: r = Jump(); break;
            // Any other byte is passed over.
            default: r = Result::Go; break;
            }
        // Category mode, set by a category element for its own tests, lasts for that one element
        // only.
        g_bCategoryMode = 0;
        if (r == Result::Fail) r = Failed();
        switch (r) {
        // A pending jump therefore survives only elements that end in Go, Restarted or a
        // passed-over failure.
        case Result::Done: m_jumpPending = false; break;
        case Result::Go:
        case Result::Restarted:
        case Result::Fail: break;
        case Result::RuleFail: return Outcome::Failed;
        case Result::NextRule: return Outcome::Next;
        case Result::Abandon: return Outcome::Abandon;
        }
    }
}

// An element failed: restart, or go on past it with the skip flag cleared.
Result RuleRun::Failed()
{
    if (Restart()) return Result::Restarted;
    if (m_skip) {
        m_skip = false;
        return Result::Go;
    }
    return Result::RuleFail;
}

// Resumes the search at the element that made the first match, with the cursor one word further
// on; a first match at word 4 puts the cursor at 5 and rereads that element unanchored. A group
// resumes at its next alternative through m_reenter. Taking the point consumes it, and the next
// search success records a new one.
bool RuleRun::Restart()
{
    // A match before the first word ('=') would be found again for ever.
    if (!m_restart.valid || m_restart.word < 0) return false;
    m_restart.valid = false;
    m_cursor = static_cast<short>(m_restart.word + 1);
    m_anchored = false;
    m_rp = m_restart.element;
    // restart.alternative equals element except for a group, where it is the offset just past the
    // alternative that matched.
    m_reenter = m_restart.alternative != m_restart.element ? m_restart.alternative : 0;
    if (m_jumpPending) {
        // The jump is taken from here; it may lead anywhere in the file.
        m_rp = m_jumpTarget;
        m_ordinal = m_jumpOrdinal;
        // The bound widens to the whole file, so the run continues past this rule into the rules
        // at the target.
        m_bound = m_length;
        m_reenter = 0;
    }
    return true;
}

// Only the first match of a search sets the restart point. g_nFirstMatch follows every match and
// is the report's default span start.
void RuleRun::SearchSuccess(short word, DWORD element, DWORD alternative)
{
    g_nFirstMatch = word;
    if (!m_restart.valid) {
        m_restart.valid = true;
        m_restart.word = word;
        m_restart.element = element;
        m_restart.alternative = alternative;
    }
    m_anchored = true;
}

// Anchored, the next word must begin with c. Searching, the cursor moves to the first word from
// cursor+1 that begins with c.
Result RuleRun::Punctuation(BYTE c, DWORD element)
{
    if (m_skip) {
        if (Restart()) return Result::Restarted;
        m_skip = false;
        return Result::Go;
    }
    ++m_cursor;
    g_nWindow = 1;
    if (m_anchored) {
        g_bMatched = Exists(m_cursor) && FirstChar(m_cursor) == c;
        return g_bMatched ? Result::Done : Result::Fail;
    }
    int w = m_cursor;
    while (w < g_nWordTableCount && FirstChar(w) != c) ++w;
    m_cursor = static_cast<short>(w);
    g_bMatched = w < g_nWordTableCount;
    if (!g_bMatched) return Result::Fail;
    SearchSuccess(m_cursor, element, element);
    return Result::Done;
}

// The element is counted text: a length byte and that many bytes. A '*' at offset 10 with length 3
// sets g_nPatternPos to 12, and the next element starts at 15; a '-' sets g_nPatternPos to the
// length byte instead.
Result RuleRun::Pattern(DWORD element, bool prefix)
{
    if (m_rp >= m_bound) return Result::RuleFail;
    const DWORD at = m_rp;
    g_nPatternPos = static_cast<WORD>(prefix ? at : at + 1);
    m_rp = at + 1 + m_code[at];
    // Text that runs past the rule fails the whole rule and is not read.
    if (m_rp > m_bound) return Result::RuleFail;
    g_nWindow = 1;
    g_bCategoryMode = 0;
    if (m_anchored) {
        ++m_cursor;
        g_bMatched = prefix ? GramitTestWordPrefix(m_cursor) : GramitTestWord(m_cursor);
        return g_bMatched ? Result::Done : Result::Fail;
    }
    m_cursor = prefix ? GramitFindWordPrefix(m_cursor) : GramitFindWord(m_cursor);
    g_bMatched = m_cursor < g_nWordTableCount;
    if (!g_bMatched) return Result::Fail;
    SearchSuccess(m_cursor, element, element);
    return Result::Done;
}

// Decimal count read from the code, saturating at 65535: '70000' gives 65535, and no digits give
// 0.
void RuleRun::Digits(DWORD& n)
{
    n = 0;
    while (m_rp < m_bound && IsDigit(m_code[m_rp])) {
        n = n * 10 + (m_code[m_rp++] - '0');
        if (n > 65535) n = 65535;
    }
}

// Negation is reset for each '@' element. Modifiers are read up to the first other byte, which
// names the element itself: '%', a quoted group, a category or a substring. Any other byte makes
// the element do nothing.
Result RuleRun::Extended(DWORD element)
{
    m_negate = false;
    while (m_rp < m_bound) {
        const BYTE c = m_code[m_rp];
        if (c == '!') {
            m_negate = true;
            ++m_rp;
        } else if (c == '-') {
            m_skip = true;
            ++m_rp;
        } else if (c == '+') {
            ++m_rp;
            if (m_skip) {
                if (Restart()) return Result::Restarted;
                m_skip = false;
            }
        } else if (c == '<') {
            ++m_rp;
            DWORD n;
            Digits(n);
            g_nWindow = 0;
            // Moving back is allowed down to cursor -1, so the next element's increment tests word
            // 0; cursor 3 with '<4' gives -1.
            if (static_cast<long>(n) <= m_cursor + 1L) {
                m_cursor = static_cast<short>(m_cursor - static_cast<short>(n));
            } else {
                if (Restart()) return Result::Restarted;
                // With skip set and no restart point, the move is dropped and the modifiers go on.
                if (!m_skip) return Result::RuleFail;
            }
        } else if (c == '>' || IsDigit(c)) {
            if (c == '>') ++m_rp;
            DWORD n;
            Digits(n);
            // The window starts at the next word and spans n words for anchored group and category
            // tests. A window of 0 still tests one word.
            g_nWindowFirst = g_nWindowLast = static_cast<WORD>(m_cursor + 1);
            g_nWindow = static_cast<WORD>(n);
        } else {
            break;
        }
    }
    if (m_rp >= m_bound) return Result::RuleFail;
    switch (m_code[m_rp++]) {
    case '%': return Percent(element);
    case kQuote: return Alternatives(element, m_rp, false);
    case '|': return Category(element);
    case kSubstring: return Substring(element);
    default: return Result::Go;
    }
}

// Anchored, the next word matches when its first character is a stop character; '!' inverts this.
// Searching, the cursor goes to the first word from cursor+1 that starts with '%', or, negated,
// the first that does not.
Result RuleRun::Percent(DWORD element)
{
    if (m_skip) {
        if (Restart()) return Result::Restarted;
        m_skip = false;
        return Result::Go;
    }
    ++m_cursor;
    if (m_anchored) {
        const BYTE c = Exists(m_cursor) ? FirstChar(m_cursor) : 0;
        // c is checked first because strchr also finds the terminator, which would count a missing
        // word as a stop.
        const bool stop = c && std::strchr("\n .;:,?!", c);
        g_bMatched = stop != m_negate;
        return g_bMatched ? Result::Done : Result::Fail;
    }
    int w = m_cursor;
    while (w < g_nWordTableCount && (FirstChar(w) == '%') == m_negate) ++w;
    m_cursor = static_cast<short>(w);
    g_bMatched = w < g_nWordTableCount;
    if (!g_bMatched) return Result::Fail;
    // A negated search sets no restart point, so the rule stays unanchored.
    if (!m_negate) SearchSuccess(m_cursor, element, element);
    return Result::Done;
}

// After the 0xA3 byte come one unread byte, the key's length, the key, and one more unread byte:
// with m_rp at 20 and a length of 3 at 21, the key is 22-24 and the next element starts at 26. A
// word passes when its text contains the key, or with '!' when it does not. The search starts at
// the cursor itself, or at word 0 when the cursor is negative.
Result RuleRun::Substring(DWORD element)
{
    if (m_rp + 2 > m_bound) return Result::RuleFail;
    const DWORD length = m_code[m_rp + 1];
    const DWORD text = m_rp + 2;
    m_rp = text + length + 1;
    if (m_rp > m_bound) return Result::RuleFail;
    char key[kTextRoom + 1];
    std::memcpy(key, m_code + text, length);
    key[length] = 0;
    const auto contains = [&](int n) {
        return std::strstr(GramitWordText(static_cast<short>(n)), key) != nullptr;
    };
    if (m_anchored) {
        ++m_cursor;
        g_bMatched = Exists(m_cursor) && contains(m_cursor) != m_negate;
        return g_bMatched ? Result::Done : Result::Fail;
    }
    int w = m_cursor < 0 ? 0 : m_cursor;
    while (w < g_nWordTableCount && contains(w) == m_negate) ++w;
    m_cursor = static_cast<short>(w);
    g_bMatched = w < g_nWordTableCount;
    if (!g_bMatched) return Result::Fail;
    if (!m_negate) SearchSuccess(m_cursor, element, element);
    return Result::Done;
}

// The current alternative (or category) against the words: anchored, the
// first word of the window that passes (negated: fails); searching, the
// first from the cursor on.
bool RuleRun::TryWords(short& found)
{
    const auto test = [](int n) { return GramitTestWord(static_cast<short>(n)) != 0; };
    if (m_anchored) {
        // The i == 1 test makes one word the minimum, even for a window of 0.
        for (int i = 1; i == 1 || i <= g_nWindow; ++i) {
            const int n = m_cursor + i;
            if (n >= g_nWordTableCount) break;
            if (test(n) != m_negate) {
                found = static_cast<short>(n);
                return true;
            }
        }
        return false;
    }
    if (!m_negate) {
        found = GramitFindWord(m_cursor);
        return found < g_nWordTableCount;
    }
    int n = m_cursor < 0 ? 0 : m_cursor;
    while (n < g_nWordTableCount && test(n)) ++n;
    found = static_cast<short>(n);
    return n < g_nWordTableCount;
}

// A group's alternatives from alternative (its first length byte on), or
// a 'p' or 'v' category's names.
Result RuleRun::Alternatives(DWORD element, DWORD alternative, bool category)
{
    // Each alternative is a length byte and its text, followed by '|' before another alternative
    // or by the closing quote; an alternative at 30 with length 2 has its separator at 33.
    const short entry = m_cursor;
    if (!category && m_reenter && element == m_restart.element) {
        // Re-entered after a restart: on at the next alternative.
        const DWORD at = m_reenter;
        m_reenter = 0;
        if (at >= m_bound) return Result::RuleFail;
        // A quote here means the last alternative matched before, so the group now fails with m_rp
        // past that quote.
        if (m_code[at] == kQuote) {
            m_rp = at + 1;
            return Result::Fail;
        }
        // The next alternative is tried from the cursor the group was entered with, not from one
        // past the earlier match.
        m_cursor = m_groupCursor;
        alternative = at + 1;
    }
    for (;;) {
        if (alternative >= m_bound) return Result::RuleFail;
        const DWORD after = alternative + 1 + m_code[alternative];
        // A group needs room for a separator inside the rule, while a category's names may end
        // exactly at the rule's end.
        if (after > m_bound || (!category && after == m_bound)) return Result::RuleFail;
        g_nPatternPos = static_cast<WORD>(category ? alternative : alternative + 1);
        const BYTE separator = after < m_bound ? m_code[after] : 0;
        short found = m_cursor;
        const bool ok = TryWords(found);
        if (!m_anchored) m_cursor = found;
        g_bMatched = ok;
        if (ok && !m_negate) {
            m_groupCursor = entry;
            m_cursor = found;
            // For a group the restart point records after, so a later restart continues with the
            // alternative that follows.
            if (!m_anchored) SearchSuccess(found, element, category ? element : after);
            else if (g_nWindow != 1) g_nWindowLast = static_cast<WORD>(found - 1);
            // Past the other alternatives and the closing quote.
            m_rp = after;
            // Each skipped alternative is a '|' and then counted text. m_rp ends on the closing
            // quote, which a group must have and a category may lack.
            while (m_rp < m_bound && m_code[m_rp] == '|') {
                ++m_rp;
                if (m_rp >= m_bound) return Result::RuleFail;
                m_rp += 1u + m_code[m_rp];
            }
            if (m_rp < m_bound && m_code[m_rp] == kQuote) ++m_rp;
            else if (!category) return Result::RuleFail;
            return Result::Done;
        }
        // Negated and passed: a word failing this alternative was found, so the element is done
        // without a restart point. m_rp moves past the separator; after a '|', it moves on past
        // the next quote byte.
        if (ok) {
            m_cursor = found;
            m_rp = after;
            if (m_rp < m_bound && m_code[m_rp] == kQuote) ++m_rp;
            if (!category && m_rp < m_bound && (m_code[m_rp] == '|' || m_code[m_rp] == kQuote)) {
                const bool bar = m_code[m_rp++] == '|';
                if (bar) {
                    while (m_rp < m_bound && m_code[m_rp] != kQuote) ++m_rp;
                    if (m_rp < m_bound) ++m_rp;
                }
            }
            return Result::Done;
        }
        // On a failure the alternative after '|' is tried next. After the last one, the element
        // fails with m_rp past the closing quote.
        if (separator == '|' && after < m_bound) {
            alternative = after + 1;
            if (!m_anchored) m_cursor = m_groupCursor;
            continue;
        }
        m_rp = separator == kQuote ? after + 1 : after;
        return Result::Fail;
    }
}

// The letter after '|' is left in g_cCategory for this element. 'p' and 'v' carry a list of names
// that is run as alternatives, while any other letter tests words one by one.
Result RuleRun::Category(DWORD element)
{
    if (m_rp >= m_bound) return Result::RuleFail;
    const BYTE letter = m_code[m_rp++];
    g_bCategoryMode = 1;
    g_cCategory = letter;
    if (letter == 'p' || letter == 'v') {
        ++m_rp;  // a byte not read
        return Alternatives(element, m_rp, true);
    }
    if (m_rp < m_bound) {
        const BYTE next = m_code[m_rp];
        // A letter may carry one more byte, which is consumed unless it is '@', a space, ',', '}',
        // '_' or '\\'; those are then read as the next element.
        if (next != '@' && next != ' ' && next != ',' && next != '}' && next != '_' && next != '\\') ++m_rp;
    }
    const short entry = m_cursor;
    short found = m_cursor;
    const bool ok = TryWords(found);
    g_bMatched = ok;
    if (!m_anchored) m_cursor = found;
    if (!ok) return Result::Fail;
    m_cursor = found;
    if (!m_negate) {
        m_groupCursor = entry;
        if (!m_anchored) SearchSuccess(found, element, element);
        else if (g_nWindow != 1) g_nWindowLast = static_cast<WORD>(found - 1);
    }
    return Result::Done;
}

// Reports only once the rule is anchored. Unset span ends default to the first match and the
// current cursor, and a last end before the first is raised to it; first match 2, cursor 5 and no
// braces give the span 2..5.
Result RuleRun::Report()
{
    if (m_skip) {
        if (Restart()) return Result::Restarted;
        m_skip = false;
        return Result::Go;
    }
    if (!m_anchored) return Result::RuleFail;
    g_nReportCursor = m_cursor;
    if (g_nSpanFirst == kGramitSpanUnset) g_nSpanFirst = g_nFirstMatch;
    if (g_nSpanLast == kGramitSpanUnset) g_nSpanLast = m_cursor;
    else if (g_nSpanLast < g_nSpanFirst) g_nSpanLast = g_nSpanFirst;
    // The rule number is the file's base plus the ordinal, and the offset identifies the rule by
    // where it starts.
    g_nRuleNumber = static_cast<WORD>(g_nRuleBase + m_ordinal);
    g_nRuleOffset = static_cast<WORD>(m_start);
    GramitApplyRules();
    m_jumpPending = false;
    g_nSpanFirst = g_nSpanLast = kGramitSpanUnset;
    const BYTE group = g_nRuleGroup;
    // When the group's switch is nonzero, the rule searches the same sentence again from its
    // restart point; otherwise the walk goes on to the next rule.
    if (group < kGramitRuleCount && g_aRuleSwitches[group] != 0 && Restart()) return Result::Restarted;
    return Result::NextRule;
}

// Four bytes follow: the target offset and the ordinal. The first jump is only noted; meeting a
// second while one is pending abandons the rule in favour of the first.
Result RuleRun::Jump()
{
    if (m_rp + 4 > m_bound) return Result::RuleFail;
    const WORD target = U16(m_code + m_rp);
    const WORD ordinal = U16(m_code + m_rp + 2);
    m_rp += 4;
    if (m_jumpPending) return Result::Abandon;
    m_jumpPending = true;
    m_jumpTarget = target;
    m_jumpOrdinal = ordinal;
    return Result::Go;
}

// Element checks of a rule body from at to end; a group must close.
bool CheckCounted(const BYTE* code, DWORD& at, DWORD end, bool nul)
{
    if (at >= end) return false;
    const DWORD n = code[at];
    if (at + 1 + n > end) return false;
    // For nul checks ('*' patterns, group alternatives, 'p' and 'v' names), the text must be
    // nonempty and hold a zero byte within its count: count 3 with 'ab' and a zero passes, and
    // count 0 fails.
    if (nul && (n == 0 || !std::memchr(code + at + 1, 0, n))) return false;
    at += 1 + n;
    return true;
}

// Checks one element at at and moves past it the way the interpreter reads it; bytes that take no
// operands pass.
bool CheckElement(const BYTE* code, DWORD& at, DWORD end, DWORD length)
{
    const BYTE b = code[at++];
    switch (b) {
    case '*': return CheckCounted(code, at, end, true);
    case '-': return CheckCounted(code, at, end, false);
    case kJump:
        // A jump must land inside the file.
        if (at + 4 > end || U16(code + at) >= length) return false;
        at += 4;
        return true;
    case '@': break;
    default: return true;
    }
    while (at < end && (std::strchr("!-+<>", code[at]) || IsDigit(code[at])) && code[at]) ++at;
    if (at >= end) return false;
    switch (code[at++]) {
    case kQuote:
        for (;;) {
            if (!CheckCounted(code, at, end, true) || at >= end) return false;
            const BYTE separator = code[at++];
            if (separator == kQuote) return true;
            if (separator != '|') return false;
        }
    case '|': {
        if (at >= end) return false;
        const BYTE letter = code[at++];
        if (letter != 'p' && letter != 'v') {
            if (at < end && !std::strchr("@ ,}_\\", code[at])) ++at;
            return true;
        }
        // The byte after 'p' or 'v' is skipped unread, as in Category.
        if (++at > end) return false;
        for (;;) {
            if (!CheckCounted(code, at, end, true)) return false;
            if (at < end && code[at] == '|') {
                ++at;
                continue;
            }
            if (at < end && code[at] == kQuote) ++at;
            return true;
        }
    }
    case kSubstring:
        // The unread byte, the length, the key and the byte after the key must all fit in the
        // rule.
        if (at + 2 > end || at + 2 + code[at + 1] + 1u > end) return false;
        at += 3u + code[at + 1];
        return true;
    default: return true;
    }
}

}  // namespace

// Walks rule by rule. Each rule must fit in the file, and the walk must meet 0xFF exactly where a
// rule would begin. Files over 65535 bytes are refused, matching the 16-bit jump targets and rule
// positions.
int GramitCheckRuleFile(const BYTE* code, DWORD length)
{
    if (!code || length == 0 || length > 65535) return 0;
    for (DWORD pos = 0;;) {
        if (pos >= length) return 0;
        if (code[pos] == kEndMark) return 1;
        const DWORD end = pos + 2u + code[pos];
        if (end > length) return 0;
        // The reference (u16 message, '[', u16 template) as the reporter
        // finds it; the elements stop there.
        DWORD reference = end;
        const BYTE* bracket = static_cast<const BYTE*>(std::memchr(code + pos, '[', end - pos));
        if (bracket) {
            DWORD i = static_cast<DWORD>(bracket - code);
            // When the byte two further on is also '[', that one is taken, as when the message's
            // first byte is '['.
            if (i + 2 < end && code[i + 2] == '[') i += 2;
            // The reference needs the length and group bytes and a 2-byte message before '[', and
            // a 2-byte template after it; without that room, the whole rule is checked as
            // elements.
            if (i >= pos + 4 && i + 3 <= end) reference = i - 2;
        }
        for (DWORD at = pos + 2; at < end && at != reference;)
            if (!CheckElement(code, at, end, length)) return 0;
        pos = end;
    }
}

// Walks the rules from offset 0 with ordinal 1 and resets the shared globals before each one.
// Rules whose group switch is not 1 are skipped as failed. Returns 1 on reaching 0xFF where a rule
// starts.
int GramitRunRuleFile()
{
    const BYTE* code = g_pRuleCode;
    DWORD length = g_nRuleCodeLength;
    if (!code || length == 0) return 0;
    if (length > 65535) length = 65535;
    DWORD pos = 0;
    WORD ordinal = 1;
    DWORD fileSteps = 0;
    for (DWORD starts = 0;; ++starts) {
        // With fewer than two bytes left, only an end marker there ends the walk with 1.
        if (pos + 2 > length) return pos < length && code[pos] == kEndMark ? 1 : 0;
        // The start limit stops jump cycles, and the step budget is shared by all rules of the
        // file.
        if (starts >= kGramitRuleStartLimit || fileSteps >= kGramitFileStepLimit) return 0;
        const BYTE group = code[pos + 1];
        g_nRulePos = static_cast<WORD>(pos);
        g_nRuleOrdinal = ordinal;
        g_nRuleGroup = group;
        g_nSpanFirst = g_nSpanLast = kGramitSpanUnset;
        g_bCategoryMode = 0;
        g_bMatched = 0;
        g_nReportCursor = 0;
        g_nFirstMatch = 0;
        g_nWindow = 1;
        g_nCursor = 0;
        g_nWindowFirst = g_nWindowLast = 0;
        RuleRun run(code, length, pos, ordinal, fileSteps);
        const Outcome outcome =
            group < kGramitRuleCount && g_aRuleSwitches[group] == 1 ? run.Run() : Outcome::Failed;
        // next follows the rule the walk started, even when a restart took a jump into other
        // rules.
        const DWORD next = pos + code[pos] + 2u;
        switch (outcome) {
        case Outcome::Failed:
            // A pending jump at failure sends the walk to its target, numbered one past the jump's
            // ordinal; ordinal 7 makes the target rule 8.
            if (run.JumpPending()) {
                pos = run.JumpTarget();
                ordinal = static_cast<WORD>(run.JumpOrdinal() + 1);
            } else {
                pos = next;
                ordinal = static_cast<WORD>(run.Ordinal() + 1);
            }
            break;
        case Outcome::Next:
            pos = next;
            ordinal = static_cast<WORD>(run.Ordinal() + 1);
            break;
        case Outcome::Abandon:
            pos = run.JumpTarget();
            // An abandoned rule leaves the target with the jump's own ordinal, without the
            // increment.
            ordinal = run.JumpOrdinal();
            break;
        }
        g_bCategoryMode = 0;
        if (pos >= length) return 0;
        if (code[pos] == kEndMark) return 1;
    }
}
