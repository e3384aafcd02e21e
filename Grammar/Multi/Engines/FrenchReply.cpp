/*
 * Builds the one-line request sent to the French checker, parses the checker's one-line JSON
 * replies into grammar and spelling errors, and maps those errors to engine findings. A small
 * recursive JSON reader with a depth limit turns a reply into SJson values. ReadFrenchReply then
 * checks the document's shape, which is a ready flag, an error string, or the g and s arrays.
 * FrenchKinds turns each grammar error's type into error-kind bits. FrenchReport drops
 * out-of-range errors and turns each spelling error into an unknown word plus an accent or
 * manual-correction finding, with positions used as byte offsets into the 1252 text.
 */
#include "FrenchReply.h"

#include <cstdint>
#include <memory>

namespace {

// A JSON value as far as the replies need it.
struct SJson {
    // kind tells which of the fields below hold the value; the others keep their defaults.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool flag = false;
    int64_t number = 0;
    // False when the number had a fraction or an exponent; Position refuses such numbers.
    bool integral = true;
    std::u16string text;
    std::vector<SJson> items;  // of an array, or an object's values
    std::vector<std::u16string> names;  // an object's, one per value

    // A linear search that returns the first member with the name, so a duplicate key yields its
    // first value; null when the name is absent.
    const SJson* Member(std::u16string_view name) const
    {
        for (size_t i = 0; i < names.size() && i < items.size(); ++i)
            if (names[i] == name) return &items[i];
        return nullptr;
    }
};

class CJsonReader {
public:
    // Only a view is kept, so the text must outlive the reader.
    explicit CJsonReader(std::string_view text) : m_text(text) {}

    bool ReadDocument(SJson& out)
    {
        // Trailing blanks are allowed, but any other trailing byte fails the whole document.
        if (!Read(out, 0)) return false;
        Blanks();
        return m_pos == m_text.size();
    }

private:
    // Nesting deeper than this fails the read and bounds the recursion; a spelling error's
    // suggestion strings are read at depth 4.
    static constexpr int kMaxDepth = 8;

