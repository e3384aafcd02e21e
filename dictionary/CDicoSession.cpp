/*
 * Wraps a dictionary engine in one session: the constructor opens the engine session, ChargerDico
 * opens a dictionary file, and LookUp fills a lookup block whose results the query methods walk.
 * Every entry is read through ReadEntry, which streams its segments in blocks to two callbacks.
 * TypeDeMotEnContexte, GetWordFromIndex, DrawEntries and GetHTMLDefinition differ only in how
 * those callbacks turn segments into type texts, a head word, metafile drawing or HTML. All
 * methods share m_status: each step only runs from the states the previous step leaves, and
 * Refused() states stop most calls. The lookup and retrieval blocks are made lazily once and freed
 * with their dictionary.
 */
#include "CDicoSession.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BindTrace.h"
#include "FileSystem.h"

using namespace Dico;

namespace {

// The source name handed to the trace callback with each message.
constexpr const char* kSourceName = "CDicoSession.cpp";

// Lets EstUnVerbe require that "v." starts a word, so "adv." does not count.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Segment text: a space first when asked, the ligature byte written "oe".
CString SegmentText(const Segment& s)
{
    // count is a BYTE, so a segment holds at most 255 bytes; a null text gives only the optional
    // space.
    std::string text;
    if (s.flags & SPACE_BEFORE) text += ' ';
    for (BYTE i = 0; s.text && i < s.count; ++i) {
        const char c = s.text[i];
        if (static_cast<unsigned char>(c) == OE) text += "oe";
        else text += c;
    }
    return CString(std::move(text));
}

// One named entity and the single byte DecodeHtmlEntity writes for it.
struct Entity {
    const char* name;
    unsigned char character;
};

// Searched in this order; the ISO 8859-1 names of 0xA0 to 0xFF with their
// old doubles, 0xAB and 0xBC to 0xBE without a name.
constexpr Entity kEntities[] = {
    {"&quot;", '"'},     {"&amp;", '&'},      {"&lt;", '<'},       {"&gt;", '>'},      {"&nbsp;", 0xA0},
    {"&iexcl;", 0xA1},   {"&cent;", 0xA2},    {"&pound;", 0xA3},   {"&curren;", 0xA4}, {"&yen;", 0xA5},
    {"&brvbar;", 0xA6},  {"&brkbar;", 0xA6},  {"&sect;", 0xA7},    {"&uml;", 0xA8},    {"&die;", 0xA8},
    {"&copy;", 0xA9},    {"&ordf;", 0xAA},    {"&not;", 0xAC},     {"&shy;", 0xAD},    {"&reg;", 0xAE},
    {"&macr;", 0xAF},    {"&hibar;", 0xAF},   {"&deg;", 0xB0},     {"&plusmn;", 0xB1}, {"&sup2;", 0xB2},
    {"&sup3;", 0xB3},    {"&acute;", 0xB4},   {"&micro;", 0xB5},   {"&para;", 0xB6},   {"&middot;", 0xB7},
    {"&cedil;", 0xB8},   {"&sup1;", 0xB9},    {"&ordm;", 0xBA},    {"&raquo;", 0xBB},  {"&iquest;", 0xBF},
    {"&Agrave;", 0xC0},  {"&Aacute;", 0xC1},  {"&Acirc;", 0xC2},   {"&Atilde;", 0xC3}, {"&Auml;", 0xC4},
    {"&Aring;", 0xC5},   {"&AElig;", 0xC6},   {"&Ccedil;", 0xC7},  {"&Egrave;", 0xC8}, {"&Eacute;", 0xC9},
    {"&Ecirc;", 0xCA},   {"&Euml;", 0xCB},    {"&Igrave;", 0xCC},  {"&Iacute;", 0xCD}, {"&Icirc;", 0xCE},
    {"&Iuml;", 0xCF},    {"&ETH;", 0xD0},     {"&Dstrok;", 0xD0},  {"&Ntilde;", 0xD1}, {"&Ograve;", 0xD2},
    {"&Oacute;", 0xD3},  {"&Ocirc;", 0xD4},   {"&Otilde;", 0xD5},  {"&Ouml;", 0xD6},   {"&times;", 0xD7},
    {"&Oslash;", 0xD8},  {"&Ugrave;", 0xD9},  {"&Uacute;", 0xDA},  {"&Ucirc;", 0xDB},  {"&Uuml;", 0xDC},
    {"&Yacute;", 0xDD},  {"&THORN;", 0xDE},   {"&szlig;", 0xDF},   {"&agrave;", 0xE0}, {"&aacute;", 0xE1},
    {"&acirc;", 0xE2},   {"&atilde;", 0xE3},  {"&auml;", 0xE4},    {"&aring;", 0xE5},  {"&aelig;", 0xE6},
    {"&ccedil;", 0xE7},  {"&egrave;", 0xE8},  {"&eacute;", 0xE9},  {"&ecirc;", 0xEA},  {"&euml;", 0xEB},
    {"&igrave;", 0xEC},  {"&iacute;", 0xED},  {"&icirc;", 0xEE},   {"&iuml;", 0xEF},   {"&eth;", 0xF0},
    {"&ntilde;", 0xF1},  {"&ograve;", 0xF2},  {"&oacute;", 0xF3},  {"&ocirc;", 0xF4},  {"&otilde;", 0xF5},
    {"&ouml;", 0xF6},    {"&divide;", 0xF7},  {"&oslash;", 0xF8},  {"&ugrave;", 0xF9}, {"&uacute;", 0xFA},
    {"&ucirc;", 0xFB},   {"&uuml;", 0xFC},    {"&yacute;", 0xFD},  {"&thorn;", 0xFE},  {"&yuml;", 0xFF},
};
// Guards the table against an entry lost or added when it is edited.
static_assert(sizeof kEntities / sizeof kEntities[0] == 100);

// Per-slot colour and how many units the slot's font is smaller than the base height.
struct SlotStyle {
    COLORREF color;
    LONG smaller;  // the font is h - smaller high
};
// Indexed by the slot SlotOf gives a category; slot 0 keeps the full height.
constexpr SlotStyle kSlotStyles[CDicoSession::SLOTS] = {
    {RGB(0, 0, 0), 0},       {RGB(0, 0, 255), 2},   {RGB(0, 0, 0), 2},       {RGB(128, 255, 0), 2},
    {RGB(0, 0, 0), 2},       {RGB(0, 0, 0), 1},     {RGB(92, 92, 92), 2},    {RGB(255, 0, 0), 2},
    {RGB(0, 0, 0), 2},       {RGB(255, 0, 128), 3}, {RGB(128, 128, 128), 2}, {RGB(128, 0, 0), 2},
    {RGB(0, 0, 0), 2},
};

}  // namespace

