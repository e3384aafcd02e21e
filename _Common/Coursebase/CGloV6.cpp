/*
 * Sorts and describes the glossary's entries by language. Entries of kind 1 go into a std::set
 * whose comparator calls CompareWritings, which reads the writing texts and the sort language from
 * two static members. BeginSortContext claims that shared state and EndSortContext frees it, so
 * only one sort runs at a time across every object. RebuildSortedLists drives the path: collect,
 * write the sorted-FN table, derive letter ranges and store each entry's letter index. Sort keys
 * drop separators, parenthesised parts and a leading article, and the spelling helpers test
 * writings against a per-language alphabet.
 */
#include "CGloV6.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CNotifier.h"
#include "CodePage.h"
#include "CompareString.h"
#include "LanguageTable.h"

namespace {

constexpr WCHAR kBlank = u' ';

// The characters that the sort key turns into blanks.
constexpr WCHAR kSeparators[] = u".,;:!?\"_-#$%&*+/0123456789<>=@[]\\^|~";

BYTE Lang(const char* code) { return GetLanguageFromCode(code); }

// Language 0 is checked first, so it never matches a looked-up code.
bool IsEnglish(BYTE language) { return language != 0 && (language == Lang("ANG") || language == Lang("AME")); }

// The article list of a language, searched in order; null when it has none.
const std::vector<CxWString>* ArticlesOf(BYTE language)
{
    // Builds each list once, on the first call, keeping the order given.
    static const auto make = [](std::initializer_list<const char16_t*> items) {
        std::vector<CxWString> list;
        for (const char16_t* item : items) list.emplace_back(item);
        return list;
    };
    static const std::vector<CxWString> dutch = make({u"'s ", u"de ", u"een ", u"zich "});
    // The first prefix that matches wins, so longer forms come before shorter ones. For example,
    // "he is an " must precede "he is " and "he ", or "he is an apple" would lose only "he ".
    static const std::vector<CxWString> english =
        make({u"to ", u"the ", u"x ", u"sb ", u"sth ", u"I'll ", u"I've ", u"I'm ", u"I'd ", u"I ", u"he is an ",
              u"he is a ", u"he's an ", u"he's a ", u"he is ", u"he's ", u"he ", u"she is an ", u"she is a ",
              u"she's an ", u"she's a ", u"she is ", u"she's ", u"she ", u"we are ", u"we're ", u"we ",
              u"you are ", u"you're ", u"you "});
    static const std::vector<CxWString> french = make({u"les ", u"le ", u"la ", u"l'"});
    static const std::vector<CxWString> german = make({u"am ", u"an ", u"auf ", u"das ", u"den ", u"der ", u"einen ",
                                                       u"es ", u"im ", u"in ", u"sich ", u"die ", u"ein ", u"eine ",
                                                       u"etw "});
    static const std::vector<CxWString> spanish = make({u"las ", u"la ", u"el ", u"los "});
    // Language 0, and any language not listed, has no articles, so StripArticle leaves the text
    // unchanged.
    if (language == 0) return nullptr;
    if (language == Lang("DUT")) return &dutch;
    if (IsEnglish(language)) return &english;
    if (language == Lang("FRA")) return &french;
    if (language == Lang("ALL")) return &german;
    if (language == Lang("ESP")) return &spanish;
    return nullptr;
}

// The letters of a language's words (Windows-1252 text widened).
const CxWString& AlphabetOf(BYTE language)
{
    static const char kBase[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Every alphabet starts from the 52 ASCII letters and adds the language's extra Windows-1252
    // characters, widened through code page 1252.
    static const CxWString plain(kBase, 1252);
    static const CxWString dutch((std::string(kBase) + "\xe7\xe9\xe8\xea\xeb\xef\xf6\xfc").c_str(), 1252);
    static const CxWString french(
        (std::string(kBase) + "\xe2\xe0\xe7\xe9\xe8\xea\xeb\xee\xef\xf4\xf6\xfb\xfc\xf9\xc7").c_str(), 1252);
    static const CxWString german((std::string(kBase) + "\xdf\xf6\xe4\xfc\xd6\xc4\xdc").c_str(), 1252);
    static const CxWString italian((std::string(kBase) + "\xe0\xe8\xe9\xec\xf2\xf9\xc8").c_str(), 1252);
    static const CxWString spanish((std::string(kBase) + "\xe1\xe9\xed\xf3\xfa\xf1\xc1\xc9\xcd\xd3\xda\xd1").c_str(),
                                   1252);
    if (language != 0) {
        if (language == Lang("DUT")) return dutch;
        if (language == Lang("FRA")) return french;
        if (language == Lang("ALL")) return german;
        if (language == Lang("ITA")) return italian;
        if (language == Lang("ESP")) return spanish;
    }
    // Language 0, and any language not listed here (English included), uses the plain ASCII
    // alphabet.
    return plain;
}

// Units of text that belong to set.
bool AllIn(const CxWString& text, const CxWString& set)
{
    // An empty text passes, because there is nothing to reject.
    for (int i = 0; i < text.GetLength(); ++i)
        if (set.Find(text[i]) < 0) return false;
    return true;
}

void Trim(CxWString& text)
{
    text.TrimLeft(kBlank);
    text.TrimRight(kBlank);
}

// The text as the language's code page gives it back (what the page lacks
// becomes its default character).
CxWString ThroughCodePage(const CxWString& text, UINT codePage)
{
    // Round-trips the text through the code page, so the sort compares what that page can hold.
    const CString bytes = text.ToMultiByte(static_cast<int>(codePage));
    CxWString back;
    back.SetMultiByte(bytes, static_cast<int>(codePage));
    return back;
}

}  // namespace

// Returns false and leaves both outputs untouched when the language is outside the table.
bool GetGlossaryLanguageInfo(BYTE language, UINT& codePage, WORD& langId)
{
    if (language >= LANGUAGE_COUNT) return false;
    codePage = LanguageTable[language].codePage;
    langId = LanguageTable[language].langId;
    return true;
}

// Lets a std::set order entries by CompareWritings, so the set depends on the shared sort state.
bool CGloFNByWriting::operator()(const CGloFN& a, const CGloFN& b) const { return CGloV6::CompareWritings(a, b); }

// The shared state read by CompareWritings and GetLetterOfWriting: the writing texts by writing id
// and the sort language, where 0 means no sort is running.
CGloV6::WritingMap CGloV6::m_SortWritings;
std::atomic<BYTE> CGloV6::m_SortLanguage{0};

CGloV6::CGloV6() : m_Language(0), m_pClassification(nullptr) {}

CGloV6::~CGloV6() = default;

bool CGloV6::Reserved01(DWORD) { return false; }
bool CGloV6::Reserved02() { return false; }
bool CGloV6::Reserved03() { return false; }
bool CGloV6::Reserved04() { return false; }
bool CGloV6::Reserved05() { return false; }
bool CGloV6::Reserved06() { return false; }
bool CGloV6::Reserved07() { return false; }
bool CGloV6::Reserved08() { return false; }
bool CGloV6::Reserved09() { return false; }
bool CGloV6::Reserved10() { return false; }
bool CGloV6::BeginSortedFNsEdit() { return false; }
bool CGloV6::BeginLettersEdit() { return false; }
bool CGloV6::Reserved13() { return false; }
bool CGloV6::Reserved14(DWORD) { return false; }
bool CGloV6::LoadTable(const WCHAR*) { return false; }
bool CGloV6::Close() { return false; }
bool CGloV6::EndEdit() { return false; }

// Each stored error is followed by a newline; the result is empty when there are none.
CString CGloV6::GetErrors()
{
    CString text;
    for (INT_PTR i = 0; i < m_Errors.GetSize(); ++i) text += m_Errors[i] + "\n";
    return text;
}

bool CGloV6::Reserved27(DWORD, DWORD) { return false; }
bool CGloV6::Reserved32(DWORD, DWORD) { return false; }
bool CGloV6::GetAllWritingsMap(WritingMap&) { return false; }
bool CGloV6::HasSound(WORD) { return false; }
bool CGloV6::HasReco(WORD) { return false; }
bool CGloV6::Reserved42(DWORD) { return false; }
bool CGloV6::GetRecoText(WORD, CGloReco&, bool) { return false; }
bool CGloV6::Reserved45(DWORD) { return false; }
CxWString CGloV6::GetKind7Comment(WORD) { return CxWString(); }
bool CGloV6::Reserved51(DWORD, DWORD) { return false; }
CxWString CGloV6::GetFNTranslationText(WORD, BYTE) { return CxWString(); }
CString CGloV6::GetSoundFile(WORD, BYTE) { return CString(); }
CxWString CGloV6::GetDisplayComments(WORD) { return CxWString(); }
bool CGloV6::Reserved66(DWORD, DWORD) { return false; }
bool CGloV6::UpdateFN(CGloFN&, BYTE) { return false; }
bool CGloV6::Reserved68(DWORD) { return false; }
bool CGloV6::Reserved69(DWORD, DWORD, DWORD) { return false; }
bool CGloV6::Reserved70(DWORD, DWORD, DWORD) { return false; }
bool CGloV6::Reserved71(DWORD, DWORD) { return false; }
bool CGloV6::Reserved72(DWORD, DWORD) { return false; }
WORD CGloV6::Reserved73(DWORD, DWORD, DWORD) { return 0; }
bool CGloV6::Reserved74(DWORD) { return false; }
bool CGloV6::Reserved75(DWORD) { return false; }
bool CGloV6::Reserved76(DWORD, DWORD) { return false; }
bool CGloV6::Reserved77(DWORD) { return false; }
bool CGloV6::Reserved78(DWORD) { return false; }
bool CGloV6::Reserved79(DWORD, DWORD) { return false; }
bool CGloV6::Reserved80(DWORD) { return false; }
bool CGloV6::Reserved81(DWORD) { return false; }
bool CGloV6::Reserved82(DWORD, DWORD) { return false; }
bool CGloV6::Reserved83(DWORD) { return false; }
bool CGloV6::Reserved84(DWORD) { return false; }
bool CGloV6::Reserved85(DWORD, DWORD) { return false; }
bool CGloV6::Reserved86(DWORD) { return false; }
bool CGloV6::Reserved87(DWORD, DWORD) { return false; }
bool CGloV6::Reserved88(DWORD, DWORD) { return false; }
bool CGloV6::Reserved89(DWORD) { return false; }
bool CGloV6::Reserved90(DWORD, DWORD) { return false; }
bool CGloV6::Reserved91(DWORD, DWORD) { return false; }
bool CGloV6::AddSortedFN(CGloSortedFN&, BYTE) { return false; }
bool CGloV6::ClearSortedFNs() { return false; }
bool CGloV6::AddLetter(CGloLetter&, BYTE) { return false; }
bool CGloV6::ClearLetters() { return false; }
bool CGloV6::UpdateLetter(CGloLetter&) { return false; }
bool CGloV6::Reserved97(DWORD) { return false; }
bool CGloV6::Reserved98() { return false; }
bool CGloV6::Reserved99() { return false; }
bool CGloV6::Reserved100() { return false; }
bool CGloV6::Reserved101() { return false; }
bool CGloV6::Reserved102() { return false; }
bool CGloV6::Reserved103(DWORD) { return false; }
bool CGloV6::Reserved104(DWORD) { return false; }
bool CGloV6::Reserved105(DWORD, DWORD) { return false; }
bool CGloV6::Reserved106(DWORD, DWORD, DWORD) { return false; }
bool CGloV6::Reserved107(DWORD, DWORD) { return false; }
bool CGloV6::Reserved108(DWORD, DWORD) { return false; }
bool CGloV6::Reserved109(DWORD, DWORD) { return false; }
bool CGloV6::Reserved110(DWORD, DWORD, DWORD) { return false; }
bool CGloV6::Reserved111(DWORD) { return false; }
bool CGloV6::Reserved112(DWORD) { return false; }
bool CGloV6::Reserved113(DWORD) { return false; }
bool CGloV6::Reserved114(DWORD) { return false; }

// Null is ignored. Close runs before the object is deleted, and its result is not used.
void CGloV6::Delete(CGloV6* object)
{
    if (!object) return;
    object->Close();
    delete object;
}

// Joins the names of the entry's grammatical categories into braces and appends its comments after
// one blank. For example, categories named A and B with comment C give "{A, B} C". Either part is
// returned alone when the other is empty.
CxWString CGloV6::GetFNDescription(CGloFN& fn)
{
    CxWString names;
    if (m_pClassification) {
        for (const DWORD code : fn.m_GramCategories) {
            names += m_pClassification->GetGramCategoryName(m_Language, code);
            names += u", ";
        }
    }
    if (!names.IsEmpty()) {
        // Drops the trailing ", " left by the loop.
        names = names.Left(names.GetLength() - 2);
        // When the only name was empty, cutting the separator leaves nothing, and no braces are
        // added.
        if (!names.IsEmpty()) names = CxWString(u"{") + names + CxWString(u"}");
    }
    const CxWString comments = GetComments(fn.m_wId);
    if (comments.IsEmpty()) return names;
    if (names.IsEmpty()) return comments;
    return names + CxWString(u" ") + comments;
}

// Looks the entry up by id and describes it as above.
CxWString CGloV6::GetFNDescription(DWORD id)
{
    CGloFN fn;
    GetFN(id, fn);
    return GetFNDescription(fn);
}

// Names only the categories coded 10000 to 19999 or 50000 to 59999, comma-separated inside
// parentheses, then appends the display comments. For example, codes 12000 and 30000 give "(name
// of 12000) comments".
CxWString CGloV6::GetFNCategoryText(DWORD id)
{
    CGloFN fn;
    GetFN(id, fn);
    CxWString names;
    bool any = false;
    for (const DWORD code : fn.m_GramCategories) {
        if (!((code >= 10000 && code <= 19999) || (code >= 50000 && code <= 59999))) continue;
        if (any) names += u", ";
        // Without a classification, a matching code still counts, but it adds no name.
        if (m_pClassification) names += m_pClassification->GetGramCategoryName(m_Language, code);
        any = true;
    }
    // The id is narrowed to WORD here, so only its low 16 bits select the comments.
    const CxWString comments = GetDisplayComments(static_cast<WORD>(id));
    if (!any) return comments;
    CxWString text = CxWString(u"(") + names + CxWString(u")");
    if (!comments.IsEmpty()) text = text + CxWString(u" ") + comments;
    return text;
}

// Removes the first article, in list order, that the text starts with and is strictly longer than.
// For example, "the cat" becomes "cat", while "the " alone stays as it is. The match is exact and
// case-sensitive.
CxWString CGloV6::StripArticle(CxWString text, BYTE language)
{
    const std::vector<CxWString>* articles = ArticlesOf(language);
    if (!articles) return text;
    const int length = text.GetLength();
    for (const CxWString& article : *articles) {
        const int n = article.GetLength();
        // Requiring length > n means a text that is only the article is never reduced to nothing.
        if (length > n && std::memcmp(text.GetString(), article.GetString(), size_t(n) * sizeof(WCHAR)) == 0)
            return text.Mid(n);
    }
    return text;
}

// Builds the key that orders writings. Separators become blanks, the text is trimmed,
// parenthesised parts are cut out, and a leading article is stripped. For example, "(sich)
// waschen" loses "(sich)" and becomes "waschen".
CxWString CGloV6::GetSortKey(CxWString text, BYTE language)
{
    // Separators become blanks.
    {
        // Works on a plain copy of the units, so each one can be replaced in place.
        std::u16string units(text.GetString(), size_t(text.GetLength()));
        for (char16_t& unit : units)
            for (const WCHAR* s = kSeparators; *s; ++s)
                if (unit == *s) {
                    unit = kBlank;
                    break;
                }
        text.SetN(units.c_str(), static_cast<int>(units.size()));
    }
    Trim(text);
    // Parenthesised parts.
    while (text.Find(u'(') >= 0) {
        const int p = text.Find(u'(');
        const int q = text.Find(u')');
        // Also true when there is no closing parenthesis, since Find returns -1. The loop then
        // stops and the rest of the text keeps its parenthesis.
        if (q < p) {
            UINT codePage = 1252;
            WORD langId = 0;
            // The message uses the language's code page, or 1252 when the language is unknown.
            GetGlossaryLanguageInfo(language, codePage, langId);
            AfxMessageBox(text.ToMultiByte(static_cast<int>(codePage)) + " : Parenthesis Error !", MB_OK);
            break;
        }
        // A text that is one parenthesised part keeps its contents as the key and skips the
        // article step.
        if (p == 0 && q == text.GetLength() - 1) {
            CxWString key = text.Mid(1);
            key.TrimLeft(kBlank);
            return key;
        }
        // The cut part becomes a blank, so the words on each side stay apart.
        text = text.Left(p) + CxWString(u" ") + text.Mid(q + 1);
        Trim(text);
    }
    text = StripArticle(text, language);
    text.TrimLeft(kBlank);
    return text;
}

// Orders two entries by their writings' sort keys, passed through the language's code page and
// compared case-insensitively by CompareStringW. The writings and the language come from the
// shared sort state. A missing writing counts as an empty text.
bool CGloV6::CompareWritings(const CGloFN& a, const CGloFN& b)
{
    const auto writingOf = [](WORD id) -> CxWString {
        const auto found = m_SortWritings.find(id);
        return found == m_SortWritings.end() ? CxWString() : found->second;
    };
    const CxWString textA = writingOf(a.m_wWritingId);
    const CxWString textB = writingOf(b.m_wWritingId);
    const BYTE language = m_SortLanguage.load(std::memory_order_relaxed);
    UINT codePage = 0;
    WORD langId = 0;
    // Stays 0 when the language is outside the table or CompareStringW fails, and then the
    // fallback below decides.
    int result = 0;  // a comparison that cannot be made
    if (GetGlossaryLanguageInfo(language, codePage, langId)) {
        const CxWString keyA = ThroughCodePage(GetSortKey(textA, language), codePage);
        const CxWString keyB = ThroughCodePage(GetSortKey(textB, language), codePage);
        result = CompareStringW(langId, NORM_IGNORECASE, keyA.GetString(), -1, keyB.GetString(), -1);
    }
    if (result == CSTR_LESS_THAN) return true;
    if (result == CSTR_GREATER_THAN) return false;
    // Equal keys, or none compared: the stored writings, then the ids, so
    // that distinct FNs never count as the same.
    const int raw = textA.Compare(textB.GetString());
    // Keys that compare equal are ordered by the exact stored writings, and identical writings by
    // id. This keeps the order strict, so the std::set never merges two entries.
    if (raw != 0) return raw < 0;
    return a.m_wId < b.m_wId;
}

// Folds a code unit to a base capital. ASCII lowercase goes to uppercase, and each unit from 0xC0
// to 0xFF listed in the switch goes to its base letter (0xE9 gives 'E'). Units outside that range,
// and unlisted ones such as 0xD7, come back unchanged.
WCHAR CGloV6::UpperBaseLetter(WCHAR c)
{
    if (c >= u'a' && c <= u'z') return static_cast<WCHAR>(c - u'a' + u'A');
    if (c < 0xC0 || c > 0xFF) return c;
    switch (c) {
        case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: case 0xC5:
        case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5: return u'A';
        case 0xC7: case 0xE7: return u'C';
        case 0xC8: case 0xC9: case 0xCA: case 0xCB: case 0xE8: case 0xE9: case 0xEA: case 0xEB: return u'E';
        case 0xCC: case 0xCD: case 0xCE: case 0xCF: case 0xEC: case 0xED: case 0xEE: case 0xEF: return u'I';
        case 0xD1: case 0xF1: return u'N';
        case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: case 0xD8:
        case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF6: case 0xF8: return u'O';
        case 0xD9: case 0xDA: case 0xDB: case 0xDC: case 0xF9: case 0xFA: case 0xFB: case 0xFC: return u'U';
        case 0xDD: case 0xFD: case 0xFF: return u'Y';
        // These three have no base Latin letter and map to their 0xC0-range partners instead.
        case 0xE6: return 0xC6;
        case 0xF0: return 0xD0;
        case 0xFE: return 0xDE;
        default: return c;
    }
}

// Folds a code unit to a base lowercase letter. The three unaccented pairs map to their lower
// partner. Other units in 0xC0 to 0xFF go through UpperBaseLetter and are lowered if the result
// falls in A to Z, so 0xC9 gives 'E' and then 'e'.
WCHAR CGloV6::LowerBaseLetter(WCHAR c)
{
    if (c >= u'A' && c <= u'Z') return static_cast<WCHAR>(c - u'A' + u'a');
    if (c < 0xC0 || c > 0xFF) return c;
    switch (c) {
        case 0xC6: return 0xE6;
        case 0xD0: return 0xF0;
        case 0xDE: return 0xFE;
        // Already lowercase, and UpperBaseLetter would turn them upper again.
        case 0xE6: case 0xF0: case 0xFE: return c;
        default: break;
    }
    const WCHAR upper = UpperBaseLetter(c);
    return (upper >= u'A' && upper <= u'Z') ? static_cast<WCHAR>(upper - u'A' + u'a') : c;
}

// Reads the writing from the shared sort map, so CollectSortedFNs must have filled it. The letter
// is the first unit of the sort key, folded to a base capital when below 256. An empty key gives
// 0.
char CGloV6::GetLetterOfWriting(CGloFN& fn)
{
    const auto found = m_SortWritings.find(fn.m_wWritingId);
    const CxWString writing = found == m_SortWritings.end() ? CxWString() : found->second;
    const CxWString key = GetSortKey(writing, m_Language);
    if (key.IsEmpty()) return 0;
    WCHAR first = key[0];
    if (first < 256) first = UpperBaseLetter(first);
    // Only the low byte survives, so a unit of 256 or more is cut to its low byte.
    return static_cast<char>(first & 0xFF);
}

bool CGloV6::HasSoundAndReco(WORD id) { return HasSound(id) && HasReco(id); }

// Claims the shared sort state only when it is idle (0). It fails while any other object holds it,
// since the language is static.
bool CGloV6::BeginSortContext(BYTE language)
{
    BYTE idle = 0;
    return m_SortLanguage.compare_exchange_strong(idle, language);
}

void CGloV6::EndSortContext() { m_SortLanguage.store(0); }

// Refills the shared writing map and gathers every entry, keeping those of kind 1 in writing
// order. The comparator reads the sort language, so BeginSortContext must come first. When either
// read fails, the set is emptied and false is returned.
bool CGloV6::CollectSortedFNs(SortedFNSet& sorted)
{
    std::vector<CGloFN> fns;
    if (!GetAllWritingsMap(m_SortWritings) || !GetAllFNs(fns)) {
        sorted.clear();
        return false;
    }
    sorted.clear();
    for (const CGloFN& fn : fns)
        if (fn.m_bKind == 1) sorted.insert(fn);
    return true;
}

// Walks the entries in set order, with positions from 1, and opens a letter record, indexed from
// 1, whenever the letter changes. For example, writings "abc", "add" and "bee" give A for 1 to 2
// and B for 3 to 3, with letterOf [1, 1, 2].
void CGloV6::SortLetters(const SortedFNSet& sorted, std::vector<SortedLetter>& letters, std::vector<WORD>& letterOf)
{
    letters.clear();
    letterOf.clear();
    // Starting at 0 means leading entries with an empty key open no letter, and they get letter
    // index 0.
    char previous = 0;
    WORD position = 0;
    for (const CGloFN& entry : sorted) {
        CGloFN fn = entry;
        ++position;
        const char letter = GetLetterOfWriting(fn);
        if (letter != previous) {
            SortedLetter next{CGloLetter(static_cast<WORD>(letters.size() + 1)), 0};
            const char bytes[2] = {letter, 0};
            next.record.m_strText.SetMultiByte(bytes, 1252);
            next.record.m_wFirstPosition = position;
            letters.push_back(next);
            previous = letter;
        }
        // The last position is kept beside the record, not inside it, and RebuildSortedLists
        // stores it in a later pass.
        if (!letters.empty()) letters.back().last = position;
        letterOf.push_back(static_cast<WORD>(letters.size()));
    }
}

// Rewrites the sorted-FN table in writing order, then the letter table, then each letter's last
// position, then each entry's letter index, all under the claimed sort context. It returns false
// only when that context is busy. Results of the individual table calls are not checked.
bool CGloV6::RebuildSortedLists()
{
    // Another sort holds the shared state, so nothing is changed.
    if (!BeginSortContext(m_Language)) return false;
    SortedFNSet sorted;
    CollectSortedFNs(sorted);

    BeginSortedFNsEdit();
    ClearSortedFNs();
    WORD position = 0;
    for (const CGloFN& fn : sorted) {
        // Positions run from 1 in the set's order, matching the positions SortLetters gives.
        CGloSortedFN record(++position);
        record.m_wFNId = fn.m_wId;
        AddSortedFN(record, 0);
    }
    EndEdit();

    std::vector<SortedLetter> letters;
    std::vector<WORD> letterOf;
    SortLetters(sorted, letters, letterOf);
    BeginLettersEdit();
    ClearLetters();
    for (const SortedLetter& letter : letters) {
        CGloLetter record = letter.record;
        AddLetter(record, 0);
    }
    EndEdit();

    // Reads each added letter back by index and sets its last position through UpdateLetter.
    for (const SortedLetter& letter : letters) {
        CGloLetter record;
        if (GetLetter(letter.record.m_wIndex, record)) {
            record.m_wLastPosition = letter.last;
            UpdateLetter(record);
        }
    }
    // letterOf has one slot per set entry in the same order, so walking the set again lines the
    // two up.
    size_t i = 0;
    for (const CGloFN& entry : sorted) {
        CGloFN fn = entry;
        fn.m_wLetterIndex = letterOf[i++];
        UpdateFN(fn, 1);
    }
    // Frees the shared sort state for the next caller.
    EndSortContext();
    return true;
}

bool CGloV6::LoadAllTables()
{
    static const WCHAR* const kTables[] = {
        u"t_Glo_FNs",      u"t_Glo_Writings",       u"t_Glo_Sounds",
        u"t_Glo_Reco1600", u"t_Glo_Cloud1600",      u"t_Glo_Links",
        u"t_Glo_FNTranslations", u"t_Glo_TranslationLanguages", u"t_Glo_Comments",
        u"t_Glo_FNSorted", u"t_Glo_FNLetter",
    };
    bool result = false;
    // Every table is loaded in turn. The return value reflects only the last one, t_Glo_FNLetter.
    for (const WCHAR* table : kTables) result = LoadTable(table);
    return result;
}

// Reports whether the language is English and whether any of the entry's categories lies in
// category 50000, and returns how many blanks its writing holds. For example, "pomme de terre"
// gives 2.
WORD CGloV6::CountBlanks(DWORD id, bool& hasCategory5, bool& english)
{
    english = IsEnglish(m_Language);
    CGloFN fn;
    GetFN(id, fn);
    hasCategory5 = std::any_of(fn.m_GramCategories.begin(), fn.m_GramCategories.end(),
                               [](DWORD code) { return CClassV6::IsInCategory(code, 50000); });
    CGloWriting writing;
    GetWriting(fn.m_wWritingId, writing);
    WORD blanks = 0;
    for (int i = 0; i < writing.m_strText.GetLength(); ++i)
        if (writing.m_strText[i] == kBlank) ++blanks;
    return blanks;
}

bool CGloV6::IsSpellable(CxWString& text, WORD& length)
{
    // For English, a leading "to " is removed from the caller's text before it is measured.
    if (IsEnglish(m_Language) && text.GetLength() >= 3 && std::memcmp(text.GetString(), u"to ", 3 * sizeof(WCHAR)) == 0)
        text = text.Mid(3);
    const int n = text.GetLength();
    length = static_cast<WORD>(n);
    // Texts longer than 15 units, or exactly one unit long, are refused. The length is reported
    // either way.
    if (n > 15 || n == 1) return false;
    // Every unit must be a letter of the language's alphabet, so a hyphen or an apostrophe makes
    // the text unspellable.
    return AllIn(text, AlphabetOf(m_Language));
}

// Clears every output, reads the entry's writing and tests it with IsSpellable. When the test
// passes, it sets spellable and looks up whether the entry's sound exists.
bool CGloV6::IsSpellableFN(DWORD id, WORD& length, bool& hasSound, bool& spellable, CxWString& writing)
{
    length = 0;
    hasSound = false;
    spellable = false;
    writing.Empty();
    CGloFN fn;
    GetFN(id, fn);
    // For these two languages, the writing is not read and stays empty.
    const bool ideographic = m_Language != 0 && (m_Language == Lang("CHS") || m_Language == Lang("JPN"));
    if (!ideographic) {
        CGloWriting record;
        GetWriting(fn.m_wWritingId, record);
        writing = record.m_strText;
    }
    if (!IsSpellable(writing, length)) return false;
    spellable = true;
    // The sound is checked only for spellable entries; otherwise hasSound stays false.
    hasSound = HasSound(fn.m_wSoundId);
    return true;
}
