#include "CMailData.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "CArchive.h"
#include "CFile.h"
#include "CSaveFile.h"
#include "CxThreadLog.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"

namespace {

// Mail-log entry of a failed attachment copy (field 8: the source).
constexpr DWORD kCopyFailedEntry = 100011;

// The keys of a ".mes" file, in their order.
constexpr const char* kKeys[] = {
    "#Version : ", "#CodePage : ", "#SenderName : ", "#From : ", "#To : ",
    "#Copy : ",    "#Subject : ",  "#Message : ",    "#BodyType : ", "#Attachments : ",
};
enum Key { kVersion, kCodePage, kSenderName, kFrom, kTo, kCopy, kSubject, kMessage, kBodyType, kAttachmentsKey, kKeyCount };

// Every piece between the separators, empty ones kept.
void SplitAll(CStringArray& out, std::string_view text, char separator)
{
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            out.Add(CString(std::string(text.substr(start))));
            return;
        }
        out.Add(CString(std::string(text.substr(start, at - start))));
        start = at + 1;
    }
}

CString Join(const CStringArray& items)
{
    std::string out;
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        if (i) out += ',';
        out += items[i].str();
    }
    return CString(std::move(out));
}

// The attachment names joined by ",": a name that holds a "," or a double
// quote, or the one name when it is empty, is put between double quotes, its
// own doubled. A Windows file name
// never holds a double quote, so no name written plainly begins with one.
CString JoinNames(const CStringArray& names)
{
    std::string out;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        if (i) out += ',';
        const std::string& name = names[i].str();
        // A lone empty name would read back as no name at all.
        const bool loneEmpty = name.empty() && names.GetSize() == 1;
        if (name.find_first_of(",\"") == std::string::npos && !loneEmpty) {
            out += name;
            continue;
        }
        out += '"';
        for (const char c : name) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return CString(std::move(out));
}

// The names of JoinNames: a piece that begins with a double quote and is
// closed before the next "," or the end is read as quoted; any other piece
// runs to the next ",".
void SplitNames(CStringArray& out, std::string_view text)
{
    size_t at = 0;
    for (;;) {
        if (at < text.size() && text[at] == '"') {
            std::string name;
            size_t i = at + 1;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        name += '"';
                        i += 2;
                        continue;
                    }
                    closed = i + 1 == text.size() || text[i + 1] == ',';
                    break;
                }
                name += text[i++];
            }
            if (closed) {
                out.Add(CString(std::move(name)));
                if (i + 1 == text.size()) return;
                at = i + 2;
                continue;
            }
        }
        const size_t comma = text.find(',', at);
        if (comma == std::string_view::npos) {
            out.Add(CString(std::string(text.substr(at))));
            return;
        }
        out.Add(CString(std::string(text.substr(at, comma - at))));
        at = comma + 1;
    }
}

// A text of one line holds no CR and no LF.
bool IsOneLine(const CString& text) { return text.str().find_first_of("\r\n") == std::string::npos; }

// The line writer's rule: CR LF unless the value ends with LF.
void AppendLine(std::string& out, const char* key, const CString& value)
{
    out += key;
    out += value.str();
    if (value.IsEmpty() || value[value.GetLength() - 1] != '\n') out += "\r\n";
}

// A decimal value of a text (leading blanks, a sign); 0 when none, clamped.
LONG DecimalOf(const std::string& text)
{
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > 0x7FFFFFFFLL) return 0x7FFFFFFF;
    if (v < -0x7FFFFFFFLL - 1) return -0x7FFFFFFF - 1;
    return static_cast<LONG>(v);
}

CString AttachmentCopyName(const CString& folder, const CString& title, int i)
{
    CString name;
    name.Format("%s%s_%d.%s", folder.c_str(), title.c_str(), i + 1, "att");
    return name;
}

}  // namespace

CMailData::CMailData() = default;

CMailData::~CMailData() = default;

void CMailData::Serialize(CArchive&) {}

void CMailData::AddTo(const char* to)
{
    const std::string_view text(to ? to : "");
    if (text.find(';') == std::string_view::npos)
        m_To.Add(CString(std::string(text)));
    else
        SplitAll(m_To, text, ';');
}