// On a failed session creation m_session is nulled so the destructor skips it; a failed opening
// control still keeps the session for the destructor to close.
CDicoSession::CDicoSession(std::unique_ptr<Engine> engine) : m_engine(std::move(engine))
{
    BindTrace(0);
    if (m_engine->CreateSession(&m_session) == FAILED) {
        m_session = nullptr;
        m_status = BLOCK_FAILED;
        return;
    }
    m_status = m_engine->ControlSession(m_session, REQUEST_CONTROL, ACTION_CREATE) == FAILED ? START_FAILED : STARTED;
}

// Tears down in reverse order of creation: metafile, the blocks inside the dictionary, the
// dictionary (closed first only if it was opened), then the session.
CDicoSession::~CDicoSession()
{
    DeleteMetaFile();
    if (m_retrieval) m_engine->DestroyRetrieval(m_retrieval);
    if (m_lookup) m_engine->DestroyLookup(m_lookup);
    if (m_dictionary) {
        if (m_dictionaryOpen) m_engine->ControlDictionary(m_dictionary, REQUEST_CONTROL, ACTION_DESTROY);
        m_engine->DestroyDictionary(m_dictionary);
    }
    if (m_session) {
        m_engine->ControlSession(m_session, REQUEST_CONTROL, ACTION_DESTROY);
        m_engine->DestroySession(m_session);
    }
}

