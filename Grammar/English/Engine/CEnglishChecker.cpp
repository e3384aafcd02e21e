/*
 * Checks one sentence at a time with Hunspell dictionaries for both dialects and the link-grammar
 * parser. CheckSentence tokenizes the sentence and reports spelling, doubled words, a/an and a
 * lower-case start. Only if none is found does PatternFindings look for fixed verb and comparative
 * errors, and only if those find nothing in a sentence of at most kMaxParsedWords words does
 * CheckGrammar parse it. Parsing looks for one or two word repairs that make the sentence link,
 * else reports what the best partial linkage leaves out. Text stays in code page 1252 and is
 * converted to UTF-8 for both libraries.
 */
#include "CEnglishChecker.h"

#include <hunspell/hunspell.h>
#include <link-grammar/link-includes.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "CodePage.h"

namespace {

// Start fails unless both the en_US and en_GB .aff and .dic files exist in this folder.
constexpr const char kHunspellFolder[] = "/usr/share/hunspell/";
// Longer sentences get the word checks only: a parse grows fast with them.
constexpr size_t kMaxParsedWords = 40;
// Repairs tried on one sentence at most.
constexpr int kMaxRepairParses = 60;
// Two repairs are looked for in sentences of at most this many words.
constexpr size_t kMaxTwoRepairWords = 12;

void IgnoreLinkGrammarMessage(lg_errinfo*, void*)
{
}

// Installed again before each sentence_create, since the handler is kept per thread, so whichever
// thread parses stays silent.
void QuietLinkGrammar()
{
    // The handler is kept per thread.
    lg_error_set_handler(IgnoreLinkGrammarMessage, nullptr);
}

// A linkage a learner's sentence cannot mean: "my" read as the interjection
// ("My, how tall!") though a word follows it with no comma ("My father work
// here" parsed as "My! Father work here").
bool Plausible(Linkage linkage)
{
    const WordIdx n = linkage_get_num_words(linkage);
    for (WordIdx w = 0; w + 1 < n; ++w) {
        const char* name = linkage_get_word(linkage, w);
        if (!name || std::strncmp(name, "my.ij", 5) != 0 || name[5] != '\0') continue;
        const char* next = linkage_get_word(linkage, w + 1);
        // A name starting with '[' is a word the linkage left unlinked, and it still counts as a
        // following word.
        if (next && (std::isalpha(static_cast<unsigned char>(next[0])) || next[0] == '[')) return false;
    }
    return true;
}

// The first plausible linkage of a parsed sentence, null when none is
// (the caller deletes it).
Linkage PlausibleLinkage(Sentence s, Parse_Options options)
{
    // Linkages are tried in the parser's order; each rejected one is deleted here, and only the
    // returned one passes to the caller.
    const int n = sentence_num_valid_linkages(s);
    for (int k = 0; k < n; ++k) {
        Linkage linkage = linkage_create(k, s, options);
        if (!linkage) continue;
        if (Plausible(linkage)) return linkage;
        linkage_delete(linkage);
    }
    return nullptr;
}

// Code page 1252 letters: ASCII letters, bytes from 0xC0 up except two, and eight listed bytes
// below 0xA0. Digits, apostrophes and hyphens are not letters.
bool IsLetter(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
    return c == 0x83 || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Byte 0x92 counts as an apostrophe too; Folded and Spelled turn it into the plain one.
bool IsApostrophe(unsigned char c)
{
    return c == '\'' || c == 0x92;
}

// ASCII only, so accented letters keep their case in every comparison built on it.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string s)
{
    for (char& c : s) c = Lower(c);
    return s;
}

// Lower case with the typographic apostrophe as the plain one.
std::string Folded(std::string s)
{
    s = LowerAscii(std::move(s));
    std::replace(s.begin(), s.end(), '\x92', '\'');
    return s;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return LowerAscii(a) == LowerAscii(b);
}

// 1252 to UTF-8; starts[i] is where byte i begins in the result.
std::string ToUtf8(std::string_view text, std::vector<int>* starts = nullptr)
{
    std::string out;
    if (starts) starts->clear();
    for (char c : text) {
        if (starts) starts->push_back(static_cast<int>(out.size()));
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
            continue;
        }
        WCHAR wide[2] = {};
        // When the conversion does not give exactly one wide character, a '?' stands in for the
        // byte.
        if (MultiByteToWideChar(1252, 0, &c, 1, wide, 2) != 1) {
            out += '?';
            continue;
        }
        AppendUtf8(out, static_cast<char32_t>(wide[0]));
    }
    // starts ends with one extra entry, the result's length, so a token's end maps too; for
    // example, "café" gives {0, 1, 2, 3, 5}.
    if (starts) starts->push_back(static_cast<int>(out.size()));
    return out;
}

// Words that take "an" though they begin with a consonant letter, and "a"
// though they begin with a vowel letter.
const char* const kVowelSoundStarts[] = {"hour", "honest", "honor", "honour", "heir"};
// Checked after kVowelSoundStarts, on the lower-cased word, so "honest" is found as a vowel sound
// before any prefix here is tried.
const char* const kConsonantSoundStarts[] = {"uni", "use", "usu", "uti", "ura", "uro", "eu", "one", "once", "ewe", "ubiq"};

// A word shorter than a prefix never matches it, since compare then sees unequal lengths.
bool StartsWithAny(const std::string& word, const char* const* list, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (word.compare(0, std::strlen(list[i]), list[i]) == 0) return true;
    return false;
}

// Empty gives false, and the listed exceptions come before the first-letter test: "hour" gives
// true, "unit" gives false through "uni", "umbrella" gives true and "apple" gives true.
bool HasVowelSound(const std::string& word)
{
    const std::string w = LowerAscii(word);
    if (w.empty()) return false;
    if (StartsWithAny(w, kVowelSoundStarts, std::size(kVowelSoundStarts))) return true;
    if (StartsWithAny(w, kConsonantSoundStarts, std::size(kConsonantSoundStarts))) return false;
    return std::strchr("aeiou", w[0]) != nullptr;
}

// Words whose form the repairs leave alone.
const char* const kClosedWords[] = {
    "i", "you", "he", "she", "it", "we", "they", "me", "him", "her", "us", "them", "my", "your", "his", "its",
    "our", "their", "a", "an", "the", "this", "that", "these", "those", "and", "or", "but", "if", "of", "to",
    "in", "on", "at", "by", "for", "with", "from", "where", "what", "when", "why", "who", "how", "which",
    "not", "no", "there", "here", "very", "so", "as", "than", "then", "one", "two", "three", "every", "each",
};

// Exact match, so callers pass the lower-cased, apostrophe-folded word.
bool IsClosedWord(const std::string& lower)
{
    for (const char* w : kClosedWords)
        if (lower == w) return true;
    return false;
}

// Verb forms that agree with the subject, as pairs.
const char* const kAgreementPairs[][2] = {
    {"is", "are"}, {"was", "were"}, {"has", "have"}, {"does", "do"}, {"am", "is"}, {"am", "are"},
    {"doesn't", "don't"}, {"isn't", "aren't"}, {"wasn't", "weren't"}, {"hasn't", "haven't"},
};

// Modal verbs: the verb after them takes no "to".
const char* const kModals[] = {"can", "could", "must", "should", "would", "will", "shall", "may", "might"};

// The forms of "do" that carry a bare infinitive.
const char* const kDoForms[] = {"do", "does", "did", "don't", "doesn't", "didn't"};

// Subject pronouns that may stand between "do" and its verb in a question.
const char* const kSubjectPronouns[] = {"i", "you", "he", "she", "it", "we", "they"};

// Comparatives and superlatives that "more" or "most" cannot take.
const char* const kIrregularComparatives[] = {"better", "worse", "best", "worst", "less", "least"};

// Exact, case-sensitive match; the lists are lower case, so callers pass folded words.
template <size_t N>
bool IsOneOf(const std::string& lower, const char* const (&list)[N])
{
    for (const char* w : list)
        if (lower == w) return true;
    return false;
}

// Irregular verbs: base, third person, past, participle, -ing.
const char* const kIrregularVerbs[][5] = {
    {"go", "goes", "went", "gone", "going"},          {"have", "has", "had", "had", "having"},
    {"do", "does", "did", "done", "doing"},           {"be", "is", "was", "been", "being"},
    {"see", "sees", "saw", "seen", "seeing"},         {"eat", "eats", "ate", "eaten", "eating"},
    {"write", "writes", "wrote", "written", "writing"}, {"take", "takes", "took", "taken", "taking"},
    {"give", "gives", "gave", "given", "giving"},     {"come", "comes", "came", "come", "coming"},
    {"know", "knows", "knew", "known", "knowing"},    {"break", "breaks", "broke", "broken", "breaking"},
    {"speak", "speaks", "spoke", "spoken", "speaking"}, {"begin", "begins", "began", "begun", "beginning"},
    {"drink", "drinks", "drank", "drunk", "drinking"}, {"swim", "swims", "swam", "swum", "swimming"},
    {"sing", "sings", "sang", "sung", "singing"},     {"run", "runs", "ran", "run", "running"},
    {"fly", "flies", "flew", "flown", "flying"},      {"drive", "drives", "drove", "driven", "driving"},
    {"ride", "rides", "rode", "ridden", "riding"},     {"choose", "chooses", "chose", "chosen", "choosing"},
    {"forget", "forgets", "forgot", "forgotten", "forgetting"}, {"get", "gets", "got", "got", "getting"},
    {"buy", "buys", "bought", "bought", "buying"},    {"bring", "brings", "brought", "brought", "bringing"},
    {"think", "thinks", "thought", "thought", "thinking"}, {"make", "makes", "made", "made", "making"},
    {"say", "says", "said", "said", "saying"},        {"tell", "tells", "told", "told", "telling"},
    {"find", "finds", "found", "found", "finding"},   {"leave", "leaves", "left", "left", "leaving"},
    {"feel", "feels", "felt", "felt", "feeling"},     {"keep", "keeps", "kept", "kept", "keeping"},
    {"sleep", "sleeps", "slept", "slept", "sleeping"}, {"meet", "meets", "met", "met", "meeting"},
    {"sit", "sits", "sat", "sat", "sitting"},         {"stand", "stands", "stood", "stood", "standing"},
    {"teach", "teaches", "taught", "taught", "teaching"}, {"catch", "catches", "caught", "caught", "catching"},
    {"fall", "falls", "fell", "fallen", "falling"},   {"grow", "grows", "grew", "grown", "growing"},
    {"throw", "throws", "threw", "thrown", "throwing"}, {"wear", "wears", "wore", "worn", "wearing"},
    {"steal", "steals", "stole", "stolen", "stealing"}, {"wake", "wakes", "woke", "woken", "waking"},
    {"show", "shows", "showed", "shown", "showing"},  {"hide", "hides", "hid", "hidden", "hiding"},
    {"shake", "shakes", "shook", "shaken", "shaking"}, {"rise", "rises", "rose", "risen", "rising"},
    {"blow", "blows", "blew", "blown", "blowing"},    {"draw", "draws", "drew", "drawn", "drawing"},
    {"arise", "arises", "arose", "arisen", "arising"}, {"become", "becomes", "became", "become", "becoming"},
    {"forgive", "forgives", "forgave", "forgiven", "forgiving"}, {"freeze", "freezes", "froze", "frozen", "freezing"},
    {"ring", "rings", "rang", "rung", "ringing"},     {"sink", "sinks", "sank", "sunk", "sinking"},
    {"swear", "swears", "swore", "sworn", "swearing"}, {"tear", "tears", "tore", "torn", "tearing"},
    {"shrink", "shrinks", "shrank", "shrunk", "shrinking"}, {"mistake", "mistakes", "mistook", "mistaken", "mistaking"},
    {"forbid", "forbids", "forbade", "forbidden", "forbidding"},
};

// The forms of "have" that make a perfect with the participle after them.
const char* const kHaveForms[] = {"have", "has", "had", "haven't", "hasn't", "hadn't"};

// Adverbs that may stand between an auxiliary and its verb.
const char* const kInnerAdverbs[] = {"not", "never", "ever", "already", "just", "always", "also", "recently", "finally", "really"};

// Words that begin a noun phrase: a subject of "do" or "have" in a question
// ("does your sister like ...").
const char* const kDeterminers[] = {"the", "a", "an", "my", "your", "his", "her", "its", "our", "their", "this", "that", "these", "those"};

// The word in the case of the original: its first letter upper-case when
// the original's was.
std::string LikeOriginal(const std::string& original, std::string word)
{
    // Only an ASCII first letter is raised, and only after an ASCII capital: "Went" with "go"
    // gives "Go", while "went" gives "go".
    if (!original.empty() && original[0] >= 'A' && original[0] <= 'Z' && !word.empty() && word[0] >= 'a' && word[0] <= 'z')
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// Byte 1 separates the message from its "Did you mean" suggestion. repair matters only for classes
// that print it, and any class without a case, 0 included, gives an empty string.
std::string Explanation(int ruleClass, const std::string& word, const std::string& repair)
{
    switch (ruleClass) {
    case 1:
        return "The word \"" + word + "\" is not in the dictionary.";
    case 3:
        return "A sentence begins with a capital letter.";
    case 4:
        return "The word \"" + word + "\" is repeated.";
    case 6:
        return LowerAscii(word) == "a" ? "Use \"an\" before a vowel sound." : "Use \"a\" before a consonant sound.";
    case 50:
        return "The noun does not fit its number.\x01" "Did you mean \"" + repair + "\"?";
    case 39:
        return "\"" + word + "\" is not used with a comparative or superlative form.\x01" "Did you mean \"" + repair + "\"?";
    case 109:
        return "The verb form does not fit the verb group.\x01" "Did you mean \"" + repair + "\"?";
    case 110:
        return "The verb does not agree with its subject.\x01" "Did you mean \"" + repair + "\"?";
    case 114:
        return "The clause is incomplete or its words are out of order.";
    case 117:
        return "The word does not fit the sentence: a word may be missing, extra or out of order.";
    default:
        return std::string();
    }
}

// British spellings and the American ones link-grammar's dictionary holds:
// the first pair whose British part the word contains (its last occurrence)
// gives the candidate.
const char* const kBritishSpellings[][2] = {
    {"isation", "ization"}, {"ise", "ize"}, {"ising", "izing"}, {"yse", "yze"}, {"ysing", "yzing"},
    {"our", "or"},          {"tre", "ter"}, {"lled", "led"},     {"lling", "ling"}, {"ogue", "og"},
    {"ence", "ense"},       {"ae", "e"},    {"oe", "e"},
};

}  // namespace

CEnglishChecker::~CEnglishChecker()
{
    Stop();
}

// Returns at once when already started. Both dialects' files are checked before anything is
// created, and a creation failure goes through Stop, which frees whatever was made. The options
// ask for up to 50 linkages, 5 seconds of parsing, no islands and a repeatable random order, so a
// sentence gives the same findings each time.
bool CEnglishChecker::Start()
{
    if (IsStarted()) return true;
    QuietLinkGrammar();
    for (const char* name : {"en_US", "en_GB"}) {
        const std::string base = std::string(kHunspellFolder) + name;
        if (!std::filesystem::exists(base + ".aff") || !std::filesystem::exists(base + ".dic")) return false;
    }
    m_american = Hunspell_create((std::string(kHunspellFolder) + "en_US.aff").c_str(), (std::string(kHunspellFolder) + "en_US.dic").c_str());
    m_british = Hunspell_create((std::string(kHunspellFolder) + "en_GB.aff").c_str(), (std::string(kHunspellFolder) + "en_GB.dic").c_str());
    m_dictionary = dictionary_create_lang("en");
    m_options = parse_options_create();
    if (!m_american || !m_british || !m_dictionary || !m_options) {
        Stop();
        return false;
    }
    parse_options_set_verbosity(m_options, 0);
    parse_options_set_linkage_limit(m_options, 50);
    parse_options_set_max_parse_time(m_options, 5);
    parse_options_set_islands_ok(m_options, false);
    parse_options_set_repeatable_rand(m_options, true);
    return true;
}

// Each handle is freed only if set and then cleared, so Stop may run again, as the destructor does
// after a failed Start.
void CEnglishChecker::Stop()
{
    if (m_options) parse_options_delete(m_options);
    if (m_dictionary) dictionary_delete(m_dictionary);
    if (m_american) Hunspell_destroy(m_american);
    if (m_british) Hunspell_destroy(m_british);
    m_options = nullptr;
    m_dictionary = nullptr;
    m_american = nullptr;
    m_british = nullptr;
}

// A token is a run of letters and digits; an apostrophe of either form, or a hyphen, stays inside
// only when a letter follows it. Starts and lengths are byte positions in the sentence: "don't
// re-use it's-" gives "don't" at 0, "re-use" at 6 and "it's" at 13.
std::vector<CEnglishChecker::SToken> CEnglishChecker::Tokens(std::string_view sentence)
{
    std::vector<SToken> tokens;
    const int n = static_cast<int>(sentence.size());
    int i = 0;
    while (i < n) {
        const auto at = [&](int k) { return static_cast<unsigned char>(sentence[static_cast<size_t>(k)]); };
        if (!IsLetter(at(i)) && !IsDigit(at(i))) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n) {
            const unsigned char c = at(i);
            if (IsLetter(c) || IsDigit(c)) {
                ++i;
            } else if ((IsApostrophe(c) || c == '-') && i + 1 < n && IsLetter(at(i + 1))) {
                ++i;
            } else {
                break;
            }
        }
        tokens.push_back({start, i - start, std::string(sentence.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)))});
    }
    return tokens;
}

