/*
 * Implements the dictionary engine interface over dictd files: an index read by CDictdIndex and a
 * text read by CDictData. The blocks handed to the caller are derived structs owned through
 * unique_ptr vectors, and each call finds its block by address among them, so an unknown or
 * destroyed block makes the call fail rather than be dereferenced. The calls go in order: session,
 * ControlSession create, dictionary, ControlDictionary create, then lookups and retrievals on that
 * dictionary. LookUp turns a normalised word into entry numbers and head words; Retrieve reads one
 * entry's UTF-8 text, cuts it into styled ANSI pieces with Segment and hands them out in blocks.
 * Failures keep their cause in m_failure and are sent to the trace library.
 */
#include "CDictdEngine.h"

#include <algorithm>
#include <cstring>

#include "BindTrace.h"
#include "CodePage.h"
#include "FailureCause.h"
#include "FileSystem.h"
#include "Types.h"

using namespace Dico;

// open is true only once the index and the data have both loaded and the index fits the data.
struct CDictdEngine::Dictionary : DictionaryBlock {
    CDictdIndex index;
    CDictData data;
    bool open = false;
};

// The results' text pointers point into forms, so they stay valid until the next LookUp or
// destruction; dictionary is nulled when its dictionary is destroyed.
struct CDictdEngine::Lookup : LookupBlock {
    Dictionary* dictionary = nullptr;
    std::vector<std::string> forms;
    std::vector<std::uint32_t> lines;
};

// Keeps the segmented text of readingEntry, so successive ACTION_NEXT calls on one entry hand out
// further blocks without rereading; segments point into text.
struct CDictdEngine::Retrieval : RetrievalBlock {
    Dictionary* dictionary = nullptr;
    bool reading = false;
    DWORD readingEntry = 0;
    std::string text;
    std::vector<Piece> pieces;
    std::size_t next = 0;  // first piece of the next block
};

namespace {

// Destroys the owned object whose address is block; false when it is not in the list.
template <typename T, typename B>
bool Remove(std::vector<std::unique_ptr<T>>& list, B* block)
{
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == block; });
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

// Two-call conversion in which the first call sizes the output; empty input and a failed
// conversion both give an empty string.
std::u16string ToWide(UINT codePage, std::string_view text)
{
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::u16string wide(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// defaultChar replaces characters the page cannot hold; it must be null for CP_UTF8, which is why
// AnsiToUtf8 passes nullptr.
std::string WideToCodePage(UINT codePage, const std::u16string& wide, const char* defaultChar)
{
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, defaultChar,
                                      nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, defaultChar, nullptr);
    return out;
}

std::string AnsiToUtf8(const char* text) { return WideToCodePage(CP_UTF8, ToWide(CP_ACP, text), nullptr); }

// Trims spaces, tabs and CRs, so lines split on '\n' also lose a CRLF's CR.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "<n, masc>" -> "n., masc.": each tag given a full stop.
std::string TagText(std::string_view inside)
{
    // Empty tags are dropped and a tag already ending in '.' gets no second one: "n,,v." gives
    // "n., v.".
    std::string out;
    while (true) {
        const size_t comma = inside.find(',');
        std::string_view tag = Trim(inside.substr(0, comma));
        if (!tag.empty()) {
            if (!out.empty()) out += ", ";
            out += tag;
            if (tag.back() != '.') out += '.';
        }
        if (comma == std::string_view::npos) break;
        inside.remove_prefix(comma + 1);
    }
    return out;
}

// Appends converted text to a shared buffer and records each piece as an offset and byte count
// into it.
class Pieces {
public:
    Pieces(std::string& text, std::vector<CDictdEngine::Piece>& pieces) : m_text(text), m_pieces(pieces) {}

    // One segment (several when its text passes 255 bytes).
    void Add(std::string_view utf8, BYTE category, BYTE flags)
    {
        std::string ansi = CDictdEngine::ToAnsi(utf8);
        if (ansi.empty()) return;
        // A piece's count is a BYTE, so the ANSI text is cut every 255 bytes; only the first piece
        // keeps the flags, so continuations carry on with no new line, style or space.
        for (size_t at = 0; at < ansi.size(); at += 255) {
            CDictdEngine::Piece p;
            p.start = m_text.size();
            p.count = static_cast<BYTE>(std::min<size_t>(255, ansi.size() - at));
            p.category = category;
            p.flags = at == 0 ? flags : 0;
            m_text.append(ansi, at, p.count);
            m_pieces.push_back(p);
        }
    }

private:
    std::string& m_text;
    std::vector<CDictdEngine::Piece>& m_pieces;
};

// True for a run of digits, then '.', then the end or a blank: "12. noun" gives length 3, while
// "1.5" is not a number.
bool IsDefinitionNumber(std::string_view line, size_t& length)
{
    size_t i = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == 0 || i >= line.size() || line[i] != '.') return false;
    if (i + 1 < line.size() && line[i + 1] != ' ' && line[i + 1] != '\t') return false;
    length = i + 1;
    return true;
}

}  // namespace