// States from which no lookup can run; NO_FILE and OPEN_FAILED can still be left by loading
// another file.
bool CDicoSession::Refused() const
{
    return m_status == START_FAILED || m_status == OPEN_FAILED || m_status == BLOCK_FAILED || m_status == NO_FILE;
}

// Does nothing unless a trace callback is installed.
void CDicoSession::Trace(const char* text, int line) const
{
    if (TraceMessageProc message = GetTraceMessage()) message(0, kSourceName, line, text);
}

// Replaces any loaded dictionary, then opens path. Example: "/d/x.dic" splits at index 2 into
// directory "/d/" and file name "x.dic"; a path with no slash gives slash -1, an empty directory
// and the whole path as file name.
bool CDicoSession::ChargerDico(const CString& path)
{
    // A missing or unreadable dictionary may be replaced: only 4 and 8 refuse a load.
    if (m_status == START_FAILED || m_status == BLOCK_FAILED) return false;
    if (m_dictionary) {
        if (m_dictionaryOpen) m_engine->ControlDictionary(m_dictionary, REQUEST_CONTROL, ACTION_DESTROY);
        m_dictionaryOpen = false;
        // The blocks made inside the old dictionary go with it.
        if (m_retrieval) m_engine->DestroyRetrieval(m_retrieval);
        if (m_lookup) m_engine->DestroyLookup(m_lookup);
        m_retrieval = nullptr;
        m_lookup = nullptr;
        m_engine->DestroyDictionary(m_dictionary);
        m_dictionary = nullptr;
    }
    if (m_engine->CreateDictionary(m_session, &m_dictionary) == FAILED) {
        m_dictionary = nullptr;
        m_status = BLOCK_FAILED;
        return false;
    }
    // The dictionary keeps this pointer to m_path, and m_path.fileName points into m_fileName, so
    // both members must stay unchanged while it is open.
    m_dictionary->path = &m_path;
    if (path.IsEmpty() || !PathFileExists(path)) {
        m_status = NO_FILE;
        return false;
    }
    // Directory = drive and folder, file name = name and extension.
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    m_directory = path.Left(slash + 1);
    m_fileName = path.Mid(slash + 1);
    // Keeps at least one zero byte after the copied directory, so the field stays terminated.
    if (m_directory.GetLength() >= DIRECTORY_SIZE) {
        m_status = OPEN_FAILED;
        return false;
    }
    std::memset(m_path.directory, 0, sizeof m_path.directory);
    // Copies without the terminator; the memset above supplies it.
    std::memcpy(m_path.directory, m_directory.c_str(), static_cast<size_t>(m_directory.GetLength()));
    m_path.fileName = m_fileName.c_str();
    m_dictionary->openParameter = 128;
    m_dictionary->options = 0;
    if (m_engine->ControlDictionary(m_dictionary, REQUEST_CONTROL, ACTION_CREATE) != OK) {
        m_status = OPEN_FAILED;
        return false;
    }
    m_dictionaryOpen = true;
    m_status = OPEN;
    return true;
}

// Needs an opened dictionary: STARTED (no dictionary yet) and refused states are returned
// unchanged. The word is cut to the dictionary's wordLimit, e.g. a limit of 3 sends "abc" for
// "abcd".
int CDicoSession::LookUp(const CString& word, bool traced)
{
    if (Refused() || m_status == STARTED) return m_status;
    // The lookup block is made once and reused by every later lookup on this dictionary.
    if (!m_lookup) {
        if (m_engine->CreateLookup(m_dictionary, &m_lookup) == FAILED) {
            m_lookup = nullptr;
            m_status = BLOCK_FAILED;
            if (traced) Trace("InitEnum3", __LINE__);
            return m_status;
        }
    }
    if (traced) Trace("InitEnum4", __LINE__);
    m_lookup->flag = 1;
    if (traced) Trace("InitEnum5", __LINE__);
    m_lookup->dictionaryId = m_dictionary->id;
    if (traced) Trace("InitEnum6", __LINE__);
    m_lookup->reserved = 0;
    if (traced) Trace("InitEnum7", __LINE__);
    // Cut to the dictionary's word-length limit before it is copied.
    const size_t length = std::min<size_t>(static_cast<size_t>(word.GetLength()), m_dictionary->wordLimit);
    const std::string cut(word.c_str(), length);
    if (traced) Trace("InitEnum8", __LINE__);
    const void* table = m_engine->CharacterTable(m_dictionary->charSet);
    if (traced) Trace("InitEnum9", __LINE__);
    m_engine->Normalise(cut.c_str(), m_lookup, 0, table);
    if (traced) Trace("InitEnum10", __LINE__);
    // Only these two outcomes are set here; the callers re-run LookUp from LOOKUP_FAILED as well
    // as from OPEN and FOUND.
    m_status = m_engine->LookUp(m_lookup, REQUEST_LOOKUP, ACTION_CREATE) == FAILED ? LOOKUP_FAILED : FOUND;
    if (traced) Trace("InitEnum11", __LINE__);
    return m_status;
}