// 0x92 becomes a plain apostrophe, and the UTF-8 word goes to the dialect's dictionary. A
// hyphenated word that fails passes only when every part between hyphens is non-empty and spelled,
// so "well-" and "well--known" fail on an empty part.
bool CEnglishChecker::Spelled(const std::string& word, EnglishDialect dialect)
{
    Hunhandle* h = dialect == EnglishDialect::American ? m_american : m_british;
    std::string w = word;
    std::replace(w.begin(), w.end(), '\x92', '\'');
    if (Hunspell_spell(h, ToUtf8(w).c_str())) return true;
    // A compound with hyphens passes when each part does.
    if (w.find('-') == std::string::npos) return false;
    size_t from = 0;
    while (from <= w.size()) {
        const size_t dash = std::min(w.find('-', from), w.size());
        const std::string part = w.substr(from, dash - from);
        if (part.empty() || !Hunspell_spell(h, ToUtf8(part).c_str())) return false;
        from = dash + 1;
    }
    return true;
}

// Produces candidate replacements for one word, each with its rule class, or 0 when ParseFindings
// settles the class by a later parse. Agreement swaps come first, unchecked, and they are all a
// closed or one-letter word gets. Other words add number endings and -ed forms, each only when
// spelled, and every form of a matching irregular verb. Duplicates and the word itself are
// dropped, and ParseFindings tries the rest in this order; "went" gives, among others, "go",
// "goes", "gone" and "going".
std::vector<CEnglishChecker::SRepair> CEnglishChecker::Repairs(const std::string& word, EnglishDialect dialect)
{
    std::vector<SRepair> repairs;
    const std::string w = Folded(word);
    const auto add = [&](const std::string& candidate, int ruleClass, bool spellCheck) {
        if (candidate.empty() || candidate == w) return;
        for (const SRepair& r : repairs)
            if (r.word == candidate) return;
        if (spellCheck && !Spelled(candidate, dialect)) return;
        repairs.push_back({candidate, ruleClass});
    };
    for (const auto& pair : kAgreementPairs) {
        if (w == pair[0]) add(pair[1], 110, false);
        if (w == pair[1]) add(pair[0], 110, false);
    }
    if (IsClosedWord(w) || w.size() < 2) return repairs;
    const size_t n = w.size();
    add(w + "s", 0, true);
    add(w + "es", 0, true);
    // Consonant plus y: "try" gives "tries", while "day", with a vowel before the y, gets no such
    // form.
    if (n > 1 && w[n - 1] == 'y' && !std::strchr("aeiou", w[n - 2])) add(w.substr(0, n - 1) + "ies", 0, true);
    if (n > 3 && w.compare(n - 3, 3, "ies") == 0) add(w.substr(0, n - 3) + "y", 0, true);
    if (n > 2 && w.compare(n - 2, 2, "es") == 0) add(w.substr(0, n - 2), 0, true);
    // A double s is kept whole: "cats" gives "cat", but "boss" gives no "bos".
    if (n > 1 && w[n - 1] == 's' && w[n - 2] != 's') add(w.substr(0, n - 1), 0, true);
    for (const auto& verb : kIrregularVerbs) {
        if (std::find_if(std::begin(verb), std::end(verb), [&](const char* f) { return w == f; }) == std::end(verb)) continue;
        for (const char* form : verb) add(form, 109, false);
    }
    add(w + "ed", 109, true);
    // n is at least 2 here, so the last character exists.
    if (w[n - 1] == 'e') add(w + "d", 109, true);
    if (n > 2 && w.compare(n - 2, 2, "ed") == 0) {
        add(w.substr(0, n - 2), 109, true);
        add(w.substr(0, n - 1), 109, true);
    }
    return repairs;
}

