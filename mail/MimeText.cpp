/*
 * Text helpers for the MIME writer and parser: finding where the body starts after the header's
 * blank line, cutting out one header line, unwrapping an encoded word, naming the charset of a
 * Windows code page, building a folded From: header and choosing a Message-ID domain. Only
 * FromHeader has helpers of its own: the local Pieces splitter and Base64Encode, used when the
 * name is not short printable ASCII. Every function works on the text it is given and keeps no
 * state between calls.
 */
#include "MimeText.h"

#include <algorithm>
#include <vector>

#include "Base64.h"

size_t FindBodyStart(std::string_view text)
{
    // afterLf says whether the last byte other than CR was LF. For "A: b\r\n\r\nBody" the LF at 5
    // sets it, the CR at 6 is skipped, and the LF at 7 breaks the loop.
    bool afterLf = false;
    size_t at = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\r') continue;
        if (c == '\n') {
            if (afterLf) break;
            afterLf = true;
        } else {
            afterLf = false;
        }
    }
    // The loop then skips CR and LF up to 'B' at 8. Without a blank line, or with nothing after
    // it, the result is npos.
    for (; at < text.size(); ++at)
        if (text[at] != '\r' && text[at] != '\n') return at;
    return std::string_view::npos;
}

CString CopyHeaderLine(std::string_view from)
{
    size_t n = 0;
    while (n < from.size() && n < 511 && from[n] != '\r' && from[n] != '\n' && from[n] != '\0') ++n;
    return CString(from.substr(0, n));
}

void StripEncodedWord(CString& name)
{
    const int open = name.Find("=?");
    if (open < 0) return;
    // For "=?UTF-8?B?abc?=" the marks are at 0, 7 and 9: Mid(10) gives "abc?=", and the Replace
    // leaves "abc". Nothing is decoded, and anything before "=?" is dropped too.
    const int second = name.Find('?', open + 2);
    if (second < 0) return;
    const int third = name.Find('?', second + 1);
    if (third < 0) return;
    name = name.Mid(third + 1);
    name.Replace("?=", "");
}

const char* GetMimeCharsetName(unsigned codePage)
{
    switch (codePage) {
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GB2312";
    case 949: return "ks_c_5601-1987";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    // Every code page missing from the list falls back to this charset.
    default: return "windows-1252";
    }
}

namespace {

// Pieces of at most max bytes: at blanks where it can (the blank dropped, a
// fold stands for it), else within a run, never cutting a UTF-8 sequence.
std::vector<std::string_view> Pieces(std::string_view text, size_t max)
{
    std::vector<std::string_view> pieces;
    while (text.size() > max) {
        // rfind looks at or before max. cut > 0 stops a leading blank from making an empty piece.
        // When the only blank is at 0, the text is cut by bytes instead.
        size_t cut = text.rfind(' ', max);
        if (cut != std::string_view::npos && cut > 0) {
            // The blank opens the next piece: a reader drops what stands
            // between encoded words.
            pieces.push_back(text.substr(0, cut));
            text.remove_prefix(cut);
            continue;
        }
        cut = max;
        while (cut > 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        pieces.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    pieces.push_back(text);
    return pieces;
}

}  // namespace

std::string FromHeader(std::string_view name, std::string_view address)
{
    const std::string angle = "<" + std::string(address) + ">";
    if (name.empty()) return "From: " + angle;
    bool plain = true;
    // Any control byte or byte of 0x7F or above, so any UTF-8 sequence, sends the name to the
    // encoded words.
    for (const char c : name) plain = plain && c >= 0x20 && c < 0x7F;
    if (plain) {
        // A quoted string, folded before blanks: no line past 78 where a
        // blank allows, none past 998 at all.
        std::string header = "From: \"";
        size_t line = header.size();
        bool fits = true;
        for (size_t i = 0; i < name.size(); ++i) {
            const char c = name[i];
            // Before a blank, the blank and the word after it are measured along with 2 more
            // columns. If they would pass 78, a CR LF is put before the blank, which then starts
            // the folded line.
            if (c == ' ' && line > 1) {
                const size_t next = name.find(' ', i + 1);
                const size_t word = (next == std::string_view::npos ? name.size() : next) - i;
                if (line + word + 2 > 78) {
                    header += "\r\n";
                    line = 0;
                }
            }
            // A quote or backslash gets a backslash in front of it and counts as two columns.
            if (c == '"' || c == '\\') {
                header += '\\';
                ++line;
            }
            header += c;
            ++line;
            // Once any line reaches 990 columns, the quoted form is dropped and the name is sent
            // as encoded words.
            fits = fits && line < 990;
        }
        header += '"';
        if (fits) {
            // The address goes onto its own folded line when the blank and the brackets would pass
            // 78.
            if (line + 2 + angle.size() > 78) {
                header += "\r\n";
                line = 0;
            }
            return header + " " + angle;
        }
    }
    // Encoded words (UTF-8, base64) of at most 45 bytes each (72 characters
    // with their marks), one a line, split at blanks where the name has them.
    std::string header = "From:";
    size_t line = header.size();
    // 45 bytes become 60 base64 characters, and "=?UTF-8?B?" and "?=" add 12 more, so each word is
    // 72.
    for (const std::string_view piece : Pieces(name, 45)) {
        CString encoded;
        (void)Base64Encode(reinterpret_cast<const BYTE*>(piece.data()), static_cast<DWORD>(piece.size()), encoded);
        std::string word = "=?UTF-8?B?";
        // Any CR or LF in the encoder's output is dropped, so each word stays on one line.
        for (const char c : encoded.str())
            if (c != '\r' && c != '\n') word += c;
        word += "?=";
        // Each word counts one blank ahead of it. When it would pass 78, the line is folded and
        // that blank starts the new line.
        if (line + 1 + word.size() > 78) {
            header += "\r\n";
            line = 0;
        }
        header += " " + word;
        line += 1 + word.size();
    }
    if (line + 1 + angle.size() > 78) header += "\r\n";
    return header + " " + angle;
}

std::string MessageIdDomain(std::string_view address)
{
    const size_t at = address.rfind('@');
    const std::string_view domain = at == std::string_view::npos ? std::string_view() : address.substr(at + 1);
    bool plain = !domain.empty() && domain.size() <= 253 && domain.front() != '.' && domain.back() != '.';
    for (const char c : domain)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.');
    return plain ? std::string(domain) : std::string("velmora.invalid");
}