// Streams one entry after a successful lookup: each retrieved block's segments go to segment, then
// blockEnd is called. Returns whether at least one block came back.
template <typename OnSegment, typename OnBlockEnd>
bool CDicoSession::ReadEntry(DWORD entry, OnSegment segment, OnBlockEnd blockEnd)
{
    if (m_status != FOUND) return false;
    if (!m_retrieval) {
        if (m_engine->CreateRetrieval(m_dictionary, &m_retrieval) == FAILED) {
            m_retrieval = nullptr;
            m_status = BLOCK_FAILED;
            return false;
        }
    }
    RetrievalBlock& r = *m_retrieval;
    r.dictionaryId = m_dictionary->id;
    r.reserved = 0;
    r.bufferSize = 5000;
    r.mode = 145;
    r.entry = entry;
    r.position = 0;
    bool any = false;
    while (true) {
        const int answer = m_engine->Retrieve(m_retrieval, REQUEST_RETRIEVE, ACTION_NEXT);
        // OK means more blocks follow, LAST is the final block; any other answer ends the read
        // without calling the callbacks.
        if (answer != OK && answer != LAST) break;
        any = true;
        // Never reads past the segments the block really holds, whatever count the engine reports.
        const size_t count = std::min<size_t>(r.segmentCount, r.segments.size());
        for (size_t i = 0; i < count; ++i) segment(r.segments[i]);
        blockEnd();
        if (answer != OK) break;
    }
    // Each read ends its retrieval, so the next ReadEntry starts at the entry's position 0.
    m_engine->Retrieve(m_retrieval, REQUEST_RETRIEVE, ACTION_DESTROY);
    return any;
}

// forms always points at m_forms, even when refused, so callers can read it as an empty list.
// Results are the forms the lookup found for word.
bool CDicoSession::ContexteVersNeutre(const CString& word, CStringArray*& forms)
{
    forms = &m_forms;
    if (Refused()) return false;
    m_forms.RemoveAll();
    // A dictionary still only STARTED is never looked up; forms then stay empty.
    if (m_status == OPEN || m_status == FOUND || m_status == LOOKUP_FAILED) LookUp(word);
    if (m_status == FOUND)
        for (WORD i = 0; i < m_lookup->resultCount && i < m_lookup->results.size(); ++i)
            m_forms.Add(CString(m_lookup->results[i].form));
    return m_status == FOUND;
}

// For each found form, its type text is the concatenation of the category-1 runs of its entry,
// runs joined by "|", e.g. "n.|v." for two such runs. m_types has one slot per form, empty when no
// run is found.
bool CDicoSession::TypeDeMotEnContexte(const CString& word, CStringArray*& forms, CStringArray*& types)
{
    types = &m_types;
    ContexteVersNeutre(word, forms);
    if (Refused()) return false;
    // Each call starts its type texts afresh.
    m_types.RemoveAll();
    m_types.SetSize(m_forms.GetSize());
    for (INT_PTR i = 0; m_status == FOUND && i < m_forms.GetSize(); ++i) {
        CString& type = m_types.ElementAt(i);
        bool inside = false;
        ReadEntry(
            m_lookup->results[static_cast<size_t>(i)].entry,
            [&](const Segment& s) {
                if (s.flags & NEW_STYLE) {
                    const bool was = inside;
                    // A new style leaves the run unless it is category 1; a block end also leaves
                    // it.
                    inside = s.category == 1;
                    if (inside && !was && !type.IsEmpty()) type += "|";
                }
                if (inside) type += SegmentText(s);
            },
            [&] { inside = false; });
    }
    return m_status == FOUND;
}