CString CMailData::GetTo(int i) const { return i >= 0 && i < GetToCount() ? m_To[i] : CString(); }

void CMailData::AddCc(const char* cc) { m_Cc.Add(CString(cc ? cc : "")); }

CString CMailData::GetCc(int i) const { return i >= 0 && i < GetCcCount() ? m_Cc[i] : CString(); }

void CMailData::SetMessage(const char* text)
{
    const std::string_view in(text ? text : "");
    std::string out;
    out.reserve(in.size() + in.size() / 32);
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') continue;
        if (in[i] == '\n') out += '\r';
        out += in[i];
    }
    m_Message = CString(std::move(out));
    m_BodyType = BODY_TEXT;
    m_BodyAttachment = -1;
}

bool CMailData::AddAttachment(const char* path, const char* copy, int kind)
{
    const bool hasCopy = copy && *copy;
    if (!FileExists(hasCopy ? copy : (path ? path : ""))) return false;
    m_Attachments.Add(CString(path ? path : ""));
    m_AttachmentCopies.Add(hasCopy ? CString(copy) : CString());
    const LONG index = static_cast<LONG>(m_Attachments.GetSize() - 1);
    if (kind == 1) {
        m_BodyType = BODY_HTML;
        m_BodyAttachment = index;
    } else if (kind == 2) {
        m_BodyType = BODY_RTF;
        m_BodyAttachment = index;
    } else if (kind != 0) {
        m_BodyType = BODY_TEXT;
    }
    return true;
}

CString CMailData::GetAttachment(int i) const
{
    return i >= 0 && i < GetAttachmentCount() ? m_Attachments[i] : CString();
}

CString CMailData::GetAttachmentCopy(int i) const
{
    return i >= 0 && i < static_cast<int>(m_AttachmentCopies.GetSize()) ? m_AttachmentCopies[i] : CString();
}

bool CMailData::IsBodyAttachment(int i) const
{
    return GetAttachmentCount() > 0 && m_BodyAttachment >= 0 && m_BodyAttachment == i;
}

void CMailData::Reset()
{
    m_MesFile.Empty();
    m_Version.Empty();
    m_CodePage = 1252;
    m_FromName.Empty();
    m_FromAddress.Empty();
    m_To.RemoveAll();
    m_Cc.RemoveAll();
    m_Subject.Empty();
    m_Message.Empty();
    m_Attachments.RemoveAll();
    m_AttachmentCopies.RemoveAll();
    m_BodyType = BODY_TEXT;
    m_BodyAttachment = -1;
}