// True only for a full linkage with no null words that passes Plausible; sentences longer than
// kMaxParsedWords + 2 parser words are not parsed and do not link. The null count is pinned to 0
// because Parse and ParseFindings change the shared options.
bool CEnglishChecker::Links(const std::string& utf8)
{
    QuietLinkGrammar();
    Sentence s = sentence_create(utf8.c_str(), m_dictionary);
    if (!s) return false;
    parse_options_set_min_null_count(m_options, 0);
    parse_options_set_max_null_count(m_options, 0);
    bool links = false;
    if (sentence_split(s, m_options) == 0 && static_cast<size_t>(sentence_length(s)) <= kMaxParsedWords + 2 &&
        sentence_parse(s, m_options) > 0 && sentence_null_count(s) == 0) {
        Linkage linkage = PlausibleLinkage(s, m_options);
        links = linkage != nullptr;
        if (linkage) linkage_delete(linkage);
    }
    sentence_delete(s);
    return links;
}

// The word checks, the patterns and the parse are tried in turn, and the first that finds anything
// decides. A token gets at most one word finding, the first to mark it in the order spelling,
// doubled word, article, capital, and the findings are sorted by offset. Returns nothing before
// Start.
std::vector<SEnglishFinding> CEnglishChecker::CheckSentence(std::string_view sentence, EnglishDialect dialect)
{
    std::vector<SEnglishFinding> findings;
    if (!IsStarted()) return findings;
    const std::vector<SToken> tokens = Tokens(sentence);
    std::vector<bool> marked(tokens.size(), false);
    const auto mark = [&](size_t i, int ruleClass) {
        if (marked[i]) return;
        marked[i] = true;
        findings.push_back({tokens[i].start, tokens[i].length, ruleClass, Explanation(ruleClass, tokens[i].text, std::string())});
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i].text;
        // Tokens containing a digit are never spell-checked, and a doubled token starting with a
        // digit is not reported.
        const bool hasDigit = std::any_of(t.begin(), t.end(), [](char c) { return IsDigit(static_cast<unsigned char>(c)); });
        if (!hasDigit && !Spelled(t, dialect)) mark(i, 1);
    }
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (EqualNoCase(tokens[i].text, tokens[i - 1].text) && !IsDigit(static_cast<unsigned char>(tokens[i].text[0])))
            mark(i, 4);
    }
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        const std::string article = LowerAscii(tokens[i].text);
        if (article == "a" && HasVowelSound(tokens[i + 1].text)) mark(i, 6);
        // "an" before a token starting with a digit is not marked, since only letters are tested.
        if (article == "an" && !HasVowelSound(tokens[i + 1].text) && IsLetter(static_cast<unsigned char>(tokens[i + 1].text[0])))
            mark(i, 6);
    }
    // Only when the first token starts at byte 0, so a sentence opening with a quote is not
    // checked for its capital.
    if (!tokens.empty() && tokens[0].start == 0 && tokens[0].text[0] >= 'a' && tokens[0].text[0] <= 'z') mark(0, 3);
    std::sort(findings.begin(), findings.end(), [](const SEnglishFinding& a, const SEnglishFinding& b) { return a.offset < b.offset; });
    if (!findings.empty() || tokens.empty()) return findings;
    findings = PatternFindings(sentence, tokens, dialect);
    if (!findings.empty() || tokens.size() > kMaxParsedWords) return findings;
    return CheckGrammar(sentence, tokens, dialect);
}