// True when one of the lookup's results is word itself and its type holds "v." or "V." at the
// start of a word, e.g. "n. v." yes, "adv." no.
bool CDicoSession::EstUnVerbe(const CString& word)
{
    if (Refused()) return false;
    CStringArray* forms = nullptr;
    CStringArray* types = nullptr;
    TypeDeMotEnContexte(word, forms, types);
    for (INT_PTR i = 0; i < m_forms.GetSize() && i < m_types.GetSize(); ++i) {
        if (m_forms[i] != word) continue;
        const CString& type = m_types[i];
        for (int k = 0; k + 1 < type.GetLength(); ++k)
            if ((type[k] == 'v' || type[k] == 'V') && type[k + 1] == '.' && (k == 0 || !IsAsciiLetter(type[k - 1])))
                return true;
    }
    return false;
}

// Runs one traced lookup of "a" when a dictionary is open, so the enumeration has results to read
// by index.
void CDicoSession::InitEnum()
{
    Trace("InitEnum1", __LINE__);
    if (m_status == OPEN || m_status == FOUND) {
        Trace("InitEnum2", __LINE__);
        LookUp("a", true);
        if (m_status == BLOCK_FAILED) return;
    }
    Trace("InitEnum12", __LINE__);
}

// Writes the head word of entry index: the text of category-0 runs, up to a later run of another
// category once something was collected. Output is cut to length - 1 bytes and terminated; buffer
// is emptied before any other check.
bool CDicoSession::GetWordFromIndex(int index, char* buffer, int length)
{
    // A buffer of no room gets nothing.
    if (!buffer || length <= 0) return false;
    buffer[0] = '\0';
    if (m_status != FOUND || index < 0) return false;
    std::string head;
    bool found = false;
    bool collecting = false;
    bool ended = false;
    ReadEntry(
        static_cast<DWORD>(index),
        [&](const Segment& s) {
            if (ended) return;
            // Category 0 starts collecting; any other category stops it and, once text was found,
            // ends collection for the rest of the block.
            if (s.flags & NEW_STYLE) {
                if (s.category == 0) collecting = true;
                else {
                    if (found) ended = true;
                    collecting = false;
                }
            }
            if (collecting) {
                found = true;
                head += SegmentText(s).c_str();
            }
        },
        [&] { ended = false; });
    if (!found) return false;
    // Example: length 4 and head "casa" copy "cas" and the terminator.
    const size_t n = std::min(head.size(), static_cast<size_t>(length - 1));
    std::memcpy(buffer, head.data(), n);
    buffer[n] = '\0';
    return true;
}

// Fills the 13 slot fonts from the base font. Example: base height -12 gives h 12, slot 9 (3
// smaller) height -9. The line height comes from the float 1.3: h 10 gives 12, not 13, because 10
// times the float is just under 13.
void CDicoSession::PreparerPolice(const CFont& font)
{
    if (Refused()) return;
    LOGFONT base{};
    font.GetLogFont(&base);
    // The base height may be a cell or character height; only its size is kept, and every slot is
    // set as a character height.
    const LONG h = base.lfHeight < 0 ? -base.lfHeight : base.lfHeight;
    for (int slot = 0; slot < SLOTS; ++slot) {
        m_fonts[slot] = base;
        m_fonts[slot].lfHeight = -(h - kSlotStyles[slot].smaller);
        m_colors[slot] = kSlotStyles[slot].color;
    }
    m_fonts[0].lfWeight = FW_BOLD;
    m_fonts[10].lfItalic = 1;
    // The single-precision constant, the product taken in double precision.
    m_lineHeight = static_cast<int>(static_cast<double>(h) * static_cast<double>(1.3f));
}

// Also resets the line count and width GetInfoMetafile reports.
void CDicoSession::DeleteMetaFile()
{
    if (m_metaFile) ::DeleteMetaFile(m_metaFile);
    m_metaFile = nullptr;
    m_lines = 0;
    m_widest = 0;
}