CDictdEngine::CDictdEngine() = default;

CDictdEngine::~CDictdEngine() = default;

// Converts one stretch at a time between occurrences of U+0153, each written as the OE byte
// instead of going through the code page; unmappable characters become '?'. The <= lets a text
// ending in U+0153 run once more on an empty stretch.
std::string CDictdEngine::ToAnsi(std::string_view utf8)
{
    const std::u16string wide = ToWide(CP_UTF8, utf8);
    std::string out;
    size_t from = 0;
    while (from <= wide.size()) {
        size_t oe = wide.find(u'\u0153', from);
        const size_t end = oe == std::u16string::npos ? wide.size() : oe;
        out += WideToCodePage(CP_ACP, wide.substr(from, end - from), "?");
        if (oe == std::u16string::npos) break;
        out += static_cast<char>(OE);
        from = oe + 1;
    }
    return out;
}

// The first line gives the head word (category 0), then each /.../ pronunciation (2), each <...>
// tag list (1, through TagText) and other text up to the next " /" or " <" (7). Later lines are
// definitions: a leading number (5) starts a new line and the rest follows as 33, other lines are
// 33 on a new line, blank lines are dropped. "cat /kat/ <n>" gives "cat", "/kat/" and "n.".
void CDictdEngine::Segment(std::string_view utf8, std::string& text, std::vector<Piece>& pieces)
{
    text.clear();
    pieces.clear();
    Pieces out(text, pieces);
    bool firstLine = true;
    while (!utf8.empty()) {
        const size_t newline = utf8.find('\n');
        std::string_view line = Trim(utf8.substr(0, newline));
        utf8.remove_prefix(newline == std::string_view::npos ? utf8.size() : newline + 1);
        if (firstLine) {
            firstLine = false;
            // Head word up to the first " /" or " <", then pronunciations and tags.
            size_t end = std::min(line.find(" /"), line.find(" <"));
            // npos is the largest size_t, so the min above picks whichever marker comes first, or
            // npos when neither is present.
            if (end == std::string_view::npos) end = line.size();
            // The first segment opens a new style without a space; every later one on this line
            // has a space before it.
            BYTE flags = NEW_STYLE;
            std::string_view head = Trim(line.substr(0, end));
            if (!head.empty()) {
                out.Add(head, 0, flags);
                flags = NEW_STYLE | SPACE_BEFORE;
            }
            line.remove_prefix(end);
            while (!(line = Trim(line)).empty()) {
                if (line[0] == '/' || line[0] == '<') {
                    const char close = line[0] == '/' ? '/' : '>';
                    size_t stop = line.find(close, 1);
                    stop = stop == std::string_view::npos ? line.size() : stop + 1;
                    // Tags drop the '<' and, when found, the closing '>'; an unterminated
                    // pronunciation or tag runs to the end of the line.
                    if (line[0] == '/') out.Add(line.substr(0, stop), 2, flags);
                    else out.Add(TagText(line.substr(1, stop - 1 - (line[stop - 1] == '>' ? 1 : 0))), 1, flags);
                    line.remove_prefix(stop);
                } else {
                    size_t stop = std::min(line.find(" /"), line.find(" <"));
                    if (stop == std::string_view::npos) stop = line.size();
                    out.Add(line.substr(0, stop), 7, flags);
                    line.remove_prefix(stop);
                }
                flags = NEW_STYLE | SPACE_BEFORE;
            }
            continue;
        }
        if (line.empty()) continue;
        size_t number = 0;
        if (IsDefinitionNumber(line, number)) {
            out.Add(line.substr(0, number), 5, NEW_LINE | NEW_STYLE);
            std::string_view rest = Trim(line.substr(number));
            if (!rest.empty()) out.Add(rest, 33, NEW_STYLE | SPACE_BEFORE);
        } else {
            out.Add(line, 33, NEW_LINE | NEW_STYLE);
        }
    }
}

