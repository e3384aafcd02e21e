// CMailSender's MIME parser: a search for a fixed set of header words in the
// header, a cut of the body at the boundary, and each part with a body into
// a file.
#include <memory>
#include <new>

#include "Base64.h"
#include "CMailSender.h"

#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "MimeText.h"

namespace {

using View = std::string_view;
constexpr size_t npos = View::npos;

// The first of the words found in text, and the length of the one found.
size_t FindFirstOf(View text, std::initializer_list<View> words, size_t& length)
{
    for (View word : words) {
        const size_t at = text.find(word);
        if (at != npos) {
            length = word.size();
            return at;
        }
    }
    return npos;
}

// To: the value starts behind the line's first "<", else its first double
// quote, else its first blank; it ends at ">" and then at a double quote.
CString ToValue(const CString& line)
{
    int start = line.Find('<');
    if (start < 0) start = line.Find('"');
    if (start < 0) start = line.Find(' ');
    // A line with none of the three characters gives an empty recipient.
    if (start < 0) return CString();
    CString value = line.Mid(start + 1);
    int end = value.Find('>');
    if (end >= 0) value = value.Left(end);
    end = value.Find('"');
    if (end >= 0) value = value.Left(end);
    return value;
}

// From: between "<" and ">", else the word behind "From:".
CString FromValue(const CString& line)
{
    const int open = line.Find('<');
    CString value;
    if (open >= 0) {
        value = line.Mid(open + 1);
    } else {
        value = line.Mid(5);
        value.TrimLeft(' ');
        const int space = value.Find(' ');
        if (space >= 0) return value.Left(space);
        return value;
    }
    const int close = value.Find('>');
    return close >= 0 ? value.Left(close) : value;
}

// The value of "boundary" from the rest of its line: "=" and blanks around
// it, then a quoted text up to its closing quote (or the line's end), or a
// bare token up to ";" or a blank. "=" may begin and end a boundary.
CString BoundaryValue(const CString& rest)
{
    const std::string& text = rest.str();
    size_t at = text.find_first_not_of(" \t");
    // A missing "=" gives an empty boundary. For ` = "b=1" ; x` the result is "b=1", and for
    // `=abc; charset` it is "abc".
    if (at == std::string::npos || text[at] != '=') return CString();
    at = text.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos) return CString();
    if (text[at] == '"') {
        const size_t close = text.find('"', at + 1);
        // A quote that is never closed takes the rest of the line.
        return CString(text.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1));
    }
    const size_t end = text.find_first_of("; \t", at);
    return CString(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
}

}  // namespace

bool CMailSender::MimeParse(const CString& message, const char* folder, bool extract)
{
    // The public overload takes the part limit from the configured setting.
    return MimeParse(View(message.str()), folder, extract, GetMimePartLimit());
}

bool CMailSender::MimeParse(View message, const char* folder, bool extract, DWORD partLimit)
{
    // When FindBodyStart finds nothing, the first line that begins with "-" is taken as the body's
    // start. That start is the "-" itself, so a boundary line there begins the body.
    size_t bodyStart = FindBodyStart(message);
    if (bodyStart == npos) {
        const size_t dash = message.find("\n-");
        if (dash != npos) bodyStart = dash + 1;
    }
    // Without a body start, the whole message is searched as header.
    const View header = bodyStart == npos ? message : message.substr(0, bodyStart);

    // Every result field is cleared first, so nothing from an earlier message survives. ReceivePop
    // reads these fields after each call.
    m_To.Empty();
    m_SenderAddress.Empty();
    m_Subject.Empty();
    m_Cc.Empty();
    m_Text.Empty();
    m_AttachmentNames.RemoveAll();
    m_AttachmentFiles.RemoveAll();

    // A "To:" at the start of a line is preferred. For "Reply-To: x\nTo: y" this picks "To: y".
    // Only a header that starts with "To:" itself falls back to the first "To:" anywhere.
    size_t at = header.find("\nTo:");
    at = at != npos ? at + 1 : header.find("To:");
    if (at != npos) m_To = ToValue(CopyHeaderLine(header.substr(at)));

    at = header.find("From:");
    if (at != npos) m_SenderAddress = FromValue(CopyHeaderLine(header.substr(at)));

    // Only an address inside "<" and ">" is kept, and only the first one. For "Cc: a@b" m_Cc stays
    // empty.
    at = header.find("Cc:");
    if (at != npos) {
        const CString line = CopyHeaderLine(header.substr(at));
        const int open = line.Find('<');
        if (open >= 0) {
            const CString value = line.Mid(open + 1);
            const int close = value.Find('>');
            m_Cc = close >= 0 ? value.Left(close) : value;
        }
    }

    at = header.find("Subject:");
    if (at != npos) m_Subject = CopyHeaderLine(header.substr(at + 8));

    size_t wordLength = 0;
    CString delimiter;
    // The spellings are tried in this order, and each is searched for anywhere in the header, not
    // only as a parameter.
    at = FindFirstOf(header, {"boundary", "BOUNDARY", "Boundary"}, wordLength);
    if (at != npos) {
        const CString boundary = BoundaryValue(CopyHeaderLine(header.substr(at + wordLength)));
        // An empty boundary delimits nothing.
        if (!boundary.IsEmpty()) delimiter = "--" + boundary;
    }
    bool wholeAttachment = false;
    // The disposition is checked only when there is no usable boundary. An "attachment"
    // disposition then makes the whole message one part.
    if (delimiter.IsEmpty()) {
        at = FindFirstOf(header, {"Content-Disposition:", "Content-disposition:"}, wordLength);
        wholeAttachment = at != npos && CopyHeaderLine(header.substr(at + wordLength)).Find("attachment") >= 0;
    }
    // A message with no body still yields its header fields and succeeds.
    if (bodyStart == npos) return true;

    const View body = message.substr(bodyStart);
    // The whole message goes in, header included, so WritePart finds the transfer encoding and
    // name. Without extract, nothing is written.
    if (wholeAttachment) return !extract || ProcessAttachedPart(message, folder);
    if (delimiter.IsEmpty()) {
        m_Text = CString(body);
        return true;
    }
    const View mark(delimiter.str());
    // The text is the body before the first delimiter. With no delimiter, substr(0, npos) takes
    // the whole body and nothing is extracted.
    size_t occurrence = body.find(mark);
    m_Text = CString(body.substr(0, occurrence));
    if (!extract || occurrence == npos) return true;

    const CString where = folder ? AddBackslash(folder) : GetTempDir();
    // One counter serves every part, so CreateUniqueFile can go on from the last name it made.
    LONG next = 0;
    DWORD parts = 0;
    bool ok = true;
    // Each part runs from the end of one delimiter to the next, or to the body's end. For body
    // "x\n--B\nh\n\nA\n--B--\n" and mark "--B", the first part is "\nh\n\nA\n" and the last is
    // "--\n", which is a closing tail.
    while (occurrence != npos) {
        const size_t start = occurrence + mark.size();
        occurrence = body.find(mark, start);
        const View part = body.substr(start, occurrence == npos ? npos : occurrence - start);
        // An empty tail behind a closing delimiter is no part; anything else counts.
        const bool closingTail = part.substr(0, 2) == "--" && FindBodyStart(part) == npos;
        // The closing tail is not counted but still goes to WritePart, which accepts it as a part
        // without a body. With a limit of 2, the third counted part returns false at once; files
        // written before it stay listed.
        if (!closingTail && ++parts > partLimit) return false;
        // A failed part does not stop the loop; the failure only shows in the result.
        if (!WritePart(part, where, &next)) ok = false;
    }
    return ok;
}