// Draws the entries of word, or else of the first of its space-separated pieces that has entries.
// Any earlier metafile is freed first, so a null result leaves none.
HMETAFILE CDicoSession::Traduire(const CString& word, const CDC& dc, int width)
{
    if (Refused()) return nullptr;
    DeleteMetaFile();
    if (word.IsEmpty()) return nullptr;
    auto found = [&](const CString& text) {
        if (m_status == OPEN || m_status == FOUND || m_status == LOOKUP_FAILED) LookUp(text);
        return m_status == FOUND && m_lookup && m_lookup->resultCount > 0;
    };
    if (found(word)) return DrawEntries(dc, width);
    // A one-piece word already failed as a whole.
    if (word.Find(' ') < 0) return nullptr;
    // The space-separated pieces from the left: the first with entries is drawn.
    int start = 0;
    while (start <= word.GetLength()) {
        int space = word.Find(' ', start);
        if (space < 0) space = word.GetLength();
        const CString piece = word.Mid(start, space - start);
        // A leading, doubled or trailing space gives an empty piece and ends the search with no
        // drawing.
        if (piece.IsEmpty()) return nullptr;
        if (found(piece)) return DrawEntries(dc, width);
        start = space + 1;
    }
    return nullptr;
}

// Records every found entry into a metafile: the style of each segment's category, a line break on
// NEW_LINE or when width would be passed, and two lines after each block. m_lines and m_widest
// keep the layout for GetInfoMetafile.
HMETAFILE CDicoSession::DrawEntries(const CDC& dc, int width)
{
    if (m_status != FOUND) return nullptr;
    if (!m_retrieval) {
        if (m_engine->CreateRetrieval(m_dictionary, &m_retrieval) == FAILED) {
            m_retrieval = nullptr;
            m_status = BLOCK_FAILED;
            return nullptr;
        }
    }
    DeleteMetaFile();
    // PreparerPolice was not called, so a default base font fills the slot fonts.
    if (m_lineHeight == 0) {
        // No base font given: DejaVu Sans of 12 pixels.
        LOGFONT lf{};
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        CFont base;
        base.CreateFontIndirect(&lf);
        PreparerPolice(base);
    }
    // The metafile DC borrows dc's attributes so text extents are measured as on dc.
    if (!m_metaDC.Create(nullptr)) return nullptr;
    m_metaDC.SetAttribDC(dc);
    int x = 0;
    m_metaDC.SetBkMode(TRANSPARENT);
    CFont font;
    font.CreateFontIndirect(&m_fonts[0]);
    CFont* previous = m_metaDC.SelectObject(&font);
    for (WORD i = 0; i < m_lookup->resultCount && i < m_lookup->results.size(); ++i) {
        ReadEntry(
            m_lookup->results[i].entry,
            [&](const Segment& s) {
                const int slot = SlotOf(s.category);
                // Each new style replaces the font: previous is selected back so the old font can
                // be deleted, then one built from the slot font plus the segment's own style bits
                // is selected.
                if (s.flags & NEW_STYLE) {
                    m_metaDC.SelectObject(previous);
                    font.DeleteObject();
                    LOGFONT lf = m_fonts[slot];
                    if (s.flags & STYLE_VALID) {
                        if (s.style & STYLE_BOLD) lf.lfWeight = FW_BOLD;
                        if (s.style & STYLE_ITALIC) lf.lfItalic = 1;
                        if (s.style & STYLE_UNDERLINE) lf.lfUnderline = 1;
                        if (s.style & STYLE_STRIKEOUT) lf.lfStrikeOut = 1;
                    }
                    font.CreateFontIndirect(&lf);
                    m_metaDC.SelectObject(&font);
                    m_metaDC.SetTextColor(m_colors[slot]);
                }
                if (s.flags & NEW_LINE) {
                    ++m_lines;
                    x = 0;
                }
                CString text = SegmentText(s);
                SIZE size{};
                m_metaDC.GetTextExtentPoint32A(text, text.GetLength(), &size);
                // Wraps only when a width is given; the text moves to a new line and gets a
                // leading space.
                if (width > 0 && x + size.cx > width) {
                    x = 0;
                    ++m_lines;
                    text = " " + text;
                }
                // Lines are placed at m_lines times the line height, so a block end's two lines
                // leave a blank line between entries.
                m_metaDC.TextOutA(x, m_lines * m_lineHeight, text, text.GetLength());
                x += size.cx;
                m_widest = std::max(m_widest, x);
            },
            [&] {
                m_lines += 2;
                x = 0;
            });
    }
    if (previous) m_metaDC.SelectObject(previous);
    font.DeleteObject();
    m_metaFile = CloseMetaFile(&m_metaDC);
    m_metaDC.ReleaseAttribDC();
    return m_metaFile;
}