bool CMailData::WriteMesFile(const char* folderArg, bool missingStays)
{
    // Every key but the message's is one line: a line break there would
    // read back as another key.
    const char* broken = nullptr;
    if (!IsOneLine(m_Version)) broken = "its version";
    if (!IsOneLine(m_FromName)) broken = "its sender's name";
    if (!IsOneLine(m_FromAddress)) broken = "its sender's address";
    if (!IsOneLine(m_Subject)) broken = "its subject";
    for (const CString& to : m_To)
        if (!IsOneLine(to)) broken = "a recipient";
    for (const CString& cc : m_Cc)
        if (!IsOneLine(cc)) broken = "a copy recipient";
    for (const CString& name : m_Attachments)
        if (!IsOneLine(name)) broken = "an attachment's name";
    if (broken) {
        SetFailureCause(folderArg ? folderArg : "", std::string("the mail cannot be written: ") + broken +
                                                      " holds a line break");
        return false;
    }
    const CString folder = AddBackslash(folderArg ? folderArg : "");
    if (folder.IsEmpty() || (!DirectoryExists(folder) && !CreateDirectoryPath(folder))) return false;

    // The name is claimed by an exclusive create; the content replaces the
    // empty file whole once every attachment is in place.
    CString path;
    {
        CFile claim;
        path = CreateUniqueFile(claim, "mes", folder, nullptr);
        if (path.IsEmpty()) return false;
        try {
            claim.Close();
        } catch (const CFileException&) {
            claim.Abort();
        }
    }
    const CString title = GetFileTitle(path);

    CStringArray attachments;
    attachments.Copy(m_Attachments);
    CStringArray copies;
    copies.Copy(m_AttachmentCopies);
    copies.SetSize(attachments.GetSize());
    CStringArray made;
    bool failed = false;
    for (INT_PTR i = 0; i < attachments.GetSize() && !failed; ++i) {
        const CString source = copies[i].IsEmpty() ? attachments[i] : copies[i];
        const CString target = AttachmentCopyName(folder, title, static_cast<int>(i));
        if (source == target) continue;
        if (FileExists(source) && ::CopyFile(source, target, FALSE)) {
            (void)SetReadOnly(target, false);
            made.Add(target);
            attachments[i] = GetFileName(attachments[i]);
            copies[i] = target;
        } else {
            LogSetField(8, source);
            LogWriteEntry(kCopyFailedEntry);
            if (missingStays && !FileExists(source)) {
                attachments[i] = GetFileName(attachments[i]);
                copies[i].Empty();
            } else {
                failed = true;
            }
        }
    }

    if (!failed) {
        const CString kinds[] = {"Text", "HTML ", "RTF "};
        CString bodyType = kinds[0];
        if (m_BodyType == BODY_HTML || m_BodyType == BODY_RTF) {
            CString number;
            number.Format("%ld", static_cast<long>(m_BodyAttachment));
            bodyType = kinds[m_BodyType] + number;
        }
        CString codePage;
        codePage.Format("%ld", static_cast<long>(m_CodePage));
        std::string text;
        text.reserve(static_cast<size_t>(m_Message.GetLength()) + 512);
        AppendLine(text, kKeys[kVersion], m_Version);
        AppendLine(text, kKeys[kCodePage], codePage);
        AppendLine(text, kKeys[kSenderName], m_FromName);
        AppendLine(text, kKeys[kFrom], m_FromAddress);
        AppendLine(text, kKeys[kTo], Join(m_To));
        AppendLine(text, kKeys[kCopy], Join(m_Cc));
        AppendLine(text, kKeys[kSubject], m_Subject);
        // The message always ends with a line end of its own, which the
        // reader takes off again: its own last line end stays.
        text += kKeys[kMessage];
        text += m_Message.str();
        text += "\r\n";
        AppendLine(text, kKeys[kBodyType], bodyType);
        AppendLine(text, kKeys[kAttachmentsKey], JoinNames(attachments));
        failed = !SaveFileWhole(path, text.data(), text.size());
    }
    if (failed) {
        for (const CString& file : made) (void)DeleteFileForce(file);
        (void)DeleteFileForce(path);
        return false;
    }
    m_MesFile = path;
    m_Attachments.Copy(attachments);
    m_AttachmentCopies.Copy(copies);
    return true;
}