// Irregular third-person and past forms count unless they equal the base. Other words need five
// letters or more and a correct spelling. That covers -ed words whose base is spelled without -ed,
// without -d, or with -ied as -y, and -s words not ending in -ss, -us or -is whose base without -s
// is spelled; "likes" qualifies through "like", "walked" through "walk".
bool CEnglishChecker::IsInflectedVerb(const std::string& lower, EnglishDialect dialect)
{
    for (const auto& verb : kIrregularVerbs)
        for (int form : {1, 2})
            if (lower == verb[form] && lower != verb[0]) return true;
    const size_t n = lower.size();
    if (n < 5 || !Spelled(lower, dialect)) return false;
    // walked, liked, tried; likes, watches, tries: their base is a word.
    if (lower.compare(n - 2, 2, "ed") == 0)
        return Spelled(lower.substr(0, n - 2), dialect) || Spelled(lower.substr(0, n - 1), dialect) ||
               (lower[n - 3] == 'i' && Spelled(lower.substr(0, n - 3) + "y", dialect));
    if (lower[n - 1] == 's' && lower[n - 2] != 's' && lower[n - 2] != 'u' && lower[n - 2] != 'i')
        return Spelled(lower.substr(0, n - 1), dialect);
    return false;
}

// Returns the word when it is an irregular comparative or superlative, a spelled -er word over 4
// letters whose -est form is spelled, or an -est word over 5 letters whose -er form is spelled;
// otherwise it returns empty. "heavier" checks "heaviest", and "biggest" checks "bigger".
std::string CEnglishChecker::ComparedForm(const std::string& lower, EnglishDialect dialect)
{
    if (IsOneOf(lower, kIrregularComparatives)) return lower;
    const size_t n = lower.size();
    // heavier / heaviest, bigger / biggest, taller / tallest: the other
    // degree is a word too.
    if (n > 4 && lower.compare(n - 2, 2, "er") == 0 && Spelled(lower.substr(0, n - 2) + "est", dialect) &&
        Spelled(lower, dialect))
        return lower;
    if (n > 5 && lower.compare(n - 3, 3, "est") == 0 && Spelled(lower.substr(0, n - 3) + "er", dialect) &&
        Spelled(lower, dialect))
        return lower;
    return std::string();
}