bool CMailSender::ProcessAttachedPart(View part, const char* folder)
{
    // The counter starts at 0, just as a multipart parse does.
    LONG next = 0;
    return WritePart(part, folder ? AddBackslash(folder) : GetTempDir(), &next);
}

bool CMailSender::WritePart(View part, const CString& folder, LONG* next)
{
    // A part with no header/body split writes nothing and counts as success.
    const size_t bodyStart = FindBodyStart(part);
    if (bodyStart == npos) return true;
    const View header = part.substr(0, bodyStart);

    size_t wordLength = 0;
    size_t at = FindFirstOf(header, {"Content-Transfer-Encoding:", "Content-transfer-encoding:", "content-transfer-encoding:"},
                            wordLength);
    // Base64 is used only when the encoding line contains "base64" in lower case; any other
    // encoding is written as it stands.
    const bool base64 = at != npos && CopyHeaderLine(header.substr(at + wordLength)).Find("base64") >= 0;

    CString name;
    // Searching for "name=" also matches "filename=". The value counts only in double quotes, so
    // `filename="a.txt"` gives "a.txt", while an unquoted name leaves the name empty.
    at = FindFirstOf(header, {"name=", "Name="}, wordLength);
    if (at != npos) {
        const CString line = CopyHeaderLine(header.substr(at));
        const int open = line.Find('"');
        const int close = open >= 0 ? line.Find('"', open + 1) : -1;
        if (close >= 0) {
            name = line.Mid(open + 1, close - open - 1);
            StripEncodedWord(name);
        }
    }

    View body = part.substr(bodyStart);
    // One trailing newline is dropped from the stored bytes.
    if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
    // An empty body, or one under 4 bytes that starts with ".", such as ".\r", makes no file and
    // succeeds.
    if (body.empty() || (body.size() < 4 && body.front() == '.')) return true;

    std::unique_ptr<BYTE[]> decoded;
    size_t length = body.size();
    const void* bytes = body.data();
    if (base64) {
        try {
            // The buffer is sized from the encoded length. Decoding sets length to the real byte
            // count, and a decode or allocation failure makes no file.
            const size_t capacity = Base64DecodedCapacity(body.size());
            decoded.reset(new BYTE[capacity]);
            if (!Base64Decode(body.data(), body.size(), decoded.get(), capacity, length)) return false;
            bytes = decoded.get();
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    CFile file;
    // next carries the numbering on to the following part.
    const CString path = CreateUniqueFile(file, "tmp", folder, nullptr, next);
    if (path.IsEmpty()) {
        // m_LocalFailure marks the failure as a local one. The cause names the folder and the
        // system's text for the error that CreateUniqueFile left.
        m_LocalFailure = true;
        SetFailureCause(folder, "no file for a part of the message can be made there: " +
                                    DescribeSystemError(::GetLastError()));
        return false;
    }
    try {
        const char* p = static_cast<const char*>(bytes);
        while (length > 0) {
            // Write takes a UINT, so the bytes go out in chunks of at most 1073741824 (2^30). For
            // 2.5 GiB that is 1 GiB, 1 GiB, then 0.5 GiB.
            const UINT chunk = length > (1u << 30) ? (1u << 30) : static_cast<UINT>(length);
            file.Write(p, chunk);
            p += chunk;
            length -= chunk;
        }
        file.Close();
    } catch (const CFileException& e) {
        m_LocalFailure = true;
        SetFailureCause(e, path);
        // A partly written file is closed, deleted and not listed.
        file.Abort();
        (void)DeleteFileForce(path);
        return false;
    }
    // Both arrays grow together, so index j pairs a display name with its file. The path stands in
    // when the part has no name.
    m_AttachmentNames.Add(name.IsEmpty() ? path : name);
    m_AttachmentFiles.Add(path);
    return true;
}