    void Blanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\r' ||
                                         m_text[m_pos] == '\n'))
            ++m_pos;
    }
    // Skips blanks first, so callers need not.
    bool Take(char c)
    {
        Blanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool Word(std::string_view w)
    {
        // substr stops at the text's end, so a truncated "tru" fails instead of reading past the
        // end.
        if (m_text.substr(m_pos, w.size()) != w) return false;
        m_pos += w.size();
        return true;
    }

    bool Read(SJson& out, int depth)
    {
        // Each nested value adds one to depth, so a reply nested nine levels deep is refused.
        if (depth > kMaxDepth) return false;
        Blanks();
        if (m_pos >= m_text.size()) return false;
        const char c = m_text[m_pos];
        if (c == '{') return ReadObject(out, depth);
        if (c == '[') return ReadArray(out, depth);
        if (c == '"') {
            out.kind = SJson::String;
            return ReadString(out.text);
        }
        if (c == 't' || c == 'f') {
            out.kind = SJson::Bool;
            out.flag = c == 't';
            return Word(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            out.kind = SJson::Null;
            return Word("null");
        }
        // Any other byte is tried as a number; ReadNumber fails when no digit follows.
        return ReadNumber(out);
    }

    bool ReadObject(SJson& out, int depth)
    {
        out.kind = SJson::Object;
        ++m_pos;
        // An empty object is accepted; after each member only a comma or the closing brace may
        // follow.
        if (Take('}')) return true;
        do {
            Blanks();
            std::u16string name;
            // Keys must be strings; each name is pushed together with its value, so names and
            // items stay paired by index.
            if (m_pos >= m_text.size() || m_text[m_pos] != '"' || !ReadString(name)) return false;
            if (!Take(':')) return false;
            SJson value;
            if (!Read(value, depth + 1)) return false;
            out.names.push_back(std::move(name));
            out.items.push_back(std::move(value));
        } while (Take(','));
        return Take('}');
    }

    bool ReadArray(SJson& out, int depth)
    {
        out.kind = SJson::Array;
        ++m_pos;
        if (Take(']')) return true;
        do {
            SJson value;
            if (!Read(value, depth + 1)) return false;
            out.items.push_back(std::move(value));
        } while (Take(','));
        return Take(']');
    }

    bool ReadNumber(SJson& out)
    {
        out.kind = SJson::Number;
        bool negative = false;
        if (m_pos < m_text.size() && m_text[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        const size_t digits = m_pos;
        int64_t value = 0;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
            // Stops before overflow: value * 10 + 9 still fits in int64 whenever value is at most
            // (INT64_MAX - 9) / 10.
            if (value > (INT64_MAX - 9) / 10) return false;
            value = value * 10 + (m_text[m_pos] - '0');
            ++m_pos;
        }
        // A lone minus sign, or no digits at all, fails.
        if (m_pos == digits) return false;
        // Fractions and exponents are read, not kept.
        if (m_pos < m_text.size() && (m_text[m_pos] == '.' || m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            // The integer part stays in number, so "12.7" reads as 12 with integral false.
            out.integral = false;
            ++m_pos;
            while (m_pos < m_text.size() && ((m_text[m_pos] >= '0' && m_text[m_pos] <= '9') || m_text[m_pos] == '+' ||
                                             m_text[m_pos] == '-' || m_text[m_pos] == 'e' || m_text[m_pos] == 'E'))
                ++m_pos;
        }
        // "-0" reads as 0.
        out.number = negative ? -value : value;
        return true;
    }

    bool Hex4(unsigned& unit)
    {
        // The escape was read only while m_pos was below the size, so here m_pos is at most the
        // size and the subtraction cannot wrap.
        if (m_text.size() - m_pos < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_pos++];
            // Each hex digit adds four bits; "00e9" gives 0xE9.
            unit <<= 4;
            if (h >= '0' && h <= '9') unit |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f') unit |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') unit |= static_cast<unsigned>(h - 'A' + 10);
            else return false;
        }
        return true;
    }

    // UTF-8 in, UTF-16 out; the checker sends ASCII with \u escapes.
    bool ReadString(std::u16string& out)
    {
        ++m_pos;
        while (m_pos < m_text.size()) {
            const unsigned char c = static_cast<unsigned char>(m_text[m_pos++]);
            // A closing quote ends the string; raw control bytes inside a string are refused.
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (m_pos >= m_text.size()) return false;
                const char e = m_text[m_pos++];
                switch (e) {
                case '"': out += u'"'; break;
                case '\\': out += u'\\'; break;
                case '/': out += u'/'; break;
                case 'b': out += u'\b'; break;
                case 'f': out += u'\f'; break;
                case 'n': out += u'\n'; break;
                case 'r': out += u'\r'; break;
                case 't': out += u'\t'; break;
                case 'u': {
                    unsigned unit;
                    if (!Hex4(unit)) return false;
                    out += static_cast<char16_t>(unit);
                    break;
                }
                default: return false;
                }
                continue;
            }
            if (c < 0x80) {
                out += static_cast<char16_t>(c);
                continue;
            }
            // A UTF-8 sequence: kept as what it decodes to.
            int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
            // Lead bytes from 0x80 to 0xBF fail, and so does a sequence cut short by the text's
            // end.
            if (more < 0 || m_text.size() - m_pos < static_cast<size_t>(more)) return false;
            // The mask keeps the lead byte's payload bits: 5 for two bytes, 4 for three, 3 for
            // four. So 0xC3 0xA9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
            uint32_t cp = c & (0x3F >> more);
            for (; more > 0; --more) {
                const unsigned char k = static_cast<unsigned char>(m_text[m_pos++]);
                if ((k & 0xC0) != 0x80) return false;
                cp = (cp << 6) | (k & 0x3F);
            }
            if (cp > 0x10FFFF) return false;
            // A code point above 0xFFFF is split into a surrogate pair; U+1F600 gives 0xD83D
            // 0xDE00.
            if (cp >= 0x10000) {
                cp -= 0x10000;
                out += static_cast<char16_t>(0xD800 + (cp >> 10));
                out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            } else {
                out += static_cast<char16_t>(cp);
            }
        }
        // Reaching the text's end without a closing quote fails.
        return false;
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

bool Position(const SJson& v, int& out)
{
    // Only whole numbers within int range become positions.
    if (v.kind != SJson::Number || !v.integral || v.number < INT32_MIN || v.number > INT32_MAX) return false;
    out = static_cast<int>(v.number);
    return true;
}

std::string Ascii(const std::u16string& s)
{
    std::string out;
    // Each non-ASCII unit becomes '?', so types and error texts compare as plain ASCII.
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Only ASCII letters are lowered, so word must already be lowercase ASCII to match.
bool Names(std::u16string_view message, std::u16string_view word)
{
    std::u16string lower(message);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return lower.find(word) != std::u16string::npos;
}

bool IsOneOf(const std::string& type, std::initializer_list<const char*> types)
{
    for (const char* t : types)
        if (type == t) return true;
    return false;
}

}  // namespace

std::string FrenchRequest(std::string_view text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (char16_t c : Utf16From1252(text)) {
        if (c == u'"' || c == u'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 15];
        }
    }
    // The newline ends the request line.
    out += "\"\n";
    return out;
}

bool ReadFrenchReply(std::string_view line, SFrenchReply& reply)
{
    // Reset first, so a failed read leaves no fields from an earlier reply.
    reply = SFrenchReply();
    SJson document;
    if (!CJsonReader(line).ReadDocument(document) || document.kind != SJson::Object) return false;
    // A ready key makes this a ready reply whatever other keys it has; the result is true only
    // when its value is the literal true.
    if (const SJson* ready = document.Member(u"ready")) {
        reply.ready = ready->kind == SJson::Bool && ready->flag;
        return reply.ready;
    }
    // An empty error text becomes "?", so reply.error is non-empty whenever the reply was an
    // error.
    if (const SJson* error = document.Member(u"error")) {
        if (error->kind != SJson::String) return false;
        reply.error = Ascii(error->text);
        if (reply.error.empty()) reply.error.push_back('?');
        return true;
    }
    const SJson* grammar = document.Member(u"g");
    const SJson* spelling = document.Member(u"s");
    // Both arrays must be present, and one malformed entry in either rejects the whole reply.
    if (!grammar || !spelling || grammar->kind != SJson::Array || spelling->kind != SJson::Array) return false;
    for (const SJson& g : grammar->items) {
        SFrenchGrammarError e;
        // A grammar error is exactly [start, end, type, message], with end exclusive.
        if (g.kind != SJson::Array || g.items.size() != 4 || !Position(g.items[0], e.start) ||
            !Position(g.items[1], e.end) || g.items[2].kind != SJson::String || g.items[3].kind != SJson::String)
            return false;
        e.type = Ascii(g.items[2].text);
        e.message = g.items[3].text;
        reply.grammar.push_back(std::move(e));
    }
    for (const SJson& s : spelling->items) {
        SFrenchSpellingError e;
        // A spelling error is exactly [start, end, suggestions], and every suggestion must be a
        // string.
        if (s.kind != SJson::Array || s.items.size() != 3 || !Position(s.items[0], e.start) ||
            !Position(s.items[1], e.end) || s.items[2].kind != SJson::Array)
            return false;
        for (const SJson& suggestion : s.items[2].items) {
            if (suggestion.kind != SJson::String) return false;
            e.suggestions.push_back(suggestion.text);
        }
        reply.spelling.push_back(std::move(e));
    }
    return true;
}

void FrenchKinds(const std::string& type, std::u16string_view message, unsigned& kinds, unsigned& suggestions)
{
    using namespace EngineKinds;
    suggestions = 0;
    // For gn and ppas the message decides: naming only nombre gives Nombre, only genre gives
    // Genre, and both or neither gives both bits.
    if (IsOneOf(type, {"gn", "ppas"})) {
        const bool number = Names(message, u"nombre"), gender = Names(message, u"genre");
        kinds = number && !gender ? Nombre : gender && !number ? Genre : Genre | Nombre;
    } else if (IsOneOf(type, {"conj", "inte", "imp"})) {
        kinds = Personne;
    } else if (IsOneOf(type, {"vmode", "infi"})) {
        kinds = Mode;
    } else if (type == "conf") {
        kinds = Phonetique;
    } else if (type == "maj") {
        kinds = Majuscule;
    } else if (type == "virg") {
        kinds = Virgule;
    } else if (IsOneOf(type, {"typo", "apos", "esp", "nbsp", "tab", "unit", "num", "nf", "liga"})) {
        kinds = Espacement;
        suggestions = SuggestionTypographie;
    } else {
        // Types not listed fall back to Alerte.
        kinds = Alerte;
    }
}

SEngineReport FrenchReport(const SFrenchReply& reply, std::string_view text)
{
    SEngineReport report;
    const int size = static_cast<int>(text.size());
    // Keeps only non-empty ranges inside the text; with a 10-byte text, start 8 and end 10 are
    // kept, while end 11, or start 5 with end 5, are dropped.
    const auto inside = [size](int start, int end) { return start >= 0 && end > start && end <= size; };
    for (const SFrenchGrammarError& g : reply.grammar) {
        if (!inside(g.start, g.end)) continue;
        SEngineFinding f{g.start, g.end - g.start, 0, 0};
        FrenchKinds(g.type, g.message, f.kinds, f.suggestions);
        report.findings.push_back(f);
    }
    for (const SFrenchSpellingError& s : reply.spelling) {
        if (!inside(s.start, s.end)) continue;
        // Each spelling error counts both as an unknown word, which decides whether its sentence
        // is explained, and as a finding.
        report.unknownWords.push_back({s.start, s.end - s.start});
        const std::u16string word = Utf16From1252(text.substr(static_cast<size_t>(s.start), static_cast<size_t>(s.end - s.start)));
        bool accent = false;
        // Accent when any suggestion matches the word but for its accents: "ete" with the
        // suggestion "été" gives Accent, otherwise the finding is CorrectionManuelle.
        for (const std::u16string& suggestion : s.suggestions) accent = accent || DiffersOnlyInAccents(word, suggestion);
        report.findings.push_back({s.start, s.end - s.start,
                                   accent ? EngineKinds::Accent : EngineKinds::CorrectionManuelle, 0});
    }
    return report;
}