// Irregular table first, then the first spelled result of more than one letter, in a fixed order.
// For -ed: drop d, then ed, then a doubled consonant, then turn i into y. For -s: drop s, then es,
// then turn ies into y. Empty when nothing fits; "liked" gives "like" before "lik" is tried.
std::string CEnglishChecker::BareForm(const std::string& lower, EnglishDialect dialect)
{
    for (const auto& verb : kIrregularVerbs)
        for (int form : {1, 2})
            if (lower == verb[form]) return verb[0];
    const size_t n = lower.size();
    const auto spelled = [&](const std::string& w) { return w.size() > 1 && Spelled(w, dialect); };
    if (n > 3 && lower.compare(n - 2, 2, "ed") == 0) {
        // liked, worked, stopped, tried
        if (spelled(lower.substr(0, n - 1))) return lower.substr(0, n - 1);
        if (spelled(lower.substr(0, n - 2))) return lower.substr(0, n - 2);
        if (n > 4 && lower[n - 3] == lower[n - 4] && spelled(lower.substr(0, n - 3))) return lower.substr(0, n - 3);
        if (lower[n - 3] == 'i' && spelled(lower.substr(0, n - 3) + "y")) return lower.substr(0, n - 3) + "y";
        return std::string();
    }
    if (n > 2 && lower[n - 1] == 's') {
        // likes, watches, tries
        if (spelled(lower.substr(0, n - 1))) return lower.substr(0, n - 1);
        if (n > 3 && lower[n - 2] == 'e' && spelled(lower.substr(0, n - 2))) return lower.substr(0, n - 2);
        if (n > 4 && lower.compare(n - 3, 3, "ies") == 0 && spelled(lower.substr(0, n - 3) + "y"))
            return lower.substr(0, n - 3) + "y";
    }
    return std::string();
}