// One session at a time; a second create fails until DestroySession.
int CDictdEngine::CreateSession(SessionBlock** block)
{
    if (!block || m_session) return FAILED;
    m_session = std::make_unique<SessionBlock>();
    *block = m_session.get();
    return OK;
}

void CDictdEngine::DestroySession(SessionBlock* block)
{
    // Retrievals and lookups go before the dictionaries they refer to.
    if (block && block == m_session.get()) {
        m_retrievals.clear();
        m_lookups.clear();
        m_dictionaries.clear();
        m_session.reset();
        m_started = false;
    }
}

// ACTION_CREATE starts the engine, which CreateDictionary requires; ACTION_DESTROY stops it
// without freeing any block.
int CDictdEngine::ControlSession(SessionBlock* block, int request, int action)
{
    if (!block || block != m_session.get() || request != REQUEST_CONTROL) return FAILED;
    if (action == ACTION_CREATE) m_started = true;
    else if (action == ACTION_DESTROY) m_started = false;
    else return FAILED;
    return OK;
}

int CDictdEngine::CreateDictionary(SessionBlock* session, DictionaryBlock** block)
{
    if (!block || !session || session != m_session.get() || !m_started) return FAILED;
    auto d = std::make_unique<Dictionary>();
    // The counter skips 0 when it wraps; LookUp requires a lookup's dictionaryId to equal this id.
    d->id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;
    d->wordLimit = WORD_LIMIT;
    *block = d.get();
    m_dictionaries.push_back(std::move(d));
    return OK;
}

// Linear search by address, so a stale or foreign block gives null.
CDictdEngine::Dictionary* CDictdEngine::Find(DictionaryBlock* block) const
{
    for (const auto& d : m_dictionaries)
        if (d.get() == block) return d.get();
    return nullptr;
}

void CDictdEngine::DestroyDictionary(DictionaryBlock* block)
{
    // Retrievals of this dictionary are destroyed, but its lookups are only detached: LookUp then
    // fails for them and Normalise falls back to the default normalisation.
    Dictionary* d = Find(block);
    if (!d) return;
    std::erase_if(m_retrievals, [&](const auto& r) { return r->dictionary == d; });
    for (auto& l : m_lookups)
        if (l->dictionary == d) l->dictionary = nullptr;
    Remove(m_dictionaries, d);
}

int CDictdEngine::ControlDictionary(DictionaryBlock* block, int request, int action)
{
    Dictionary* d = Find(block);
    if (!d || request != REQUEST_CONTROL) return FAILED;
    if (action == ACTION_DESTROY) {
        // Closing keeps the block, so ACTION_CREATE can open it again.
        d->open = false;
        d->index = CDictdIndex();
        d->data.Close();
        return OK;
    }
    if (action != ACTION_CREATE || !d->path || !d->path->fileName) return FAILED;
    // directory is a fixed-size buffer; one with no terminator inside DIRECTORY_SIZE is refused.
    const size_t dirLength = ::strnlen(d->path->directory, DIRECTORY_SIZE);
    if (dirLength == DIRECTORY_SIZE) return FAILED;
    std::string path(d->path->directory, dirLength);
    path += d->path->fileName;
    // Cleared before loading, so any failure below leaves the dictionary closed.
    d->open = false;
    if (!d->index.Load(path.c_str())) return Fail(d->index.Error(), __LINE__);
    // The data beside the index: its base name with ".dict.dz", else ".dict".
    std::string base = path;
    const size_t dot = base.rfind('.');
    const size_t slash = base.find_last_of("/\\");
    // The extension is cut only when the last dot follows the last slash: "C:\d\fr.index" gives
    // "C:\d\fr", while "dir.v2/fr" is kept whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    const std::string zipped = base + ".dict.dz";
    if (!d->data.Open(zipped.c_str())) {
        // A damaged .dict.dz tells more than a missing .dict.
        const bool zippedExists = PathFileExists(zipped.c_str());
        // The first attempt's cause and error code are saved, since the second Open overwrites
        // both; they are reported when the .dict.dz exists, otherwise the .dict failure is.
        const std::string zippedCause = d->data.Error();
        const DWORD zippedCode = GetLastError();
        if (!d->data.Open((base + ".dict").c_str())) {
            if (!zippedExists) return Fail(d->data.Error(), __LINE__, base + ".dict");
            SetLastError(zippedCode);
            return Fail(zippedCause, __LINE__, zipped);
        }
    }
    // Every index entry must lie within the text size found above; otherwise the data is closed
    // again.
    if (!d->index.FitsData(d->data.Size())) {
        const std::string cause =
            path + ": entries run past the end of the data (" + std::to_string(d->data.Size()) + " bytes)";
        d->data.Close();
        SetLastError(ERROR_FILE_CORRUPT);
        return Fail(cause, __LINE__, path);
    }
    d->open = true;
    return OK;
}