// Reports the layout of the last metafile; height is line count times line height, e.g. 4 lines of
// 15 give 60. Null pointers are skipped.
void CDicoSession::GetInfoMetafile(int* widest, int* height, int* lines, int* lineHeight) const
{
    if (widest) *widest = m_widest;
    if (height) *height = m_lineHeight * m_lines;
    if (lines) *lines = m_lines;
    if (lineHeight) *lineHeight = m_lineHeight;
}

// Tags are indexed by slot for GetHTMLDefinition; an open tag past the end of close gets an empty
// closing tag, and close tags beyond open are dropped.
bool CDicoSession::SetBalises(const CStringArray& open, const CStringArray& close)
{
    if (Refused()) return false;
    // Each call replaces both lists; a closing tag the shorter list lacks is empty.
    m_openTags.RemoveAll();
    m_closeTags.RemoveAll();
    for (INT_PTR i = 0; i < open.GetSize(); ++i) {
        m_openTags.Add(open[i]);
        m_closeTags.Add(i < close.GetSize() ? close[i] : CString());
    }
    return true;
}

// Replaces only the first occurrence of the first table entry found, in table order. Example:
// "&lt;&amp;" becomes "&lt;&", since &amp; is searched before &lt;.
void CDicoSession::DecodeHtmlEntity(CString& text)
{
    for (const Entity& e : kEntities) {
        const int at = text.Find(e.name);
        if (at < 0) continue;
        text = text.Left(at) + CString(static_cast<char>(e.character)) + text.Mid(at + static_cast<int>(std::strlen(e.name)));
        return;
    }
}

// Builds one HTML text of all found entries: each segment is entity-decoded, its angle brackets
// escaped and wrapped in its slot's tags.
CString CDicoSession::GetHTMLDefinition(const CString& word)
{
    CString result;
    if (Refused()) return result;
    // Only OPEN and FOUND trigger a lookup here; from other states the result stays empty.
    if (m_status == OPEN || m_status == FOUND) LookUp(word);
    bool headSeen = false;
    for (WORD i = 0; m_status == FOUND && i < m_lookup->resultCount && i < m_lookup->results.size(); ++i) {
        ReadEntry(
            m_lookup->results[i].entry,
            [&](const Segment& s) {
                CString text = SegmentText(s);
                DecodeHtmlEntity(text);
                text.Replace("<", "&lt;");
                text.Replace(">", "&gt;");
                const int slot = SlotOf(s.category);
                const CString open = slot < m_openTags.GetSize() ? m_openTags[slot] : CString();
                const CString close = slot < m_closeTags.GetSize() ? m_closeTags[slot] : CString();
                text = open + text + close;
                // A head ends its line; every head after the first is also set apart by two breaks
                // before it.
                if (slot == 0) {
                    text = headSeen ? "<BR><BR>" + text + "<BR>" : text + "<BR>";
                    headSeen = true;
                }
                if (s.flags & NEW_LINE) text = "<BR>" + text;
                result += text;
            },
            [] {});
    }
    return result;
}

// Maps an engine category to one of the 13 style slots; 7, 10 to 16 and any other unlisted
// category share slot 8.
int CDicoSession::SlotOf(BYTE category)
{
    switch (category) {
    case 0: return 0;
    case 1: return 1;
    case 17: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    case 8: return 9;
    case 9: return 10;
    case 32: return 11;
    case 33: return 12;
    default: return 8;
    }
}