// Copies the text between tokens unchanged, and each token in its American spelling for British
// text or as written otherwise. mappedTokens gets each token's new place and text, and must start
// empty so its indexes match tokens.
std::string CEnglishChecker::ParserText(std::string_view sentence, const std::vector<SToken>& tokens,
                                        EnglishDialect dialect, std::vector<SToken>* mappedTokens)
{
    std::string mapped;
    size_t from = 0;
    for (const SToken& t : tokens) {
        mapped.append(sentence.substr(from, static_cast<size_t>(t.start) - from));
        const std::string word = dialect == EnglishDialect::British ? American(t.text) : t.text;
        if (mappedTokens) mappedTokens->push_back({static_cast<int>(mapped.size()), static_cast<int>(word.size()), word});
        mapped += word;
        from = static_cast<size_t>(t.start + t.length);
    }
    mapped.append(sentence.substr(from));
    return mapped;
}

// Later tokens shift by the change in length: "likes" (5) replaced by "like" (4) moves each later
// start back by 1 before the text is mapped and parsed.
bool CEnglishChecker::LinksWith(std::string_view sentence, const std::vector<SToken>& tokens, size_t at,
                                const std::string& word, EnglishDialect dialect)
{
    std::vector<SToken> replaced = tokens;
    std::string text(sentence);
    text.replace(static_cast<size_t>(tokens[at].start), static_cast<size_t>(tokens[at].length), word);
    const int shift = static_cast<int>(word.size()) - tokens[at].length;
    replaced[at].text = word;
    replaced[at].length = static_cast<int>(word.size());
    for (size_t t = at + 1; t < replaced.size(); ++t) replaced[t].start += shift;
    return Links(ToUtf8(ParserText(text, replaced, dialect, nullptr)));
}

// Scans positions left to right for modal + "to", a non-bare verb after "do", a preterite after
// "have", and more/most before a compared form. Once a finding is made at a position, continue
// skips the later checks there, so findings come out in token order.
std::vector<SEnglishFinding> CEnglishChecker::PatternFindings(std::string_view sentence, const std::vector<SToken>& tokens,
                                                              EnglishDialect dialect)
{
    std::vector<SEnglishFinding> findings;
    const size_t n = tokens.size();
    const auto lower = [&](size_t i) { return i < n ? Folded(tokens[i].text) : std::string(); };
    // The subject of a question after an auxiliary at i: a pronoun, or a
    // determiner and its noun. The word after it, and whether the subject
    // is a noun phrase (its verb is then checked by a parse).
    const auto afterSubject = [&](size_t v, bool* nounPhrase) {
        *nounPhrase = false;
        // A determiner counts only when two more tokens exist, the subject being the determiner
        // and the next word; in "does the cat likes" the index of "likes" is returned.
        if (v + 1 < n && IsOneOf(lower(v), kSubjectPronouns)) return v + 1;
        if (v + 2 < n && IsOneOf(lower(v), kDeterminers)) {
            *nounPhrase = true;
            return v + 2;
        }
        return v;
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        const std::string w = lower(i);
        // "must to leave": the "to" is the word at fault.
        if (IsOneOf(w, kModals) && lower(i + 1) == "to" && i + 2 < n && !IsOneOf(lower(i + 2), kClosedWords)) {
            findings.push_back({tokens[i + 1].start, tokens[i + 1].length, 109,
                                "After \"" + tokens[i].text + "\" the verb takes no \"to\"."});
            continue;
        }
        // "did not went", "does she likes", "does your sister likes": the
        // verb after "do" is bare.
        if (IsOneOf(w, kDoForms)) {
            size_t v = i + 1;
            if (lower(v) == "not") ++v;
            bool nounPhrase = false;
            v = afterSubject(v, &nounPhrase);
            // Only where "not", a subject or a contraction shows that "do"
            // is the helper ("what I do is work" keeps its "is").
            const bool helper = v > i + 1 || w.find('\'') != std::string::npos;
            if (helper && v < n && IsInflectedVerb(lower(v), dialect)) {
                const std::string bare = BareForm(lower(v), dialect);
                const std::string repair = LikeOriginal(tokens[v].text, bare);
                // After a noun the inflected word may be a noun ("does your
                // brother's team..."): the bare form must make the sentence.
                if (!nounPhrase || (!bare.empty() && LinksWith(sentence, tokens, v, repair, dialect))) {
                    std::string explanation = "After \"" + tokens[i].text + "\" the verb takes its bare form.";
                    if (!bare.empty()) explanation += "\x01" "Did you mean \"" + repair + "\"?";
                    findings.push_back({tokens[v].start, tokens[v].length, 109, explanation});
                    continue;
                }
            }
        }
        // "have saw", "has wrote", "have you ever rode": a perfect takes the
        // participle where it differs from the preterite.
        if (IsOneOf(w, kHaveForms)) {
            bool nounPhrase = false;
            size_t v = afterSubject(i + 1, &nounPhrase);
            while (v < n && IsOneOf(lower(v), kInnerAdverbs)) ++v;
            const std::string form = lower(v);
            bool found = false;
            for (const auto& verb : kIrregularVerbs) {
                // Only a preterite that differs from both participle and base is a candidate:
                // "ran" in the run row gives "run", while "got", equal to its participle, is
                // skipped.
                if (v >= n || form != verb[2] || form == verb[3] || form == verb[0]) continue;
                const std::string repair = LikeOriginal(tokens[v].text, verb[3]);
                // "I have rose bushes" keeps its noun.
                found = LinksWith(sentence, tokens, v, repair, dialect);
                if (found) findings.push_back({tokens[v].start, tokens[v].length, 109, Explanation(109, tokens[v].text, repair)});
                // The first row whose preterite matches decides, whether or not its repair links.
                break;
            }
            if (found) continue;
        }
        // "more heavier", "most biggest".
        if (w == "more" || w == "most") {
            const std::string compared = ComparedForm(lower(i + 1), dialect);
            // The finding marks "more" or "most", and the following word is offered as the repair:
            // "more heavier" suggests "heavier".
            if (!compared.empty())
                findings.push_back({tokens[i].start, tokens[i].length, 39, Explanation(39, tokens[i].text, tokens[i + 1].text)});
        }
    }
    return findings;
}