int CDictdEngine::Fail(std::string cause, int line, const std::string& file)
{
    // The code is saved and restored so the caller still sees the failing call's error after the
    // cause is stored and traced. A cause of the form "file: reason" also goes to SetFailureCause
    // with file and reason apart.
    const DWORD code = GetLastError();
    // The caller reads the file and the reason apart.
    if (!file.empty() && cause.compare(0, file.size() + 2, file + ": ") == 0)
        SetFailureCause(file.c_str(), cause.substr(file.size() + 2));
    m_failure = std::move(cause);
    if (TraceMessageProc message = GetTraceMessage()) message(2, "CDictdEngine.cpp", line, m_failure.c_str());
    SetLastError(code);
    return FAILED;
}

// The category is ignored; the table is a pointer to a static holding CP_ACP, valid for the whole
// program run.
const void* CDictdEngine::CharacterTable(BYTE)
{
    // Our normaliser works on Unicode classes; the table only says which page.
    static const UINT ansi = CP_ACP;
    return &ansi;
}

// The lookup is bound to the dictionary found here; LookUp still needs the caller's dictionaryId
// to match.
int CDictdEngine::CreateLookup(DictionaryBlock* dictionary, LookupBlock** block)
{
    Dictionary* d = Find(dictionary);
    if (!d || !block) return FAILED;
    auto l = std::make_unique<Lookup>();
    l->dictionary = d;
    *block = l.get();
    m_lookups.push_back(std::move(l));
    return OK;
}

void CDictdEngine::DestroyLookup(LookupBlock* block) { Remove(m_lookups, block); }

void CDictdEngine::Normalise(const char* text, LookupBlock* block, int, const void*)
{
    auto* l = static_cast<Lookup*>(block);
    // A null text counts as empty; the ANSI word is converted to UTF-8, the encoding the index
    // works in.
    const std::string utf8 = AnsiToUtf8(text ? text : "");
    std::string key = l->dictionary ? l->dictionary->index.Normalise(utf8) : CDictdIndex::Normalise(utf8, false);
    // wordLength is a WORD, so keys are cut at 65535 bytes; word keeps a terminating zero past
    // wordLength.
    if (key.size() > 0xFFFF) key.resize(0xFFFF);
    l->wordLength = static_cast<WORD>(key.size());
    l->word.assign(key.begin(), key.end());
    l->word.push_back('\0');
}