bool CMailData::ReadMesFile(const char* path)
{
    Reset();
    CString bytes;
    if (!path || !FileExists(path) || !ReadBinaryFile(path, bytes)) return false;
    m_MesFile = path;
    const CString folder = GetFileDir(path);
    const CString title = GetFileTitle(path);

    const std::string& text = bytes.str();
    // Every key begins a line. They are read in their written order, each
    // after the one before; a key of one line takes the rest of its line.
    // The message runs to the body type's key of the file's last two lines,
    // so that no text inside it is ever read as a key.
    auto lineKey = [&](int k, size_t from, size_t limit) -> size_t {
        for (size_t p = text.find(kKeys[k], from); p != std::string::npos && p < limit; p = text.find(kKeys[k], p + 1))
            if (p == 0 || text[p - 1] == '\n') return p;
        return std::string::npos;
    };
    auto lastLineKey = [&](int k, size_t limit) -> size_t {
        const size_t length = std::char_traits<char>::length(kKeys[k]);
        if (limit < length) return std::string::npos;
        for (size_t p = text.rfind(kKeys[k], limit - length); p != std::string::npos; p = text.rfind(kKeys[k], p - 1)) {
            if (p == 0 || text[p - 1] == '\n') return p;
        }
        return std::string::npos;
    };
    auto lineEnd = [&](size_t start, size_t limit) {
        const size_t end = text.find('\n', start);
        return end == std::string::npos || end > limit ? limit : end;
    };
    std::string values[kKeyCount];
    const size_t attachmentsAt = lastLineKey(kAttachmentsKey, text.size());
    const size_t trailerEnd = attachmentsAt == std::string::npos ? text.size() : attachmentsAt;
    const size_t bodyTypeAt = lastLineKey(kBodyType, trailerEnd);
    const size_t messageEnd = bodyTypeAt == std::string::npos ? trailerEnd : bodyTypeAt;
    const size_t messageAt = lineKey(kMessage, 0, messageEnd);
    const size_t headerEnd = messageAt == std::string::npos ? messageEnd : messageAt;
    size_t from = 0;
    for (int k = kVersion; k < kMessage; ++k) {
        const size_t found = lineKey(k, from, headerEnd);
        if (found == std::string::npos) continue;  // missing: empty
        const size_t start = found + std::char_traits<char>::length(kKeys[k]);
        const size_t end = lineEnd(start, headerEnd);
        values[k] = text.substr(start, end - start);
        from = end;
    }
    if (messageAt != std::string::npos) {
        const size_t start = messageAt + std::char_traits<char>::length(kKeys[kMessage]);
        values[kMessage] = text.substr(start, messageEnd - start);
    }
    if (bodyTypeAt != std::string::npos) {
        const size_t start = bodyTypeAt + std::char_traits<char>::length(kKeys[kBodyType]);
        values[kBodyType] = text.substr(start, lineEnd(start, trailerEnd) - start);
    }
    if (attachmentsAt != std::string::npos)
        values[kAttachmentsKey] = text.substr(attachmentsAt + std::char_traits<char>::length(kKeys[kAttachmentsKey]));
    for (int k = 0; k < kKeyCount; ++k) {
        std::string& value = values[k];
        if (k == kMessage) {
            // The one line end the writer put after the message.
            if (!value.empty() && value.back() == '\n') value.pop_back();
            if (!value.empty() && value.back() == '\r') value.pop_back();
            continue;
        }
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    }
    m_Version = CString(values[kVersion]);
    m_FromName = CString(values[kSenderName]);
    m_FromAddress = CString(values[kFrom]);
    m_Subject = CString(values[kSubject]);
    m_Message = CString(values[kMessage]);
    m_CodePage = values[kCodePage].empty() ? -1 : DecimalOf(values[kCodePage]);
    if (!values[kTo].empty()) SplitAll(m_To, values[kTo], ',');
    if (!values[kCopy].empty()) SplitAll(m_Cc, values[kCopy], ',');
    if (!values[kAttachmentsKey].empty()) SplitNames(m_Attachments, values[kAttachmentsKey]);

    const std::string& body = values[kBodyType];
    size_t kind;
    if ((kind = body.find("HTML")) != std::string::npos) {
        m_BodyType = BODY_HTML;
        m_BodyAttachment = DecimalOf(body.substr(kind + 4));
    } else if ((kind = body.find("RTF")) != std::string::npos) {
        m_BodyType = BODY_RTF;
        m_BodyAttachment = DecimalOf(body.substr(kind + 3));
    }

    // A stored copy is only ever the file beside the ".mes" file: a name
    // read from the file never leads elsewhere.
    for (INT_PTR i = 0; i < m_Attachments.GetSize(); ++i) {
        const CString copy = AttachmentCopyName(folder, title, static_cast<int>(i));
        m_AttachmentCopies.Add(FileExists(copy) ? copy : CString());
    }
    return true;
}

bool CMailData::SaveToFolder(const char* folder, bool missingStays)
{
    const CString oldMes = m_MesFile;
    CStringArray oldCopies;
    oldCopies.Copy(m_AttachmentCopies);
    if (!WriteMesFile(folder, missingStays)) return false;
    for (const CString& copy : oldCopies)
        if (!copy.IsEmpty() && FileExists(copy)) (void)DeleteFileForce(copy);
    if (!oldMes.IsEmpty() && FileExists(oldMes)) (void)DeleteFileForce(oldMes);
    return true;
}

void CMailData::DeleteFiles()
{
    for (const CString& copy : m_AttachmentCopies)
        if (!copy.IsEmpty() && FileExists(copy)) (void)DeleteFileForce(copy);
    if (!m_MesFile.IsEmpty() && FileExists(m_MesFile)) (void)DeleteFileForce(m_MesFile);
}