// Unchanged when the American dictionary accepts the word or the British one rejects it. Otherwise
// each pair, in table order, replaces the last occurrence of its British part, except at the very
// start, and the first candidate the American dictionary accepts wins; "colour" finds "our" at 3
// and gives "color".
std::string CEnglishChecker::American(const std::string& word)
{
    if (Hunspell_spell(m_american, ToUtf8(word).c_str()) || !Hunspell_spell(m_british, ToUtf8(word).c_str())) return word;
    const std::string lower = LowerAscii(word);
    for (const auto& pair : kBritishSpellings) {
        const size_t at = lower.rfind(pair[0]);
        if (at == std::string::npos || at == 0) continue;
        std::string candidate = word;
        candidate.replace(at, std::strlen(pair[0]), pair[1]);
        if (Hunspell_spell(m_american, ToUtf8(candidate).c_str())) return candidate;
    }
    return word;
}

// For British text the American-spelled copy is parsed. Each finding goes back to the original
// token whose mapped start equals its offset, so its length is that of the word as written, e.g. 6
// for "colour" though "color" has 5.
std::vector<SEnglishFinding> CEnglishChecker::CheckGrammar(std::string_view sentence, const std::vector<SToken>& tokens,
                                                           EnglishDialect dialect)
{
    if (dialect == EnglishDialect::American) return ParseFindings(sentence, tokens, dialect);
    // British words as the parser's dictionary spells them; the findings go
    // back to the words as written.
    std::vector<SToken> mappedTokens;
    const std::string mapped = ParserText(sentence, tokens, dialect, &mappedTokens);
    std::vector<SEnglishFinding> findings = ParseFindings(mapped, mappedTokens, dialect);
    for (SEnglishFinding& f : findings) {
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (mappedTokens[i].start != f.offset) continue;
            f.offset = tokens[i].start;
            f.length = tokens[i].length;
            break;
        }
    }
    return findings;
}

// Returns the null count of the best parse allowing up to maxNulls unlinked words, or -1 when the
// text cannot be created, split or parsed. A full parse with no plausible linkage becomes 1, or -1
// when maxNulls is 0, so callers testing for 0 reject it. Given verb and a byte offset classAt
// into text, *verb tells whether the linkage word starting there has a subscript beginning with v;
// it is set only for a full parse.
int CEnglishChecker::Parse(const std::string& text, int maxNulls, int classAt, bool* verb)
{
    std::vector<int> starts;
    const std::string utf8 = ToUtf8(text, &starts);
    QuietLinkGrammar();
    Sentence s = sentence_create(utf8.c_str(), m_dictionary);
    if (!s) return -1;
    parse_options_set_min_null_count(m_options, 0);
    parse_options_set_max_null_count(m_options, maxNulls);
    int nulls = -1;
    if (sentence_split(s, m_options) == 0 && sentence_parse(s, m_options) > 0) {
        nulls = sentence_null_count(s);
        Linkage linkage = nulls == 0 ? PlausibleLinkage(s, m_options) : nullptr;
        // Only implausible full linkages: the sentence does not link.
        if (nulls == 0 && !linkage) nulls = maxNulls > 0 ? 1 : -1;
        if (linkage && !(verb && classAt >= 0)) {
            linkage_delete(linkage);
            linkage = nullptr;
        }
        if (nulls == 0 && verb && classAt >= 0) {
            *verb = false;
            if (linkage) {
                // classAt is a 1252 byte offset; starts turns it into the UTF-8 offset the linkage
                // reports.
                const int at = starts[static_cast<size_t>(classAt)];
                for (WordIdx w = 0; w < linkage_get_num_words(linkage); ++w) {
                    if (linkage_get_word_byte_start(linkage, w) != static_cast<WordIdx>(at)) continue;
                    const char* name = linkage_get_word(linkage, w);
                    const char* dot = name ? std::strrchr(name, '.') : nullptr;
                    *verb = dot && dot[1] == 'v';
                    break;
                }
                linkage_delete(linkage);
            }
        }
    }
    sentence_delete(s);
    return nulls;
}