int CDictdEngine::LookUp(LookupBlock* block, int request, int action)
{
    auto found = std::find_if(m_lookups.begin(), m_lookups.end(), [&](const auto& p) { return p.get() == block; });
    if (found == m_lookups.end() || request != REQUEST_LOOKUP || action != ACTION_CREATE) return FAILED;
    Lookup* l = found->get();
    // Results are cleared first, so a failed call leaves none behind.
    l->resultCount = 0;
    l->results.clear();
    l->forms.clear();
    Dictionary* d = l->dictionary;
    // A detached lookup, a closed dictionary or a dictionaryId that differs from the dictionary's
    // id all fail.
    if (!d || !d->open || d->id != l->dictionaryId) return FAILED;
    const std::string_view key(l->word.data(), l->wordLength);
    // A word with nothing left once normalised ("...", "-") finds nothing, as
    // with dictd, not the index's lines of an empty head word.
    if (key.empty()) {
        l->lines.clear();
        return OK;
    }
    d->index.Find(key, l->lines);
    // resultCount is a WORD, so at most 65535 matches are kept.
    if (l->lines.size() > 0xFFFF) l->lines.resize(0xFFFF);
    // Results are built only after every form is stored, so their c_str pointers are not moved by
    // growth of forms.
    l->forms.reserve(l->lines.size());
    for (std::uint32_t line : l->lines) {
        const CDictdIndex::Line& entry = d->index.GetLine(line);
        l->forms.push_back(WideToCodePage(CP_ACP, ToWide(CP_UTF8, d->index.Word(entry)), "?"));
    }
    for (size_t i = 0; i < l->lines.size(); ++i)
        l->results.push_back(Result{static_cast<DWORD>(d->index.GetLine(l->lines[i]).entry), l->forms[i].c_str()});
    l->resultCount = static_cast<WORD>(l->results.size());
    return OK;
}

int CDictdEngine::CreateRetrieval(DictionaryBlock* dictionary, RetrievalBlock** block)
{
    Dictionary* d = Find(dictionary);
    if (!d || !block) return FAILED;
    auto r = std::make_unique<Retrieval>();
    r->dictionary = d;
    *block = r.get();
    m_retrievals.push_back(std::move(r));
    return OK;
}

void CDictdEngine::DestroyRetrieval(RetrievalBlock* block) { Remove(m_retrievals, block); }

bool CDictdEngine::ReadEntryText(DictionaryBlock* block, DWORD entry, std::string& utf8)
{
    utf8.clear();
    Dictionary* d = Find(block);
    if (!d || !d->open) return false;
    // EntryLine maps the entry number to its index line; an entry it does not know fails without a
    // recorded cause.
    const CDictdIndex::Line* line = d->index.EntryLine(entry);
    if (!line) return false;
    if (!d->data.Read(line->offset, line->length, utf8)) {
        Fail(d->data.Error(), __LINE__);
        return false;
    }
    return true;
}

int CDictdEngine::Retrieve(RetrievalBlock* block, int request, int action)
{
    auto found = std::find_if(m_retrievals.begin(), m_retrievals.end(), [&](const auto& p) { return p.get() == block; });
    if (found == m_retrievals.end() || request != REQUEST_RETRIEVE) return FAILED;
    Retrieval* r = found->get();
    r->segmentCount = 0;
    r->segments.clear();
    // Drops the cached entry, so the next ACTION_NEXT reads it again even when the entry is
    // unchanged.
    if (action == ACTION_DESTROY) {
        r->reading = false;
        r->text.clear();
        r->pieces.clear();
        return OK;
    }
    if (action != ACTION_NEXT) return FAILED;
    // The entry is read and segmented again only when nothing is cached or the caller changed
    // r->entry; next then restarts at 0.
    if (!r->reading || r->readingEntry != r->entry) {
        std::string utf8;
        if (!ReadEntryText(r->dictionary, r->entry, utf8)) return FAILED;
        Segment(utf8, r->text, r->pieces);
        r->reading = true;
        r->readingEntry = r->entry;
        r->next = 0;
    }
    // One block per entry, unless its segments pass the 16-bit count.
    const size_t count = std::min<size_t>(r->pieces.size() - r->next, 0xFFFF);
    // segmentCount is a WORD, so more pieces are spread over several calls: OK means more remain
    // and LAST marks the final block; a call after LAST returns LAST with no segments.
    for (size_t i = r->next; i < r->next + count; ++i) {
        const Piece& p = r->pieces[i];
        r->segments.push_back(Dico::Segment{r->text.data() + p.start, p.count, p.category, p.flags, 0});
    }
    r->next += count;
    r->segmentCount = static_cast<WORD>(count);
    return r->next < r->pieces.size() ? OK : LAST;
}