// Returns nothing when the sentence already links. Otherwise it tries single repairs first, then,
// for at most kMaxTwoRepairWords words, a pair of repairs. Failing both, it reports the words the
// best partial linkage leaves out as class 117, or the first token as 114 when there are none. One
// counter caps the parses of both repair stages at kMaxRepairParses.
std::vector<SEnglishFinding> CEnglishChecker::ParseFindings(std::string_view sentence, const std::vector<SToken>& tokens,
                                                            EnglishDialect dialect)
{
    std::vector<SEnglishFinding> findings;
    std::vector<int> starts;
    const std::string utf8 = ToUtf8(sentence, &starts);
    if (Links(utf8)) return findings;

    struct SCandidate {
        size_t token;
        SRepair repair;
        std::string replaced;
        std::string text;  // the sentence with the repair
    };
    // skip names a token to leave alone; passing words.size() leaves none out.
    const auto candidates = [&](const std::string& text, const std::vector<SToken>& words, size_t skip) {
        std::vector<SCandidate> out;
        for (size_t t = 0; t < words.size(); ++t) {
            if (t == skip) continue;
            for (const SRepair& repair : Repairs(words[t].text, dialect)) {
                const std::string replaced = LikeOriginal(words[t].text, repair.word);
                std::string candidate(text);
                candidate.replace(static_cast<size_t>(words[t].start), static_cast<size_t>(words[t].length), replaced);
                out.push_back({t, repair, replaced, candidate});
            }
        }
        return out;
    };
    // A repair's class: its own, or from the linkage a verb's concord (110)
    // or else a noun's number (50).
    const auto finding = [&](const SCandidate& c, int classAt, const std::string& linked) {
        int ruleClass = c.repair.ruleClass;
        if (ruleClass == 0) {
            bool verb = false;
            (void)Parse(linked, 0, classAt, &verb);
            ruleClass = verb ? 110 : 50;
        }
        const SToken& t = tokens[c.token];
        return SEnglishFinding{t.start, t.length, ruleClass, Explanation(ruleClass, t.text, c.replaced)};
    };

    // The first one-word repair that links the sentence marks the word; a
    // noun's number only when no verb's repair links it too ("The boy work
    // here" is found on "work", not on "boy").
    int parses = 0;
    const std::string text(sentence);
    const std::vector<SCandidate> singles = candidates(text, tokens, tokens.size());
    for (const SCandidate& c : singles) {
        // The shared cap is checked before each parse, so one stage may use it up for the next.
        if (++parses > kMaxRepairParses) break;
        if (Parse(c.text, 0, -1, nullptr) != 0) continue;
        const SEnglishFinding f = finding(c, tokens[c.token].start, c.text);
        if (f.ruleClass != 50) {
            findings.assign(1, f);
            return findings;
        }
        // A noun-number repair is held as a fallback while later candidates may still give a verb
        // finding.
        if (findings.empty()) findings.push_back(f);
    }
    if (!findings.empty()) return findings;
    // Two errors ("He have two cat."): the repair that leaves the fewest
    // words unlinked, then one more that links the rest.
    if (tokens.size() <= kMaxTwoRepairWords && parses <= kMaxRepairParses) {
        // If the unrepaired text gives -1, no candidate can count fewer nulls than that, and the
        // pair stage finds nothing.
        const int before = Parse(text, static_cast<int>(tokens.size()) + 2, -1, nullptr);
        const SCandidate* best = nullptr;
        int fewest = before;
        for (const SCandidate& c : singles) {
            if (++parses > kMaxRepairParses) break;
            const int nulls = Parse(c.text, static_cast<int>(tokens.size()) + 2, -1, nullptr);
            if (nulls > 0 && nulls < fewest) {
                fewest = nulls;
                best = &c;
            }
        }
        if (best) {
            // The words after the repaired one move by the change in length.
            const int shift = static_cast<int>(best->replaced.size()) - tokens[best->token].length;
            std::vector<SToken> moved = tokens;
            moved[best->token].length = static_cast<int>(best->replaced.size());
            moved[best->token].text = best->replaced;
            for (size_t t = best->token + 1; t < moved.size(); ++t) moved[t].start += shift;
            for (const SCandidate& c : candidates(best->text, moved, best->token)) {
                if (++parses > kMaxRepairParses) break;
                if (Parse(c.text, 0, -1, nullptr) != 0) continue;
                // Both findings take their class from the text with both repairs, which links
                // fully.
                findings.push_back(finding(*best, moved[best->token].start, c.text));
                findings.push_back(finding(c, moved[c.token].start, c.text));
                std::sort(findings.begin(), findings.end(),
                          [](const SEnglishFinding& a, const SEnglishFinding& b) { return a.offset < b.offset; });
                return findings;
            }
        }
    }

    // No repair: the words the best linkage leaves out.
    QuietLinkGrammar();
    Sentence s = sentence_create(utf8.c_str(), m_dictionary);
    if (!s) return findings;
    parse_options_set_min_null_count(m_options, 1);
    parse_options_set_max_null_count(m_options, static_cast<int>(tokens.size()) + 2);
    if (sentence_split(s, m_options) == 0 && sentence_parse(s, m_options) > 0) {
        Linkage linkage = linkage_create(0, s, m_options);
        if (linkage) {
            std::vector<bool> unlinked(tokens.size(), false);
            for (WordIdx w = 0; w < linkage_get_num_words(linkage); ++w) {
                const char* name = linkage_get_word(linkage, w);
                // Unlinked words come with names starting with '['; each one's UTF-8 byte start is
                // matched to the token whose UTF-8 range, taken from starts, contains it.
                if (!name || name[0] != '[') continue;
                const int at = static_cast<int>(linkage_get_word_byte_start(linkage, w));
                for (size_t t = 0; t < tokens.size(); ++t) {
                    const int from = starts[static_cast<size_t>(tokens[t].start)];
                    const int to = starts[static_cast<size_t>(tokens[t].start + tokens[t].length)];
                    if (at >= from && at < to) unlinked[t] = true;
                }
            }
            linkage_delete(linkage);
            for (size_t t = 0; t < tokens.size(); ++t)
                if (unlinked[t]) findings.push_back({tokens[t].start, tokens[t].length, 117, Explanation(117, tokens[t].text, std::string())});
        }
    }
    sentence_delete(s);
    // tokens[0] needs a non-empty list; CheckSentence ensures one before parsing.
    if (findings.empty())
        findings.push_back({tokens[0].start, tokens[0].length, 114, Explanation(114, tokens[0].text, std::string())});
    return findings;
}
